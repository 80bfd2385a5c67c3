#pragma once
// A file descriptor with whole reads and writes at offsets, share-mode locks and byte-range
// record locks, and the run-time error the table engine raises.
//
// Share modes use flock(): its locks belong to the open file description, so two opens of one
// table in the same process exclude each other exactly as two processes do. Byte-range locks
// use open-file-description locks (F_OFD_SETLK) for the same reason: they conflict with the
// record locks other programs take with fcntl(), and closing another descriptor of the file
// does not drop them. A lock that waits is first checked against those this process holds
// through its other opens of the file: one thread waiting for itself would wait forever, so
// that is refused at once, as a lock another program holds is refused to a lock that does not
// wait.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dbf/failure.h"

namespace dbf {

// Generic codes of the run-time error object for table errors.
enum GenCode : int {
    // A call the table cannot take: no table open, a field it lacks, a bad expression or tag.
    kGenArgument = 1,
    kGenCreate = 20,
    kGenOpen = 21,
    kGenRead = 18,
    kGenWrite = 19,
    kGenCorruption = 32,
    kGenDataType = 33,
    kGenDataWidth = 34,
    kGenNoOrder = 36,
    kGenShared = 37,
    kGenReadOnly = 39,
    kGenLock = 41,
    // A write that a process cut short is still to be undone before the table can be read.
    kGenUnfinished = 42,
};

class Journal;

// What the engine is about to do to a file on disk.
enum class FileChange { Write, Truncate, Rename, Sync, Remove };

// A layer under every change the engine makes to a file, so tests can make the disk fill up
// or the process die at a chosen change. The engine runs without one.
class FaultLayer {
  public:
    virtual ~FaultLayer() = default;
    // Called before each change. For a write of n bytes at offset into a file of sizeNow
    // bytes: returns how many of them the disk takes; fewer makes the write fail as a full
    // disk does after writing those. For a sync: 0 skips it (a disk no power cut can reach).
    // Other changes ignore the result. May end the process.
    virtual size_t before(FileChange change, const std::filesystem::path& file, uint64_t offset,
                          size_t n, uint64_t sizeNow) = 0;
    // Called before each read of a record that another program may be rewriting meanwhile, and
    // before the look that vouches for such a read (ChangeWatch), so a test can have that
    // program's write land between a read and what confirms it.
    virtual void beforeSharedRead(const std::filesystem::path& /*file*/, uint64_t /*offset*/) {}
};
// Installs a fault layer (nullptr: none); returns the one it replaces. For tests.
FaultLayer* setFaultLayer(FaultLayer* layer);
// Tells the fault layer, if any, of a read of bytes another program may be rewriting.
void noteSharedRead(const std::filesystem::path& file, uint64_t offset);

// Operating-system code of a record that another holder has locked.
inline constexpr int kOsLockViolation = 33;

// Throws rt::RuntimeError with the given codes.
[[noreturn]] void raise(int genCode, const std::string& description, const std::string& operation,
                        const std::filesystem::path& file, int osCode = 0);
// The generic code of an engine failure by what went wrong; a failure that says nothing of
// the file (a definition refused, a fault of the program) takes `otherwise`, the code of the
// operation that met it.
int genCodeOf(FailureKind kind, int otherwise);
// Throws rt::RuntimeError for a failure met in `operation`, coded by its kind (genCodeOf) and
// naming the file that failed, or `file` when it names none.
[[noreturn]] void raise(const Failure& failure, int otherwise, const std::string& description,
                        const std::string& operation, const std::filesystem::path& file);
// Operating-system code of an errno value as callers test for it (2 not found, 5 denied, 32).
int osCodeOf(int err);

// open(2) of `path` to be written from nothing, read-write: a new file, or a file already of
// that name cut to nothing, its share lock then held (refused, EWOULDBLOCK, while another open
// holds one). Whoever can write the folder may have put a link or a pipe under a name the
// engine makes; that entry is removed and a file made in its place, so nothing beyond the
// folder is written and no open hangs. A descriptor, or -1 with errno set.
int createFresh(const std::filesystem::path& path);

class File {
  public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    File() = default;
    // Throws rt::RuntimeError (genCode kGenOpen or kGenCreate, osCode from errno). Create opens
    // through createFresh; the others open through os::openRegular, so a pipe planted under a
    // table's name in a shared folder is refused (EINVAL) instead of waited on for ever (a
    // read-only open) or failing at its first read.
    File(const std::filesystem::path& path, Mode mode, const std::string& operation);
    // Wraps a descriptor this object then owns.
    static File adopt(int fd, std::filesystem::path path);
    // A descriptor of its own onto the file `fd` is open on, which the caller keeps (a file
    // another layer made and handed over). Throws as an open does when none can be had.
    static File share(int fd, std::filesystem::path path);
    File(File&& o) noexcept;
    File& operator=(File&& o) noexcept;
    ~File();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    void close();

    uint64_t size() const;
    // Reads up to n bytes at offset; returns how many were read (fewer only at end of file).
    size_t readAt(uint64_t offset, char* out, size_t n) const;
    // Writes all n bytes at offset or throws.
    void writeAt(uint64_t offset, const char* data, size_t n);
    void truncate(uint64_t size);
    // Renames the file on disk; the descriptor (and its locks) stay.
    void renameTo(const std::filesystem::path& to);
    // Flushes the file's data to the disk. Throws rt::RuntimeError when the disk refuses.
    void sync();
    // Announces writes about to come (offset, length): a journal saves what they replace at
    // once, with one sync, instead of one sync per write.
    void willWrite(const std::vector<std::pair<uint64_t, size_t>>& ranges);
    // From now on every write and truncation first lets `journal` save what it replaces
    // (slot: the file's number in the journal); nullptr detaches.
    void attachJournal(Journal* journal, size_t slot) {
        journal_ = journal;
        journalSlot_ = slot;
    }

    // Share-mode lock of the whole file: false when another open holds a conflicting one.
    bool lockShare(bool exclusive);
    // Byte-range lock: a write lock when `exclusive` and the file is open for writing, else a
    // read lock. `wait`: waits while another program holds a conflicting lock. False when it
    // is not taken.
    bool lockRange(uint64_t offset, uint64_t length, bool wait = false,
                   bool exclusive = true) const;
    // Releases a range locked with lockRange() (the same offset and length).
    void unlockRange(uint64_t offset, uint64_t length) const;

  private:
    void forgetLocks() const;

    int fd_ = -1;
    bool writable_ = false;
    // The file's device and inode, once a lock needed them.
    mutable uint64_t dev_ = 0;
    mutable uint64_t ino_ = 0;
    std::filesystem::path path_;
    Journal* journal_ = nullptr;
    size_t journalSlot_ = 0;
    bool unsynced_ = true;  // written since the last sync (or not known to be)
};

// Tells, without reading a file, that no program has written it since the last look: every
// write moves the file's status-change time, which no program can set back, to the system's
// coarse clock or later. A time already behind that clock when it is looked at can therefore
// not come again, and a look that finds it (and the size) unchanged knows nothing was written
// in between. A time not yet behind the clock, or whole seconds (a file system that keeps no
// finer time) less than two seconds old, vouches for nothing; nor do the times of network and
// user-space file systems, which a client may see late. Costs one fstat().
class ChangeWatch {
  public:
    // True when the file is known unchanged since the last look; false on the first look and
    // after a look that could not vouch.
    bool look(const File& file);
    // What the last look saw can vouch for the next (another look then tells).
    bool vouches() const { return last_.vouches; }
    void forget() { last_ = {}; }

  private:
    struct Stamp {
        uint64_t ino = 0;
        uint64_t size = 0;
        int64_t changed = 0;  // ns
        bool vouches = false;
        bool operator==(const Stamp& o) const {
            return ino == o.ino && size == o.size && changed == o.changed;
        }
    };
    int kept_ = -1;  // the file system keeps times to go by: unknown, no, yes
    Stamp last_;
};

// Opens a file when it is there: an empty File when it is not (another process may have just
// removed it). Other failures throw as the constructor does.
File openIfThere(const std::filesystem::path& path, File::Mode mode, const std::string& operation);

// Renames and removes files, and flushes a folder's entries to the disk, through the fault
// layer. Throw rt::RuntimeError (kGenWrite) naming the file; removeFile ignores a missing one.
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);
void removeFile(const std::filesystem::path& file);
void syncFolder(const std::filesystem::path& folder);
// Removes a folder with everything in it by descriptors (os::removeTree: a link planted in it
// goes, never followed), each entry through the fault layer. Throws as removeFile when
// something stays.
void removeTree(const std::filesystem::path& folder);
// Copies a file's bytes into `to` (made, or cut to nothing first) through the fault layer and
// syncs it, so a kill or a full disk in the middle of a copy can be tried like any other write.
// Holes stay holes. Inside the installation `from` is opened following no link (os::openRegular).
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The file beside `table` with extension `ext` ("fpt"): an existing file whatever the case of
// its extension, else the name with the extension in the case of the table's own.
std::filesystem::path siblingPath(const std::filesystem::path& table, std::string_view ext);

// Removes a table and its memo and index files, whatever the case of their extensions, through
// removeFile.
void removeTableFiles(const std::filesystem::path& table);

}  // namespace dbf
