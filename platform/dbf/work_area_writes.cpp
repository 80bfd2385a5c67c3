// The work area's writes and locks: changes of the current record written with their index
// keys, appending, deleting and committing, and record locks of shared tables.
#include "platform/dbf/work_area.h"

#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"

namespace dbf {

// ---------------------------------------------------------------------------------------------
// Changes

void WorkArea::beginChange() {
    record();
    if (dirty_) return;
    oldKeys_.clear();
    for (auto& o : orders_)
        oldKeys_.push_back(keyOf(*o, false));
    dirty_ = true;
}

void WorkArea::lockForWrite(bool& tookLock) {
    tookLock = false;
    if (!shared_ || locks_.count(recNo_)) return;
    if (!table_->lockRecord(recNo_)) {
        raise(kGenLock,
              "record " + std::to_string(recNo_) + " of " + path_.filename().string() +
                  " is locked by another user",
              "WRITE", path_, kOsLockViolation);
    }
    locks_.insert(recNo_);
    tookLock = true;
}

void WorkArea::flushRecord() {
    if (!dirty_ || !table_) return;
    dirty_ = false;
    bool took = false;
    lockForWrite(took);
    try {
        table_->writeRecord(recNo_, record_.data());
        updateIndexes();
    } catch (...) {
        if (took) {
            table_->unlockRecord(recNo_);
            locks_.erase(recNo_);
        }
        throw;
    }
    if (took && concurrency_ == Concurrency::Optimistic) {
        table_->unlockRecord(recNo_);
        locks_.erase(recNo_);
    }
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
    }
    oldKeys_.clear();
}

void WorkArea::append() {
    requireWritable("APPEND");
    flushRecord();
    uint32_t r = 0;
    if (shared_) {
        table_->lockAppend();
        try {
            r = table_->appendRecord(blankRecord_.data());
        } catch (...) {
            table_->unlockAppend();
            throw;
        }
        table_->unlockAppend();
        // The new record is the caller's: lock it, as the other record locks are given up.
        unlock();
        if (table_->lockRecord(r)) locks_.insert(r);
    } else {
        r = table_->appendRecord(blankRecord_.data());
    }
    record_ = blankRecord_;
    unread_ = false;
    recNo_ = r;
    eof_ = bof_ = found_ = false;
    tagSynced_ = false;
    oldKeys_.assign(orders_.size(), std::nullopt);
    dirty_ = true;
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
    return !shared_ || locks_.count(recNo) != 0;
}

bool WorkArea::rlock(uint32_t recNo) {
    requireOpen("RLOCK");
    if (recNo == 0) recNo = recNo_;
    if (!shared_) return true;
    if (recNo < 1 || recNo > table_->recordCount()) return false;
    flushRecord();
    for (auto it = locks_.begin(); it != locks_.end();) {
        if (*it == recNo) {
            ++it;
            continue;
        }
        table_->unlockRecord(*it);
        it = locks_.erase(it);
    }
    if (locks_.count(recNo)) return true;
    if (!table_->lockRecord(recNo)) return false;
    locks_.insert(recNo);
    return true;
}

void WorkArea::unlock() {
    requireOpen("UNLOCK");
    flushRecord();
    for (uint32_t r : locks_)
        table_->unlockRecord(r);
    locks_.clear();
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
