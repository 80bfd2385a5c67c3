// mkmodels DIR: writes the empty model tables that replace a company's missing table files:
// every registered table plus the list-report layouts and the general parameters, each with
// its memo file and its compound index holding every tag of its definition. Each table is
// built beside and put in place whole, so a folder that already holds tables (or what a killed
// run left) ends with exactly the tables defined.
#include <exception>
#include <filesystem>
#include <string>

#include "common/engine_failure.h"
#include "data/jtable.h"
#include "data/table_def.h"
#include "platform/os/paths.h"
#include "platform/os/program_options.h"
#include "platform/runtime/codepage.h"
#include "tools/shipped_texts.h"

namespace {

const os::ProgramInfo kProgram{
    "mkmodels",
    "mkmodels CARPETA",
    "Escribe en CARPETA (la crea si no existe) las tablas modelo vacías con las que se\n"
    "completa una empresa: cada tabla de empresa, los formatos de los listados y los\n"
    "parámetros generales, cada una con su fichero de memos y su índice compuesto. Las\n"
    "tablas que la carpeta ya tenga se sustituyen enteras.",
    {}};

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = os::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    if (line.arguments.positional.size() != 1) return os::usageError(kProgram);
    const std::filesystem::path dir = std::filesystem::absolute(line.arguments.positional[0]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec))
        return os::failure(kProgram, "no se puede crear la carpeta " + dir.string());
    // A failure reads in the source tree's texts, naming the file and why.
    ShippedTexts texts;
    try {
        for (const data::TableDef* table : data::modelTables())
            data::createTableFile(*table, os::toWindows(dir / std::string(table->file)));
    } catch (const std::exception& e) {
        return os::ansiFailure(kProgram, "no se pueden escribir las tablas en " +
                                             rt::cp::utf8ToAnsi(dir.string()) + ": " +
                                             common::engineFailureText(e));
    }
    return 0;
}
