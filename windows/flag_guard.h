#pragma once
// A flag put back when a scope ends, also when a damaged table throws from inside it; and a
// flag cleared only when the scope is left by an exception.
#include <exception>

namespace windows {

class FlagGuard {
  public:
    FlagGuard(bool& flag, bool during, bool after) : flag_(flag), after_(after) { flag_ = during; }
    ~FlagGuard() { flag_ = after_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

  private:
    bool& flag_;
    bool after_;
};

// Clears a flag when the scope is left by an exception, so the window can still close.
class ClearOnThrow {
  public:
    explicit ClearOnThrow(bool& flag) : flag_(flag), count_(std::uncaught_exceptions()) {}
    ~ClearOnThrow() {
        if (std::uncaught_exceptions() > count_) flag_ = false;
    }
    ClearOnThrow(const ClearOnThrow&) = delete;
    ClearOnThrow& operator=(const ClearOnThrow&) = delete;

  private:
    bool& flag_;
    int count_;
};

}  // namespace windows
