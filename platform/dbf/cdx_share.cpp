#include "platform/dbf/cdx_share.h"

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/recovery_files.h"
#include "platform/os/files.h"
#include "platform/runtime/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dbf::cdx {

using namespace bytes;

namespace {

// FoxPro's index lock: one byte at 0x7FFFFFFE of the file, for reading and changing alike.
constexpr uint64_t kIndexLockAt = 0x7FFFFFFE;

// A save larger than this is not one a flush of shared changes writes.
constexpr uint64_t kMostRedoBytes = 64u << 20;

}  // namespace

Share::Share(Pages& pages, PageCache& cache, dbf::File& io, const std::filesystem::path& path,
             bool readOnly, dbf::File* table)
    : pages_(pages), cache_(cache), io_(io), path_(path), readOnly_(readOnly), table_(table) {}

// Shared, the index is written through its save alone (a tag is built with the table held
// alone): a page written outside it would reach others with no save to finish it by.
bool Share::stage(uint64_t offset, const uint8_t* buf, size_t size) {
    if (shared_ && !staging_ && !building_)
        throw IndexError(FailureKind::Internal, path_,
                         "a shared index's page was to be written outside its change's save");
    if (staging_) {
        staged_.push_back(
            {RedoWrite::Index, offset, std::string(reinterpret_cast<const char*>(buf), size), {}});
        return true;
    }
    return false;
}

// A shared change moves the counter twice: once before its first write (writeStaged()).
uint32_t Share::nextVersion(uint32_t version) const {
    return staging_ ? be32(lockStamp_ + 4) + 2 : version + 1;
}

void Share::takeIndexLock(bool write) {
    if (!io_.lockRange(kIndexLockAt, 1, true, write))
        raise(kGenLock, path_.filename().string() + " is locked by another work area", "INDEX",
              path_, kOsLockViolation);
}

void Share::letIndexLockGo() {
    io_.unlockRange(kIndexLockAt, 1);
}

bool Share::lock(bool write) {
    if (!shared_) return false;
    write = write && !readOnly_;
    if (lockDepth_ > 0 && (lockWrite_ || !write)) {
        ++lockDepth_;
        return false;
    }
    takeIndexLock(write);
    const bool upgrade = lockDepth_ > 0;
    ++lockDepth_;
    lockWrite_ = write;
    cache_.holdChanged(write);
    try {
        if (!upgrade || write) return refresh();
    } catch (...) {
        abandon();
        throw;
    }
    return false;
}

void Share::unlock() {
    if (lockDepth_ == 0 || --lockDepth_ > 0) return;
    struct Release {
        Share& s;
        ~Release() {
            s.lockWrite_ = false;
            s.cache_.holdChanged(false);
            s.io_.unlockRange(kIndexLockAt, 1);
        }
    } release{*this};
    if (lockWrite_) {
        try {
            staging_ = true;
            pages_.stageChange();
            staging_ = false;
            writeStaged();
        } catch (...) {
            dropChange();
            throw;
        }
    }
}

bool Share::carry(dbf::File& table, uint64_t offset, const char* bytes, size_t n) {
    if (!shared_ || lockDepth_ == 0 || !lockWrite_ || &table != table_) return false;
    // What the record holds now, under its lock: a replay writes it only over these bytes.
    std::string before(n, '\0');
    if (table.readAt(offset, before.data(), n) < n) before.clear();
    staged_.push_back({RedoWrite::Table, offset, std::string(bytes, n), std::move(before)});
    return true;
}

// One write lands whole (a page or a header; a record), so it needs no save. The order is
// cdx_share.h's: the save, the counter moved, the writes, the directory's header last.
void Share::writeStaged() {
    Redo redo;
    redo.writes = std::move(staged_);
    staged_.clear();
    if (redo.writes.size() > 1) {
        std::memcpy(redo.stamp, lockStamp_, 4);
        putBe32(redo.stamp + 4, be32(lockStamp_ + 4) + 1);
        openRedo();
        const std::string saved = encodeRedo(redo);
        redo_.writeAt(0, saved.data(), saved.size());
        io_.writeAt(kHdrVersion, reinterpret_cast<const char*>(redo.stamp + 4), 4);
    }
    for (const RedoWrite& w : redo.writes)
        writeOut(w);
}

void Share::writeOut(const RedoWrite& w) {
    (w.target == RedoWrite::Table ? *table_ : io_)
        .writeAt(w.offset, w.bytes.data(), w.bytes.size());
}

// Made by the first writer, with the index's permissions, for every writer of the table to use.
// Whatever else stands at its name (a link, a pipe) goes, as with every file the engine makes.
void Share::openRedo() {
    if (redo_.isOpen() && redoWritable_) return;
    redo_ = dbf::File();
    const std::filesystem::path path = redoPath(path_);
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 8; ++tries) {
        fd = os::openRegular(path, O_RDWR | O_NOFOLLOW);
        if (fd >= 0) break;
        if (errno == ENOENT) {
            fd = os::openRegular(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
            struct stat st {};
            if (fd >= 0 && ::fstat(io_.fd(), &st) == 0) (void)::fchmod(fd, st.st_mode & 0666);
            if (fd < 0 && errno != EEXIST) break;
        } else if (errno == ELOOP || errno == EINVAL || errno == ENXIO) {
            // A link, or no file at all (openRegular's EINVAL): a pipe, a device.
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) break;
        } else {
            break;
        }
    }
    if (fd < 0)
        raise(kGenWrite,
              "cannot save the index's writes in " + path.string() + ": " + std::strerror(errno),
              "WRITE", path, osCodeOf(errno));
    redo_ = dbf::File::adopt(fd, path);
    redoWritable_ = true;
}

bool Share::savedHot(const uint8_t* head, Redo* redo) {
    if (!redo_.isOpen()) {
        try {
            redo_ = openRegularFile(redoPath(path_), false, "OPEN");
        } catch (const rt::RuntimeError&) {
            return false;  // a save nobody may read is one nobody can finish
        }
        redoWritable_ = false;
        if (!redo_.isOpen()) return false;
    }
    char start[kRedoStampEnd];
    if (redo_.readAt(0, start, sizeof start) < sizeof start ||
        !redoIsHot(reinterpret_cast<const uint8_t*>(start), head + kHdrFreeList))
        return false;
    if (!redo) return true;
    const uint64_t size = redo_.size();
    std::string bytes(size <= kMostRedoBytes ? size_t(size) : 0, '\0');
    if (bytes.empty() || redo_.readAt(0, bytes.data(), bytes.size()) < bytes.size() ||
        !decodeRedo(bytes, *redo))
        pages_.damaged("a program stopped while it wrote it, and " +
                       redoPath(path_).filename().string() +
                       " does not hold what it was writing: the index must be rebuilt");
    return true;
}

bool Share::finishStopped(const uint8_t* head, Held held) {
    if (!savedHot(head, nullptr)) return false;
    finishStoppedWrites(held);
    return true;
}

void Share::finishStoppedWrites(Held held) {
    // A writable open takes the write lock to write them; a read-only one holds the read lock,
    // which tells a writer still at work (who holds the write lock) from one stopped.
    const bool write = !readOnly_;
    const bool relock = held == Held::None || (held == Held::Read && write);
    if (relock) {
        if (held == Held::Read) io_.unlockRange(kIndexLockAt, 1);
        takeIndexLock(write);
    }
    struct Restore {
        Share& s;
        bool relock;
        Held held;
        ~Restore() {
            if (!relock) return;
            s.io_.unlockRange(kIndexLockAt, 1);
            if (held == Held::Read) s.io_.lockRange(kIndexLockAt, 1, true, false);
        }
    } restore{*this, relock, held};
    uint8_t head[kHeaderPages * kPageSize];
    if (pages_.readUpTo(0, head, sizeof head) < sizeof head)
        pages_.damaged("shorter than its header");
    Redo redo;
    if (!savedHot(head, &redo)) return;
    if (readOnly_)
        raise(kGenUnfinished,
              path_.filename().string() + " holds a change cut short (" +
                  redoPath(path_).filename().string() +
                  "): the next open of the table to write finishes it",
              "OPEN", path_);
    replayRedo(redo);
}

void Share::replayRedo(const Redo& redo) {
    // Within the files as they stand, and the pages the change adds, which it writes: a save
    // that reaches further is not one a writer of this index made.
    uint64_t indexBound = io_.size(), tableBound = table_ ? table_->size() : 0;
    for (const RedoWrite& w : redo.writes)
        if (w.target == RedoWrite::Index) indexBound += w.bytes.size();
    indexBound = std::min<uint64_t>(indexBound, 0xFFFFFE00u);
    for (const RedoWrite& w : redo.writes) {
        const uint64_t bound = w.target == RedoWrite::Index ? indexBound : tableBound;
        const bool fits = (w.target == RedoWrite::Index || table_ != nullptr) &&
                          w.offset <= bound && w.bytes.size() <= bound - w.offset;
        if (!fits)
            pages_.damaged("a program stopped while it wrote it, and " +
                           redoPath(path_).filename().string() +
                           " writes past the files it was writing: the index must be rebuilt");
    }
    for (const RedoWrite& w : redo.writes) {
        if (w.target == RedoWrite::Table) {
            std::string now(w.bytes.size(), '\0');
            const bool read = table_->readAt(w.offset, now.data(), now.size()) == now.size();
            if (read && now != w.before) {
                if (now != w.bytes) leftRecords_.push_back({w.offset, w.bytes});
                continue;
            }
        }
        writeOut(w);
    }
    pages_.replayed();
}

void Share::abandon() {
    if (lockDepth_ == 0) return;
    if (lockWrite_) dropChange();
    lockDepth_ = 0;
    lockWrite_ = false;
    cache_.distrust();
    io_.unlockRange(kIndexLockAt, 1);
}

void Share::dropChange() {
    staging_ = false;
    staged_.clear();
    pages_.forgetChange();
}

uint64_t Share::stampOf(const uint8_t* freeListAndVersion) {
    static_assert(kHdrVersion == kHdrFreeList + 4);
    return uint64_t(be32(freeListAndVersion + 4)) << 32 | le32(freeListAndVersion);
}

// While others keep changing the file, the counter read here is mostly read again under the
// lock, and what is kept seldom holds what a read needs: after each time a read could not go
// by what is kept, twice as many reads as the time before (up to 64) go straight to the lock.
bool Share::beginKeptRead() {
    if (!shared_ || lockDepth_ > 0 || keptOnly_) return false;
    if (keptSkips_ > 0) {
        --keptSkips_;
        return false;
    }
    uint8_t h[8];
    pages_.readAt(kHdrFreeList, h, sizeof h);
    keptOnly_ = cache_.trusts(stampOf(h));
    if (!keptOnly_) endKeptRead(false);
    return keptOnly_;
}

void Share::endKeptRead(bool served) {
    keptOnly_ = false;
    keptBackoff_ = served ? 0 : std::min<uint32_t>(64, std::max<uint32_t>(1, keptBackoff_ * 2));
    keptSkips_ = keptBackoff_;
}

// The header and the page after it, where the tag list's root lies in the files seen, come in
// one read: while others keep changing the file, nearly every lock finds the counter moved.
bool Share::refresh() {
    uint8_t head[kHeaderPages * kPageSize + kPageSize];
    size_t got = pages_.readUpTo(0, head, sizeof head);
    if (got < kHeaderPages * kPageSize) pages_.damaged("shorter than its header");
    // A kept stamp is never a save's: the save's stamp stands only while its writes go out.
    if (!cache_.trusts(stampOf(head + kHdrFreeList)) &&
        finishStopped(head, lockWrite_ ? Held::Write : Held::Read)) {
        got = pages_.readUpTo(0, head, sizeof head);
        if (got < kHeaderPages * kPageSize) pages_.damaged("shorter than its header");
    }
    std::memcpy(lockStamp_, head + kHdrFreeList, sizeof lockStamp_);
    if (cache_.trusts(stampOf(head + kHdrFreeList))) return false;
    pages_.reload(head, got);
    return true;
}

}  // namespace dbf::cdx
