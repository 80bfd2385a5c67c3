// The work area's structure and field access: field names and positions, reading and storing
// the current record's values, and the fields as a scope of expressions.
#include "platform/dbf/work_area.h"

#include <algorithm>
#include <cstring>

#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"

namespace dbf {

namespace {

// "ALIAS->FIELD" and "FIELD" both name FIELD.
std::string_view stripAlias(std::string_view name) {
    // For "CUST->NAME" the arrow is at 4 and the view starts at 6, leaving "NAME". The result
    // points into the caller's text.
    size_t arrow = name.find("->");
    return arrow == std::string_view::npos ? name : name.substr(arrow + 2);
}

}  // namespace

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
    // The name is upper-cased before the lookup, so callers may write it in either case and with
    // or without an alias.
    auto it = fieldByName_.find(upperAscii(stripAlias(name)));
    if (it == fieldByName_.end()) return std::nullopt;
    return it->second;
}

int WorkArea::fieldPos(std::string_view name) const {
    auto i = fieldIndex(name);
    // Positions count from 1 while the map holds indexes from 0, which leaves 0 free to mean that
    // there is no such field.
    return i ? *i + 1 : 0;
}

std::string WorkArea::fieldName(int pos) const {
    if (pos < 1 || pos > fCount()) return {};
    return table_->header().fields[static_cast<size_t>(pos - 1)].def.name;
}

// The checked way to a field's layout: it raises for a closed table or a position outside
// 1..fCount(), where fieldName() returns an empty name instead.
const FieldLayout& WorkArea::field(int pos, const char* operation) const {
    requireOpen(operation);
    if (pos < 1 || pos > fCount()) {
        raise(kGenArgument, "no field number " + std::to_string(pos), operation, path_);
    }
    return table_->header().fields[static_cast<size_t>(pos - 1)];
}

std::string_view WorkArea::fieldBytes(const FieldLayout& f) const {
    // A view into the record buffer, not a copy: use it before the buffer is changed or another
    // record is loaded.
    return std::string_view(record()).substr(f.offset, static_cast<size_t>(f.def.length));
}

rt::Value WorkArea::fieldGet(int pos) const {
    const FieldLayout& f = field(pos, "FIELDGET");
    if (isMemoType(f)) {
        // Past the last record, or without a memo file, a memo reads as empty text and not as an
        // error.
        if (eof_ || !memo_.isOpen()) return rt::Value(std::string());
        // Under a lock no other program can give the record another memo, so the block number in
        // the buffer can be followed directly.
        if (isLocked(recNo_)) return rt::Value(memo_.read(memoBlock(f, fieldBytes(f))));
        // Read unlocked, the record may have been given another memo since, and its old blocks
        // another record's text: the memo read is the one the record names now.
        std::optional<std::string> text = memo_.readCurrent([&] {
            // Read into a buffer of its own, so that record_, which may hold changes not yet
            // written, stays as it is.
            std::string now(table_->recordLength(), ' ');
            table_->readRecord(recNo_, now.data(), {});
            return memoBlock(f, std::string_view(now).substr(f.offset, f.def.length));
        });
        if (!text) {
            raise(kGenRead,
                  "record " + std::to_string(recNo_) + " of " + path_.filename().string() +
                      ": its memo lies in blocks another program has let go (it is changing it, "
                      "or stopped halfway)",
                  "READ", path_);
        }
        return rt::Value(std::move(*text));
    }
    return decodeField(f, fieldBytes(f));
}

std::string WorkArea::fieldText(int pos) const {
    // The bytes as the record stores them, undecoded and with their padding; for a memo field that
    // is the block reference, not the text.
    return std::string(fieldBytes(field(pos, "FIELDGET")));
}

int WorkArea::namedField(std::string_view name, const char* operation) const {
    const int pos = fieldPos(name);
    if (pos == 0) raise(kGenArgument, "no field " + std::string(name), operation, path_);
    return pos;
}

rt::Value WorkArea::fieldGet(std::string_view name) const {
    return fieldGet(namedField(name, "FIELDGET"));
}

void WorkArea::fieldPut(int pos, const rt::Value& value) {
    requireWritable("FIELDPUT");
    const FieldLayout& f = field(pos, "FIELDPUT");
    // A write past the last record is dropped silently, though a bad position has already raised
    // above.
    if (eof_) return;
    if (isMemoType(f)) {
        if (!value.isNil() && !value.isString()) {
            raise(kGenDataType, "field " + f.def.name + " takes text", "FIELDPUT", path_);
        }
        if (!memo_.isOpen()) raise(kGenWrite, "the table has no memo file", "FIELDPUT", path_);
        // Comes before the pointer and the old block number are taken, so both refer to the buffer
        // as it stands once the change has begun.
        beginChange();
        char* bytes = record_.data() + f.offset;
        const uint32_t old = memoBlock(f, fieldBytes(f));
        // Nil is stored as empty text. The block returned may differ from the old one, so the
        // field's reference is encoded anew.
        const uint32_t block =
            memo_.write(old, value.isNil() ? std::string_view() : value.asString());
        encodeMemoBlock(f, block, bytes);
        return;
    }
    // Encoded aside first: a value the field cannot take raises before the record or its change
    // state is touched.
    std::string bytes(static_cast<size_t>(f.def.length), ' ');
    if (!encodeField(f, value, bytes.data())) {
        raise(kGenDataType,
              "field " + f.def.name + " of type " + std::string(1, f.def.type) +
                  " cannot take a value of type " + std::string(1, value.typeLetter()),
              "FIELDPUT", path_);
    }
    putBytes(f, bytes, "FIELDPUT");
}

void WorkArea::fieldPut(std::string_view name, const rt::Value& value) {
    fieldPut(namedField(name, "FIELDPUT"), value);
}

void WorkArea::fieldPut(std::string_view name, double number, int decimals) {
    requireWritable("FIELDPUT");
    // A copy of the layout, because the decimals are replaced for this one write and the table's
    // own structure must keep its count.
    FieldLayout f = field(namedField(name, "FIELDPUT"), "FIELDPUT");
    if (f.def.type != 'N' && f.def.type != 'F')
        raise(kGenDataType, "field " + f.def.name + " is not numeric", "FIELDPUT", path_);
    if (eof_) return;
    // Leaves room for a digit and the point: a field of length 10 takes at most 8 decimals. The
    // inner max keeps the upper bound from falling below 0 for a field of length 1.
    f.def.decimals = std::clamp(decimals, 0, std::max(0, f.def.length - 2));
    std::string bytes(static_cast<size_t>(f.def.length), ' ');
    encodeField(f, rt::Value(number), bytes.data());
    putBytes(f, bytes, "FIELDPUT");
}

void WorkArea::putBytes(const FieldLayout& f, const std::string& bytes, const char* operation) {
    beginChange();
    char* at = record_.data() + f.offset;
    // Kept because keysMove() can judge the new value only once it is in the record; if the index
    // is frozen and a key would move, these bytes go back before the error is raised.
    const std::string before(at, bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
    if (!keysFrozen() || !keysMove()) return;
    std::memcpy(at, before.data(), before.size());
    raise(kGenReadOnly,
          index_->path().filename().string() + " is read only here: field " + f.def.name +
              " is part of its keys",
          operation, index_->path());
}

// Folds the stored field types into the few that expressions know, keeping length and decimals.
// The index counts from 0, and one out of range gives a default TypeInfo.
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
            // The letter B has two meanings, told apart by length: 8 bytes hold a number, any
            // other length refers to a memo.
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
    // Expressions count fields from 0, fieldGet() from 1.
    return fieldGet(index + 1);
}

bool WorkArea::deleted() const {
    // The order of the tests matters: record() is asked for before record_[0] is looked at, and an
    // empty buffer has no flag byte to read.
    return !eof_ && !record().empty() && record_[0] == kDeletedFlag;
}

}  // namespace dbf
