/*
 * Joins the print preview to the PDF export: the preview asks for the options and starts the
 * export, which calls back through PreviewExport to move between pages, learn the chosen ones and
 * send mail. The launcher installed at the end makes previews open with this class.
 */
#include "merge/widgets/pdf_export.h"

#include "common/info_bag.h"
#include "common/texts.h"
#include "merge/widgets/mail_clipboard.h"
#include "merge/widgets/pdf_options.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"

namespace merge {

namespace {

// The export reaches the pages and the person through the preview.
class PreviewExport : public PdfExport {
  public:
    // Pages, print job and builder are taken from the preview here, so they must be set before
    // exportador is first called.
    explicit PreviewExport(VVISORDLGX& preview)
        : PdfExport(&preview, preview.OHOJAS, preview.OJPRINT, preview.OBUILDER),
          preview_(preview) {}
    void COLOCATEEN(int64_t nPage) override { preview_.COLOCATEEN(nPage, true); }
    std::vector<int64_t> LISTADETERMINADAS() override { return preview_.LISTADETERMINADAS(); }
    void PDFCORREO(std::string_view cFichero) override { preview_.PDFCORREO(cFichero); }

  private:
    VVISORDLGX& preview_;
};

}  // namespace

VVISORDLGX::~VVISORDLGX() = default;

PdfExport& VVISORDLGX::exportador() {
    if (!export_) export_ = std::make_unique<PreviewExport>(*this);
    // Set again on every call, so a replacement made after the export exists still takes effect.
    export_->jobWaiting = jobWaiting;
    export_->signingWaiting = signingWaiting;
    return *export_;
}

void VVISORDLGX::PDFCREAR() {
    // Noted first, because the export moves the preview through COLOCATEEN.
    const int64_t current = paginaActual();
    PdfExport& core = exportador();
    core.PDFPOSICIONFDYSETUP();
    {
        VPDF dialog(this);
        dialog.SETUP(172, rt::Value(), rt::Value(), "ImprimePDF");
        dialog.SETUP2(CTITULO, core.held.firma.get());
        dialog.exec();
    }
    // Called whatever way the dialog ended; its result is not looked at here.
    core.exporta();
    // Back on the page the person was looking at.
    COLOCATEEN(current);
    LEEHOJAACTUAL(true);
}

void VVISORDLGX::PDFCORREO(std::string_view cFichero) {
    std::string address = GINFO.VALOR("DESTINO");
    if (address.empty()) {
        setFocus();
        gui::ValueRequest request;
        request.caption = common::texts::COMUN("CORREO", "");
        request.prompt = common::texts::COMUN("DIRECCION_CORREO_ENVIAR", "");
        request.length = 64;
        address = rt::allTrim(gui::dialogs().askValue(this, request).value_or(""));
        // A cancelled question and a blank address both end here, with nothing sent.
        if (address.empty()) return;
    }
    MAILENVIA(this, address, GINFO.VALOR("ASUNTO"), cFichero, GINFO.VALOR("MENSAJE"));
    showNormal();
    setFocus();
}

void installPdfPreview() {
    printing::setPreviewLauncher([](const printing::PreviewRequest& r) {
        VVISORDLGX dialog(r.owner);
        // Set before SETUP, and so before the export can be made.
        dialog.OBUILDER = r.builder;
        dialog.SETUP(r.title, r.pages, r.jprint, false, false);
        dialog.exec();
    });
}

}  // namespace merge
