#pragma once
// The records of a .dbf file: header, reads through a window of neighbouring records that
// grows while the reads walk on and shrinks to one record on a jump, or together with the
// records a walk through an order comes to next,
// appends gathered in memory and written in large pieces, and the header's record count and
// date written on flush, after the records they count.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/file_io.h"
#include "platform/dbf/format.h"
#include "platform/dbf/read_ring.h"
#include "platform/dbf/system_pages.h"

namespace dbf {

class IndexFile;

class TableFile {
  public:
    TableFile() = default;
    // Writes a new empty table (header and end-of-file byte), replacing any file of that name.
    // Returns the open file, for the caller to lock before anyone else can.
    static File createFile(const std::filesystem::path& path, const TableHeader& header);
    // Reads the header of an open file. Throws rt::RuntimeError (kGenCorruption) naming the
    // file when it is not a table this engine reads. `shared`: other processes may write, so
    // no record stays cached between calls and appends go to the file at once.
    TableFile(File file, bool shared);

    const TableHeader& header() const { return header_; }
    const File& file() const { return file_; }
    File& file() { return file_; }
    bool shared() const { return shared_; }
    uint32_t recordCount() const { return count_; }
    // The file ends before the last record its header counts (when it was opened).
    bool truncated() const { return truncated_; }
    size_t recordLength() const { return header_.recordLength; }

    // Shared tables: takes the record count others may have changed from the header.
    void refreshCount();
    // REQUIRES: 1 <= recNo <= recordCount(); out holds recordLength() bytes. A record cut
    // short by the end of the file reads as blanks past the end. `next`: the records a walk
    // reads after this one, read with it in as few system calls as the system allows and kept
    // till then (exclusive use only: a shared table keeps no record between calls). `held`: the
    // caller holds the record's lock, so no other program writes it while it is read.
    void readRecord(uint32_t recNo, char* out, std::span<const uint32_t> next = {},
                    bool held = false);
    // Records first .. first + count - 1 of a shared table in one read, which another
    // program's write in flight may leave half old and half new (see readSettled()).
    void readUnsettled(uint32_t first, uint32_t count, char* out);
    // Room for the numbers of the records a walk comes to after recNo, for readRecord() to
    // read with it; empty when it would take none (recNo is kept already, or the table is
    // shared). A few at first, twice as many each time the walk has used up those read before:
    // a walk of a page of a list reads little, and a long one reads in large batches.
    // `borrowed`: memory lent to the walk besides the table's own for it.
    std::span<uint32_t> aheadRoom(uint32_t recNo, size_t borrowed = 0);
    // The batches have grown as large as the table's own memory for them allows.
    bool aheadAtItsMost() const { return aheadBatch_ >= ownMostAhead(); }
    // The memory besides its own that would let a walk's batches grow to their largest.
    size_t aheadWanted() const;
    // Records read ahead for a long walk are held (endWalk() lets them go).
    bool holdsAhead() const { return aheadRecs_.size() > firstAhead() + 1; }
    // The walk has ended: what it read ahead is let go.
    void endWalk();
    // `along`: an index under its write lock, which writes the record with its own changes
    // when it takes it (IndexFile::carry()).
    void writeRecord(uint32_t recNo, const char* record, IndexFile* along = nullptr);
    // How many records carry the deletion mark, read in large pieces past the record window.
    uint32_t countDeleted();
    // The deletion mark of every record (entry recNo - 1 is 1 when it is set), read the same way.
    std::vector<uint8_t> deletedFlags();
    // Adds a record after the last; returns its number. Shared tables: the caller holds the
    // append lock and has taken the count under it (refreshCount()).
    uint32_t appendRecord(const char* record);
    // Keeps the first n records and cuts the file after them (exclusive use); the header's count
    // is written on the next flush.
    void keepFirst(uint32_t n);
    // Writes gathered records, then the header's count and date when anything changed.
    void flush();
    // Sets header byte 28 (structural index flag), written on the next flush.
    void setFlags(uint8_t flags);
    void sync() { file_.sync(); }

    // Locks at the places FoxPro's scheme gives them, so that other programs using it on the
    // same files (Visual FoxPro, Harbour's DBFCDX) and this engine exclude one another. A
    // table whose header flags a structural index counts its locks down from 0x7FFFFFFE: the
    // append lock there, record n at 0x7FFFFFFE - n, the file lock over the records' bytes
    // below; one without locks at 0x40000000 plus the record's offset in the file, its append
    // lock at 0x40000000 and the file lock over what follows. The scheme is chosen when the
    // file is opened, as the other programs choose it.
    // The lock that serialises appends and header writes: waits for another program's.
    bool lockAppend();
    void unlockAppend();
    bool lockRecord(uint32_t recNo);
    void unlockRecord(uint32_t recNo);
    // Every record at once.
    bool lockAll();
    void unlockAll();

  private:
    uint64_t recordOffset(uint32_t recNo) const {
        return header_.headerLength + uint64_t{recNo - 1} * header_.recordLength;
    }
    uint32_t countFromFile(uint32_t headerCount);
    // Shared tables: the record as it stands between other programs' writes.
    void readSettled(uint32_t recNo, char* out);
    // The same, from the records read with it while the file stays unchanged.
    void readShared(uint32_t recNo, char* out);
    uint64_t appendLockAt() const;
    uint64_t recordLockAt(uint32_t recNo) const;
    // Offset and length of the file lock.
    std::pair<uint64_t, uint64_t> fileLockRange() const;
    void fillWindow(uint32_t recNo);
    // Where the record is among those read ahead (npos when it is not one of them).
    size_t aheadSlot(uint32_t recNo) const;
    size_t firstAhead() const;
    size_t mostAhead(size_t bytes) const;
    size_t ownMostAhead() const;
    // Reads recNo into out with the records `next`; false when recNo itself was not read.
    bool readTogether(uint32_t recNo, char* out, std::span<const uint32_t> next);
    void dropAhead() { aheadCount_ = 0; }
    void releaseAhead();
    void writePending();
    void writeHeaderFields();
    void markChanged();

    File file_;
    TableHeader header_;
    std::string fixedHeader_;  // the file's own first 32 bytes, patched on write
    std::string headerSeen_;   // those bytes as last read or written here
    bool shared_ = false;
    uint32_t count_ = 0;
    uint32_t diskCount_ = 0;  // records that are in the file
    std::string pending_;     // records diskCount_+1 .. count_
    std::string window_;      // records windowFirst_ .. windowFirst_ + windowCount_ - 1
    std::string settle_;      // a shared record read again
    ChangeWatch watch_;       // shared: whether the window is still the file's
    uint32_t windowFirst_ = 0;
    uint32_t windowCount_ = 0;
    // Records read ahead for a walk, in the walk's order: their numbers and whether each was
    // read, their bytes, and (number << 32 | place) in file order, to find one by its number.
    std::unique_ptr<ReadRing> ring_;
    std::vector<uint32_t> aheadRecs_;
    std::vector<uint8_t> aheadRead_;
    SystemVector<char> ahead_;
    // Then as much room again, for sorting them.
    SystemVector<uint64_t> aheadSorted_;
    size_t aheadCount_ = 0;
    size_t aheadNext_ = 0;   // where the walk's next record most likely is
    size_t aheadBatch_ = 0;  // records the next batch takes
    std::vector<uint32_t> aheadRoom_;
    bool headerDirty_ = false;
    bool truncated_ = false;
    int appendLocks_ = 0;
    bool indexedLocks_ = false;  // the scheme of a table with a structural index
};

}  // namespace dbf
