#pragma once
// Child processes started from a program path and an argument list, never through a shell, and
// polled without blocking. Texts here are native (UTF-8) strings: the callers convert.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace os {

class Process {
  public:
    Process() = default;
    // A child that has not been waited for is handed to the reaper, so it neither stops nor
    // stays behind as a zombie.
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `program` with `arguments` (argv[1] on) in the caller's environment and folder.
    // A program named without a "/" is looked for in PATH. False when it could not start:
    // error() then holds the errno value. REQUIRES: nothing started yet by this object.
    bool start(const std::filesystem::path& program, const std::vector<std::string>& arguments);

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The errno value of a failed start; 0 otherwise.
    int error() const { return error_; }

    // Looks without blocking: true while the child runs. After it ended, exitCode() holds its
    // exit status (128 + the signal number when a signal ended it; -1 when the status was lost).
    bool running();
    std::optional<int> exitCode() const { return exitCode_; }

  private:
    pid_t pid_ = 0;
    int error_ = 0;
    std::optional<int> exitCode_;
};

// Starts a program that nobody waits for (it is reaped once it ends). False when it could not
// start; *error then holds the errno value.
bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   int* error = nullptr);

// The system's message for an errno value, in the user's language (native text).
std::string errorMessage(int error);

// True when `program` names a program this user may run, either as a path or, without a "/",
// through PATH: a file with the execute bit that is a binary (ELF) or a script starting with
// "#!"; any other file, whatever its bits, is a document.
bool isRunnable(const std::filesystem::path& program);

}  // namespace os
