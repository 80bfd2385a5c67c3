// The PDF and mail windows: the options dialog, the mail clipboard dialog, and the demo
// customers' list report in the PDF-capable preview, exported to ROOT\PDFs\ as it opens.
#include <QCoreApplication>
#include <filesystem>
#include <memory>

#include "common/dialog_result.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "merge/widgets/mail_clipboard.h"
#include "merge/widgets/pdf_export.h"
#include "merge/widgets/pdf_options.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "printing/page_table.h"
#include "printing/widgets/qt_printing.h"
#include "reports/report_engine.h"
#include "tools/gallery/gallery.h"

namespace {

QWidget* makeOptions(const gallery::Context&) {
    auto* dialog = new merge::VPDF(nullptr);
    dialog->SETUP(172, rt::Value(), rt::Value(), "ImprimePDF");
    dialog->SETUP2("Listado de clientes", nullptr);
    return dialog;
}

QWidget* makeClipboard(const gallery::Context&) {
    auto* dialog = new merge::VPORTAPAPELES(nullptr);
    dialog->SETUP("clientes@example.com", "Listado de clientes", "/home/ana/PDFs/Listado.pdf",
                  "Buenos d\xED"
                  "as:\r\nle env\xEDo el listado de clientes.\r\nUn saludo");
    return dialog;
}

// A column of the report over a field of the customers' table: a text, or ("N") a number.
reports::CLCOLREPORT column(const char* field, const char* caption, double width,
                            const char* type = "C") {
    reports::CLCOLREPORT c = reports::CLCOLREPORT::of(true, field, type, caption, width);
    c.NANCHODBF = 40;
    return c;
}

// The generator of this build, where the PDF export runs it.
void installGenerator() {
    const std::filesystem::path target = os::resolve(GRAIZ + "exten\\bin\\ZadadiRudivu");
    if (std::filesystem::exists(target)) return;
    const std::filesystem::path built =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
        "../../exten/bin/ZadadiRudivu";
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::copy_file(built, target, ec);
}

QWidget* makeReportPreview(const gallery::Context&) {
    printing::installQtPrinting();
    static reports::ReportEngine engine;
    data::JSERVER& customers = data::GSERVIDORES->N(2);
    engine.ACOLUMNAS = {column("NUMERO", "N\xFAmero", 20, "N"), column("NOMBRE", "Nombre", 90)};
    engine.ASELIMPRIMIR = {1, 2};
    engine.OSERVER = &customers;
    engine.LSERVER = true;
    engine.CTITULOTRABAJO = "Listado de clientes";
    engine.SNUEVOREGISTRO = reports::everyRecord(customers);
    // The report's page table lives only while its preview runs: the gallery keeps a copy of
    // its pages, all built.
    static std::unique_ptr<data::JSERVER> pages;
    pages = CREADBHOJA();
    printing::setPreviewLauncher([](const printing::PreviewRequest& r) {
        for (int64_t n = 1; n <= r.pages->LASTREC(); ++n) {
            printing::COLOCAHOJA(*r.pages, n, r.builder, nullptr, true);
            MASHOJA(*pages, r.pages->FIELDGET("HOJA").asString());
        }
    });
    engine.IMPRIMIRDIFERIDO(105);
    merge::installPdfPreview();
    auto* preview = new merge::VVISORDLGX(nullptr);
    preview->SETUP("Listado de clientes", pages.get(), nullptr, false, false);
    // The export as the PDF button runs it once the options are accepted; the scripted
    // service keeps the finished file from opening in a viewer.
    installGenerator();
    merge::PdfOptions options;
    options.fichero = GRAIZ + "PDFs\\Listado de clientes.pdf";
    options.titulo = "Listado de clientes";
    options.autor = "Gallery";
    {
        gui::ScriptedDialogs quiet;
        std::filesystem::create_directories(os::resolve(GRAIZ + "PDFs"));
        merge::PdfExport& exporter = preview->exportador();
        exporter.PDFPOSICIONFDYSETUP();
        GR_DATOS = options.toResult();
        const std::string done = exporter.exporta();
        std::fprintf(stderr, "gallery: %s\n",
                     done.empty() ? "the PDF export failed" : os::resolve(done).c_str());
    }
    preview->COLOCATEEN(1);
    preview->LEEHOJAACTUAL(true);
    return preview;
}

gallery::Registration options{
    {"vpdf", "Las opciones PDF de una exportación, página general", makeOptions}};
gallery::Registration clipboard{
    {"vportapapeles", "El diálogo del portapapeles de correo de un mensaje", makeClipboard}};
gallery::Registration reportPreview{
    {"vvisordlgx", "El listado de clientes en la vista previa PDF, exportado a PDFs\\",
     makeReportPreview}};

}  // namespace
