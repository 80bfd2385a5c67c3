#pragma once
// A folder of this user's own under the temporary folder, for copies of a company's data or
// files built before they go where others may write: a name nobody held before (another user
// cannot claim it first) and only its owner may enter it, whatever the umask. It is removed with
// everything in it at the end; one a killed run left (a kill, a power cut) goes when the next
// folder of its prefix is made.
#include <filesystem>
#include <string>

namespace os {

class PrivateFolder {
  public:
    // The folder's name starts with `prefix`; ok() is false when it could not be made.
    explicit PrivateFolder(const std::string& prefix);
    // Leaves errno as it found it: it tells the caller why the work done in the folder failed.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    int fd_ = -1;  // holds the lock that tells a living run's folder from an abandoned one
};

}  // namespace os
