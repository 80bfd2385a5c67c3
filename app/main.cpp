// clientesgoldmine <company number>: opens the company and shows the GoldMine customer import.
#include <QApplication>
#include <QStyleFactory>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/command_line.h"
#include "common/company_number.h"
#include "merge/widgets/install.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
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

const os::ProgramInfo kProgram{
    "clientesgoldmine",
    "clientesgoldmine NÚMERO_DE_EMPRESA",
    "Abre la empresa (1 a 999) de la instalación en la que está el programa (la carpeta\n"
    "padre de su carpeta bin) y muestra la importación de los clientes marcados en\n"
    "GoldMine. Termina al cerrarse la importación: estado 0 si se abrió, 1 si la empresa no\n"
    "se pudo abrir, 2 si la orden está mal escrita.",
    {}};

}  // namespace

int main(int argc, char** argv) {
    // Read before the GUI starts: the help and a refused option need no display.
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    const std::vector<std::string>& args = line.arguments.positional;
    if (args.empty()) return os::usageError(kProgram, "falta el número de empresa");
    // The suite starts the program with "0" when there is no company: it ends at once, showing
    // nothing, and has done nothing.
    if (args[0] == "0") return os::kExitFailure;
    if (!common::companyNumber(args[0]))
        return os::ansiFailure(kProgram, common::companyNumberRefusal(rt::cp::utf8ToAnsi(args[0])));
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) program = std::filesystem::absolute(argv[0]);
    // Outside an installation no company can be found; the person is told where the program
    // has to be rather than that the company does not exist.
    const std::filesystem::path folder = program.parent_path();
    if (!os::sameName(folder.filename().string(), "bin") ||
        !std::filesystem::is_directory(folder.parent_path() / "Comun", ec))
        return os::failure(kProgram, "el programa está en " + folder.string() +
                                         ", que no es la carpeta bin de una instalación (junto "
                                         "a su carpeta Comun): se copia allí y se arranca desde "
                                         "allí.");
    // Start-up reads the company as the first argument: the arguments as the reader found them,
    // without what came before them ("--").
    std::vector<const char*> words = {argv[0]};
    for (const std::string& a : args)
        words.push_back(a.c_str());
    setCommandLine(static_cast<int>(words.size()), words.data());

    gui::prepareSpanishLocale();
    std::optional<gui::WindowSystemCheck> check(std::in_place, kProgram);
    QApplication app(argc, argv);
    check.reset();
    // Every request of the lower layers answered by the suite's own windows, before start-up
    // makes what uses them.
    merge::installWindows();
    if (!themesManifest(folder)) QApplication::setStyle(QStyleFactory::create("Fusion"));
    // A start that failed (its box already shown) must not end as a success.
    bool started = false;
    const bool clean = gui::guard(nullptr, [&] { started = startup::START(folder); });
    return clean && started ? os::kExitOk : os::kExitFailure;
}
