#pragma once
// A flag put back when a scope ends, also when a damaged table throws from inside it.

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

}  // namespace windows
