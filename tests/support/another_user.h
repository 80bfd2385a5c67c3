#pragma once
// Runs a command as a person without the rights of the files' owner: the tests run as root,
// whose rights would otherwise reach every file, so the command runs as "nobody" in a child
// process; run by anyone else, the permission bits bind the command already.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testsupport {

inline constexpr uid_t kAnotherUser = 65534;

// What `work` returns (0 to 125), run in a child process as that person; 126 when the child
// could not become them, -1 when it did not end by itself.
inline int runAsAnotherUser(const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kAnotherUser) != 0 ||
                                ::setuid(kAnotherUser) != 0))
            ::_exit(126);
        ::_exit(work());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The command's exit status (-1 when it did not end by itself).
inline int runAsAnotherUser(const std::string& command) {
    return runAsAnotherUser([&] {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
}

}  // namespace testsupport
