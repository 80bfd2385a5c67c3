#pragma once
// A real program run as a child process that stops itself just before it first removes a file
// of a chosen name (the stop_before_removing module, loaded through LD_PRELOAD), so that a test
// can do what another program would do at that moment, then let it on and read how it ended.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_output.h"

namespace testsupport {

class StoppedProgram {
  public:
    // Starts `program` with `arguments`; it stops before removing a file named `fileName`.
    StoppedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::string& fileName) {
        char pattern[] = "/tmp/stoppedXXXXXX";
        const int out = ::mkstemp(pattern);
        if (out < 0) throw std::runtime_error("mkstemp");
        output_ = pattern;
        const std::string module =
            (buildFolder() / "tests/support/libstop_before_removing.so").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::setenv("LD_PRELOAD", module.c_str(), 1);
            ::setenv("STOP_BEFORE_REMOVING", fileName.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out);
    }
    ~StoppedProgram() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove(output_, ec);
    }
    StoppedProgram(const StoppedProgram&) = delete;
    StoppedProgram& operator=(const StoppedProgram&) = delete;

    // True once the program stands stopped before the removal; false when it ended first.
    bool stopped() {
        int status = 0;
        if (::waitpid(pid_, &status, WUNTRACED) != pid_) return false;
        if (WIFSTOPPED(status)) return true;
        ended_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    // Lets the stopped program on and waits for its end: its exit status (-1 when it did not
    // end by itself).
    int end() {
        if (!ended_) {
            ::kill(pid_, SIGCONT);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            ended_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return status_;
    }
    // What the program wrote to its standard output and error.
    std::string output() const {
        std::ifstream in(output_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    pid_t pid_ = -1;
    std::filesystem::path output_;
    bool ended_ = false;
    int status_ = -1;
};

}  // namespace testsupport
