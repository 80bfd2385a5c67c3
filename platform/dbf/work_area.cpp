// The work area's lifetime: creating, opening and closing a table with its memo file and
// structural index, and what its entry points require of it.
#include "platform/dbf/work_area.h"

#include "platform/dbf/journal.h"
#include "platform/dbf/table_builder.h"
#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"

namespace dbf {

namespace fs = std::filesystem;

fs::path withTableExtension(const fs::path& p) {
    if (p.has_extension()) return p;
    fs::path withExt = siblingPath(p.string() + ".x", "dbf");
    return withExt;
}

WorkArea::WorkArea() = default;

WorkArea::~WorkArea() {
    try {
        close();
    } catch (...) {
        // A destructor cannot report; close() before destruction to see write errors.
    }
}

void WorkArea::create(const fs::path& path, const std::vector<FieldDef>& structure) {
    const fs::path p = withTableExtension(path);
    TableHeader h;
    try {
        h = makeHeader(structure);
    } catch (const FormatError& e) {
        raise(kGenCreate, p.filename().string() + ": " + e.what(), "CREATE", p);
    }
    File f = TableFile::createFile(p, h);
    if (h.memoKind() == MemoKind::Fpt) MemoFile::create(siblingPath(p, "fpt"), MemoKind::Fpt);
}

void WorkArea::open(const fs::path& path, std::optional<bool> shared, bool readOnly) {
    close();
    const fs::path p = withTableExtension(path);
    // A replacement or a write batch that a crash cut short is finished or undone first; a
    // read-only open changes nothing, and refuses a table it would find half-written.
    recoverReplacement(p, readOnly);
    recoverJournal(p, readOnly);
    File f(p, readOnly ? File::Mode::ReadOnly : File::Mode::ReadWrite, "OPEN");
    const bool share = shared.value_or(!rt::settings().exclusive);
    if (!f.lockShare(!share)) {
        raise(kGenOpen, p.filename().string() + " is in use by another", "OPEN", p,
              rt::kOsSharingViolation);
    }
    path_ = p;
    shared_ = share;
    readOnly_ = readOnly;
    try {
        openFiles(std::move(f));
        mendAtOpen();
    } catch (...) {
        table_.reset();
        memo_.close();
        index_.reset();
        throw;
    }
    goTop();
}

void WorkArea::openFiles(File file) {
    table_ = std::make_unique<TableFile>(std::move(file), shared_);
    const TableHeader& h = table_->header();
    fieldByName_.clear();
    blankRecord_.assign(h.recordLength, ' ');
    for (size_t i = 0; i < h.fields.size(); ++i) {
        fieldByName_.emplace(h.fields[i].def.name, static_cast<int>(i));
        encodeField(h.fields[i], rt::Value(), blankRecord_.data() + h.fields[i].offset);
    }
    record_ = blankRecord_;
    unread_ = false;
    const MemoKind kind = h.memoKind();
    if (kind != MemoKind::None) {
        memo_ = MemoFile::open(siblingPath(path_, kind == MemoKind::Fpt ? "fpt" : "dbt"), kind,
                               readOnly_);
        memo_.setShared(shared_);
    }
    openIndex();
}

// The last append of a program killed before its commit is mended by the next program that
// opens the table to write, shared or exclusive (whose own appends never look back); the open
// itself needs none of it, so what stops the mend (a damaged index) is left for the first use
// of the index to report.
void WorkArea::mendAtOpen() {
    if (readOnly_) return;
    try {
        const CutShort cutShort = cutShortAppendsBefore(table_->recordCount() + 1);
        if (cutShort.found.empty()) return;
        IndexLock lock(*this, true);
        mendCutShortAppends(cutShort.found);
        lock.done();
    } catch (const rt::RuntimeError&) {
    } catch (const IndexError&) {
    }
}

void WorkArea::openIndex() {
    const TableHeader& h = table_->header();
    try {
        // A CDX does not record its key types; the key expressions tell them.
        auto keyTypeOf = [this](const TagInfo& info) {
            try {
                char t = rt::expr::Expression::compile(info.keyExpr, *this).resultType().type;
                return t == 'N' || t == 'D' ? t : 'C';
            } catch (const rt::expr::ExprError&) {
                return 'C';
            }
        };
        index_ = openStructuralIndex(path_, (h.flags & kFlagStructuralIndex) != 0, readOnly_,
                                     keyTypeOf, &table_->file());
    } catch (const IndexError& e) {
        raise(e, kGenCorruption, e.what(), "OPEN", path_);
    }
    loadOrders();
    active_ = orders_.empty() ? 0 : 1;
    settleLeftRecords();
}

void WorkArea::close() {
    if (!table_) return;
    struct Reset {
        WorkArea* w;
        ~Reset() {
            w->locks_.clear();
            w->fileLocked_ = false;
            w->writeLock_ = 0;
            w->index_.reset();
            w->orders_.clear();
            w->memo_.close();
            w->table_.reset();
            w->filter_.reset();
            w->filterText_.clear();
            w->scopeTop_ = rt::Value();
            w->scopeBottom_ = rt::Value();
            w->active_ = 0;
            w->dirty_ = false;
            w->recNo_ = 0;
            w->eof_ = w->bof_ = true;
            w->found_ = false;
            w->settledBefore_ = 0;
            w->alone_ = 0;
        }
    } reset{this};
    flushRecord();
    releaseRecordLocks();
    if (fileLocked_) table_->unlockAll();
    if (!readOnly_) {
        memo_.flush();
        table_->flush();
        if (index_) index_->flush();
    }
}

std::string WorkArea::alias() const {
    return upperAscii(path_.stem().string());
}

bool WorkArea::isAnsi() const {
    requireOpen("INFO");
    return isAnsiCodePageMark(table_->header().codePage);
}

void WorkArea::requireOpen(const char* operation) const {
    if (!table_) raise(kGenArgument, "no table is open", operation, path_);
}

void WorkArea::requireWritable(const char* operation) const {
    requireOpen(operation);
    if (readOnly_) {
        raise(kGenReadOnly, path_.filename().string() + " is open read-only", operation, path_);
    }
}

void WorkArea::takeAlone(const char* operation, const std::string& what) {
    if (!shared_ || alone_++ > 0) return;
    File& table = table_->file();
    if (table.lockShare(true)) return;
    const fs::path path = path_;
    shareAgain(operation);  // the try may have let go of the share
    raise(kGenOpen,
          path.filename().string() + " is in use by another: " + what + " needs the table alone",
          operation, path, rt::kOsSharingViolation);
}

// Linux lets go of a share lock before it takes the other kind: an exclusive open of another
// program tried in between gets the table, and this open is left without its share. It must
// not go on beside that program, so it is closed.
void WorkArea::shareAgain(const char* operation) {
    if (!shared_ || alone_ == 0 || --alone_ > 0) return;
    if (table_->file().lockShare(false)) return;
    const fs::path path = path_;
    close();
    raise(kGenOpen,
          path.filename().string() +
              " was opened exclusively by another as this open shared it again: it is closed",
          operation, path, rt::kOsSharingViolation);
}

void WorkArea::whileAlone(const char* operation, const std::string& what,
                          const std::function<void()>& work) {
    takeAlone(operation, what);
    try {
        work();
    } catch (...) {
        try {
            shareAgain(operation);
        } catch (...) {
            // What stopped the work says more.
        }
        throw;
    }
    shareAgain(operation);
}

void WorkArea::requireExclusive(const char* operation) const {
    requireWritable(operation);
    if (shared_) {
        raise(kGenShared, path_.filename().string() + " must be open exclusively", operation,
              path_);
    }
}

}  // namespace dbf
