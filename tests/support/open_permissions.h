#pragma once
// Opens held by fanotify's permission events: each open of what was marked waits until
// `onOpen` has run for it (given the descriptor fanotify opened on the same file), then goes
// on. A test plays someone who may write a folder through it, at the exact moment a program
// opens a file. The events need CAP_SYS_ADMIN; without it available() is false.
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

namespace testsupport {

class OpenPermissions {
  public:
    // `mask` and `path` as fanotify_mark(2) takes them.
    OpenPermissions(uint64_t mask, const std::filesystem::path& path,
                    std::function<void(int fd)> onOpen)
        : onOpen_(std::move(onOpen)) {
        fan_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (fan_ >= 0 && ::fanotify_mark(fan_, FAN_MARK_ADD, mask, AT_FDCWD, path.c_str()) != 0) {
            ::close(fan_);
            fan_ = -1;
        }
        if (fan_ >= 0) listener_ = std::thread([this] { listen(); });
    }
    ~OpenPermissions() {
        if (fan_ < 0) return;
        stop_ = true;
        listener_.join();
        ::close(fan_);  // answers whatever was still held
    }
    OpenPermissions(const OpenPermissions&) = delete;
    OpenPermissions& operator=(const OpenPermissions&) = delete;

    bool available() const { return fan_ >= 0; }

  private:
    void listen() {
        alignas(fanotify_event_metadata) char events[4096];
        while (!stop_) {
            pollfd ready{fan_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            ssize_t left = ::read(fan_, events, sizeof events);
            for (auto* e = reinterpret_cast<fanotify_event_metadata*>(events);
                 left > 0 && FAN_EVENT_OK(e, left); e = FAN_EVENT_NEXT(e, left)) {
                if (e->fd < 0) continue;
                onOpen_(e->fd);
                const fanotify_response allow{e->fd, FAN_ALLOW};
                [[maybe_unused]] const ssize_t w = ::write(fan_, &allow, sizeof allow);
                ::close(e->fd);
            }
        }
    }

    std::function<void(int fd)> onOpen_;
    int fan_ = -1;
    std::atomic<bool> stop_{false};
    std::thread listener_;
};

}  // namespace testsupport
