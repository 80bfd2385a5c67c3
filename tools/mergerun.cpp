// mergerun: the built-in merge of a job key file, or the database export of a company, without
// a window.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/company_number.h"
#include "common/engine_failure.h"
#include "common/files.h"
#include "common/numbers.h"
#include "merge/access_export.h"
#include "merge/merger.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/headless_dialogs.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/start.h"
#include "tools/shipped_texts.h"

namespace {

namespace fs = std::filesystem;

const os::ProgramInfo kProgram{
    "mergerun",
    "mergerun FICHERO_CLAVES\nmergerun --database RAÍZ/QUBnnn SALIDA.db",
    "Con un fichero de claves de un trabajo, fusiona como lo hace la fusión propia del\n"
    "programa (las claves que se preguntan al usuario cuentan como canceladas); el fichero\n"
    "de errores de la fusión queda junto al fichero de claves y se muestra. Con --database,\n"
    "exporta la empresa de la carpeta QUBnnn de una instalación a una base de datos SQLite.\n"
    "Estado 0 si se hizo, 1 si falló, 2 si la orden está mal escrita.",
    {{"database", "RAÍZ/QUBnnn", "exporta la empresa de esa carpeta a SALIDA.db"}}};

int mergeKeyFile(const fs::path& keyFile) {
    GTMP = os::toWindows(keyFile.parent_path()) + "\\";
    // Numbers are merged with the separators the suite starts with, as the reports write them.
    PONSEPARADORES(GSIGNODECIMAL);
    BORRAFICHERO(merge::mergeErrorFile());
    merge::CLFUSIONFICHERO file(os::toWindows(keyFile));
    merge::FUSIONARTXTRTFHTM(nullptr, file);
    const fs::path errorFile = os::resolve(merge::mergeErrorFile());
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(errorFile, ec))) return 0;
    // Someone else's pipe or link at the name, which this user may not remove from a shared
    // folder, hides whether the merge wrote an error there.
    const std::optional<std::string> error = fs::is_regular_file(fs::symlink_status(errorFile, ec))
                                                 ? os::readRegularFile(errorFile)
                                                 : std::nullopt;
    if (!error) {
        std::cerr << "mergerun: " << errorFile.string()
                  << " no es un fichero que se pueda leer: no se sabe si la fusión tuvo errores.\n";
        return 1;
    }
    std::cerr << rt::cp::ansiToUtf8(*error) << "\n";
    return 1;
}

int exportDatabase(fs::path companyDir, const fs::path& database) {
    if (companyDir.filename().empty()) companyDir = companyDir.parent_path();
    const std::string name = companyDir.filename().string();
    // Companies are numbered 1 to 999 in three digits: no other name wraps onto one of them.
    const std::optional<int32_t> company = name.size() == 6 && rt::upper(name.substr(0, 3)) == "QUB"
                                               ? common::companyNumber(name.substr(3))
                                               : std::nullopt;
    if (!company)
        return os::failure(kProgram, companyDir.string() +
                                         " no es la carpeta de una empresa (QUB001 a QUB999); "
                                         "no se exporta nada");
    // Before the company is opened, which makes the tables it lacks.
    std::error_code ec;
    const fs::path into = fs::absolute(database).parent_path();
    if (!fs::is_directory(into, ec))
        return os::failure(kProgram, "no existe la carpeta " + into.string() + " de " +
                                         database.filename().string() + "; no se exporta nada");
    // A company that is not there has been reported; nothing is written.
    if (!startup::openInstallation(os::toWindows(companyDir.parent_path()) + "\\",
                                   static_cast<uint32_t>(*company), &gui::headlessDialogs()))
        return 1;
    merge::CLACCESS exporter;
    const std::string dat = exporter.privateFile("dat");
    if (!exporter.GENERADAT(nullptr, dat)) return 1;
    return exporter.CREAMDB(nullptr, os::toWindows(fs::absolute(database)), dat) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    const os::ProgramArguments& args = line.arguments;
    if (args.positional.size() != 1) return os::usageError(kProgram);
    // Until an installation's own texts replace them, a failure reads in the source tree's.
    ShippedTexts texts;
    try {
        gui::setDialogs(&gui::headlessDialogs());
        if (!args.has("database")) return mergeKeyFile(fs::absolute(args.positional[0]));
        return exportDatabase(fs::absolute(args.value("database")).lexically_normal(),
                              args.positional[0]);
    } catch (const std::exception& e) {
        // The engine's and the file system's failures alike reach the person in Spanish.
        return os::ansiFailure(kProgram, common::loggedEngineFailure(e));
    }
}
