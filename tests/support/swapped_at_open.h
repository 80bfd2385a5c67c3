#pragma once
// Someone who may write a folder, at the worst moment a writer can give: `run` goes on in a child
// process traced with ptrace (through an exec too), and just before the child opens by name a
// file made in `folder` since the run began (any open but one that makes the file, O_EXCL; by
// openat, or by openat2 relative to a folder's descriptor), that name is swapped for a link to
// `to`: a symbolic one, or a hard one, which is a regular file to whoever opens it (no O_NOFOLLOW
// refuses it) and shares its bytes with `to`, which must then lie on the folder's file system.
// A writer that makes a file and later opens it again by its name meets the link every time,
// with no other open in between to hang the swap on (which NamesSwappedForLinks needs).
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

enum class SwapFor { SymbolicLink, HardLink };

struct SwappedAtOpen {
    int status = -1;  // the child's exit status, 128 + its signal, or -1 when it was not traced
    std::vector<std::string> swapped;  // the names swapped
};

inline SwappedAtOpen runWithNamesSwappedAtOpen(const std::filesystem::path& folder,
                                               const std::filesystem::path& to,
                                               const std::function<void()>& run,
                                               SwapFor swapFor = SwapFor::SymbolicLink) {
    std::set<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        seen.insert(entry.path().filename().string());
    SwappedAtOpen result;
    const pid_t child = ::fork();
    if (child < 0) return result;
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        try {
            run();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
        ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
                 PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC) != 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return result;
    }
    const std::string prefix = folder.string() + "/";
    auto peekPath = [&](unsigned long long at) {
        std::string path;
        for (;;) {
            errno = 0;
            const long word = ::ptrace(PTRACE_PEEKDATA, child, at + path.size(), nullptr);
            if (errno != 0) return path;
            char bytes[sizeof word];
            std::memcpy(bytes, &word, sizeof word);
            for (const char c : bytes) {
                if (c == '\0' || path.size() > 4096) return path;
                path += c;
            }
        }
    };
    int pending = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, pending) != 0 ||
            ::waitpid(child, &status, 0) != child)
            break;
        pending = 0;
        if (WIFEXITED(status)) return result.status = WEXITSTATUS(status), result;
        if (WIFSIGNALED(status)) return result.status = 128 + WTERMSIG(status), result;
        if (status >> 16 != 0) continue;  // the exec's own stop, no signal
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pending = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0 ||
            info.op != PTRACE_SYSCALL_INFO_ENTRY ||
            (info.entry.nr != SYS_openat && info.entry.nr != SYS_openat2))
            continue;
        // openat2 takes its flags in a struct open_how, whose first member they are.
        const unsigned long long flags =
            info.entry.nr == SYS_openat ? info.entry.args[2]
                                        : static_cast<unsigned long long>(::ptrace(
                                              PTRACE_PEEKDATA, child, info.entry.args[2], nullptr));
        if ((flags & O_EXCL) != 0) continue;
        std::string path = peekPath(info.entry.args[1]);
        // A name relative to a folder's descriptor (an open beneath the installation's root).
        if (!path.empty() && path[0] != '/' && static_cast<int>(info.entry.args[0]) != AT_FDCWD) {
            char folderPath[4096];
            const std::string fd = "/proc/" + std::to_string(child) + "/fd/" +
                                   std::to_string(static_cast<int>(info.entry.args[0]));
            const ssize_t n = ::readlink(fd.c_str(), folderPath, sizeof folderPath - 1);
            if (n <= 0) continue;
            path = std::string(folderPath, static_cast<size_t>(n)) + "/" + path;
        }
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string name = path.substr(prefix.size());
        struct stat st {};
        if (name.find('/') != std::string::npos || seen.count(name) != 0 ||
            ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const std::filesystem::path link = folder / ".swapping";
        std::error_code ec;
        std::filesystem::remove(link, ec);
        if (swapFor == SwapFor::HardLink)
            std::filesystem::create_hard_link(to, link, ec);
        else
            std::filesystem::create_symlink(to, link, ec);
        if (!ec && ::rename(link.c_str(), path.c_str()) == 0) result.swapped.push_back(name);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return result;
}

}  // namespace testsupport
