// The preview dialog over the fixture pages (the sampler: texts, shapes, pictures).
#include <filesystem>
#include <memory>

#include "platform/os/paths.h"
#include "printing/jprint.h"
#include "printing/page_files.h"
#include "printing/page_table.h"
#include "printing/widgets/qt_printing.h"
#include "printing/widgets/vvisordlg.h"
#include "tools/gallery/gallery.h"

namespace {

// Loads the sample pages into a page table and opens the dialog on it. The table is filled before
// SETUP, so the dialog starts with every page present.
QWidget* makePreview(const gallery::Context&) {
    printing::installQtPrinting();
    // The path comes from the source tree fixed at build time, not from the installation, so the
    // context is unused.
    const std::filesystem::path pages =
        std::filesystem::path(GALLERY_SOURCE_DIR) / "tests/fixtures/pages";
    // The job lives as long as the gallery.
    static std::unique_ptr<data::JSERVER> table;
    // Static because the dialog gets plain pointers to both objects and outlives this call.
    static std::unique_ptr<JPRINT> printer;
    table = CREADBHOJA();
    for (const std::string& page : printing::readPageFile(pages / "sampler.txt"))
        MASHOJA(*table, printing::anchorPictures(page, os::toWindows(pages) + "\\"));
    printer = std::make_unique<JPRINT>();
    auto* dialog = new VVISORDLG(nullptr);
    dialog->SETUP("Muestrario", table.get(), printer.get(), false, false);
    return dialog;
}

gallery::Registration preview{
    {"preview", "La vista previa de impresión sobre las páginas de muestra", makePreview}};

}  // namespace
