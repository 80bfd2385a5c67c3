#pragma once
// Permissions for the scope of one test: the umask, and file permissions that bind the
// superuser too.
//
// PermissionsBindEveryone: CI runs the tests as root, whose power to override permission bits
// would otherwise let a test of a read-only file write it. The power is dropped from the calling
// thread's effective capabilities only (the file operations under test run on that thread) and
// given back at the end of the scope.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

class PermissionsBindEveryone {
  public:
    PermissionsBindEveryone() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, saved_, sizeof lowered);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsBindEveryone() {
        if (lowered_) ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionsBindEveryone(const PermissionsBindEveryone&) = delete;
    PermissionsBindEveryone& operator=(const PermissionsBindEveryone&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

// The process's umask for one scope, the one before back at its end (children started
// meanwhile inherit it).
class UmaskGuard {
  public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

  private:
    mode_t old_;
};

}  // namespace testsupport
