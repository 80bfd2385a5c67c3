// The keys of the work area's orders: a record's key in an order, and a search key encoded as
// the tag holds it.
#include "platform/dbf/work_area.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

namespace dbf {

std::optional<std::string> WorkArea::keyOf(Order& o, bool ignoreFor) {
    if (!o.key) {
        raise(kGenCorruption, "index tag " + o.info.name + ": " + o.error, "INDEX", path_);
    }
    if (!ignoreFor && o.cond && !evalLogical(*o.cond)) return std::nullopt;
    std::string k(static_cast<size_t>(o.info.keyLength), ' ');
    if (plainKey(o, k.data())) return k;
    if (*o.plainField >= 0) {
        // What the evaluator would do for this key, without walking its tree.
        const FieldLayout& f = field(*o.plainField + 1, "INDEX");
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

bool WorkArea::plainKey(Order& o, char* out) {
    if (!o.plainField) {
        o.plainField = plainKeyField(o.info.keyExpr, o.plainUpper);
        o.plainMdx = mdxIndex();
    }
    if (*o.plainField < 0) return false;
    const FieldLayout& f = table_->header().fields[static_cast<size_t>(*o.plainField)];
    // What the evaluator would do for this key, without walking its tree.
    if (o.info.keyType == 'N' || o.info.keyType == 'D') {
        if (o.info.keyLength != 8 || o.plainMdx) return false;
        const rt::Value v = decodeField(f, fieldBytes(f));
        if (o.info.keyType == 'N' ? !v.isNumeric() : !v.isDate()) return false;
        putCdxNumber(o.info.keyType == 'N' ? v.asNumber() : double(v.asDate().julian()), out);
        return true;
    }
    if (f.def.type != 'C') return false;
    // The field blank-filled or cut to the key's length, upper-cased under UPPER() (blank
    // filler either way).
    const std::string_view bytes = fieldBytes(f);
    const size_t len = static_cast<size_t>(o.info.keyLength), n = std::min(len, bytes.size());
    std::memcpy(out, bytes.data(), n);
    std::memset(out + n, ' ', len - n);
    if (o.plainUpper) rt::upperInPlace(out, len);
    return true;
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

// Read from the name's end: splitting the path into parts cost more than a key per append.
bool WorkArea::mdxIndex() const {
    if (!index_) return false;
    const std::string& name = index_->path().native();
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".mdx") == 0;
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
    const bool mdx = mdxIndex();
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

// The tags took the keys of what the stopped change wrote; each record's keys go from those to
// the keys of what it holds, as a change of the record from the one to the other would move them.
void WorkArea::settleLeftRecords() {
    if (!index_ || readOnly_) return;
    const std::vector<IndexFile::LeftRecord> left = index_->takeLeftRecords();
    if (left.empty()) return;
    struct Restore {
        WorkArea& w;
        std::string record = w.record_;
        bool unread = w.unread_;
        uint32_t recNo = w.recNo_;
        std::vector<std::optional<std::string>> oldKeys = std::move(w.oldKeys_);
        ~Restore() {
            w.record_ = std::move(record);
            w.unread_ = unread;
            w.recNo_ = recNo;
            w.oldKeys_ = std::move(oldKeys);
        }
    } restore{*this};
    // Within a read lock, the write lock for the while; outside any, a change of its own, whose
    // writes done() reports.
    IndexLock lock(*this, true);
    const TableHeader& h = table_->header();
    for (const IndexFile::LeftRecord& l : left) {
        if (l.offset < h.headerLength || (l.offset - h.headerLength) % h.recordLength != 0 ||
            l.written.size() != h.recordLength)
            continue;
        recNo_ = uint32_t((l.offset - h.headerLength) / h.recordLength + 1);
        unread_ = false;
        record_ = l.written;
        oldKeys_.clear();
        for (auto& o : orders_)
            oldKeys_.push_back(keyOf(*o, false));
        table_->readRecord(recNo_, record_.data());
        updateIndexes();
    }
    lock.done();
}

}  // namespace dbf
