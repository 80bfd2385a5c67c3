#pragma once
// A rollback journal beside a table: what a batch of changes overwrites in the table's files
// is saved here before it is overwritten, so a batch cut short by a crash or a full disk can be
// undone, by the batch itself or by the next open of the table.
//
// Layout: "DBFJRNL1", the batch's commit mark as a path relative to the journal's folder (u16
// length + bytes, "" when the journal alone decides), the number of files (u8) and per file its
// name (u16 + bytes, in the journal's folder) and its length when the batch began (u64; all
// ones for a file the batch creates), a checksum of all that (u32);
// then one record per saved piece: file number (u8), offset (u64), length (u32), the bytes, a
// checksum (u32). Integers little-endian. The header is synced before the batch changes
// anything; each record is synced before the bytes it saves are overwritten, so a record cut
// short by a crash saved bytes that were never overwritten and is ignored. A save that goes on
// where the file's last one ended also takes the bytes ahead of it, each time twice as many, so
// a pass that rewrites a whole table syncs the journal a few times rather than once a record.
//
// Rolling back writes every saved piece back and cuts each file to its first length: what the
// batch appended goes, what it overwrote returns and a file it created is removed. A journal
// whose batch names a commit mark that no longer exists belongs to a batch that committed (the
// mark is removed at the moment every file of the batch is complete), and is only removed. The
// mark lists the journals of its batch (paths relative to the mark's folder), which may lie in
// several folders: recovering one journal of a batch that did not commit recovers them all.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/file_io.h"

namespace dbf {

class Journal {
  public:
    // Creates the journal at `path` over `files` (each gets it attached) and syncs it. `absent`:
    // files of the journal's folder that do not exist yet and that the batch may create; a
    // rollback removes them. The journal holds an exclusive lock on itself while it lives,
    // which tells recovery that its batch is still running. Throws rt::RuntimeError when it
    // cannot be written, and refuses (kGenUnfinished) to start over the journal of a batch cut
    // short that is still to be undone.
    Journal(std::filesystem::path path, const std::vector<File*>& files, std::string commitMark,
            const std::vector<std::filesystem::path>& absent = {});
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Called by a file before bytes [offset, offset + n) of it change: saves what the batch has
    // not saved yet of them below the file's first length. False when the batch is being
    // rolled back: the change is then dropped.
    bool beforeChange(size_t slot, uint64_t offset, size_t n);
    // The same for several changes to come, with one sync for all.
    bool beforeChanges(size_t slot, const std::vector<std::pair<uint64_t, size_t>>& ranges);

    // Detaches from the files, writes back what was saved and removes the journal.
    void rollback();
    // Detaches from the files and removes the journal: its batch is complete.
    void finish();
    // From now on the files' own writes are dropped (their caches are being discarded) and
    // the journal no longer reaches the files, which may go before it.
    void dropWrites() {
        dropping_ = true;
        detached_ = true;
    }
    // The files are gone (closed): the journal no longer reaches them.
    void forgetFiles() { detached_ = true; }

    const std::filesystem::path& path() const { return path_; }

  private:
    void detach();
    void appendRecord(size_t slot, uint64_t offset, const std::string& bytes);
    // Saves what the batch has not saved yet of the bytes; true when it wrote a record.
    bool save(size_t slot, uint64_t offset, size_t n);

    std::filesystem::path path_;
    File file_;
    std::vector<File*> files_;
    std::vector<uint64_t> lengths_;
    std::vector<std::vector<bool>> saved_;  // per file, per 512-byte piece below its length
    struct Ahead {
        uint64_t next = ~uint64_t{0};  // the piece after the file's last save
        uint64_t pieces = 1;           // how many that save took
    };
    std::vector<Ahead> ahead_;  // per file
    uint64_t end_ = 0;
    bool dropping_ = false;
    bool detached_ = false;
};

// The FNV-1a checksum the engine's recovery files carry.
uint32_t fnv1a(const char* p, size_t n);

// The journal beside a table file ("Clientes.dbf" -> "Clientes.jnl").
std::filesystem::path journalPath(const std::filesystem::path& table);
// The journal beside a plain file a batch rewrites ("plcierre.dat" -> "plcierre.dat.jnl").
std::filesystem::path fileJournalPath(const std::filesystem::path& file);

// Undoes the batch a crash left half-done on the table, with every other file of that batch
// (or finishes one that committed), and removes its journals. Does nothing when there is no
// journal or its batch is still running. Acts only on files the journals name in their own
// folders (recovery_files.h), and writes them only where the batch saved their bytes; a
// journal that does not check out is left alone and reported. An open of any kind undoes the
// batch, `readOnly` too (every program reads a company's parameters first, read-only); it
// refuses (kGenUnfinished) a table whose batch another open still has a table of (with
// kOsLockViolation), and, when `readOnly` and this process may not write the batch's files,
// one whose batch is to be undone (with rt::kOsAccessDenied), changing nothing. Throws
// rt::RuntimeError when the files cannot be restored.
void recoverJournal(const std::filesystem::path& table, bool readOnly);

}  // namespace dbf
