#pragma once
// An external program started from a command line and polled by its caller: whether it still
// runs, its exit code and its process id. The suite's generators are started this way and
// waited for by polling every 200 ms (the loop is the caller's).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/process.h"

// The exit code read while the process still runs.
inline constexpr uint32_t STILL_ACTIVE = 259;

// An outside program started from a command line and polled for its end and exit code.
class TKTASK {
  public:
    TKTASK() = default;

    // An empty line is ignored. The line is kept as given: program names and paths are
    // case-sensitive here. It is split as the suite's programs split their command lines
    // (see splitCommandLine) and the task name becomes the same text.
    void COMMANDLINE(std::string_view cLine);
    const std::string& COMMANDLINE() const { return commandLine_; }
    // The program and its arguments as a list, for callers that have them apart; nothing is
    // split or joined. An empty list is ignored.
    void ARGUMENTS(std::vector<std::string> aArgs);

    void TASKNAME(std::string_view cName);
    const std::string& TASKNAME() const { return taskName_; }
    // Kept for callers that set it; a program started here opens its own windows.
    void TITLE(std::string_view cTitle) { title_ = cTitle; }

    // Starts the program unless no command line is set or it was already started. A start
    // that fails leaves STARTERROR() with the system's message.
    TKTASK& LAUNCH();
    TKTASK& CREATE() { return LAUNCH(); }

    // Refreshes the exit code; true while the process runs.
    bool ISTASK();
    bool STILLRUNNING() { return ISTASK(); }
    bool RUNNING() { return ISTASK(); }
    // Refreshes and returns the exit code: STILL_ACTIVE while the process runs, 0 before any
    // start. A program that could not start reads as the system's error number (never 0 and
    // below 100), so callers that wait while the code is above 100 stop at once and do not take
    // the failure for success.
    uint32_t RETURNCODE();
    // The stored exit code, without refreshing.
    uint32_t NRETURNCODE() const { return exitCode_; }

    int64_t TASKID() const { return process_.started() ? process_.pid() : 0; }
    int64_t PROCESSID() const { return TASKID(); }
    // The main thread of a process carries the process id.
    int64_t THREADID() const { return TASKID(); }
    int64_t HANDLE() const { return TASKID(); }

    // The system's message when the start failed (CP1252); "" otherwise.
    const std::string& STARTERROR() const { return startError_; }

  private:
    std::string commandLine_, taskName_, title_, startError_;
    std::vector<std::string> argv_;  // CP1252, program first
    uint32_t exitCode_ = 0;
    bool failed_ = false;
    os::Process process_;
};

// The system's message for the last failed start in this process (CP1252); "" when none failed.
std::string LASTPROCERRORASTEXT();

// A command line split into the program and its arguments as the suite's programs read theirs:
// blanks and tabs separate; double quotes group blanks and are removed; a quote doubled inside
// quotes, or preceded by an odd number of backslashes, is a literal quote; other backslashes
// are kept (paths are full of them).
std::vector<std::string> splitCommandLine(std::string_view line);
