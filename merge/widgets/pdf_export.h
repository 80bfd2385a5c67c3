#pragma once
// VVISORDLGX: the print preview with the PDF export on its button 3021: the options dialog,
// the orders file and the generator, then, as chosen, the signature, opening the file and
// mailing it.
#include <string>
#include <string_view>
#include <vector>

#include "merge/pdf_export.h"
#include "printing/widgets/vvisordlg.h"

namespace merge {

// The print preview with the PDF export: options, file, signature, opening and mailing.
class VVISORDLGX : public VVISORDLG {
  public:
    using VVISORDLG::VVISORDLG;
    ~VVISORDLGX() override;

    void PDFCREAR() override;
    void PDFPOSICIONFDYSETUP() { exportador().PDFPOSICIONFDYSETUP(); }
    std::vector<int64_t> LISTAELEGIDOS(bool lSoloElegidas) {
        return exportador().LISTAELEGIDOS(lSoloElegidas);
    }
    std::string PDFCREAFICHEROORDENES(const std::vector<int64_t>& aPages, bool lReleer = false) {
        return exportador().PDFCREAFICHEROORDENES(aPages, lReleer);
    }
    std::string PDFCREAFICHERO(const std::vector<int64_t>& aPages, std::string_view cAutor,
                               std::string_view cTitulo, std::string_view cAsunto,
                               std::string_view cPalClave) {
        return exportador().PDFCREAFICHERO(aPages, cAutor, cTitulo, cAsunto, cPalClave);
    }
    bool PDFFIRMADIGITAL(std::string_view cOrigen, std::string_view cDestino) {
        return exportador().PDFFIRMADIGITAL(cOrigen, cDestino);
    }
    void PDFFIRMADIGITALRECUADRO() { exportador().PDFFIRMADIGITALRECUADRO(); }
    void PDFCORREO(std::string_view cFichero);

    // The export over this preview's pages (made on first use, after SETUP).
    PdfExport& exportador();
    // How the generator and the signing utility are waited for; tests replace them.
    JobWaiting jobWaiting = JobWaiting::system();
    SigningWaiting signingWaiting = SigningWaiting::system();

  private:
    std::unique_ptr<PdfExport> export_;
};

// Makes VVISORDLGX the preview that printing::showPreview opens.
void installPdfPreview();

}  // namespace merge
