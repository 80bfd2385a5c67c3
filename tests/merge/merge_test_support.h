#pragma once
// What the merge tests share: the tests' installation laid out in a scratch folder with the
// dialogs scripted and clean process-wide values, processes that the tests script poll by
// poll, a clock that only counts, and the folder the tests leave their outputs in.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "merge/xfusion.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/settings.h"
#include "startup/parametros.h"
#include "startup/pargen.h"
#include "tests/fixtures/installation.h"
#include "tests/platform/os/os_test_support.h"
#include "tests/startup/parameter_test_support.h"
#include "tests/support/byte_files.h"
#include "tests/support/program_globals.h"
#include "tests/support/test_output.h"

namespace merge::testing {

// A child process's exit status: -2 while it runs (with WNOHANG), -1 when it did not end by
// itself.
inline int childStatus(pid_t pid, int options = 0) {
    int status = 0;
    if (::waitpid(pid, &status, options) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit status of a child that ends within two seconds; -2 when it is still running then,
// waiting for something, and the caller is to wait for its end once that is given.
inline int statusIfEndingSoon(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        if (const int status = childStatus(pid, WNOHANG); status != -2) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -2;
}

namespace fs = std::filesystem;

// A program that answers running() from a script: true for each poll listed, then ends with
// `code`.
struct ScriptedRun {
    int pollsRunning = 0;
    int code = 0;
    bool starts = true;
};

class ScriptedProcess : public JobProcess {
  public:
    explicit ScriptedProcess(ScriptedRun run, std::vector<std::string>* log)
        : run_(run), log_(log) {}
    bool start(const fs::path& program, const std::vector<std::string>& args) override {
        log_->push_back(program.string());
        for (const std::string& a : args)
            log_->push_back(a);
        return run_.starts;
    }
    bool running() override { return run_.pollsRunning-- > 0; }
    int exitCode() override { return run_.code; }
    std::string startError() const override { return "No such file or directory"; }

  private:
    ScriptedRun run_;
    std::vector<std::string>* log_;
};

// Answers "KEY %1" for every key, so a text shows which key it came from and what filled it.
class KeyTranslator : public common::Translator {
  public:
    std::string text(std::string_view, std::string_view key) override {
        return std::string(key) + " %1";
    }
};

class MergeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dialogs = std::make_unique<gui::ScriptedDialogs>();
        common::installTranslator(&translator);
        fixtures::layOutInstallation(scratch.path());
    }
    void TearDown() override {
        dialogs.reset();
        testsupport::resetProgramGlobals();  // what the test opened goes before the scratch folder
    }

    // Real processes and a clock that does not wait: the pauses are counted.
    JobWaiting realProcesses() {
        JobWaiting w = JobWaiting::system();
        w.pause = [this](std::chrono::milliseconds d) {
            pauses.push_back(d);
            std::this_thread::yield();
        };
        return w;
    }
    // Scripted processes, one run each, in order.
    JobWaiting scriptedProcesses() {
        return {[this] {
                    ScriptedRun r = runs.empty() ? ScriptedRun{} : runs.front();
                    if (!runs.empty()) runs.pop_front();
                    return std::make_unique<ScriptedProcess>(r, &started);
                },
                [this](std::chrono::milliseconds d) { pauses.push_back(d); }};
    }

    // Company parameters held in memory, with its labels.
    startup::RPARAMETROS& company(
        const std::vector<std::pair<std::string, std::string>>& labels = {}) {
        auto source = std::make_shared<startup::MemoryParameterSource>();
        for (size_t k = 0; k < labels.size(); ++k)
            source->set("_E" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1),
                        labels[k].first + "\xB7" + labels[k].second);
        companySource = source;
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>(source);
        startup::GPARAMETROS->LEERCOMANDOS();
        return *startup::GPARAMETROS;
    }

    fs::path native(const std::string& relative) const { return scratch.path() / relative; }
    std::string windows(const std::string& relative) const { return scratch.windows() + relative; }
    static std::string read(const fs::path& p) { return testsupport::readBytes(p); }
    // Where the tests leave what a person may look at.
    static fs::path outputFolder() { return testsupport::testOutputFolder("merge"); }
    static fs::path sourceFolder() {
        const char* source = std::getenv("SUITE_SOURCE_DIR");
        return source ? fs::path(source) : fs::path(".");
    }
    static fs::path binaryFolder() { return testsupport::buildFolder(); }

    ostest::ScratchFolder scratch;
    KeyTranslator translator;
    std::unique_ptr<gui::ScriptedDialogs> dialogs;
    std::shared_ptr<startup::MemoryParameterSource> companySource;
    std::deque<ScriptedRun> runs;
    std::vector<std::string> started;
    std::vector<std::chrono::milliseconds> pauses;
};

}  // namespace merge::testing
