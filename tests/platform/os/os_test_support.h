#pragma once
// Test helpers for code that touches files: a scratch folder per test, removed afterwards and
// known both natively and in the Windows form the suite's routines take; an environment
// variable set for one test.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "tests/support/byte_files.h"

namespace ostest {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "suite-XXXXXX").string();
        path_ = ::mkdtemp(templ.data());
    }
    ~ScratchFolder() {
        // Tests leave read-only files and folders behind on purpose.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& native() const { return path_; }
    // The folder in Windows form, ending in a backslash.
    std::string windows() const { return os::toWindows(path_) + "\\"; }

    // Writes `bytes` to a file below the folder, creating its folders; returns its path.
    std::filesystem::path write(const std::filesystem::path& relative,
                                const std::string& bytes) const {
        std::filesystem::path p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        testsupport::writeBytes(p, bytes);
        return p;
    }
    std::string read(const std::filesystem::path& relative) const {
        return readFrom(path_ / relative);
    }
    static std::string readFrom(const std::filesystem::path& file) {
        return testsupport::readBytes(file);
    }
    static void writeTo(const std::filesystem::path& file, const std::string& bytes) {
        testsupport::writeBytes(file, bytes);
    }

  private:
    std::filesystem::path path_;
};

// The installation's root for the writers' and readers' rule, `root` (changed through root())
// for the life of the guard.
class InstallationAt {
  public:
    explicit InstallationAt(const std::filesystem::path& at) {
        root() = at;
        os::setInstallationRoot([] { return os::toWindows(root()) + "\\"; });
    }
    ~InstallationAt() { os::setInstallationRoot(nullptr); }
    InstallationAt(const InstallationAt&) = delete;
    InstallationAt& operator=(const InstallationAt&) = delete;
    static std::filesystem::path& root() {
        static std::filesystem::path at;
        return at;
    }
};

// The names of what a folder holds, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets an environment variable for the life of the guard (nullptr unsets it).
class EnvGuard {
  public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

  private:
    std::string name_, old_;
    bool had_ = false;
};

// Runs `work` in `processes` child processes at once (child number as argument) and gives back
// every line the children produced, in no particular order. The scratch folder carries the
// results back.
inline std::vector<std::string> linesFromChildren(const ScratchFolder& scratch, int processes,
                                                  const std::function<std::string(int)>& work) {
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            scratch.write("child" + std::to_string(p), work(p));
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
    std::vector<std::string> lines;
    for (int p = 0; p < processes; ++p) {
        std::istringstream in(scratch.read("child" + std::to_string(p)));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    return lines;
}

}  // namespace ostest
