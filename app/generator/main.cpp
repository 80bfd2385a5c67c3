// The generator: run by the suite with the path of a job key file, it reads the job parameter
// ORIGEN and runs that script on the key file (a script named without a folder lies beside the
// key file). A Python script (".py") runs under
// /usr/bin/python3 as "SCRIPT KEYFILE"; its exit code is this program's, folded into 0..100
// because the suite takes a code above 100 for a program still running. The PDF export's
// script, exten\pdf\ExportPDF.py, is this program's own PDF mode.
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "app/generator/pdf_mode.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

namespace {

const os::ProgramInfo kProgram{
    "ZadadiRudivu",
    "ZadadiRudivu FICHERO_CLAVES",
    "El generador de los trabajos de fusión, PDF y exportación: lee el parámetro ORIGEN del\n"
    "fichero de claves del trabajo y ejecuta ese guion sobre él (un guion sin carpeta está\n"
    "junto al fichero de claves). Un guion Python (.py) se\n"
    "ejecuta con /usr/bin/python3 y su estado de salida, de 0 a 100, es el de este programa;\n"
    "exten\\pdf\\ExportPDF.py es el modo PDF del propio programa. Estado 1 si el trabajo\n"
    "está mal, 2 si no hay manera de ejecutar el guion, 3 si no se pudo arrancar.",
    {}};

constexpr int kBadJob = 1;
constexpr int kUnknownScript = 2;
constexpr int kNoStart = 3;

// The job parameters of class "C": name -> text (a later record wins).
std::map<std::string, std::string> jobKeys(const std::string& keyFile) {
    dbf::WorkArea table;
    table.open(keyFile, true, true);
    std::map<std::string, std::string> keys;
    for (table.goTop(); !table.eof(); table.skip())
        if (rt::allTrim(table.fieldGet("CLASE").asString()) == "C")
            keys[rt::allTrim(table.fieldGet("NOMBRE").asString())] =
                rt::allTrim(table.fieldGet("TEXTO").asString());
    table.close();
    return keys;
}

int runPdf(std::map<std::string, std::string>& keys) {
    generator::PdfJob job;
    job.orders = os::resolve(keys["FDATOS"]);
    job.target = os::resolve(keys["DESTINO"]);
    job.author = keys["AUTOR"];
    job.title = keys["TITULO"];
    job.subject = keys["ASUNTO"];
    job.keywords = keys["PALCLAVE"];
    if (keys["DESTINO"].empty()) {
        os::failure(kProgram, "el trabajo PDF no dice su DESTINO");
        return kBadJob;
    }
    return generator::exportPdf(job);
}

int runPython(const std::filesystem::path& script, const std::string& keyFile) {
    os::Process python;
    if (!python.start("/usr/bin/python3", {script.string(), keyFile})) {
        os::failure(kProgram, "python3: " + os::errorMessage(python.error()));
        return kNoStart;
    }
    while (python.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int code = python.exitCode().value_or(100);
    return code >= 0 && code <= 100 ? code : 100;
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    if (line.arguments.positional.size() != 1) {
        os::usageError(kProgram);
        return kBadJob;
    }
    const std::string keyFile = line.arguments.positional[0];
    if (!os::readableFile(kProgram, keyFile)) return kBadJob;
    std::map<std::string, std::string> keys;
    try {
        keys = jobKeys(keyFile);
    } catch (const rt::RuntimeError& e) {
        os::failure(kProgram, keyFile + ": " + e.what());
        return kBadJob;
    }
    const std::string script = keys["ORIGEN"];
    if (script.empty()) {
        os::failure(kProgram, "el trabajo no dice su ORIGEN");
        return kBadJob;
    }
    // A script named without a folder lies beside the key file.
    const std::filesystem::path path =
        script.find_first_of("\\/:") == std::string::npos
            ? os::resolve(os::toWindows(std::filesystem::absolute(keyFile).parent_path()) + "\\" +
                          script)
            : os::resolve(script);
    if (rt::lower(path.filename().string()) == "exportpdf.py") return runPdf(keys);
    if (rt::lower(path.extension().string()) == ".py") return runPython(path, keyFile);
    os::failure(kProgram, "no hay manera de ejecutar " + path.string());
    return kUnknownScript;
}
