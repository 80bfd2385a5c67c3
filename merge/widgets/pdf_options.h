#pragma once
// VPDF: the PDF options of one export from the print preview, on two pages: VPDFBASE (target,
// document information, mail, signature and chosen pages) and VPDFFIRMA (certificate, signature
// data and the visible box). The values live in a PdfOptionsCore; the pages show them.
#include <QWidget>
#include <map>
#include <string>

#include "merge/pdf_options.h"
#include "windows/widgets/data_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace merge {

class VPDF;

// A data window of the dialog: its controls by name.
class VPDFPAGE : public QWidget {
  public:
    VPDFPAGE(VPDF* oDialog, const gui::DialogResource& xResource);
    QWidget* control(const std::string& cName) const;

  protected:
    // The magnifier button of that name runs the dialog's action that looks for a file.
    void searchButton(const char* cName, void (VPDF::*action)());

    VPDF* dialog_;
    std::map<std::string, QWidget*> controls_;
};

// The first page of the PDF options: target file, document information, mail and pages.
class VPDFBASE : public VPDFPAGE {
  public:
    explicit VPDFBASE(VPDF* oDialog);
};

// The signature page of the PDF options: certificate, signature data and visible box.
class VPDFFIRMA : public VPDFPAGE {
  public:
    explicit VPDFFIRMA(VPDF* oDialog);
    void PONTIPOCERTIFICADO();
    void LISTBOXSELECT();
};

// The PDF options dialog of one export from the print preview.
class VPDF : public windows::JDDW {
  public:
    explicit VPDF(QWidget* oOwner);

    void POSTINIT();
    void SETUP2(std::string_view cDocumento, const CLDEFFIRMADIGITAL* oFirma);
    // Page methods run by their buttons.
    void BUSCARPDF();
    void BUSCARPFX();
    void CONFTARJETA();
    void GUARDAR(void (PdfOptionsCore::*save)());

    // The form shown by the controls, and back.
    void muestra();
    void lee();
    void selectTab(PdfTab tab);

    PdfOptionsCore core;
    bool& SIEMPRESA = core.SIEMPRESA;
    QTabWidget* TC = nullptr;
    VPDFBASE* base = nullptr;
    VPDFFIRMA* firma = nullptr;

    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;
};

// The dialog's resources "vPDF", "vPDFBase" and "vPDFFirma".
gui::DialogResource pdfResource();
gui::DialogResource pdfBaseResource();
gui::DialogResource pdfFirmaResource();

}  // namespace merge
