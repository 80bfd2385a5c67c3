#pragma once
// Memo files: FoxPro .fpt (big-endian header, any block size, typed blocks), dBASE III .dbt
// (512-byte blocks, text ended by 0x1A 0x1A) and dBASE IV .dbt (blocks opening with
// FF FF 08 00 and a length). A record's memo field holds the number of the memo's first block.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dbf/file_io.h"
#include "platform/dbf/format.h"

namespace dbf {

inline constexpr uint32_t kFptDefaultBlockSize = 64;
inline constexpr uint32_t kMemoHeaderSize = 512;
inline constexpr uint32_t kDbtBlockSize = 512;
inline constexpr uint32_t kFptTypeText = 1;

class MemoFile {
  public:
    MemoFile() = default;
    // An empty memo file of the kind, replacing any file of that name.
    static MemoFile create(const std::filesystem::path& path, MemoKind kind,
                           uint32_t blockSize = kFptDefaultBlockSize);
    // Opens an existing memo file; a damaged header is read tolerantly (block size 0 or absurd
    // falls back to the kind's default). Throws rt::RuntimeError when the file cannot be opened.
    static MemoFile open(const std::filesystem::path& path, MemoKind kind, bool readOnly);
    // Reads a memo file from an open descriptor (fuzzing, tests).
    static MemoFile fromFile(File file, MemoKind kind);

    bool isOpen() const { return file_.isOpen(); }
    MemoKind kind() const { return kind_; }
    uint32_t blockSize() const { return blockSize_; }
    const std::filesystem::path& path() const { return file_.path(); }

    // The memo at a block; "" for block 0 or a block outside the file. Never reads past the
    // file's end.
    std::string read(uint32_t block) const;
    // The memo a record of a shared table holds at this moment. Another program replacing a
    // record's memo may hand the old one's blocks to another record's memo at once (Harbour
    // keeps FlexFile's list of free blocks and gives them out again), so the block number the
    // record was read with a moment ago may by now lead to another record's text, to a block
    // marked free or into the middle of another's text. `block` reads the record's number again
    // once the memo file's lock is held, which keeps every block as it is. A record naming a
    // block that holds no memo is in the middle of its change (its writer writes the record
    // after the memo, its old blocks already given back): its number is read again until the
    // change is done; nothing when it never is (a writer stopped halfway, or one keeping the
    // record unwritten a long while).
    std::optional<std::string> readCurrent(const std::function<uint32_t()>& block) const;
    // Stores text and returns its first block (0 for empty text). Reuses the blocks of
    // oldBlock when the new text fits in them (not in a shared file), else appends.
    uint32_t write(uint32_t oldBlock, std::string_view text);
    // Writes pending blocks and the header.
    void flush();
    // Puts what was written on the disk.
    void sync() {
        if (file_.isOpen()) file_.sync();
    }
    // Shared tables: other programs write the file too. Each write takes the memo file's own
    // lock (byte 0 of the file, as FoxPro's scheme has it), reads the next free block from the
    // header under it and writes the header back at once; each read holds the same lock shared,
    // so it never meets a memo half written. Throws rt::RuntimeError (kGenLock) when another
    // open of this program holds it.
    void setShared(bool shared) { shared_ = shared; }
    void close();
    // Renames the file on disk, keeping it open.
    void renameTo(const std::filesystem::path& to) { file_.renameTo(to); }
    File& file() { return file_; }

  private:
    class Lock;
    // `noMemo`, when given, tells whether the block holds no memo (.fpt only: one marked free,
    // or the middle of a text).
    std::string readLocked(uint32_t block, bool* noMemo = nullptr) const;
    uint64_t fileSize() const;
    size_t readBytes(uint64_t offset, char* out, size_t n) const;
    void writeBytes(uint64_t offset, const std::string& bytes);
    static constexpr size_t kHeaderBytes = 24;  // the next free block, the block size, the kind
    // Reads the header into `h` and takes the next free block and block size from it.
    void readHeader(char (&h)[kHeaderBytes]);
    // Writes the next free block and block size over `current` (the header as last read), or
    // over the header read now.
    void writeHeader(const char* current = nullptr);
    // Blocks a stored memo occupies; 0 when the block holds no readable memo.
    uint32_t blocksUsed(uint32_t block) const;
    std::string encode(std::string_view text) const;

    File file_;
    MemoKind kind_ = MemoKind::None;
    uint32_t blockSize_ = kFptDefaultBlockSize;
    uint32_t nextFree_ = 0;
    bool shared_ = false;
    bool headerDirty_ = false;
    // Appended blocks not yet written: they start at block tailBlock_.
    std::string tail_;
    uint32_t tailBlock_ = 0;
};

}  // namespace dbf
