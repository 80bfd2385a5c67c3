// mkcontrol FILE...: writes beside each file its control file, which holds the file's size and
// checksum enciphered, so the suite runs the file (bin\mdb.pyt and other shipped scripts) only
// while it is unchanged.
#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "common/integrity.h"
#include "platform/os/files.h"
#include "platform/os/program_options.h"

namespace {

const os::ProgramInfo kProgram{
    "mkcontrol",
    "mkcontrol FICHERO...",
    "Escribe junto a cada fichero su fichero de control, cuyo nombre es el del fichero sin\n"
    "sus tres últimos caracteres, seguido de \"con\" (mdb.pyt -> mdb.con). Guarda, cifrados,\n"
    "el tamaño y la suma de control del fichero; el programa solo ejecuta el fichero\n"
    "mientras no cambie. Escribe el nombre de cada fichero de control escrito; estado 0 si\n"
    "se escribieron todos, 1 si no.",
    {}};

// The control file of one file, or false after saying why not.
bool writeControl(const std::string& file) {
    if (!os::readableFile(kProgram, file)) return false;
    const std::string control = controlFileName(file);
    std::ifstream in(file, std::ios::binary);
    std::string content;
    if (in) content.assign(std::istreambuf_iterator<char>(in), {});
    if (!in || in.bad() || control.empty()) {
        os::failure(kProgram, "no se puede leer " + file);
        return false;
    }
    // A name ending in "con" is its own control file's name: writing it would put the control
    // text in place of the file it guards.
    if (control == file) {
        os::failure(kProgram, file + " no puede tener fichero de control: se llamaría como él");
        return false;
    }
    // The control file's name is the tool's own, beside a shipped file: a link put in its place
    // is not followed, and the old control file stays whole until the new one is.
    if (!os::replaceFileContents(control, controlText(content), os::AtLink::Refuse)) {
        os::writeFailure(kProgram, control, errno);
        return false;
    }
    std::cout << control << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = os::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    if (line.arguments.positional.empty()) return os::usageError(kProgram);
    int status = os::kExitOk;
    for (const std::string& file : line.arguments.positional)
        if (!writeControl(file)) status = os::kExitFailure;
    return status;
}
