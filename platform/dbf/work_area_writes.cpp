// The work area's writes and locks: changes of the current record written with their index
// keys, appending, deleting and committing, and record locks of shared tables.
#include "platform/dbf/work_area.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"

namespace dbf {

namespace {

// How far back before its own an append looks for appends killed before their keys were in.
constexpr size_t kMendRecords = 16;
constexpr size_t kMendBytes = 16384;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The index's lock

WorkArea::IndexLock::IndexLock(WorkArea& area, bool write)
    : index_(area.shared_ ? area.index_.get() : nullptr), unwinding_(std::uncaught_exceptions()) {
    if (!index_) return;
    if (index_->lock(write)) area.tagSynced_ = false;
    try {
        area.settleLeftRecords();
    } catch (...) {
        index_->abandon();
        throw;
    }
}

WorkArea::IndexLock::~IndexLock() {
    if (!index_) return;
    try {
        if (std::uncaught_exceptions() > unwinding_)
            index_->abandon();
        else
            index_->unlock();
    } catch (...) {
        // done() reports what writing meets; a read lock writes nothing.
    }
}

void WorkArea::IndexLock::done() {
    if (IndexFile* index = std::exchange(index_, nullptr)) index->unlock();
}

// ---------------------------------------------------------------------------------------------
// Changes

// A shared table's record is locked before anything of its change is kept, and read again
// under the lock: the change then goes onto what others wrote before, and a record another
// holds is refused before any of its memos is written.
void WorkArea::beginChange() {
    if (dirty_) return;
    if (shared_ && !fileLocked_ && !locks_.count(recNo_)) {
        if (!table_->lockRecord(recNo_)) {
            raise(kGenLock,
                  "record " + std::to_string(recNo_) + " of " + path_.filename().string() +
                      " is locked by another user",
                  "WRITE", path_, kOsLockViolation);
        }
        locks_.insert(recNo_);
        writeLock_ = recNo_;
        unread_ = true;
    }
    record();
    oldKeys_.clear();
    for (auto& o : orders_)
        oldKeys_.push_back(keyOf(*o, false));
    dirty_ = true;
}

void WorkArea::releaseWriteLock() {
    if (writeLock_ == 0) return;
    if (concurrency_ == Concurrency::Optimistic && locks_.erase(writeLock_))
        table_->unlockRecord(writeLock_);
    writeLock_ = 0;
}

void WorkArea::flushRecord() {
    if (!dirty_ || !table_) return;
    dirty_ = false;
    struct Release {
        WorkArea* w;
        ~Release() { w->releaseWriteLock(); }
    } release{this};
    // The first write of a shared append brings its keys.
    const bool appended = std::exchange(keylessAppend_, 0) == recNo_;
    // A shared change that moves no key leaves the index, and its lock, alone.
    if (shared_ && !appended && !keysMove()) {
        oldKeys_.clear();
        table_->writeRecord(recNo_, record_.data());
        return;
    }
    // The keys change first, in memory: an index that refuses them (damaged, or locked by
    // another open) leaves the record as it was on the disk, so the change can be made again.
    const CutShort cutShort = appended ? cutShortAppendsBefore(recNo_) : CutShort{};
    IndexLock lock(*this, true);
    const bool leftHeld = mendCutShortAppends(cutShort.found);
    updateIndexes();
    if (shared_ && index_) index_->applyPending();
    table_->writeRecord(recNo_, record_.data(), shared_ ? index_.get() : nullptr);
    lock.done();
    // The records before this one were looked at now, or by the last append, its neighbour:
    // with no blank one held (its keys may still come, or never), the next append of this
    // area's own needs no look.
    if (appended) settledBefore_ = !orders_.empty() && !cutShort.held && !leftHeld ? recNo_ + 1 : 0;
}

bool WorkArea::keysFrozen() const {
    return index_ && index_->readOnly() && !orders_.empty();
}

bool WorkArea::keysMove() {
    for (size_t i = 0; i < orders_.size() && i < oldKeys_.size(); ++i)
        if (keyOf(*orders_[i], false) != oldKeys_[i]) return true;
    return false;
}

void WorkArea::updateIndexes() {
    for (size_t i = 0; i < orders_.size(); ++i) {
        Order& o = *orders_[i];
        std::optional<std::string> now = keyOf(o, false);
        const std::optional<std::string>& before = i < oldKeys_.size() ? oldKeys_[i] : now;
        if (before == now) continue;
        // Remove the entry the record really has, whoever computed its key.
        if (before && locateRecord(*o.tag, *before, recNo_))
            o.tag->remove(o.tag->current().key, recNo_);
        if (now) o.tag->insert(*now, recNo_);
        tagSynced_ = false;
        walkTag_ = nullptr;
    }
    oldKeys_.clear();
}

// A shared table's new record is locked under the append lock before it is written: while
// another holds the file lock (or the record) the append is refused and the table stays as it
// was.
void WorkArea::append() {
    requireWritable("APPEND");
    flushRecord();
    // A new record needs keys in every tag (its condition, if any, is met or not only by what
    // it will hold): refused before anything of it is written.
    if (keysFrozen()) {
        raise(kGenReadOnly,
              index_->path().filename().string() + " is read only here: nothing appended", "APPEND",
              index_->path());
    }
    uint32_t r = 0;
    if (shared_) {
        if (!table_->lockAppend()) refuseAppend();
        struct Unlock {
            TableFile& t;
            ~Unlock() { t.unlockAppend(); }
        } unlockAppend{*table_};
        table_->refreshCount();
        const uint32_t next = table_->recordCount() + 1;
        const bool locked = fileLocked_ || locks_.count(next) || table_->lockRecord(next);
        if (!locked) refuseAppend();
        // The new record is the caller's: the other record locks are given up.
        releaseRecordLocks(next);
        if (!fileLocked_) locks_.insert(next);
        try {
            r = table_->appendRecord(blankRecord_.data());
        } catch (...) {
            if (!fileLocked_ && locks_.erase(next)) table_->unlockRecord(next);
            throw;
        }
    } else {
        r = table_->appendRecord(blankRecord_.data());
    }
    record_ = blankRecord_;
    unread_ = false;
    recNo_ = r;
    eof_ = bof_ = found_ = false;
    tagSynced_ = false;
    oldKeys_.assign(orders_.size(), std::nullopt);
    // The new record's keys go into the tags with its first write (its commit, as a rule), in
    // one turn of the index's lock: others meanwhile see it blank and in no tag, as other
    // engines leave theirs. One whose program is killed before that stays so until the next
    // append of this engine, or its next shared open, mends it.
    dirty_ = true;
    if (shared_) keylessAppend_ = r;
}

// A live program holds the record it appended until its keys are in. (A lock tried and let go
// on a record this area holds would let go of its own.)
bool WorkArea::heldByAnother(uint32_t recNo) {
    if (fileLocked_ || locks_.count(recNo)) return false;
    if (!table_->lockRecord(recNo)) return true;
    table_->unlockRecord(recNo);
    return false;
}

WorkArea::CutShort WorkArea::cutShortAppendsBefore(uint32_t end) {
    CutShort cut;
    if (orders_.empty() || end <= 1 || end == settledBefore_) return cut;
    // Appends killed further back have had appends since, each of which looked.
    const size_t len = blankRecord_.size();
    const uint32_t reach = uint32_t(std::clamp<size_t>(kMendBytes / len, 1, kMendRecords));
    const uint32_t first = end > reach ? end - reach : 1;
    std::string records((end - first) * len, '\0');
    table_->readUnsettled(first, end - first, records.data());
    for (uint32_t r = first; r < end; ++r) {
        if (records.compare(size_t{r - first} * len, len, blankRecord_) != 0) continue;
        if (locks_.count(r) || heldByAnother(r))
            cut.held = true;
        else
            cut.found.push_back(r);
    }
    return cut;
}

bool WorkArea::mendCutShortAppends(const std::vector<uint32_t>& found) {
    bool leftHeld = false;
    std::vector<std::optional<std::string>> blankKeys;
    std::string bytes(blankRecord_.size(), '\0');
    for (const uint32_t r : found) {
        // A read that meets a write in flight shows each byte old or new: all blank, it is a
        // version the record had.
        table_->readUnsettled(r, 1, bytes.data());
        if (bytes != blankRecord_) continue;
        if (blankKeys.empty()) {
            // keyOf() reads the current record, which is this area's own change.
            struct Restore {
                WorkArea* w;
                std::string held;
                ~Restore() { w->record_ = std::move(held); }
            } restore{this, std::exchange(record_, blankRecord_)};
            for (auto& o : orders_)
                blankKeys.push_back(keyOf(*o, false));
        }
        bool keyless = false;
        for (size_t i = 0; i < orders_.size(); ++i)
            keyless = keyless || (blankKeys[i] && !orders_[i]->tag->locate(*blankKeys[i], r));
        if (!keyless) continue;
        if (heldByAnother(r)) {
            leftHeld = true;
            continue;
        }
        for (size_t i = 0; i < orders_.size(); ++i)
            if (blankKeys[i] && !orders_[i]->tag->locate(*blankKeys[i], r))
                orders_[i]->tag->insert(*blankKeys[i], r);
        tagSynced_ = false;
        walkTag_ = nullptr;
    }
    return leftHeld;
}

void WorkArea::refuseAppend() const {
    raise(kGenLock, path_.filename().string() + " is locked by another user: nothing appended",
          "APPEND", path_, kOsLockViolation);
}

void WorkArea::deleteRecord() {
    requireWritable("DELETE");
    if (eof_) return;
    beginChange();
    record_[0] = kDeletedFlag;
}

void WorkArea::recall() {
    requireWritable("RECALL");
    if (eof_) return;
    beginChange();
    record_[0] = kLiveFlag;
}

void WorkArea::commit() {
    requireOpen("COMMIT");
    flushRecord();
    if (readOnly_) return;
    memo_.flush();
    table_->flush();
    if (index_) index_->flush();
    // A table synced without its memo or index could come back pointing at memo blocks or
    // keys that never reached the disk.
    memo_.sync();
    if (index_) index_->sync();
    table_->sync();
}

// ---------------------------------------------------------------------------------------------
// Locks

bool WorkArea::isLocked(uint32_t recNo) const {
    return !shared_ || fileLocked_ || locks_.count(recNo) != 0;
}

// What another wrote before the lock was taken is read again, so that the change made under
// the lock starts from it.
bool WorkArea::rlock(uint32_t recNo) {
    requireOpen("RLOCK");
    if (recNo == 0) recNo = recNo_;
    if (!shared_) return true;
    flushRecord();
    if (recNo < 1 || recNo > table_->recordCount()) table_->refreshCount();
    if (recNo < 1 || recNo > table_->recordCount()) return false;
    releaseRecordLocks(recNo);
    if (!fileLocked_ && !locks_.count(recNo)) {
        if (!table_->lockRecord(recNo)) return false;
        locks_.insert(recNo);
    }
    if (recNo == recNo_ && !eof_) unread_ = true;
    return true;
}

bool WorkArea::flock() {
    requireOpen("FLOCK");
    if (!shared_ || fileLocked_) return true;
    flushRecord();
    releaseRecordLocks();
    if (!table_->lockAll()) return false;
    fileLocked_ = true;
    if (!eof_) unread_ = true;
    return true;
}

void WorkArea::unlock() {
    requireOpen("UNLOCK");
    flushRecord();
    releaseRecordLocks();
    if (fileLocked_) table_->unlockAll();
    fileLocked_ = false;
}

void WorkArea::releaseRecordLocks(uint32_t keep) {
    for (auto it = locks_.begin(); it != locks_.end();) {
        if (*it == keep) {
            ++it;
            continue;
        }
        table_->unlockRecord(*it);
        it = locks_.erase(it);
    }
}

void WorkArea::setConcurrency(Concurrency mode) {
    concurrency_ = mode;
    if (mode == Concurrency::Stable) {
        afterMove();
    } else if (table_) {
        unlock();
    }
}

}  // namespace dbf
