// A merge program or generator stand-in for the tests, started with a job key file. What it
// does comes from the environment:
//   MERGE_FAKE_DESTINATION=TEXT  writes TEXT to the job's DESTINO
//   MERGE_FAKE_ERROR=TEXT        writes TEXT to FusionError.txt in MERGE_FAKE_TMP (a native folder)
//   MERGE_FAKE_SIGNAL=1          ends itself with SIGKILL
//   MERGE_FAKE_EXIT=N            exit code (0 by default)
//   MERGE_FAKE_STARTED=FILE      makes FILE (a native path) first, to say it runs
//   MERGE_FAKE_WAITFOR=FILE      then waits until FILE exists before doing the rest
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace {

std::string destination(const char* keyFile) {
    dbf::WorkArea table;
    table.open(keyFile, true, true);
    std::string found;
    for (table.goTop(); !table.eof(); table.skip())
        if (rt::allTrim(table.fieldGet("NOMBRE").asString()) == "DESTINO")
            found = rt::allTrim(table.fieldGet("TEXTO").asString());
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 99;
    if (const char* started = std::getenv("MERGE_FAKE_STARTED")) std::ofstream{started};
    if (const char* go = std::getenv("MERGE_FAKE_WAITFOR"))
        while (!std::filesystem::exists(go))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (const char* text = std::getenv("MERGE_FAKE_DESTINATION"))
        std::ofstream(os::resolve(destination(argv[1])), std::ios::binary) << text;
    if (const char* text = std::getenv("MERGE_FAKE_ERROR")) {
        const char* tmp = std::getenv("MERGE_FAKE_TMP");
        std::ofstream(std::string(tmp ? tmp : ".") + "/FusionError.txt", std::ios::binary) << text;
    }
    if (std::getenv("MERGE_FAKE_SIGNAL")) std::raise(SIGKILL);
    const char* code = std::getenv("MERGE_FAKE_EXIT");
    return code ? std::atoi(code) : 0;
}
