#pragma once
// The run-time error object: what table opening, file routines and the standard error handler
// exchange. Thrown only where the original run time raised an unhandled error.
#include <stdexcept>
#include <string>

namespace rt {

enum class Severity { Warning = 1, Error = 2, Catastrophic = 3 };

// Operating-system codes the callers test for.
inline constexpr int kOsSharingViolation = 32;
inline constexpr int kOsFileNotFound = 2;
inline constexpr int kOsAccessDenied = 5;

struct ErrorInfo {
    int genCode = 0;  // generic code of the run time
    Severity severity = Severity::Error;
    std::string description;
    std::string operation;  // function or method that failed
    std::string fileName;
    int osCode = 0;  // 32 = sharing violation
    bool canDefault = false;
    bool canRetry = false;
};

class RuntimeError : public std::runtime_error {
  public:
    explicit RuntimeError(ErrorInfo info);
    const ErrorInfo& info() const { return info_; }

  private:
    ErrorInfo info_;
};

// Errors handled without the person's notice (a file the engine left alone) are written for the
// developer by the writer the program installs: the error log. Without one they go nowhere.
using ErrorLogWriter = void (*)(const ErrorInfo& info);
// Installs `writer` (nullptr: none); returns the one it replaces.
ErrorLogWriter setErrorLogWriter(ErrorLogWriter writer);
void logHandledError(const ErrorInfo& info);

}  // namespace rt
