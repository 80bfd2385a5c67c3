#include "platform/dbf/work_area.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dbf/journal.h"
#include "platform/dbf/table_builder.h"
#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace dbf {

namespace fs = std::filesystem;

namespace {

// "ALIAS->FIELD" and "FIELD" both name FIELD.
std::string_view stripAlias(std::string_view name) {
    size_t arrow = name.find("->");
    return arrow == std::string_view::npos ? name : name.substr(arrow + 2);
}

fs::path withTableExtension(const fs::path& p) {
    if (p.has_extension()) return p;
    fs::path withExt = siblingPath(p.string() + ".x", "dbf");
    return withExt;
}

}  // namespace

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
    // A replacement or a write batch that a crash cut short is finished or undone first.
    recoverReplacement(p);
    recoverJournal(p);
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
        index_ =
            openStructuralIndex(path_, (h.flags & kFlagStructuralIndex) != 0, readOnly_, keyTypeOf);
    } catch (const IndexError& e) {
        raise(kGenCorruption, e.what(), "OPEN", path_);
    }
    loadOrders();
    active_ = orders_.empty() ? 0 : 1;
}

void WorkArea::close() {
    if (!table_) return;
    struct Reset {
        WorkArea* w;
        ~Reset() {
            w->locks_.clear();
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
        }
    } reset{this};
    flushRecord();
    for (uint32_t r : locks_)
        table_->unlockRecord(r);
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

// ---------------------------------------------------------------------------------------------
// Structure and fields

void WorkArea::requireOpen(const char* operation) const {
    if (!table_) raise(kGenArgument, "no table is open", operation, path_);
}

void WorkArea::requireWritable(const char* operation) const {
    requireOpen(operation);
    if (readOnly_) {
        raise(kGenReadOnly, path_.filename().string() + " is open read-only", operation, path_);
    }
}

void WorkArea::requireExclusive(const char* operation) const {
    requireWritable(operation);
    if (shared_) {
        raise(kGenShared, path_.filename().string() + " must be open exclusively", operation,
              path_);
    }
}

std::vector<FieldDef> WorkArea::dbStruct() const {
    std::vector<FieldDef> out;
    if (!table_) return out;
    for (const FieldLayout& f : table_->header().fields)
        out.push_back(f.def);
    return out;
}

int WorkArea::fCount() const {
    return table_ ? static_cast<int>(table_->header().fields.size()) : 0;
}

std::optional<int> WorkArea::fieldIndex(std::string_view name) const {
    auto it = fieldByName_.find(upperAscii(stripAlias(name)));
    if (it == fieldByName_.end()) return std::nullopt;
    return it->second;
}

int WorkArea::fieldPos(std::string_view name) const {
    auto i = fieldIndex(name);
    return i ? *i + 1 : 0;
}

std::string WorkArea::fieldName(int pos) const {
    if (pos < 1 || pos > fCount()) return {};
    return table_->header().fields[static_cast<size_t>(pos - 1)].def.name;
}

const FieldLayout& WorkArea::field(int pos, const char* operation) const {
    requireOpen(operation);
    if (pos < 1 || pos > fCount()) {
        raise(kGenArgument, "no field number " + std::to_string(pos), operation, path_);
    }
    return table_->header().fields[static_cast<size_t>(pos - 1)];
}

std::string_view WorkArea::fieldBytes(const FieldLayout& f) const {
    return std::string_view(record()).substr(f.offset, static_cast<size_t>(f.def.length));
}

rt::Value WorkArea::fieldGet(int pos) const {
    const FieldLayout& f = field(pos, "FIELDGET");
    if (isMemoType(f)) {
        if (eof_ || !memo_.isOpen()) return rt::Value(std::string());
        return rt::Value(memo_.read(memoBlock(f, fieldBytes(f))));
    }
    return decodeField(f, fieldBytes(f));
}

std::string WorkArea::fieldText(int pos) const {
    return std::string(fieldBytes(field(pos, "FIELDGET")));
}

rt::Value WorkArea::fieldGet(std::string_view name) const {
    int pos = fieldPos(name);
    if (pos == 0) raise(kGenArgument, "no field " + std::string(name), "FIELDGET", path_);
    return fieldGet(pos);
}

void WorkArea::fieldPut(int pos, const rt::Value& value) {
    requireWritable("FIELDPUT");
    const FieldLayout& f = field(pos, "FIELDPUT");
    if (eof_) return;
    if (isMemoType(f)) {
        if (!value.isNil() && !value.isString()) {
            raise(kGenDataType, "field " + f.def.name + " takes text", "FIELDPUT", path_);
        }
        if (!memo_.isOpen()) raise(kGenWrite, "the table has no memo file", "FIELDPUT", path_);
        beginChange();
        char* bytes = record_.data() + f.offset;
        const uint32_t old = memoBlock(f, fieldBytes(f));
        if (shared_) table_->lockAppend();
        uint32_t block = 0;
        try {
            block = memo_.write(old, value.isNil() ? std::string_view() : value.asString());
        } catch (...) {
            if (shared_) table_->unlockAppend();
            throw;
        }
        if (shared_) table_->unlockAppend();
        encodeMemoBlock(f, block, bytes);
        return;
    }
    std::string bytes(static_cast<size_t>(f.def.length), ' ');
    if (!encodeField(f, value, bytes.data())) {
        raise(kGenDataType,
              "field " + f.def.name + " of type " + std::string(1, f.def.type) +
                  " cannot take a value of type " + std::string(1, value.typeLetter()),
              "FIELDPUT", path_);
    }
    beginChange();
    std::memcpy(record_.data() + f.offset, bytes.data(), bytes.size());
}

void WorkArea::fieldPut(std::string_view name, const rt::Value& value) {
    int pos = fieldPos(name);
    if (pos == 0) raise(kGenArgument, "no field " + std::string(name), "FIELDPUT", path_);
    fieldPut(pos, value);
}

rt::expr::TypeInfo WorkArea::fieldType(int index) const {
    if (index < 0 || index >= fCount()) return {};
    const FieldDef& d = table_->header().fields[static_cast<size_t>(index)].def;
    char type = d.type;
    switch (type) {
        case 'F':
        case 'I':
        case 'Y':
            type = 'N';
            break;
        case 'B':
            type = d.length == 8 ? 'N' : 'M';
            break;
        case 'T':
            type = 'D';
            break;
        case 'G':
        case 'P':
            type = 'M';
            break;
        case 'C':
        case 'N':
        case 'D':
        case 'L':
        case 'M':
            break;
        default:
            type = 'C';
    }
    return {type, d.length, d.decimals};
}

rt::Value WorkArea::fieldValue(int index) const {
    return fieldGet(index + 1);
}

bool WorkArea::deleted() const {
    return !eof_ && !record().empty() && record_[0] == kDeletedFlag;
}

// ---------------------------------------------------------------------------------------------
// Positioning

uint32_t WorkArea::lastRec() {
    requireOpen("LASTREC");
    if (shared_ && !dirty_) table_->refreshCount();
    return table_->recordCount();
}

void WorkArea::load(uint32_t recNo) {
    if (recNo >= 1 && recNo <= table_->recordCount()) {
        recNo_ = recNo;
        unread_ = true;
        eof_ = false;
    } else {
        loadPhantom();
    }
}

void WorkArea::readRecord() const {
    table_->readRecord(recNo_, record_.data());
    unread_ = false;
}

void WorkArea::loadPhantom() {
    record_ = blankRecord_;
    unread_ = false;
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
bool WorkArea::syncTag() {
    Order* o = activeOrder();
    if (tagSynced_ || eof_) return true;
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
    const bool exact = syncTag();
    uint32_t r = 0;
    if (forward) {
        r = exact ? tag->next() : tag->current().recNo;
    } else {
        r = (exact || tag->current().recNo != 0) ? tag->prev() : tag->last();
    }
    return walkOrdered(tag, r, forward);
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
    tagSynced_ = false;
    found_ = false;
    const uint32_t r = firstVisible(top);
    if (r == 0) loadPhantom();
    bof_ = r == 0;
    afterMove();
}

void WorkArea::skip(int64_t n) {
    requireOpen("SKIP");
    flushRecord();
    found_ = false;
    if (n == 0) {
        if (!eof_) load(recNo_);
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

std::optional<std::string> WorkArea::keyOf(Order& o, bool ignoreFor) {
    if (!o.key) {
        raise(kGenCorruption, "index tag " + o.info.name + ": " + o.error, "INDEX", path_);
    }
    if (!ignoreFor && o.cond && !evalLogical(*o.cond)) return std::nullopt;
    if (!o.plainField) o.plainField = plainKeyField(o.info.keyExpr, o.plainUpper);
    if (*o.plainField >= 0) {
        // What the evaluator would do for this key, without walking its tree.
        const FieldLayout& f = field(*o.plainField + 1, "INDEX");
        if (f.def.type == 'C' && o.info.keyType != 'N' && o.info.keyType != 'D') {
            std::string k = encodeCharKey(fieldBytes(f), o.info.keyLength);
            if (o.plainUpper) {
                for (char& c : k)
                    c = rt::upperChar(c);  // the filler is a blank either way
            }
            return k;
        }
        rt::Value v = decodeField(f, fieldBytes(f));
        if (o.plainUpper) v = rt::Value(rt::upper(v.asString()));
        return encodeKey(o, v, false);
    }
    rt::Value v;
    try {
        v = o.key->eval(*this);
    } catch (const rt::expr::ExprError& err) {
        raise(kGenArgument, "index tag " + o.info.name + ": " + err.what(), "INDEX", path_);
    }
    return encodeKey(o, v, false);
}

int WorkArea::plainKeyField(std::string_view text, bool& upper) const {
    const auto trim = [](std::string_view t) {
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ')
            t.remove_suffix(1);
        return t;
    };
    std::string_view name = trim(text);
    upper = name.size() > 5 && strncasecmp(name.data(), "UPPER", 5) == 0;
    if (upper) {
        name = trim(name.substr(5));
        if (name.size() < 2 || name.front() != '(' || name.back() != ')') return -1;
        name = trim(name.substr(1, name.size() - 2));
    }
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return -1;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return -1;
    const std::optional<int> index = fieldIndex(rt::upper(name));
    if (!index) return -1;
    const FieldLayout& f = table_->header().fields[static_cast<size_t>(*index)];
    if (isMemoType(f) || (upper && f.def.type != 'C')) return -1;
    return *index;
}

std::string WorkArea::encodeKey(const Order& o, const rt::Value& v, bool partial) const {
    const int len = o.info.keyLength;
    auto mismatch = [&]() -> std::string {
        raise(kGenDataType,
              "key of type " + std::string(1, v.typeLetter()) + " for tag " + o.info.name +
                  " of type " + std::string(1, o.info.keyType),
              "SEEK", path_);
    };
    // dBASE IV indexes keep numbers and dates in their own forms.
    // Read from the name's end: splitting the path into parts cost more than a key per append.
    bool mdx = false;
    if (index_) {
        const std::string& name = index_->path().native();
        mdx = name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".mdx") == 0;
    }
    switch (o.info.keyType) {
        case 'N':
            if (!v.isNumeric()) return mismatch();
            return mdx ? encodeMdxNumber(v.asNumber()) : encodeCdxNumber(v.asNumber());
        case 'D':
            if (!v.isDate()) return mismatch();
            return mdx ? encodeMdxDate(v.asDate().julian()) : encodeCdxDate(v.asDate().julian());
        default: {
            std::string text;
            if (v.isString()) {
                text = v.asString();
            } else if (v.isLogical()) {
                text = v.asLogical() ? "T" : "F";
            } else {
                return mismatch();
            }
            if (partial) {
                if (text.size() > static_cast<size_t>(len)) text.resize(static_cast<size_t>(len));
                return text;
            }
            return encodeCharKey(text, len);
        }
    }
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

// ---------------------------------------------------------------------------------------------
// Filter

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
