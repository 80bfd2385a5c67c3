#include "platform/os/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace os {

namespace {

// A child nobody waits for any more gets a thread that waits for that child alone: it is
// reaped as soon as it ends instead of lingering as a zombie, and no status of another child,
// which its own Process may still want, is taken.
void reapWhenItEnds(pid_t pid) {
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until this process ends.
    }
}

int spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
          pid_t* pid) {
    const std::string path = program.string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child inherits no descriptor beyond the standard three.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const bool searchPath = path.find('/') == std::string::npos;
    int rc = searchPath ? ::posix_spawnp(pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                        : ::posix_spawn(pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

}  // namespace

Process::~Process() {
    if (pid_ > 0 && !exitCode_ && ::waitpid(pid_, nullptr, WNOHANG) == 0) reapWhenItEnds(pid_);
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      error_(std::exchange(other.error_, 0)),
      exitCode_(std::exchange(other.exitCode_, std::nullopt)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Process old(std::move(*this));
        pid_ = std::exchange(other.pid_, 0);
        error_ = std::exchange(other.error_, 0);
        exitCode_ = std::exchange(other.exitCode_, std::nullopt);
    }
    return *this;
}

bool Process::start(const std::filesystem::path& program,
                    const std::vector<std::string>& arguments) {
    pid_t pid = 0;
    error_ = program.empty() ? ENOENT : spawn(program, arguments, &pid);
    if (error_ != 0) return false;
    pid_ = pid;
    return true;
}

bool Process::running() {
    if (pid_ <= 0 || exitCode_) return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    if (r < 0) {
        // Someone else reaped it; its code is lost.
        exitCode_ = -1;
        return false;
    }
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   int* error) {
    pid_t pid = 0;
    int rc = program.empty() ? ENOENT : spawn(program, arguments, &pid);
    if (error) *error = rc;
    if (rc != 0) return false;
    reapWhenItEnds(pid);
    return true;
}

std::string errorMessage(int error) {
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

bool isRunnable(const std::filesystem::path& program) {
    // On the FAT and CIFS shares of an office every file carries the execute bit: only a file
    // that is a program by its first bytes, a binary or a script naming its interpreter, is run.
    auto runnable = [](const std::filesystem::path& p) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p, ec) || ::access(p.c_str(), X_OK) != 0)
            return false;
        char start[4] = {};
        std::ifstream in(p, std::ios::binary);
        in.read(start, sizeof start);
        const std::string_view head(start, static_cast<size_t>(in.gcount()));
        return head ==
                   "\x7F"
                   "ELF" ||
               head.starts_with("#!");
    };
    const std::string name = program.string();
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) return runnable(program);
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (true) {
        size_t colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        if (runnable(std::filesystem::path(folder.empty() ? "." : folder) / name)) return true;
        if (colon == std::string_view::npos) return false;
        folders.remove_prefix(colon + 1);
    }
}

}  // namespace os
