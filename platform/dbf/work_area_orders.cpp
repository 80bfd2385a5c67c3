#include "platform/dbf/work_area.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/dbf/cdx_file.h"
#include "platform/dbf/key_sorter.h"
#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"

namespace dbf {

namespace {

// How many times a shared seek is made under the index's lock while the record found does not
// carry its entry's key and another holds it, a millisecond apart: another engine's writer
// takes the lock to move the keys within a few of them.
constexpr int kMovedKeyTries = 20;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Orders

void WorkArea::attachIndex(std::unique_ptr<IndexFile> index) {
    requireOpen("ORDLISTADD");
    flushRecord();
    index_ = std::move(index);
    active_ = 0;
    loadOrders();
    setActive(orders_.empty() ? 0 : 1);
}

void WorkArea::loadOrders() {
    giveBackLoan();  // the index may be another now, or its tags rebuilt
    const std::string activeName = active_ > 0 ? orderName(active_) : std::string();
    orders_.clear();
    settledBefore_ = 0;  // what was settled is so in the tags it was looked for in
    if (!index_) return;
    index_->setShared(shared_);
    for (IndexTag* tag : index_->tags()) {
        auto o = std::make_unique<Order>();
        o->tag = tag;
        o->info = tag->info();
        try {
            o->key = std::make_unique<rt::expr::Expression>(
                rt::expr::Expression::compile(o->info.keyExpr, *this));
            if (!o->info.forExpr.empty()) {
                o->cond = std::make_unique<rt::expr::Expression>(
                    rt::expr::Expression::compile(o->info.forExpr, *this));
            }
        } catch (const rt::expr::ExprError& e) {
            // The tag can still be walked and searched; only changes to the table need it.
            o->key.reset();
            o->error = e.what();
        }
        orders_.push_back(std::move(o));
    }
    active_ = activeName.empty() ? 0 : orderPos(activeName);
}

std::string WorkArea::orderName(int order) const {
    if (order < 1 || order > orderCount()) return {};
    return orders_[static_cast<size_t>(order - 1)]->info.name;
}

std::string WorkArea::orderKey(int order) const {
    if (order < 1 || order > orderCount()) return {};
    return orders_[static_cast<size_t>(order - 1)]->info.keyExpr;
}

int WorkArea::orderPos(std::string_view tag) const {
    const std::string name = upperAscii(tag);
    for (size_t i = 0; i < orders_.size(); ++i) {
        if (upperAscii(orders_[i]->info.name) == name) return static_cast<int>(i) + 1;
    }
    return 0;
}

void WorkArea::setActive(int order) {
    active_ = order;
    tagSynced_ = false;
    walkTag_ = nullptr;
}

bool WorkArea::setOrder(int order) {
    requireOpen("SETORDER");
    if (order < 0 || order > orderCount()) return false;
    flushRecord();
    setActive(order);
    return true;
}

bool WorkArea::setOrder(std::string_view tag) {
    const int pos = orderPos(tag);
    return pos != 0 && setOrder(pos);
}

void WorkArea::rebuildTag(const TagInfo& info) {
    rebuildTags({info});
}

// The tags are sorted in one pass over the records, each in its share of the sort memory: a
// tag whose entries do not fit sorts them in runs that are merged as the tag is written. Each
// tag is built and written before the next, so the next can reuse the pages it freed.
void WorkArea::rebuildTags(const std::vector<TagInfo>& infos) {
    if (infos.empty()) return;
    std::vector<Order> orders(infos.size());
    for (size_t i = 0; i < infos.size(); ++i) {
        const TagInfo& info = infos[i];
        Order& o = orders[i];
        o.info = info;
        try {
            o.key = std::make_unique<rt::expr::Expression>(
                rt::expr::Expression::compile(info.keyExpr, *this));
            if (!info.forExpr.empty()) {
                o.cond = std::make_unique<rt::expr::Expression>(
                    rt::expr::Expression::compile(info.forExpr, *this));
            }
            KeySorter(info.keyLength, 0);  // refuses a key length no tag can have
        } catch (const rt::expr::ExprError& e) {
            raise(kGenArgument, "tag " + info.name + ": " + e.what(), "CREATEORDER", path_);
        } catch (const IndexError& e) {
            raise(e, kGenArgument, "tag " + info.name + ": " + e.what(), "CREATEORDER", path_);
        }
    }
    const Position saved = savePosition();
    const uint32_t n = table_->recordCount();
    try {
        const size_t share = std::max<size_t>(1, indexSortLimit() / infos.size());
        std::vector<std::unique_ptr<KeySorter>> sorters;
        for (const TagInfo& info : infos)
            sorters.push_back(std::make_unique<KeySorter>(
                info.keyLength, std::min(KeySorter::memoryFor(info.keyLength, n), share)));
        std::string plain(size_t(cdx::kMaxKeyLength), ' ');
        for (uint32_t r = 1; r <= n; ++r) {
            load(r);
            for (size_t i = 0; i < infos.size(); ++i) {
                Order& o = orders[i];
                // The common keys go straight to their sort, without a string of their own.
                if (!o.cond && plainKey(o, plain.data())) {
                    sorters[i]->add({plain.data(), size_t(o.info.keyLength)}, r);
                    continue;
                }
                std::optional<std::string> key = keyOf(o, false);
                if (key) sorters[i]->add(*key, r);
            }
        }
        for (size_t i = 0; i < infos.size(); ++i) {
            index_->buildTag(infos[i], *sorters[i]);
            sorters[i].reset();
            index_->flush();
        }
    } catch (const IndexError& e) {
        restorePosition(saved);
        loadOrders();  // the orders must not hold tags that were replaced
        raise(e, kGenWrite, e.what(), "CREATEORDER", path_);
    } catch (...) {
        restorePosition(saved);
        throw;
    }
    restorePosition(saved);
}

void WorkArea::createOrder(const std::string& tag, const std::string& keyExpr,
                           const std::string& forExpr, bool descending) {
    requireWritable("CREATEORDER");
    flushRecord();
    const std::string name = upperAscii(tag);
    if (name.empty() || name.size() > static_cast<size_t>(kMaxFieldNameLength)) {
        raise(kGenArgument, "tag name \"" + tag + "\" must have 1 to 10 characters", "CREATEORDER",
              path_);
    }
    rt::expr::TypeInfo type;
    try {
        type = rt::expr::Expression::compile(keyExpr, *this).resultType();
    } catch (const rt::expr::ExprError& e) {
        raise(kGenArgument, "tag " + name + ": " + e.what(), "CREATEORDER", path_);
    }
    TagInfo info;
    info.name = name;
    info.keyExpr = keyExpr;
    info.forExpr = forExpr;
    info.descending = descending;
    switch (type.type) {
        case 'N':
        case 'D':
            info.keyType = type.type;
            info.keyLength = 8;
            break;
        case 'L':
            info.keyType = 'C';
            info.keyLength = 1;
            break;
        case 'C':
            info.keyType = 'C';
            info.keyLength = type.length;
            break;
        default:
            raise(kGenArgument,
                  "tag " + name + ": a key cannot be of type " + std::string(1, type.type),
                  "CREATEORDER", path_);
    }
    if (info.keyLength < 1 || info.keyLength > 240) {
        raise(kGenArgument, "tag " + name + ": key length must be 1 to 240", "CREATEORDER", path_);
    }
    // Others' opens write the tags they read as they opened: a tag or an index new to them
    // would miss their records.
    whileAlone("CREATEORDER", "a new tag", [&] {
        if (!index_) {
            index_ = createStructuralIndex(path_, &table_->file());
            if (!index_) raise(kGenCreate, "index files are not available", "CREATEORDER", path_);
            table_->setFlags(table_->header().flags | kFlagStructuralIndex);
            index_->setShared(shared_);
        }
        IndexLock lock(*this, true);
        rebuildTag(info);
        loadOrders();
        lock.done();
    });
    setActive(orderPos(name));
    goTop();
}

void WorkArea::reindex() {
    requireWritable("REINDEX");
    flushRecord();
    std::vector<TagInfo> infos;
    for (auto& o : orders_)
        infos.push_back(o->info);
    const int active = active_;
    auto* compound = dynamic_cast<cdx::File*>(index_.get());
    if (!shared_ && !batched_ && !infos.empty() && compound) {
        // Held alone, a compound index is built whole in a new file beside the old one, which
        // then takes its place: as compact as a first build, and the old index stands until
        // the new one is complete.
        const std::filesystem::path target = index_->path();
        const std::filesystem::path fresh = target.string() + ".new";
        std::unique_ptr<IndexFile> old = std::move(index_);
        try {
            // The old index stays open to fall back on, but its pages are of no use to the
            // build: they go before the sort takes its memory.
            compound->releaseCache();
            auto built = cdx::File::create(fresh);
            built->setDupRule(compound->dupRule());
            index_ = std::move(built);
            rebuildTags(infos);
            index_->flush();
            index_->sync();
            index_.reset();
            old.reset();
            std::filesystem::rename(fresh, target);
        } catch (...) {
            index_ = std::move(old);
            std::error_code ec;
            std::filesystem::remove(fresh, ec);
            if (index_) {
                loadOrders();
            } else {
                try {
                    openIndex();
                } catch (...) {
                    orders_.clear();
                    active_ = 0;
                }
            }
            throw;
        }
        openIndex();
    } else {
        // Rebuilt in place, the tags get new headers, which others' opens would not follow.
        whileAlone("REINDEX", "a reindex", [&] {
            IndexLock lock(*this, true);
            rebuildTags(infos);
            loadOrders();
            lock.done();
        });
    }
    setActive(active <= orderCount() ? active : 0);
    goTop();
}

bool WorkArea::seek(const rt::Value& key, bool softSeek) {
    requireOpen("SEEK");
    flushRecord();
    Order* o = activeOrder();
    if (!o) raise(kGenNoOrder, "no order is set", "SEEK", path_);
    const std::string k = encodeKey(*o, key, true);
    if (!shared_) {
        seekIn(*o, k, softSeek, false);
    } else if (!seekKept(*o, k, softSeek)) {
        seekLocked(*o, k, softSeek);
    }
    afterMove();
    return found_;
}

// Records others appended are counted when the tag comes to them (requireInTable()).
// passMoved: entries whose records another is changing, and that no longer hold their keys,
// are passed over.
void WorkArea::seekIn(Order& o, const std::string& k, bool softSeek, bool passMoved) {
    IndexTag* tag = o.tag;
    uint32_t r = tag->seek(k);
    if (r == 0) r = tag->current().recNo;
    r = walkOrdered(tag, r, true);
    while (passMoved && r != 0 && !holdsItsEntry(o, true) && heldByAnother(r))
        r = walkOrdered(tag, tag->next(), true);
    bof_ = false;
    found_ = r != 0 && tag->compareKey(tag->current().key, k) == 0;
    if (r == 0 || (!found_ && !softSeek)) {
        loadPhantom();
        tagSynced_ = false;
    }
}

// Whether the record the tag stands on, read now, carries the key of the tag's entry for it;
// `unjudged` when this engine cannot work its key out (a key expression it does not know, or
// that fails on the record), which the tag is searched without.
bool WorkArea::holdsItsEntry(Order& o, bool unjudged) {
    if (!o.key) return unjudged;
    try {
        const std::optional<std::string> now = keyOf(o, false);
        return now && o.tag->compareKey(o.tag->current().key, *now) == 0;
    } catch (const rt::RuntimeError&) {
        return unjudged;
    }
}

// A shared table's seek goes without the index lock while the index is as it was when last
// read. A writer at work may then have written the record it is changing (it writes it before
// the keys that go with it), so the record found must still carry the key the tag gives it;
// when it does not, the seek is made again under the lock, after that writer.
bool WorkArea::seekKept(Order& o, const std::string& k, bool softSeek) {
    if (!index_ || !index_->beginKeptRead()) return false;
    try {
        seekIn(o, k, softSeek, false);
    } catch (const IndexFile::NotKept&) {
        index_->endKeptRead(false);
        return false;
    } catch (...) {
        index_->endKeptRead(true);
        throw;
    }
    index_->endKeptRead(true);
    return eof_ || holdsItsEntry(o, false);  // else the locked seek judges
}

// Under the index's lock the record found is read before the lock goes, so that it is the
// version the entry was found for whatever others write after. Other engines write a record
// before they take the lock to change its keys: the record read may then no longer carry the
// key it was found by while its writer still holds it. The seek is made again, that writer let
// in between; one that never comes (its program stopped between the two) leaves that entry
// passed over, its record not holding the key any more. A record nobody holds is stood on as
// the index gives it: its writer is gone (killed between the two), or worked its keys out
// otherwise than this engine, and what the tag says is all there is to go by; the caller, which
// sees the record, judges it.
void WorkArea::seekLocked(Order& o, const std::string& k, bool softSeek) {
    for (int tries = 1;; ++tries) {
        {
            const IndexLock lock(*this, false);
            seekIn(o, k, softSeek, tries == kMovedKeyTries);
            if (eof_ || tries == kMovedKeyTries || holdsItsEntry(o, true) || !heldByAnother(recNo_))
                return;
        }
        ::usleep(1000);
    }
}

void WorkArea::setScopeTop(const rt::Value& key) {
    requireOpen("ORDERSCOPE");
    scopeTop_ = key;
}

void WorkArea::setScopeBottom(const rt::Value& key) {
    requireOpen("ORDERSCOPE");
    scopeBottom_ = key;
}

void WorkArea::clearScope() {
    scopeTop_ = rt::Value();
    scopeBottom_ = rt::Value();
}

// ---------------------------------------------------------------------------------------------
// Counting and key positions

// Only deleted records hidden, under an order holding a key for every record: key positions
// and the count come from the order's entries and the records' deletion marks read in bulk,
// without moving through the records. REQUIRES: the record buffer flushed.
bool WorkArea::onlyDeletedHidden(Order* o) {
    return o && !filter_ && rt::settings().deleted && scopeTop_.isNil() && scopeBottom_.isNil() &&
           o->info.forExpr.empty() && o->tag->keyCount() == lastRec();
}

namespace {
IndexTag::KeepRecord notDeleted(const std::vector<uint8_t>& deleted) {
    return [&deleted](uint32_t r) { return r == 0 || r > deleted.size() || !deleted[r - 1]; };
}
}  // namespace

uint64_t WorkArea::count() {
    requireOpen("COUNT");
    flushRecord();
    const IndexLock lock(*this, false);
    const Position saved = savePosition();
    uint64_t n = 0;
    tagSynced_ = false;
    for (uint32_t r = firstVisible(true); r != 0; r = stepVisible(true))
        ++n;
    restorePosition(saved);
    return n;
}

uint64_t WorkArea::keyNo() {
    requireOpen("KEYNO");
    flushRecord();
    const IndexLock lock(*this, false);
    if (eof_) return 0;
    const bool everyRecord =
        !filter_ && !rt::settings().deleted && scopeTop_.isNil() && scopeBottom_.isNil();
    Order* o = activeOrder();
    if (everyRecord) {
        if (!o) return recNo_;
        return syncTag(false) ? o->tag->keyNo() : 0;
    }
    if (onlyDeletedHidden(o)) {
        const std::vector<uint8_t> deleted = table_->deletedFlags();
        return syncTag(false) ? o->tag->keyNoAmong(notDeleted(deleted)) : 0;
    }
    const Position saved = savePosition();
    uint64_t n = 0;
    bool hit = false;
    tagSynced_ = false;
    for (uint32_t r = firstVisible(true); r != 0; r = stepVisible(true)) {
        ++n;
        if (r == saved.recNo) {
            hit = true;
            break;
        }
    }
    restorePosition(saved);
    return hit ? n : 0;
}

uint64_t WorkArea::keyCount() {
    requireOpen("KEYCOUNT");
    flushRecord();
    const IndexLock lock(*this, false);
    const bool everyRecord =
        !filter_ && !rt::settings().deleted && scopeTop_.isNil() && scopeBottom_.isNil();
    Order* o = activeOrder();
    if (everyRecord) return o ? o->tag->keyCount() : lastRec();
    if (onlyDeletedHidden(o)) return o->tag->keyCount() - table_->countDeleted();
    return count();
}

bool WorkArea::gotoKeyNo(uint64_t n) {
    requireOpen("GOTOKEYNO");
    flushRecord();
    const IndexLock lock(*this, false);
    const bool everyRecord =
        !filter_ && !rt::settings().deleted && scopeTop_.isNil() && scopeBottom_.isNil();
    Order* o = activeOrder();
    const auto landOn = [&](uint32_t r) {
        if (r != 0) requireInTable(*o->tag, r);
        load(r);
        tagSynced_ = r != 0;
        bof_ = found_ = false;
        afterMove();
        return !eof_;
    };
    if (everyRecord) {
        if (!o) return goTo(n > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(n));
        return landOn(o->tag->gotoKeyNo(n));
    }
    if (n != 0 && onlyDeletedHidden(o)) {
        const std::vector<uint8_t> deleted = table_->deletedFlags();
        return landOn(o->tag->gotoKeyNoAmong(n, notDeleted(deleted)));
    }
    if (n == 0) {
        loadPhantom();
        return false;
    }
    goTop();
    if (n > 1) skip(static_cast<int64_t>(n - 1));
    return !eof_;
}

}  // namespace dbf
