#pragma once
// Helpers of the table engine's tests: a scratch folder for tables, raw file access, and the
// independent readers (Python dbfread, Perl XBase) run as separate programs.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/runtime/settings.h"
#include "tests/support/byte_files.h"

namespace dbf::testing {

// A fresh folder per test, removed at the end; settings back to their defaults.
class TableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::resetSettings();
        std::string tmpl = (std::filesystem::temp_directory_path() / "dbfXXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        rt::resetSettings();
    }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }

    std::filesystem::path dir_;
};

using testsupport::readBytes;
using testsupport::writeBytes;

// Runs `body` in a child process (another program on the same files); exitStatus() waits for
// it and gives its exit status, 0 when `body` returned.
inline pid_t spawn(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        int status = 0;
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            status = 1;
        } catch (...) {
            status = 1;
        }
        _exit(status);
    }
    return child;
}
inline int exitStatus(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the file's last change is behind the system's coarse clock: only then does its
// change time vouch that a later look finding it unchanged saw nothing written (ChangeWatch).
// A step the test waits for, not a time: a few milliseconds at most.
inline void waitTillWrittenBefore(const std::filesystem::path& path) {
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const long long changed = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
        const long long behind = now.tv_sec * 1000000000LL + now.tv_nsec - changed;
        if (st.st_ctim.tv_nsec != 0 ? behind > 0 : behind > 2000000000LL) return;
        sched_yield();
    }
}

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a shell command, returning its exit status and standard output.
inline CommandResult run(const std::string& command) {
    CommandResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    r.status = pclose(p);
    return r;
}

// Runs a script given on standard input through an interpreter; the script is written to a
// file first so that quoting never matters.
inline CommandResult runScript(const std::filesystem::path& dir, const std::string& interpreter,
                               const std::string& script) {
    const auto path = dir / "script.txt";
    writeBytes(path, script);
    return run(interpreter + " '" + path.string() + "' 2>&1");
}

// Runs our dbfcheck on a table; status is its exit code.
inline CommandResult dbfcheck(const std::filesystem::path& table) {
    const char* bin = std::getenv("SUITE_BINARY_DIR");
    const auto tool = std::filesystem::path(bin ? bin : ".") / "tools" / "dbfcheck";
    CommandResult r = run(tool.string() + " " + table.string() + " 2>&1");
    r.status = WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
    return r;
}

inline CommandResult python(const std::filesystem::path& dir, const std::string& script) {
    return runScript(dir, "/usr/bin/python3", script);
}

inline CommandResult perl(const std::filesystem::path& dir, const std::string& script) {
    return runScript(dir, "perl", script);
}

}  // namespace dbf::testing
