#pragma once
// A file descriptor with whole reads and writes at offsets, share-mode locks and byte-range
// record locks, and the run-time error the table engine raises.
//
// Share modes use flock(): its locks belong to the open file description, so two opens of one
// table in the same process exclude each other exactly as two processes do. Record locks use
// open-file-description byte-range locks (F_OFD_SETLK) for the same reason.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dbf {

// Generic codes of the run-time error object for table errors.
enum GenCode : int {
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
};

// Operating-system code of a record that another holder has locked.
inline constexpr int kOsLockViolation = 33;

// Throws rt::RuntimeError with the given codes.
[[noreturn]] void raise(int genCode, const std::string& description, const std::string& operation,
                        const std::filesystem::path& file, int osCode = 0);
// Operating-system code of an errno value as callers test for it (2 not found, 5 denied, 32).
int osCodeOf(int err);

class File {
  public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    File() = default;
    // Throws rt::RuntimeError (genCode kGenOpen or kGenCreate, osCode from errno).
    File(const std::filesystem::path& path, Mode mode, const std::string& operation);
    // Wraps a descriptor this object then owns.
    static File adopt(int fd, std::filesystem::path path);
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
    void sync();

    // Share-mode lock of the whole file: false when another open holds a conflicting one.
    bool lockShare(bool exclusive);
    // Byte-range lock of one byte at offset (write lock unless the file is read-only).
    bool lockRange(uint64_t offset, uint64_t length, bool wait = false);
    void unlockRange(uint64_t offset, uint64_t length);

  private:
    int fd_ = -1;
    bool writable_ = false;
    std::filesystem::path path_;
};

// The file beside `table` with extension `ext` ("fpt"): an existing file whatever the case of
// its extension, else the name with the extension in the case of the table's own.
std::filesystem::path siblingPath(const std::filesystem::path& table, std::string_view ext);

}  // namespace dbf
