#pragma once
// Someone who may write a folder, played without luck: when `trigger` is opened, every file made
// in the folder since the watch started is swapped for a link to `to`, before the open goes on.
// A program that makes a name there, then opens `trigger` (the source of a copy, say) and then
// uses the name, meets the link every time: fanotify's permission events hold it until the swap
// is done. They need CAP_SYS_ADMIN; without it available() is false. A HangGuard ends the test
// program if an open is somehow left held.
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/hang_guard.h"
#include "tests/support/open_permissions.h"

namespace testsupport {

class NamesSwappedForLinks {
  public:
    NamesSwappedForLinks(const std::filesystem::path& folder, const std::filesystem::path& to,
                         const std::filesystem::path& trigger)
        : folder_(folder), to_(to) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            seen_.insert(entry.path().filename().string());
        opens_.emplace(FAN_OPEN_PERM, trigger, [this](int) { swapNewFiles(); });
        if (opens_->available()) guard_.emplace(120);
    }
    // The watch ends before the guard: an open still held is answered first.
    ~NamesSwappedForLinks() { opens_.reset(); }
    NamesSwappedForLinks(const NamesSwappedForLinks&) = delete;
    NamesSwappedForLinks& operator=(const NamesSwappedForLinks&) = delete;

    bool available() const { return opens_->available(); }
    // The names swapped so far.
    std::vector<std::string> swapped() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return swapped_;
    }

  private:
    void swapNewFiles() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
            const std::string name = entry.path().filename().string();
            if (!seen_.insert(name).second || !entry.is_regular_file(ec)) continue;
            const std::filesystem::path link = folder_ / ".swapping";
            std::filesystem::remove(link, ec);
            std::filesystem::create_symlink(to_, link, ec);
            if (!ec && ::rename(link.c_str(), entry.path().c_str()) == 0) swapped_.push_back(name);
        }
    }

    std::filesystem::path folder_, to_;
    mutable std::mutex mutex_;
    std::set<std::string> seen_;
    std::vector<std::string> swapped_;
    std::optional<HangGuard> guard_;
    std::optional<OpenPermissions> opens_;
};

}  // namespace testsupport
