#include "platform/dbf/write_batch.h"

#include <unistd.h>

#include <algorithm>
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

fs::path normalPath(const fs::path& p) {
    return fs::absolute(p).lexically_normal();
}

}  // namespace

WriteBatch::WriteBatch(const std::vector<WorkArea*>& tables, const std::vector<fs::path>& files)
    : tables_(tables), filePaths_(files) {
    if (tables_.empty()) {
        if (!files.empty()) raise(kGenWrite, "a batch of files needs a table", "BEGIN", files[0]);
        return;
    }
    for (WorkArea* t : tables_) {
        t->requireWritable("BEGIN");
        t->commit();  // writes what it holds and syncs its three files
    }
    // The journals come first and the commit mark after them: a journal whose mark was never
    // made belongs to a batch that changed nothing yet, and is only removed.
    const fs::path folder = normalPath(tables_.front()->fileSpec()).parent_path();
    std::vector<fs::path> journalFiles;
    if (tables_.size() + files.size() > 1) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        mark_ =
            folder / ("~batch" + std::to_string(::getpid()) + "-" + std::to_string(now) + ".mrk");
    }
    // Each journal names the mark from its own folder.
    auto markFrom = [&](const fs::path& journal) {
        return mark_.empty() ? std::string()
                             : mark_.lexically_relative(normalPath(journal).parent_path()).string();
    };
    try {
        for (WorkArea* t : tables_) {
            t->takeAlone("BEGIN", "a write batch");  // a shared table: release() gives it back
            const File& table = t->table_->file();
            shares_.push_back(File::share(table.fd(), table.path()));
            const fs::path j = journalPath(t->fileSpec());
            journals_.push_back(std::make_unique<Journal>(
                j, filesOf(*t->table_, t->memo_, t->index_.get()), markFrom(j)));
            journalFiles.push_back(normalPath(j));
        }
        files_.reserve(filePaths_.size());  // the journals hold their addresses
        for (const fs::path& f : filePaths_) {
            const fs::path j = fileJournalPath(f);
            files_.push_back(openIfThere(f, File::Mode::ReadWrite, "BEGIN"));
            if (files_.back().isOpen())
                journals_.push_back(
                    std::make_unique<Journal>(j, std::vector<File*>{&files_.back()}, markFrom(j)));
            else
                journals_.push_back(std::make_unique<Journal>(j, std::vector<File*>{}, markFrom(j),
                                                              std::vector{f}));
            journalFiles.push_back(normalPath(j));
        }
        if (!mark_.empty()) {
            std::string listed;
            for (const fs::path& j : journalFiles)
                listed += j.lexically_relative(folder).string() + "\n";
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
        files_.clear();
        try {
            release();
        } catch (...) {
            // What stopped the batch says more; the table it could not share again is closed.
        }
        if (!mark_.empty()) removeFile(mark_);
        throw;
    }
    setBatched(true);
    active_ = true;
}

WriteBatch::~WriteBatch() {
    try {
        rollback();
    } catch (...) {
        // The journals stay beside the tables; their next open rolls them back.
    }
}

void WriteBatch::setBatched(bool on) {
    for (WorkArea* t : tables_)
        t->batched_ = on;
}

void WriteBatch::writeFile(const fs::path& file, std::string_view bytes) {
    size_t i = 0;
    while (i < filePaths_.size() && filePaths_[i] != file)
        ++i;
    if (i == filePaths_.size() || !active_)
        raise(kGenWrite, "the file is not one of the batch's", "WRITE", file);
    // A file the batch creates has nothing to save: its journal removes it on rollback.
    if (!files_[i].isOpen()) files_[i] = File(file, File::Mode::Create, "WRITE");
    files_[i].writeAt(0, bytes.data(), bytes.size());
    if (files_[i].size() > bytes.size()) files_[i].truncate(bytes.size());
}

void WriteBatch::release() {
    // Each table had alone gives it back once; the others, and one given back already, are
    // left as they are.
    std::exception_ptr failure;
    for (WorkArea* t : tables_) {
        try {
            if (t->used()) t->shareAgain("BATCH");
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    shares_.clear();
    if (failure) std::rethrow_exception(failure);
}

// A table closed while the batch ran wrote its changes as it closed; its files are gone, so
// its journal must not reach them any more.
void WriteBatch::forgetClosed() {
    for (size_t i = 0; i < tables_.size(); ++i)
        if (!tables_[i]->used()) journals_[i]->forgetFiles();
}

// The folders of the batch's journals, each once.
std::vector<fs::path> WriteBatch::journalFolders() const {
    std::vector<fs::path> folders;
    for (const auto& j : journals_) {
        const fs::path f = j->path().parent_path();
        if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
    }
    return folders;
}

void WriteBatch::commit() {
    if (!active_) return;
    const fs::path folder = mark_.parent_path();
    forgetClosed();
    try {
        for (WorkArea* t : tables_)
            if (t->used()) t->commit();
        for (File& f : files_)
            if (f.isOpen()) f.sync();
        if (!filePaths_.empty())  // the files it created must be found after a power cut
            for (const fs::path& f : journalFolders())
                syncFolder(f);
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
    setBatched(false);
    try {
        for (auto& j : journals_)
            j->finish();
        for (const fs::path& f : journalFolders())
            syncFolder(f);
    } catch (...) {
        // Committed: a journal left behind names a mark that is gone, so its next open only
        // removes it.
    }
    journals_.clear();
    files_.clear();
    release();
}

void WriteBatch::rollback() {
    if (!active_) return;
    active_ = false;
    setBatched(false);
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
        t->releaseRecordLocks();
        if (t->fileLocked_) t->table_->unlockAll();
        t->fileLocked_ = false;
        t->writeLock_ = 0;
        File f = std::move(t->table_->file());
        f.attachJournal(nullptr, 0);
        t->orders_.clear();
        t->index_.reset();
        t->memo_.close();
        t->table_.reset();
        t->dirty_ = false;
        kept.push_back(std::move(f));
    }
    for (File& f : files_)
        f.close();
    files_.clear();
    std::exception_ptr failure;
    for (auto& j : journals_) {
        try {
            j->rollback();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    journals_.clear();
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
    // The tables were had alone on the descriptors kept; shared again once they are reopened.
    try {
        release();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace dbf
