// clientesgoldmine <company number>: opens the company and shows the GoldMine customer import.
#include <QApplication>
#include <QStyleFactory>
#include <filesystem>
#include <system_error>

#include "common/command_line.h"
#include "designer/widgets/element_editors.h"
#include "merge/report_job.h"
#include "merge/widgets/merge_dialogs.h"
#include "merge/widgets/preview_pdf.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/qt_dialogs.h"
#include "platform/os/paths.h"
#include "reports/widgets/install.h"
#include "startup/start.h"
#include "startup/video.h"
#include "windows/vtrad.h"

namespace {

// The themes switch of the screen settings: the manifest beside the program asks for the
// desktop's look; without it the program keeps the plain one.
bool themesManifest(const std::filesystem::path& programFolder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(programFolder, ec))
        if (os::sameName(entry.path().filename().string(), "qub0.exe.manifest")) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    setCommandLine(argc, argv);
    // Without a company there is nothing to do: end before anything, the GUI included, starts.
    if (startup::companyNumberFromCommandLine() == 0) return 0;

    gui::prepareSpanishLocale();
    QApplication app(argc, argv);
    // Warnings, folder choices, input dialogs, pick lists and the values of interactive merge
    // keys show the suite's own windows.
    gui::DialogService* service = merge::installDialogs();
    // Previews (the one that exports to PDF), the list-report windows (with what the sheet
    // designer borrows of them) and the jobs of a list report's script export.
    merge::installPdfPreview();
    reports::installReportWindows();
    designer::installEditors();
    merge::installReportJob();
    // List windows edit their column captions in the editor, which lives above start-up.
    startup::DATOSVIDEO::programCaptionEditor() = windows::showCaptionEditor;
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) program = std::filesystem::absolute(argv[0]);
    if (!themesManifest(program.parent_path()))
        QApplication::setStyle(QStyleFactory::create("Fusion"));
    // A start that failed (its box already shown) must not end as a success.
    return gui::guard(nullptr, [&] { startup::START(program.parent_path(), service); }) ? 0 : 1;
}
