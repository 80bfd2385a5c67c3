#pragma once
// A test's other program: a child process doing its work and stopping at the points the work
// chooses until the test lets it on, and the file layer that stops it just before its first
// change to a file of a chosen name. Points chosen by what the work reaches, never by time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/dbf/file_io.h"
#include "platform/runtime/strings.h"

namespace testsupport {

// A child process that stops at the points its work chooses until the test lets it on.
class SteppedChild {
  public:
    using Step = std::function<void()>;
    explicit SteppedChild(const std::function<int(const Step&)>& work) {
        if (::pipe(reached_) != 0 || ::pipe(go_) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            const Step step = [this] {
                char c = 1;
                if (::write(reached_[1], &c, 1) != 1 || ::read(go_[0], &c, 1) != 1) ::_exit(9);
            };
            int status = 1;
            try {
                status = work(step);
            } catch (...) {
            }
            ::_exit(status);
        }
        ::close(reached_[1]);
        ::close(go_[0]);
    }
    ~SteppedChild() {
        if (pid_ > 0 && !ended_) kill();
        ::close(reached_[0]);
        ::close(go_[1]);
    }
    // True once the child stands at its next point; false when it ended first.
    bool reached() {
        char c = 0;
        return ::read(reached_[0], &c, 1) == 1;
    }
    void letOn() {
        char c = 1;
        ASSERT_EQ(::write(go_[1], &c, 1), 1);
    }
    // The child's exit status; -1 when it did not end by itself.
    int end() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        end();
    }

  private:
    pid_t pid_ = -1;
    int reached_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    bool ended_ = false;
};

// Stops the process before its first change to a file of the given name (to any file when
// the name is empty) until the test lets it on.
class StopBeforeChangeTo : public dbf::FaultLayer {
  public:
    StopBeforeChangeTo(std::string name, const SteppedChild::Step& step)
        : name_(rt::lower(name)), step_(step), previous_(dbf::setFaultLayer(this)) {}
    ~StopBeforeChangeTo() override { dbf::setFaultLayer(previous_); }
    size_t before(dbf::FileChange change, const std::filesystem::path& file, uint64_t, size_t n,
                  uint64_t) override {
        if (!stopped_ && (name_.empty() || rt::lower(file.filename().string()) == name_)) {
            stopped_ = true;
            step_();
        }
        return change == dbf::FileChange::Sync ? 1 : n;
    }

  private:
    std::string name_;
    SteppedChild::Step step_;
    dbf::FaultLayer* previous_;
    bool stopped_ = false;
};

}  // namespace testsupport
