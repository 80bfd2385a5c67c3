// The work area's writes and locks: changes of the current record written with their index
// keys, appending, deleting and committing, and record locks of shared tables.
#include "platform/dbf/work_area.h"

#include <exception>
#include <utility>

#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"

namespace dbf {

// ---------------------------------------------------------------------------------------------
// The index's lock

WorkArea::IndexLock::IndexLock(WorkArea& area, bool write)
    : index_(area.shared_ ? area.index_.get() : nullptr), unwinding_(std::uncaught_exceptions()) {
    if (index_ && index_->lock(write)) area.tagSynced_ = false;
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
    // A shared change that moves no key leaves the index, and its lock, alone.
    if (shared_ && !keysMove()) {
        oldKeys_.clear();
        table_->writeRecord(recNo_, record_.data());
        return;
    }
    // The keys change first, in memory: an index that refuses them (damaged, or locked by
    // another open) leaves the record as it was on the disk, so the change can be made again.
    IndexLock lock(*this, true);
    updateIndexes();
    if (shared_ && index_) index_->applyPending();
    table_->writeRecord(recNo_, record_.data());
    lock.done();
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
    if (!shared_) {
        dirty_ = true;
        return;
    }
    // Others see the new record at once: its blank keys go into the tags with it, so no
    // reader (nor a check) ever finds a record the tags do not hold. The record itself is
    // written already. So are those of an append cut short before its keys: the one before,
    // still blank, gets them now.
    IndexLock lock(*this, true);
    if (r > 1 && appendCutShort(r - 1))
        for (auto& o : orders_)
            if (const std::optional<std::string> key = keyOf(*o, false);
                key && !o->tag->locate(*key, r - 1))
                o->tag->insert(*key, r - 1);
    updateIndexes();
    if (index_) index_->applyPending();
    lock.done();
}

// A blank record that nobody holds was appended by a program that may have died before it
// wrote its keys (a live one holds its new record until its keys are in).
bool WorkArea::appendCutShort(uint32_t recNo) {
    std::string bytes(blankRecord_.size(), '\0');
    table_->readRecord(recNo, bytes.data());
    if (bytes != blankRecord_) return false;
    if (fileLocked_) return true;
    if (!table_->lockRecord(recNo)) return false;
    table_->unlockRecord(recNo);
    return true;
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
