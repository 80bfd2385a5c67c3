#pragma once
// A folder of this user's own under the temporary folder, for copies of a company's data or
// files built before they go where others may write: a name nobody held before (another user
// cannot claim it first) and only its owner may enter it, whatever the umask. It is removed with
// everything in it at the end.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace os {

class PrivateFolder {
  public:
    // The folder's name starts with `prefix`; ok() is false when it could not be made.
    explicit PrivateFolder(const std::string& prefix) {
        std::error_code ec;
        std::string tmpl =
            (std::filesystem::temp_directory_path(ec) / (prefix + "XXXXXX")).string();
        if (!ec && ::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    // Leaves errno as it found it: it tells the caller why the work done in the folder failed.
    ~PrivateFolder() {
        const int error = errno;
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
        errno = error;
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace os
