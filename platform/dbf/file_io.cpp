/*
 * Opens, reads, writes, locks, syncs, copies and removes files through Linux calls, and turns most
 * failures into an rt::RuntimeError with a general code and a mapped system code. A write goes
 * first to the journal, if one is attached, which can stop it, then to the fault layer, if one is
 * set, and last to the system. The fault layer pointer and the list of locked byte ranges are
 * shared by the whole process. That list follows the life of each descriptor: closing one drops
 * its entries before the system can give its number out again.
 */
#include "platform/dbf/file_io.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/dbf/journal.h"
#include "platform/os/files.h"
#include "platform/runtime/error.h"

namespace dbf {

namespace fs = std::filesystem;

namespace {

// Null until setFaultLayer sets one, so each use tests it first. It is not owned here.
FaultLayer* gFaults = nullptr;

// Tries at a lock another holds, before sleeping until it is let go.
constexpr int kLockSpins = 250;

// The byte ranges this process holds locked, by file and by the descriptor holding them.
struct HeldRange {
    // Device and inode together identify the file, so a second open of it under another path is
    // still recognised.
    uint64_t dev;
    uint64_t ino;
    int fd;
    uint64_t offset;
    uint64_t length;
    bool exclusive;
};
// lockRange adds a record once the system grants the lock; unlockRange and close take it out.
std::vector<HeldRange> gHeld;

// Takes err as an argument because building the strings could change errno before it is read.
[[noreturn]] void raiseErrno(const std::string& what, const std::string& operation,
                             const fs::path& file, int err) {
    raise(kGenWrite, what + ": " + std::strerror(err), operation, file, osCodeOf(err));
}

}  // namespace

// Returns the layer it replaces, so a caller can put that one back; null turns the layer off.
FaultLayer* setFaultLayer(FaultLayer* layer) {
    FaultLayer* old = gFaults;
    gFaults = layer;
    return old;
}

void noteSharedRead(const fs::path& file, uint64_t offset) {
    if (gFaults) gFaults->beforeSharedRead(file, offset);
}

// Both other ways of raising end here. canRetry is set for sharing and lock violations alone, so
// an EWOULDBLOCK mapped by osCodeOf can be retried and a missing file cannot.
void raise(int genCode, const std::string& description, const std::string& operation,
           const fs::path& file, int osCode) {
    rt::ErrorInfo info;
    info.genCode = genCode;
    info.severity = rt::Severity::Error;
    info.description = description;
    info.operation = operation;
    info.fileName = file.string();
    info.osCode = osCode;
    info.canRetry = osCode == rt::kOsSharingViolation || osCode == kOsLockViolation;
    throw rt::RuntimeError(std::move(info));
}

// A bad definition or a broken internal rule has no code of its own and takes the caller's.
int genCodeOf(FailureKind kind, int otherwise) {
    switch (kind) {
        case FailureKind::Damaged:
        case FailureKind::NotThisFormat:
        case FailureKind::Missing:
            return kGenCorruption;
        case FailureKind::ReadOnly:
            return kGenReadOnly;
        case FailureKind::Full:
        case FailureKind::Io:
            return kGenWrite;
        case FailureKind::BadDefinition:
        case FailureKind::Internal:
            break;
    }
    return otherwise;
}

void raise(const Failure& failure, int otherwise, const std::string& description,
           const std::string& operation, const fs::path& file) {
    // The path inside the failure wins, since it may name an index or memo instead of the table
    // the caller was working on.
    raise(genCodeOf(failure.kind(), otherwise), description, operation,
          failure.path().empty() ? file : failure.path());
}

// An errno without a case here passes through unchanged.
int osCodeOf(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return rt::kOsFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return rt::kOsAccessDenied;
        case EWOULDBLOCK:
            return rt::kOsSharingViolation;
        default:
            return err;
    }
}

// Returns a descriptor to an empty regular file, or -1 with errno set. An existing regular file is
// emptied in place and keeps its inode; a link or pipe is unlinked and the creation tried again.
// Eight tries bound the loop when other programs keep changing the name.
int createFresh(const fs::path& path) {
    for (int tries = 0; tries < 8; ++tries) {
        int fd = os::openRegular(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
        if (fd >= 0 || errno != EEXIST) return fd;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            // The entry vanished between the failed creation and this look, so the name may now be
            // free.
            if (errno == ENOENT) continue;
            return -1;
        }
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (S_ISREG(st.st_mode)) {
            // What stands there may change between the look and the open: the open follows no
            // link and waits on no pipe, and what it opened must still be a file.
            fd = os::openRegular(path, O_RDWR | O_NOFOLLOW);
            if (fd >= 0) {
                // A table another program has open holds its share lock: it is not cut to
                // nothing under that program. The lock stays with the descriptor.
                int locked;
                while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
                }
                // A lock held by another leaves EWOULDBLOCK, which the File constructor reports as
                // "in use by another".
                if ((locked != 0 && errno == EWOULDBLOCK) || ::ftruncate(fd, 0) != 0) {
                    // close may overwrite errno, which the caller reads.
                    const int err = errno;
                    ::close(fd);
                    errno = err;
                    return -1;
                }
                return fd;
            }
            // These errors are taken to mean the entry is no longer the file lstat saw, so the
            // next try looks afresh; others are final.
            if (errno != ELOOP && errno != ENOENT && errno != ENXIO && errno != EINVAL) return -1;
            continue;
        }
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    }
    errno = EEXIST;
    return -1;
}

File::File(const fs::path& path, Mode mode, const std::string& operation) : path_(path) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::ReadOnly:
            flags |= O_RDONLY;
            break;
        case Mode::ReadWrite:
            flags |= O_RDWR;
            writable_ = true;
            break;
        case Mode::Create:
            writable_ = true;
            break;
    }
    // Create leaves the flags built above unused, as createFresh chooses its own.
    fd_ = mode == Mode::Create ? createFresh(path) : os::openRegular(path, flags);
    if (fd_ < 0) {
        int err = errno;
        raise(mode == Mode::Create ? kGenCreate : kGenOpen,
              std::string(mode == Mode::Create ? "cannot create " : "cannot open ") +
                  path.string() + ": " +
                  (err == EWOULDBLOCK ? "in use by another" : std::strerror(err)),
              operation, path, osCodeOf(err));
    }
}

// The returned File owns fd and closes it. Whether it may write is read from the descriptor
// itself, and a failed query counts as read-only.
File File::adopt(int fd, fs::path path) {
    File f;
    f.fd_ = fd;
    f.path_ = std::move(path);
    int fl = ::fcntl(fd, F_GETFL);
    f.writable_ = fl >= 0 && (fl & O_ACCMODE) != O_RDONLY;
    return f;
}

File File::share(int fd, fs::path path) {
    // The duplicate is closed on its own, so the caller keeps its descriptor, but both refer to
    // one open file in the system.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        const int err = errno;
        raise(kGenOpen, "cannot share the descriptor: " + std::string(std::strerror(err)), "OPEN",
              path, osCodeOf(err));
    }
    return adopt(own, std::move(path));
}

File::File(File&& o) noexcept
    : fd_(o.fd_),
      writable_(o.writable_),
      dev_(o.dev_),
      ino_(o.ino_),
      path_(std::move(o.path_)),
      journal_(o.journal_),
      journalSlot_(o.journalSlot_),
      unsynced_(o.unsynced_) {
    // With -1 here the source's destructor neither closes the descriptor nor drops its lock
    // records, which are kept by descriptor number and so stay valid for the new owner.
    o.fd_ = -1;
    o.journal_ = nullptr;
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        // Must come before fd_ is overwritten, or the old descriptor would leak and its lock
        // records stay behind.
        close();
        fd_ = o.fd_;
        writable_ = o.writable_;
        dev_ = o.dev_;
        ino_ = o.ino_;
        path_ = std::move(o.path_);
        journal_ = o.journal_;
        journalSlot_ = o.journalSlot_;
        unsynced_ = o.unsynced_;
        o.fd_ = -1;
        o.journal_ = nullptr;
    }
    return *this;
}

File::~File() {
    close();
}

void File::close() {
    if (fd_ >= 0) {
        // Needs fd_ still set, and must precede the close: a later open could get the same number
        // and inherit stale records.
        forgetLocks();
        ::close(fd_);
    }
    fd_ = -1;
    // Zero makes the next lockRange ask again which file this is.
    ino_ = 0;
}

// Closing the descriptor drops its locks.
void File::forgetLocks() const {
    if (gHeld.empty()) return;
    gHeld.erase(std::remove_if(gHeld.begin(), gHeld.end(),
                               [this](const HeldRange& h) { return h.fd == fd_; }),
                gHeld.end());
}

uint64_t File::size() const {
    struct stat st {};
    // A failed fstat reads as size 0 and does not raise.
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

namespace {

// Local file systems, whose change times the writers' own system sets as they write.
bool keepsChangeTimes(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<uint64_t>(fs.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0xF2F52010:  // f2fs
        case 0x2FC12FC1:  // zfs
        case 0x794C7630:  // overlayfs
            return true;
        default:
            return false;
    }
}

}  // namespace

// True only when the file surely did not change since the last look. Any doubt, such as a file
// system not listed above or a failed fstat, gives false, and the caller must read again.
bool ChangeWatch::look(const File& file) {
    if (kept_ < 0) kept_ = keepsChangeTimes(file.fd()) ? 1 : 0;
    struct stat st {};
    if (kept_ == 0 || ::fstat(file.fd(), &st) != 0) {
        last_ = {};
        return false;
    }
    Stamp now{static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
              int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec, false};
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &clock);
    const int64_t behind = int64_t{clock.tv_sec} * 1'000'000'000 + clock.tv_nsec - now.changed;
    // A stamp vouches only once the clock has moved past the change time, since a write in the
    // same tick would leave the same time. Zero nanoseconds suggest whole-second times, so the
    // margin is then two seconds: a change at 10.0 seen at 11.5 does not vouch, seen at 12.1 it
    // does.
    now.vouches = st.st_ctim.tv_nsec != 0 ? behind > 0 : behind > 2'000'000'000;
    const bool same = last_.vouches && now == last_;
    last_ = now;
    return same;
}

// Loops over short reads and returns less than n only at the end of the file: asked for 100 bytes
// with 40 left, it returns 40. pread leaves the descriptor's position alone.
size_t File::readAt(uint64_t offset, char* out, size_t n) const {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            raise(kGenRead, "read error: " + std::string(std::strerror(err)), "READ", path_,
                  osCodeOf(err));
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

void File::writeAt(uint64_t offset, const char* data, size_t n) {
    // Set before anything can fail, so a write that stops halfway still gets synced.
    unsynced_ = true;
    // The journal must hear of the range before its bytes change; when it answers false, nothing
    // is written here and nothing is raised.
    if (journal_ && !journal_->beforeChange(journalSlot_, offset, n)) return;
    size_t allowed = n;
    if (gFaults)
        allowed = std::min(n, gFaults->before(FileChange::Write, path_, offset, n, size()));
    size_t done = 0;
    while (done < allowed) {
        ssize_t r = ::pwrite(fd_, data + done, allowed - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            raise(kGenWrite, "write error: " + std::string(std::strerror(err)), "WRITE", path_,
                  osCodeOf(err));
        }
        done += static_cast<size_t>(r);
    }
    // The layer can cut a write short to act out a full disk: with n 512 and 100 allowed, 100
    // bytes reach the file and then ENOSPC is raised.
    if (allowed < n) raiseErrno("write error", "WRITE", path_, ENOSPC);
}

void File::willWrite(const std::vector<std::pair<uint64_t, size_t>>& ranges) {
    if (journal_) journal_->beforeChanges(journalSlot_, ranges);
}

void File::truncate(uint64_t newSize) {
    unsynced_ = true;
    const uint64_t oldSize = size();
    // Only shrinking loses bytes, so only then is the journal told, and of the tail alone: from
    // 1000 to 600 it hears offset 600, length 400.
    if (journal_ && newSize < oldSize &&
        !journal_->beforeChange(journalSlot_, newSize, static_cast<size_t>(oldSize - newSize)))
        return;
    if (gFaults) gFaults->before(FileChange::Truncate, path_, newSize, 0, oldSize);
    if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0)
        raiseErrno("cannot truncate", "WRITE", path_, errno);
}

void File::renameTo(const fs::path& to) {
    renameFile(path_, to);
    // Reached only if the rename succeeded, as renameFile raises otherwise.
    path_ = to;
}

// A commit syncs every file of its table; those it wrote nothing to since cost a disk flush each.
void File::sync() {
    if (!unsynced_) return;
    const bool reached = !gFaults || gFaults->before(FileChange::Sync, path_, 0, 0, size()) != 0;
    // EINVAL means the descriptor cannot be synced at all, and is let pass.
    if (reached && ::fdatasync(fd_) != 0 && errno != EINVAL)
        raiseErrno("cannot sync", "WRITE", path_, errno);
    // A sync that raises skips this, so the file still counts as unsynced.
    unsynced_ = false;
}

File openIfThere(const fs::path& path, File::Mode mode, const std::string& operation) {
    try {
        return File(path, mode, operation);
    } catch (const rt::RuntimeError& e) {
        // Only a missing file gives the File without a descriptor; one in use or denied still
        // raises.
        if (e.info().osCode == rt::kOsFileNotFound) return File();
        throw;
    }
}

// An existing file at the target is replaced, as rename does.
void renameFile(const fs::path& from, const fs::path& to) {
    if (gFaults) gFaults->before(FileChange::Rename, from, 0, 0, 0);
    if (::rename(from.c_str(), to.c_str()) != 0)
        raiseErrno("cannot rename " + from.string() + " to " + to.string(), "RENAME", to, errno);
}

void removeFile(const fs::path& file) {
    if (gFaults) gFaults->before(FileChange::Remove, file, 0, 0, 0);
    // A file already gone counts as removed.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        raiseErrno("cannot remove " + file.string(), "ERASE", file, errno);
}

void removeTree(const fs::path& folder) {
    const bool removed = os::removeTree(folder, [](const fs::path& entry) {
        if (gFaults) gFaults->before(FileChange::Remove, entry, 0, 0, 0);
    });
    if (!removed) raiseErrno("cannot remove " + folder.string(), "ERASE", folder, errno);
}

// Makes names created, renamed or removed in the folder last through a crash, which syncing the
// files alone does not ensure. A folder that cannot be opened is passed over.
void syncFolder(const fs::path& folder) {
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    if (gFaults && gFaults->before(FileChange::Sync, dir, 0, 0, 0) == 0) return;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL) raiseErrno("cannot sync", "WRITE", dir, err);
}

void copyFile(const fs::path& from, const fs::path& to) {
    const File source(from, File::Mode::ReadOnly, "COPY");
    File target(to, File::Mode::Create, "COPY");
    // Only the data is copied and a hole stays a hole: a sparse file planted beside a table
    // takes no more of the disk in the copy than it did where it was.
    const uint64_t size = source.size();
    std::vector<char> buffer(1 << 20);
    for (uint64_t offset = 0; offset < size;) {
        const off_t data = ::lseek(source.fd(), static_cast<off_t>(offset), SEEK_DATA);
        if (data < 0) break;  // a hole up to the end
        const off_t hole = ::lseek(source.fd(), data, SEEK_HOLE);
        // The size is the one taken at the start, so data appended during the copy is left out.
        const uint64_t end = hole < 0 ? size : std::min<uint64_t>(uint64_t(hole), size);
        for (offset = uint64_t(data); offset < end;) {
            const size_t got = source.readAt(offset, buffer.data(),
                                             std::min<uint64_t>(buffer.size(), end - offset));
            // The source became shorter meanwhile; the step after the loop still moves offset on
            // to end.
            if (got == 0) break;
            target.writeAt(offset, buffer.data(), got);
            offset += got;
        }
        offset = std::max(offset, end);
    }
    // A hole at the end was never written. With 4096 bytes of data in a file of 1000000, the
    // target stands at 4096 here and is extended to full size without filling the disk.
    if (target.size() < size) target.truncate(size);
    target.sync();
}

// Locks the whole file without waiting. This is the lock createFresh tries before it empties a
// file.
bool File::lockShare(bool exclusive) {
    while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Checks this process's own records, then asks the system, and records the lock if granted. False
// means the range is taken or the call failed; with wait set, a clash inside the process still
// returns false at once, since sleeping on a lock held by oneself might never end.
bool File::lockRange(uint64_t offset, uint64_t length, bool wait, bool exclusive) const {
    // The system refuses a write lock on a descriptor not open for writing, so a read-only file
    // gets a shared one.
    exclusive = exclusive && writable_;
    if (ino_ == 0) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return false;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    for (const HeldRange& h : gHeld) {
        if (h.dev != dev_ || h.ino != ino_ || h.fd == fd_) continue;
        // Ranges end before offset + length: 100 to 110 held and 110 to 115 wanted only touch, and
        // do not clash.
        const bool overlap = h.offset < offset + length && offset < h.offset + h.length;
        if (overlap && (exclusive || h.exclusive)) return false;
    }
    // Zeroed because open file description locks require l_pid to be 0.
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    // The locks waited for (the index's, the memo's, appends') are held for a few writes: a
    // holder on another processor lets go sooner than a sleeper wakes to take the lock. Each
    // try that fails gives the processor to whoever waits for it, the holder among them when
    // the processes outnumber the processors.
    bool got = false;
    for (int i = 0; wait && !got && i < kLockSpins; ++i) {
        got = ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
        if (!got) ::sched_yield();
    }
    // Without wait this is the single try; with it, the call sleeps until the lock is free,
    // starting again after a signal.
    while (!got && ::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    gHeld.push_back({dev_, ino_, fd_, offset, length, exclusive});
    return true;
}

// Offset and length must be those given to lockRange, or the record stays and goes on refusing
// this process's other descriptors.
void File::unlockRange(uint64_t offset, uint64_t length) const {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
    const auto held = std::find_if(gHeld.begin(), gHeld.end(), [&](const HeldRange& h) {
        return h.fd == fd_ && h.offset == offset && h.length == length;
    });
    if (held != gHeld.end()) gHeld.erase(held);
}

// Takes ext without its dot. The case follows the first letter of the table's extension: "A.DBF"
// with "fpt" looks for "A.FPT" first, then "A.fpt". If no file matches, the preferred name is
// returned all the same, so callers must test that it exists.
fs::path siblingPath(const fs::path& table, std::string_view ext) {
    std::string lower(ext), upper(ext);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string tableExt = table.extension().string();
    bool upperCase = tableExt.size() > 1 && std::isupper(static_cast<unsigned char>(tableExt[1]));
    fs::path preferred = fs::path(table).replace_extension(upperCase ? upper : lower);
    fs::path other = fs::path(table).replace_extension(upperCase ? lower : upper);
    std::error_code ec;
    if (fs::exists(preferred, ec)) return preferred;
    if (fs::exists(other, ec)) return other;
    // Mixed case ("Clientes.Fpt"): look through the folder.
    fs::path dir = table.parent_path().empty() ? fs::path(".") : table.parent_path();
    std::string stem = table.stem().string();
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        fs::path p = entry.path();
        if (strcasecmp(p.stem().c_str(), stem.c_str()) != 0) continue;
        std::string e = p.extension().string();
        // The extra one is the dot, which extension() includes.
        if (e.size() == ext.size() + 1 &&
            strncasecmp(e.c_str() + 1, lower.c_str(), ext.size()) == 0) {
            return p;
        }
    }
    return preferred;
}

void removeTableFiles(const fs::path& table) {
    std::error_code ec;
    // The companions go first: if removing one raises, the table itself is still there.
    for (const char* ext : {"fpt", "dbt", "cdx"})
        if (const fs::path p = siblingPath(table, ext); fs::exists(p, ec)) removeFile(p);
    removeFile(table);
}

}  // namespace dbf
