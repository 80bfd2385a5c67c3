#pragma once
// Someone who may write a folder, played without luck: when `trigger` is opened, every file made
// in the folder since the watch started is swapped for a link to `to`, before the open goes on.
// A program that makes a name there, then opens `trigger` (the source of a copy, say) and then
// uses the name, meets the link every time: fanotify's permission events hold it until the swap
// is done. They need CAP_SYS_ADMIN; without it available() is false. A HangGuard ends the test
// program if an open is somehow left held.
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/hang_guard.h"

namespace testsupport {

class NamesSwappedForLinks {
  public:
    NamesSwappedForLinks(const std::filesystem::path& folder, const std::filesystem::path& to,
                         const std::filesystem::path& trigger)
        : folder_(folder), to_(to) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            seen_.insert(entry.path().filename().string());
        fan_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (fan_ < 0) return;
        if (::fanotify_mark(fan_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, trigger.c_str()) != 0) {
            ::close(fan_);
            fan_ = -1;
            return;
        }
        guard_.emplace(120);
        listener_ = std::thread([this] { listen(); });
    }
    ~NamesSwappedForLinks() {
        if (fan_ < 0) return;
        stop_ = true;
        listener_.join();
        ::close(fan_);  // answers whatever was still held
    }
    NamesSwappedForLinks(const NamesSwappedForLinks&) = delete;
    NamesSwappedForLinks& operator=(const NamesSwappedForLinks&) = delete;

    bool available() const { return fan_ >= 0; }
    // The names swapped so far.
    std::vector<std::string> swapped() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return swapped_;
    }

  private:
    void listen() {
        alignas(fanotify_event_metadata) char events[4096];
        while (!stop_) {
            pollfd ready{fan_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            const ssize_t n = ::read(fan_, events, sizeof events);
            if (n <= 0) continue;
            ssize_t left = n;
            for (auto* e = reinterpret_cast<fanotify_event_metadata*>(events);
                 FAN_EVENT_OK(e, left); e = FAN_EVENT_NEXT(e, left)) {
                if (e->fd >= 0) {
                    swapNewFiles();
                    const fanotify_response allow{e->fd, FAN_ALLOW};
                    [[maybe_unused]] const ssize_t w = ::write(fan_, &allow, sizeof allow);
                    ::close(e->fd);
                }
            }
        }
    }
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
    int fan_ = -1;
    std::atomic<bool> stop_{false};
    std::optional<HangGuard> guard_;
    std::thread listener_;
    mutable std::mutex mutex_;
    std::set<std::string> seen_;
    std::vector<std::string> swapped_;
};

}  // namespace testsupport
