// clientesgoldmine <company number>: opens the company and shows the GoldMine customer import.
#include <QApplication>
#include <QStyleFactory>
#include <filesystem>
#include <system_error>

#include "common/command_line.h"
#include "merge/widgets/install.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/os/paths.h"
#include "startup/widgets/start.h"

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
    // Every request of the lower layers answered by the suite's own windows, before start-up
    // makes what uses them.
    merge::installWindows();
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) program = std::filesystem::absolute(argv[0]);
    if (!themesManifest(program.parent_path()))
        QApplication::setStyle(QStyleFactory::create("Fusion"));
    // A start that failed (its box already shown) must not end as a success.
    return gui::guard(nullptr, [&] { startup::START(program.parent_path()); }) ? 0 : 1;
}
