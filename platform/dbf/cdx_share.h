#pragma once
// A compound index shared with other programs, ours and other engines': the index's lock, the
// change counter that tells whether the pages kept are still the file's, and a change's writes,
// which reach the index only through their save beside it (cdx_redo.h) when the write lock
// goes. The index (cdx_file.h) reads, allocates and caches the pages; every write it makes
// passes through stage(), the one place that tells a write to go now, to wait in the change's
// save, or to be refused.
//
// The writer saves a change's writes (the index's pages and headers, and the records of the
// table they go with) in the redo file, then moves the index's change counter once, then
// writes them, the directory's header last, which moves the counter once more. The save holds
// the header's free list head and counter as they stand between the two moves: while the
// header holds exactly those, the save's writes are on their way, and whoever holds the
// index's write lock next writes them all again (a "hot" save, as SQLite tells a journal that
// is to be played back). Nothing of it lies in the index itself: bytes 16 to 23 of the header,
// which FoxPro leaves reserved, hold Harbour's header and page lengths and its "RCHB". Any
// other header means the change was finished (by its writer or a replay), or never begun, or
// another engine's writer changed the index since, not knowing the save: it is then not
// written over that change. The first move makes every reader that keeps pages (ours and
// Harbour's) read them again, so a reader never goes by a kept page a stopped writer changed.
//
// A record of the table is written again only while it holds what it held before the stopped
// change (`before`): a program that changed it since, moving no key and so taking no index
// lock, keeps its change.
//
// Locks, in the order a program may hold them: the append lock and the index's lock never nest
// (an append takes the index's lock only after letting the append lock go); the memo's lock is
// taken innermost, under either; record and file locks are only ever tried, never waited for,
// so no wait can close a loop. A read lock turned into a write lock is let go and taken again.
//
// What each failure leaves:
// - A kill: before the counter's first move, the change is lost whole (the save is not hot);
//   after it, the next holder of the write lock finishes it from the save. A read-only open
//   in between is refused with kGenUnfinished, for the pages it would read are half of it.
//   Another engine, which knows nothing of the save, reads what was written: the pages the
//   change took are written before any page the index held, so none it follows is unwritten.
// - A full disk: a write of the save that fails stops the change before the index is touched,
//   and the change is dropped (Share::dropChange()); one that fails among the index's writes
//   leaves the save hot, for the next writer to finish.
// - A power cut: the save is not synced, nor are the index's and the table's writes (the
//   system's cache writes them out in its own order): what reaches the disk may be any part of
//   them, and the index may have to be rebuilt. A commit's sync() (exclusive use) is what puts
//   an index on the disk.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/cdx_cache.h"
#include "platform/dbf/cdx_redo.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/index.h"

namespace dbf::cdx {

class Share {
  public:
    // What the share asks of the index whose pages it guards.
    class Pages {
      public:
        // Plans the change made under the write lock: its writes come to stage().
        virtual void stageChange() = 0;
        // What the change had made in memory goes, unwritten.
        virtual void forgetChange() = 0;
        // Another program changed the file: `head`, its first `size` bytes, read again.
        virtual void reload(const uint8_t* head, size_t size) = 0;
        // A stopped writer's save was written again: the file may have grown.
        virtual void replayed() = 0;
        // Reads what the file holds of the `size` bytes at `offset`: fewer at its end.
        virtual size_t readUpTo(uint64_t offset, uint8_t* buf, size_t size) const = 0;
        // The same, all of them or damaged().
        virtual void readAt(uint64_t offset, uint8_t* buf, size_t size) const = 0;
        [[noreturn]] virtual void damaged(const std::string& what) const = 0;

      protected:
        ~Pages() = default;
    };

    // `io`: the index's file; `table`: the table's, for the writes of its records that the
    // index carries.
    Share(Pages& pages, PageCache& cache, dbf::File& io, const std::filesystem::path& path,
          bool readOnly, dbf::File* table);
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    void setShared(bool shared) { shared_ = shared; }
    bool shared() const { return shared_; }
    bool writeLocked() const { return lockWrite_; }

    // The index's write path: false when the write is to go to the file now, true when it was
    // staged for the change's save. Throws where it may do neither.
    bool stage(uint64_t offset, const uint8_t* buf, size_t size);
    // Shared, a change is written when its write lock goes, through its save (unlock()); one
    // refused was dropped.
    bool flushDeferred() const { return shared_ && !staging_; }
    // The change counter the directory's header takes as a flush writes it, from `version`.
    uint32_t nextVersion(uint32_t version) const;
    // While it lives a tag is being built, its pages written as they are made, with the table
    // held alone.
    class Building {
      public:
        explicit Building(Share& share) : share_(share) { share_.building_ = true; }
        ~Building() { share_.building_ = false; }
        Building(const Building&) = delete;
        Building& operator=(const Building&) = delete;

      private:
        Share& share_;
    };

    // IndexFile's shared use (index.h).
    bool lock(bool write);
    void unlock();
    bool carry(dbf::File& table, uint64_t offset, const char* bytes, size_t n);
    std::vector<IndexFile::LeftRecord> takeLeftRecords() { return std::move(leftRecords_); }
    void abandon();
    bool beginKeptRead();
    void endKeptRead(bool served);
    bool keptOnly() const { return keptOnly_; }

    // Waits for another program's; one thread cannot wait for another open of its own.
    void takeIndexLock(bool write);
    void letIndexLockGo();
    // A header `head` was read under the lock this open holds (`held`): with a hot save beside
    // it, the save's writes are written again once the lock shows its writer stopped (it holds
    // the write lock while it writes), and true, for the caller to read the header again. The
    // write lock is taken for the while, then the lock held before taken again. A read-only
    // open is refused (kGenUnfinished): it cannot finish the change, and the pages it would
    // read are half of it.
    enum class Held { None, Read, Write };
    bool finishStopped(const uint8_t* head, Held held);
    // What the cache is stamped with while it holds the file's pages: the change counter and
    // the free list's head of the directory's header (kHdrFreeList and the 4 bytes after).
    static uint64_t stampOf(const uint8_t* freeListAndVersion);

  private:
    // Reads the change counter and the free list's head: true, with everything kept from the
    // file read again, when the cache's stamp is not theirs.
    bool refresh();
    // The writes of a shared flush, staged while it plans them, go out as one (see above).
    void writeStaged();
    // Whether the save beside the index is on its way for the header `head` (cdx_redo.h);
    // with `redo`, read whole into it (a hot save that is not whole: damaged).
    bool savedHot(const uint8_t* head, Redo* redo);
    void finishStoppedWrites(Held held);
    void replayRedo(const Redo& redo);
    // Drops a shared change refused or failed halfway.
    void dropChange();
    void openRedo();
    void writeOut(const RedoWrite& w);

    Pages& pages_;
    PageCache& cache_;
    dbf::File& io_;
    const std::filesystem::path& path_;
    bool readOnly_;
    // The table whose records this index's writes carry; its stamp read under the lock.
    dbf::File* table_;
    bool shared_ = false;
    int lockDepth_ = 0;
    bool lockWrite_ = false;
    uint8_t lockStamp_[8] = {};
    bool staging_ = false;
    bool building_ = false;
    std::vector<IndexFile::LeftRecord> leftRecords_;  // see takeLeftRecords()
    std::vector<RedoWrite> staged_;
    dbf::File redo_;
    bool redoWritable_ = false;
    bool keptOnly_ = false;  // within a read without the lock: pages come from the cache alone
    uint32_t keptSkips_ = 0, keptBackoff_ = 0;  // see beginKeptRead()
};

}  // namespace dbf::cdx
