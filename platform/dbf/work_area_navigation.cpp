// The work area's navigation: the current record, visibility (deleted setting, filter, scopes),
// walking in record or tag order, and the filter.
#include "platform/dbf/work_area.h"

#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"

namespace dbf {

namespace fs = std::filesystem;

uint32_t WorkArea::lastRec() {
    requireOpen("LASTREC");
    if (shared_ && !dirty_) table_->refreshCount();
    return table_->recordCount();
}

void WorkArea::load(uint32_t recNo) {
    walkTag_ = nullptr;
    if (recNo >= 1 && recNo <= table_->recordCount()) {
        recNo_ = recNo;
        unread_ = true;
        eof_ = false;
        walkSteps_ = stepping_ ? walkSteps_ + 1 : 0;
    } else {
        loadPhantom();
    }
}

// A record reached by a walk along an order is read with those of the entries after it, in
// few system calls: the walk's records lie anywhere in the file, and one call apiece costs more
// than the reading. A walk whose batches have grown as large as the table's own memory for them
// allows, and whose leaves are read past the index's page cache (a tag larger than what the
// cache holds for it), borrows from that cache, which it does not use: the larger the batch,
// the closer together its records lie in the file, and the less each costs the system to find
// in a table larger than the processor's caches.
void WorkArea::readRecord() const {
    std::span<const uint32_t> next;
    if (loan_ && index_.get() != loanFrom_) loan_ = 0;  // lent by an index since let go
    if (walkSteps_ >= 2) {
        const Order* o = activeOrder();
        if (o && o->tag->current().recNo == recNo_) {
            if (!loan_ && index_ && table_->aheadAtItsMost() && o->tag->pastCache()) {
                loan_ = index_->lend(table_->aheadWanted());
                loanFrom_ = index_.get();
            }
            const std::span<uint32_t> room = table_->aheadRoom(recNo_, loan_);
            if (!room.empty())
                next = room.first(o->tag->upcoming(walkForward_, room.data(), room.size()));
        }
    }
    table_->readRecord(recNo_, record_.data(), next, isLocked(recNo_));
    if (!table_->holdsAhead()) giveBackLoan();
    unread_ = false;
}

void WorkArea::giveBackLoan() const {
    if (loan_ && index_.get() == loanFrom_) index_->lend(0);
    loan_ = 0;
}

void WorkArea::loadPhantom() {
    if (table_) table_->endWalk();
    giveBackLoan();
    record_ = blankRecord_;
    unread_ = false;
    walkSteps_ = 0;
    recNo_ = table_->recordCount() + 1;
    eof_ = true;
}

bool WorkArea::evalLogical(const rt::expr::Expression& e) const {
    try {
        return e.eval(*this).asLogical();
    } catch (const rt::expr::ExprError& err) {
        raise(kGenArgument, "expression " + e.text() + ": " + err.what(), "EVAL", path_);
    }
}

bool WorkArea::visibleHere() const {
    if (eof_) return false;
    if (rt::settings().deleted && record()[0] == kDeletedFlag) return false;
    return !filter_ || evalLogical(*filter_);
}

void WorkArea::afterMove() {
    if (shared_ && concurrency_ == Concurrency::Stable && !eof_) rlock(recNo_);
}

WorkArea::Order* WorkArea::activeOrder() const {
    return active_ > 0 ? orders_[static_cast<size_t>(active_ - 1)].get() : nullptr;
}

int WorkArea::scopeCompare(std::string_view key) const {
    const Order* o = activeOrder();
    if (!o) return 0;
    const bool desc = o->info.descending;
    auto cmp = [&](const rt::Value& scope) {
        return o->tag->compareKey(key, encodeKey(*o, scope, true));
    };
    if (!scopeTop_.isNil()) {
        int c = cmp(scopeTop_);
        if (desc ? c > 0 : c < 0) return -1;
    }
    if (!scopeBottom_.isNil()) {
        int c = cmp(scopeBottom_);
        if (desc ? c < 0 : c > 0) return 1;
    }
    return 0;
}

// Walks a tag from the entry r (its current position) to the first visible record inside
// the scopes, loading each; 0 when the walk leaves the scopes or the tag.
// A tag entry naming a record the table does not have is a damaged index: walking on would
// skip it silently, and writing would build on it.
void WorkArea::requireInTable(const IndexTag& tag, uint32_t r) {
    if (r <= table_->recordCount()) return;
    if (shared_) table_->refreshCount();
    if (r <= table_->recordCount()) return;
    const fs::path file = index_ ? index_->path() : path_;
    raise(kGenCorruption,
          file.filename().string() + ": damaged index: tag " + tag.info().name + " holds record " +
              std::to_string(r) + ", the table has " + std::to_string(table_->recordCount()),
          "INDEX", file);
}

uint32_t WorkArea::walkOrdered(IndexTag* tag, uint32_t r, bool forward) {
    const bool scoped = !scopeTop_.isNil() || !scopeBottom_.isNil();
    while (r != 0) {
        const int sc = scoped ? scopeCompare(tag->current().key) : 0;
        if (forward ? sc > 0 : sc < 0) return 0;
        if (sc == 0) {
            requireInTable(*tag, r);
            load(r);
            if (visibleHere()) {
                tagSynced_ = true;
                if (shared_) {
                    walkTag_ = tag;
                    walkEntry_ = tag->current();
                }
                return r;
            }
        }
        r = forward ? tag->next() : tag->prev();
    }
    return 0;
}

uint32_t WorkArea::firstVisible(bool fromTop) {
    Order* o = activeOrder();
    if (!o) {
        const uint32_t n = table_->recordCount();
        for (uint32_t i = 0; i < n; ++i) {
            load(fromTop ? i + 1 : n - i);
            if (visibleHere()) return recNo_;
        }
        return 0;
    }
    IndexTag* tag = o->tag;
    uint32_t r = 0;
    if (!o->info.descending && fromTop && !scopeTop_.isNil()) {
        r = tag->seek(encodeKey(*o, scopeTop_, true));
        if (r == 0) r = tag->current().recNo;
    } else if (!o->info.descending && !fromTop && !scopeBottom_.isNil()) {
        std::string k = encodeKey(*o, scopeBottom_, true);
        k.resize(static_cast<size_t>(o->info.keyLength), '\xFF');
        tag->seek(k);
        r = tag->current().recNo != 0 ? tag->prev() : tag->last();
    } else {
        r = fromTop ? tag->first() : tag->last();
    }
    return walkOrdered(tag, r, fromTop);
}

// Positions the active tag on the current record; false when the record is not in the tag,
// the tag then standing on the entry that follows where its key would be.
bool WorkArea::syncTag(bool walking) {
    Order* o = activeOrder();
    if (tagSynced_ || eof_) return true;
    if (walking && shared_ && syncWalk(*o)) return tagSynced_;
    std::optional<std::string> key = keyOf(*o, true);
    // The record's entry is found by its stored key, which another writer may have computed
    // otherwise; only a record outside the tag's condition is surely not there.
    if (key && (o->tag->locate(*key, recNo_) ||
                ((!o->cond || evalLogical(*o->cond)) && locateRecord(*o->tag, *key, recNo_)))) {
        tagSynced_ = true;
        return true;
    }
    if (key) o->tag->seek(*key);
    return false;
}

// A shared table's walk goes on from where the record stood when the walk came to it: by the
// entry the tag came to it by, or else by the key of the record as read then. Another program
// that gave the record another key since moved it elsewhere in the order, and following it
// there would skip (or go over again) every record between. True when that decided the
// position: on the record's entry, or (tagSynced_ left false) where that entry stood.
bool WorkArea::syncWalk(Order& o) {
    IndexTag& tag = *o.tag;
    std::string key;
    if (walkTag_ == &tag && walkEntry_.recNo == recNo_) {
        key = walkEntry_.key;
    } else {
        if (unread_) return false;  // nothing was read of it before
        key = *keyOf(o, true);
        unread_ = true;
        if (keyOf(o, true) == key) return false;
    }
    if (tag.locate(key, recNo_)) {
        tagSynced_ = true;
        return true;
    }
    // Past the entries of that key that come before the record's.
    const bool descending = o.info.descending;
    tag.seek(key);
    for (IndexEntry e = tag.current();
         e.recNo != 0 && e.key == key && (descending ? e.recNo > recNo_ : e.recNo < recNo_);
         e = tag.current())
        tag.next();
    return true;
}

uint32_t WorkArea::stepVisible(bool forward) {
    Order* o = activeOrder();
    if (!o) {
        const uint32_t n = table_->recordCount();
        for (uint32_t r = forward ? recNo_ + 1 : recNo_ - 1; r >= 1 && r <= n;
             r = forward ? r + 1 : r - 1) {
            load(r);
            if (visibleHere()) return r;
        }
        return 0;
    }
    IndexTag* tag = o->tag;
    const bool exact = syncTag(true);
    uint32_t r = 0;
    if (forward) {
        r = exact ? tag->next() : tag->current().recNo;
    } else {
        r = (exact || tag->current().recNo != 0) ? tag->prev() : tag->last();
    }
    // Moved by another just past where it stood, the record is met again: a step leaves it.
    if (!exact && r == recNo_) r = forward ? tag->next() : tag->prev();
    if (walkForward_ != forward) walkSteps_ = 0;
    walkForward_ = forward;
    stepping_ = true;
    try {
        r = walkOrdered(tag, r, forward);
    } catch (...) {
        stepping_ = false;
        throw;
    }
    stepping_ = false;
    return r;
}

bool WorkArea::goTo(uint32_t recNo) {
    requireOpen("GOTO");
    flushRecord();
    if (shared_ && recNo > table_->recordCount()) table_->refreshCount();
    load(recNo);
    bof_ = false;
    found_ = false;
    tagSynced_ = false;
    afterMove();
    return !eof_;
}

void WorkArea::goTop() {
    goEnd(true, "GOTOP");
}

void WorkArea::goBottom() {
    goEnd(false, "GOBOTTOM");
}

void WorkArea::goEnd(bool top, const char* operation) {
    requireOpen(operation);
    flushRecord();
    if (shared_) table_->refreshCount();
    const IndexLock lock(*this, false);
    tagSynced_ = false;
    found_ = false;
    const uint32_t r = firstVisible(top);
    if (r == 0) loadPhantom();
    bof_ = r == 0;
    afterMove();
}

// A walk along an index this engine only reads steps without the index's lock while the file
// is as it was when last read, as a seek does (seekKept()); a step that needs a page not kept
// is taken again from where it began, under the lock.
void WorkArea::skip(int64_t n) {
    requireOpen("SKIP");
    flushRecord();
    if (shared_ && index_ && !index_->file() && index_->beginKeptRead()) {
        const Position at = savePosition();
        const IndexTag* walkTag = walkTag_;
        const IndexEntry walkEntry = walkEntry_;
        const uint32_t walkSteps = walkSteps_;
        const bool walkForward = walkForward_;
        try {
            skipBy(n);
            index_->endKeptRead(true);
            return;
        } catch (const IndexFile::NotKept&) {
            index_->endKeptRead(false);
        } catch (...) {
            index_->endKeptRead(true);
            throw;
        }
        // The tag moved on from the record's entry: the locked step finds it again.
        restorePosition(at);
        walkTag_ = walkTag;
        walkEntry_ = walkEntry;
        walkSteps_ = walkSteps;
        walkForward_ = walkForward;
        stepping_ = false;
    }
    const IndexLock lock(*this, false);
    skipBy(n);
}

void WorkArea::skipBy(int64_t n) {
    found_ = false;
    if (n == 0) {
        // Read again where it stands, the walk keeps the entry it came to the record by.
        const IndexTag* walked = walkTag_;
        if (!eof_) load(recNo_);
        walkTag_ = walked;
        afterMove();
        return;
    }
    bof_ = false;
    if (n > 0) {
        for (int64_t i = 0; i < n && !eof_; ++i) {
            if (stepVisible(true) == 0) {
                if (shared_) table_->refreshCount();
                loadPhantom();
                tagSynced_ = false;
            }
        }
        afterMove();
        return;
    }
    int64_t steps = -n;
    if (eof_) {
        // From the phantom record one step back is the last visible record.
        tagSynced_ = false;
        if (firstVisible(false) == 0) {
            loadPhantom();
            bof_ = true;
            afterMove();
            return;
        }
        --steps;
    }
    for (int64_t i = 0; i < steps; ++i) {
        if (stepVisible(false) == 0) {
            tagSynced_ = false;
            if (firstVisible(true) == 0) loadPhantom();
            bof_ = true;
            break;
        }
    }
    afterMove();
}

WorkArea::Position WorkArea::savePosition() const {
    return {recNo_, eof_, bof_};
}

void WorkArea::restorePosition(const Position& p) {
    if (p.eof) {
        loadPhantom();
    } else {
        load(p.recNo);
    }
    bof_ = p.bof;
    tagSynced_ = false;
}

void WorkArea::setFilter(std::string_view text) {
    requireOpen("SETFILTER");
    if (text.find_first_not_of(' ') == std::string_view::npos) {
        clearFilter();
        return;
    }
    try {
        filter_ =
            std::make_unique<rt::expr::Expression>(rt::expr::Expression::compile(text, *this));
    } catch (const rt::expr::ExprError& e) {
        raise(kGenArgument, "filter " + std::string(text) + ": " + e.what(), "SETFILTER", path_);
    }
    filterText_ = std::string(text);
}

void WorkArea::clearFilter() {
    filter_.reset();
    filterText_.clear();
}

}  // namespace dbf
