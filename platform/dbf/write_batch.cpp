#include "platform/dbf/write_batch.h"

#include <unistd.h>

#include <chrono>
#include <exception>

#include "platform/dbf/journal.h"
#include "platform/dbf/work_area.h"
#include "platform/dbf/work_area_internal.h"

namespace dbf {

namespace fs = std::filesystem;

namespace {

// Every file of a table that a batch writes.
std::vector<File*> filesOf(TableFile& table, MemoFile& memo, IndexFile* index) {
    std::vector<File*> files{&table.file()};
    if (memo.isOpen()) files.push_back(&memo.file());
    if (index && index->file()) files.push_back(index->file());
    return files;
}

// Writes everything the work area holds and syncs its three files.
void flushAll(WorkArea& w, MemoFile& memo, IndexFile* index) {
    w.commit();
    if (memo.isOpen()) memo.file().sync();
    if (index && index->file()) index->file()->sync();
}

}  // namespace

WriteBatch::WriteBatch(const std::vector<WorkArea*>& tables) : tables_(tables) {
    if (tables_.empty()) return;
    const fs::path folder = tables_.front()->fileSpec().parent_path();
    for (WorkArea* t : tables_) {
        t->requireWritable("BEGIN");
        if (t->fileSpec().parent_path() != folder)
            raise(kGenWrite, "the tables of a batch must share one folder", "BEGIN", t->fileSpec());
        flushAll(*t, t->memo_, t->index_.get());
    }
    // The journals come first and the commit mark after them: a journal whose mark was never
    // made belongs to a batch that changed nothing yet, and is only removed.
    std::string markName;
    if (tables_.size() > 1) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        markName = "~batch" + std::to_string(::getpid()) + "-" + std::to_string(now) + ".mrk";
    }
    try {
        for (WorkArea* t : tables_) {
            if (t->shared_) {
                t->table_->lockAppend();
                locked_.push_back(t);
            }
            journals_.push_back(std::make_unique<Journal>(
                journalPath(t->fileSpec()), filesOf(*t->table_, t->memo_, t->index_.get()),
                markName));
        }
        if (!markName.empty()) {
            std::string listed;
            for (WorkArea* t : tables_)
                listed += journalPath(t->fileSpec()).filename().string() + "\n";
            mark_ = folder / markName;
            File m(mark_, File::Mode::Create, "BEGIN");
            m.writeAt(0, listed.data(), listed.size());
            m.sync();
            syncFolder(folder);
        }
    } catch (...) {
        // Nothing was written to the tables yet: the journals only go.
        for (auto& j : journals_)
            j->finish();
        journals_.clear();
        release();
        if (!mark_.empty()) removeFile(mark_);
        throw;
    }
    active_ = true;
}

WriteBatch::~WriteBatch() {
    try {
        rollback();
    } catch (...) {
        // The journals stay beside the tables; their next open rolls them back.
    }
}

void WriteBatch::release() {
    for (WorkArea* t : locked_)
        if (t->used()) t->table_->unlockAppend();
    locked_.clear();
}

// A table closed while the batch ran wrote its changes as it closed; its files are gone, so
// its journal must not reach them any more.
void WriteBatch::forgetClosed() {
    for (size_t i = 0; i < tables_.size(); ++i)
        if (!tables_[i]->used()) journals_[i]->forgetFiles();
}

void WriteBatch::commit() {
    if (!active_) return;
    const fs::path folder = tables_.front()->fileSpec().parent_path();
    forgetClosed();
    try {
        for (WorkArea* t : tables_)
            if (t->used()) flushAll(*t, t->memo_, t->index_.get());
        if (!mark_.empty()) {
            // The moment the batch counts: every table is complete on the disk.
            removeFile(mark_);
            syncFolder(folder);
        } else {
            journals_.front()->finish();
        }
    } catch (...) {
        rollback();
        throw;
    }
    active_ = false;
    try {
        for (auto& j : journals_)
            j->finish();
        syncFolder(folder);
    } catch (...) {
        // Committed: a journal left behind names a mark that is gone, so its next open only
        // removes it.
    }
    release();
    journals_.clear();
}

void WriteBatch::rollback() {
    if (!active_) return;
    active_ = false;
    forgetClosed();
    // The caches of the tables hold the batch's changes: drop them unwritten.
    for (auto& j : journals_)
        j->dropWrites();
    std::vector<File> kept;
    for (WorkArea* t : tables_) {
        if (!t->used()) {
            kept.emplace_back();
            continue;
        }
        File f = std::move(t->table_->file());
        f.attachJournal(nullptr, 0);
        for (uint32_t r : t->locks_)
            f.unlockRange(0x7FFFFFFE - uint64_t{r}, 1);
        t->locks_.clear();
        t->orders_.clear();
        t->index_.reset();
        t->memo_.close();
        t->table_.reset();
        t->dirty_ = false;
        kept.push_back(std::move(f));
    }
    std::exception_ptr failure;
    for (auto& j : journals_) {
        try {
            j->rollback();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    journals_.clear();
    // The append locks were held on the descriptors kept: they go with the reopened tables.
    release();
    if (!mark_.empty() && !failure) {
        try {
            removeFile(mark_);
        } catch (...) {
        }
    }
    for (size_t i = 0; i < tables_.size(); ++i) {
        WorkArea* t = tables_[i];
        if (!kept[i].isOpen()) continue;
        try {
            t->openFiles(std::move(kept[i]));
            t->goTop();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace dbf
