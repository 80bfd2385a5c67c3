#pragma once
// Ends the test program, saying so, when what the guard covers has not finished in `seconds`: a
// test of something that must not wait (a pipe planted under a name, an open another program
// holds) then fails instead of hanging the run. Not a timing: the seconds only bound a wait
// that should never start.
#include <signal.h>
#include <unistd.h>

namespace testsupport {

class HangGuard {
  public:
    explicit HangGuard(unsigned seconds = 60) {
        struct sigaction action {};
        action.sa_handler = [](int) {
            static const char kSaid[] = "\nHangGuard: still waiting, the test program is ended\n";
            [[maybe_unused]] const ssize_t n = ::write(2, kSaid, sizeof kSaid - 1);
            ::_exit(3);
        };
        ::sigaction(SIGALRM, &action, &old_);
        ::alarm(seconds);
    }
    ~HangGuard() {
        ::alarm(0);
        ::sigaction(SIGALRM, &old_, nullptr);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

  private:
    struct sigaction old_ {};
};

}  // namespace testsupport
