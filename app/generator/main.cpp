// The generator: run by the suite with the path of a job key file, it reads the job parameter
// ORIGEN and runs that script on the key file. A Python script (".py") runs under
// /usr/bin/python3 as "SCRIPT KEYFILE"; its exit code is this program's, folded into 0..100
// because the suite takes a code above 100 for a program still running. The PDF export's
// script, exten\pdf\ExportPDF.py, is this program's own PDF mode.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "app/generator/pdf_mode.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

namespace {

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
        std::fprintf(stderr, "ZadadiRudivu: the PDF job names no DESTINO\n");
        return kBadJob;
    }
    return generator::exportPdf(job);
}

int runPython(const std::filesystem::path& script, const std::string& keyFile) {
    os::Process python;
    if (!python.start("/usr/bin/python3", {script.string(), keyFile})) {
        std::fprintf(stderr, "ZadadiRudivu: python3: %s\n",
                     os::errorMessage(python.error()).c_str());
        return kNoStart;
    }
    while (python.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int code = python.exitCode().value_or(100);
    return code >= 0 && code <= 100 ? code : 100;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ZadadiRudivu KEYFILE\n");
        return kBadJob;
    }
    const std::string keyFile = argv[1];
    std::map<std::string, std::string> keys;
    try {
        keys = jobKeys(keyFile);
    } catch (const rt::RuntimeError& e) {
        std::fprintf(stderr, "ZadadiRudivu: %s: %s\n", keyFile.c_str(), e.what());
        return kBadJob;
    }
    const std::string script = keys["ORIGEN"];
    if (script.empty()) {
        std::fprintf(stderr, "ZadadiRudivu: the job names no ORIGEN\n");
        return kBadJob;
    }
    const std::filesystem::path path = os::resolve(script);
    if (rt::lower(path.filename().string()) == "exportpdf.py") return runPdf(keys);
    if (rt::lower(path.extension().string()) == ".py") return runPython(path, keyFile);
    std::fprintf(stderr, "ZadadiRudivu: no way to run %s\n", path.string().c_str());
    return kUnknownScript;
}
