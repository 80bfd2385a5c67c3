/*
 * Translates a dBASE or FoxPro table header, field bytes and memo block numbers between their
 * on-disk form and values the engine works with. Reading begins with parseHeader, which checks the
 * lengths and gives each field its offset; decodeField or memoBlock then takes that field's slice
 * of a record. A new table begins with makeHeader, whose result serializeHeader turns into bytes.
 * Bad headers and refused structures throw FormatError, while unreadable numbers decode to a
 * fallback and a value of the wrong type makes encodeField return false. No state is kept between
 * calls.
 */
#include "platform/dbf/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"

namespace dbf {

namespace {

// A header is parsed from bytes, with no file to name: the caller that read them names it.
[[noreturn]] void damagedHeader(const std::string& what) {
    throw FormatError(FailureKind::Damaged, {}, what);
}
// Uses a different failure kind from damagedHeader, so a caller can tell a refused definition from
// a file with bad bytes.
[[noreturn]] void badStructure(const std::string& what) {
    throw FormatError(FailureKind::BadDefinition, {}, what);
}

uint32_t le32(const char* p) {
    // Read as unsigned, because a plain char of 0x80 or more may be negative and its sign bits
    // would spill into the higher bytes of the result.
    auto b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}
uint16_t le16(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}
void putLe32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(v >> (8 * i));
}
void putLe16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v);
    p[1] = static_cast<char>(v >> 8);
}

// Drops NUL bytes as well as blanks from both ends. The result is a view into the caller's bytes,
// so it lives only as long as they do.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

// Changes only a to z, whatever the locale; accented letters of a code page pass through
// unchanged.
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Expects a name already put in upper case, as makeHeader does; a lower-case letter is refused.
// The first character must be a letter.
bool isValidNameChar(char c, bool first) {
    if (c >= 'A' && c <= 'Z') return true;
    if (first) return false;
    return (c >= '0' && c <= '9') || c == '_';
}

// Numeric text as the engines write it: blanks, asterisks (overflow) and commas tolerated.
rt::Value decodeNumber(const FieldLayout& f, std::string_view bytes) {
    std::string_view s = trimBlanks(bytes);
    // An asterisk anywhere means the number did not fit when it was written, so an overflowed
    // field reads back as zero, just like a blank one. The zero is an integer or a double
    // according to the field's decimals.
    if (s.empty() || s.find('*') != std::string_view::npos) {
        return f.def.decimals == 0 ? rt::Value(int64_t{0}) : rt::Value(0.0);
    }
    // Whole numbers are parsed as integers first, because a double cannot hold every value of more
    // than 15 digits exactly. The text must be used up entirely: "12.5" in a field without
    // decimals stops at the point and goes on to the double parse below.
    if (f.def.decimals == 0) {
        int64_t n = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec == std::errc() && p == s.data() + s.size()) return rt::Value(n);
    }
    std::string text(s);
    std::replace(text.begin(), text.end(), ',', '.');
    const char* begin = text.c_str();
    // std::from_chars takes a minus sign but not a plus sign, so "+7" would otherwise be read as
    // no number.
    if (*begin == '+') ++begin;
    double d = 0;
    auto [p, ec] = std::from_chars(begin, text.c_str() + text.size(), d);
    if (ec != std::errc()) d = 0;
    (void)p;
    // Brings a whole result back to an integer, so "+7" or "7.0" in a field without decimals gives
    // the same kind of value as "7". The bound lies just below 2^63, which keeps the cast defined;
    // larger numbers stay doubles.
    if (f.def.decimals == 0 && std::abs(d) < 9.2e18 && d == std::trunc(d)) {
        return rt::Value(static_cast<int64_t>(d));
    }
    return rt::Value(d);
}

// Text cut to the width or padded with blanks.
bool putText(const rt::Value& v, char* out, size_t len) {
    // Tested before anything is written, which lets encodeField leave the buffer untouched when it
    // returns false.
    if (!v.isString()) return false;
    const std::string& s = v.asString();
    const size_t n = std::min(s.size(), len);
    std::memcpy(out, s.data(), n);
    std::memset(out + n, ' ', len - n);
    return true;
}

}  // namespace

bool isAnsiCodePageMark(uint8_t mark) {
    // 0x03 is the FoxPro mark of code page 1252; 0x57-0x59 are dBASE's ANSI language drivers.
    return mark == kCodePageAnsi || mark == 0x57 || mark == 0x58 || mark == 0x59;
}

bool TableHeader::hasMemoFields() const {
    return std::any_of(fields.begin(), fields.end(),
                       [](const FieldLayout& f) { return isMemoType(f); });
}

// For the dBASE versions the version byte alone decides. The FoxPro ones also need a memo field
// among the columns, so a table of such a version without one asks for no memo file.
MemoKind TableHeader::memoKind() const {
    switch (version) {
        case kVersionDbase3Memo:
            return MemoKind::Dbt3;
        case kVersionDbase4Memo:
        case 0xCB:
            return MemoKind::Dbt4;
        case kVersionFoxPro2Memo:
        case 0xFB:
        case 0x30:
        case 0x31:
        case 0x32:
            return hasMemoFields() ? MemoKind::Fpt : MemoKind::None;
        default:
            return MemoKind::None;
    }
}

// The width matters as much as the letter: a pointer is either ten digits or a 4-byte binary
// number. A B field 8 bytes wide is therefore not a memo, and decodeField reads it as a double.
bool isMemoType(const FieldLayout& f) {
    switch (f.def.type) {
        case 'M':
        case 'G':
        case 'P':
            return f.def.length == kMemoPointerLength || f.def.length == 4;
        case 'B':  // dBASE binary memo; Visual FoxPro uses B for an 8-byte double
            return f.def.length == kMemoPointerLength;
        default:
            return false;
    }
}

// Checks the fixed part first, then walks the descriptors up to the terminator, adding up widths
// to place each field. The bytes must cover the whole header length, so a caller holding only the
// first 32 has to read on before calling.
TableHeader parseHeader(std::string_view bytes) {
    if (bytes.size() < kHeaderSize) damagedHeader("file too short for a table header");
    TableHeader h;
    const char* p = bytes.data();
    h.version = static_cast<uint8_t>(p[0]);
    if ((h.version & 0x07) == 0x04)
        throw FormatError(FailureKind::NotThisFormat, {}, "dBASE 7 tables are not supported");
    h.year = 1900 + static_cast<uint8_t>(p[1]);
    h.month = static_cast<uint8_t>(p[2]);
    h.day = static_cast<uint8_t>(p[3]);
    h.recordCount = le32(p + 4);
    h.headerLength = le16(p + 8);
    h.recordLength = le16(p + 10);
    h.flags = static_cast<uint8_t>(p[28]);
    h.codePage = static_cast<uint8_t>(p[29]);
    if (h.headerLength < kHeaderSize + 1) damagedHeader("header length too small");
    if (h.recordLength < 1) damagedHeader("record length is zero");
    // The loop below is bounded by headerLength alone, so this check is what keeps its reads
    // inside the buffer.
    if (bytes.size() < h.headerLength) damagedHeader("header longer than the file");

    // Starts after the deleted flag. Fields of width 10 and 8 get offsets 1 and 11 and leave 19
    // here, so the record length must be at least 19; a longer record is accepted.
    size_t offset = 1;
    for (size_t at = kHeaderSize;; at += kFieldDescriptorSize) {
        if (at >= h.headerLength) damagedHeader("field list overruns the header");
        // Looked for before asking room for a whole descriptor, since one byte may be all that is
        // left. With a header length of 97, two descriptors fill bytes 32 to 95 and the terminator
        // stands at 96.
        if (static_cast<uint8_t>(p[at]) == kHeaderTerminator) break;
        if (at + kFieldDescriptorSize > h.headerLength) {
            damagedHeader("field list overruns the header");
        }
        const char* d = p + at;
        FieldLayout f;
        // A name that fills all 11 bytes has no NUL to end it, so the search is limited to the
        // descriptor's name area.
        size_t nameLen = strnlen(d, 11);
        f.def.name.assign(d, nameLen);
        for (char& c : f.def.name)
            c = upperAscii(c);
        f.def.type = upperAscii(d[11]);
        f.def.length = static_cast<uint8_t>(d[16]);
        f.def.decimals = static_cast<uint8_t>(d[17]);
        if (f.def.length == 0) damagedHeader("field " + f.def.name + " has length 0");
        f.offset = offset;
        offset += static_cast<size_t>(f.def.length);
        if (offset > h.recordLength) {
            damagedHeader("field " + f.def.name + " overruns the record length");
        }
        h.fields.push_back(std::move(f));
    }
    if (h.fields.empty()) damagedHeader("table has no fields");
    return h;
}

std::string serializeFixedHeader(const TableHeader& h) {
    std::string out(kHeaderSize, '\0');
    out[0] = static_cast<char>(h.version);
    // One byte holds the years since 1900: 2024 is stored as 124, and years outside 1900 to 2155
    // are moved to the nearer end.
    out[1] = static_cast<char>(std::clamp(h.year - 1900, 0, 255));
    out[2] = static_cast<char>(h.month);
    out[3] = static_cast<char>(h.day);
    putLe32(out.data() + 4, h.recordCount);
    putLe16(out.data() + 8, h.headerLength);
    putLe16(out.data() + 10, h.recordLength);
    out[28] = static_cast<char>(h.flags);
    out[29] = static_cast<char>(h.codePage);
    return out;
}

std::string serializeHeader(const TableHeader& h) {
    std::string out = serializeFixedHeader(h);
    for (const FieldLayout& f : h.fields) {
        char d[kFieldDescriptorSize] = {};
        // At most 10 bytes are copied into the zeroed descriptor, so the eleventh stays NUL and
        // ends the name.
        std::memcpy(d, f.def.name.data(), std::min<size_t>(f.def.name.size(), 10));
        d[11] = f.def.type;
        putLe32(d + 12, static_cast<uint32_t>(f.offset));  // FoxPro keeps the displacement
        d[16] = static_cast<char>(f.def.length);
        d[17] = static_cast<char>(f.def.decimals);
        out.append(d, kFieldDescriptorSize);
    }
    out.push_back(static_cast<char>(kHeaderTerminator));
    // Pads up to the stated length, where the records begin. That length must leave room for the
    // descriptors and terminator, or they would be cut off here; makeHeader computes exactly that
    // size.
    out.resize(h.headerLength, '\0');
    return out;
}

// Normalizes each definition while checking it: names and types go to upper case, and types with a
// fixed width lose whatever width the caller gave. The update date and record count stay zero for
// the caller to fill in.
TableHeader makeHeader(const std::vector<FieldDef>& structure) {
    if (structure.empty()) badStructure("a table needs at least one field");
    if (structure.size() > 255) badStructure("too many fields");
    TableHeader h;
    h.codePage = kCodePageAnsi;
    size_t offset = 1;
    std::set<std::string> names;
    bool memo = false;
    for (const FieldDef& in : structure) {
        FieldLayout f;
        f.def = in;
        for (char& c : f.def.name)
            c = upperAscii(c);
        f.def.type = upperAscii(f.def.type);
        const std::string& n = f.def.name;
        if (n.empty() || n.size() > static_cast<size_t>(kMaxFieldNameLength)) {
            badStructure("field name \"" + n + "\" must have 1 to 10 characters");
        }
        for (size_t i = 0; i < n.size(); ++i) {
            if (!isValidNameChar(n[i], i == 0)) {
                badStructure("field name \"" + n + "\" has an invalid character");
            }
        }
        // Compared after the change to upper case, so "Name" and "NAME" count as the same field.
        if (!names.insert(n).second) badStructure("field " + n + " appears twice");
        // References into the layout being built, so the assignments in the switch change the
        // stored definition and the offset added after it.
        int& len = f.def.length;
        int& dec = f.def.decimals;
        switch (f.def.type) {
            case 'C':
                if (len < 1 || len > 254) badStructure("field " + n + ": width 1 to 254");
                dec = 0;
                break;
            case 'N':
            case 'F':
                if (len < 1 || len > 20) badStructure("field " + n + ": width 1 to 20");
                // Decimals need two more places, for the point and one digit before it. Width 5
                // allows up to 3 decimals, as in "9.999"; a minus sign takes a place too, so
                // -9.999 would overflow that field.
                if (dec < 0 || (dec > 0 && dec > len - 2)) {
                    badStructure("field " + n + ": decimals do not fit the width");
                }
                break;
            case 'D':
                len = 8;
                dec = 0;
                break;
            case 'L':
                len = 1;
                dec = 0;
                break;
            case 'M':
                len = kMemoPointerLength;
                dec = 0;
                memo = true;
                break;
            default:
                badStructure("field " + n + ": type " + std::string(1, f.def.type) +
                             " cannot be created");
        }
        f.offset = offset;
        offset += static_cast<size_t>(len);
        h.fields.push_back(std::move(f));
    }
    if (offset > kMaxRecordLength) badStructure("record longer than 65535 bytes");
    // The version must announce the memo file, because memoKind gives None for kVersionDbase3 even
    // when a memo field is present.
    h.version = memo ? kVersionFoxPro2Memo : kVersionDbase3;
    h.recordLength = static_cast<uint16_t>(offset);
    // Three fields give 32 + 96 + 1 = 129. The limit of 255 fields gives 8193, well within 16
    // bits.
    h.headerLength =
        static_cast<uint16_t>(kHeaderSize + kFieldDescriptorSize * structure.size() + 1);
    return h;
}

// The size of the slice, not the layout, chooses between binary and digits. Blank text, stray
// characters and numbers beyond 32 bits all give 0, meaning no memo.
uint32_t memoBlock(const FieldLayout& f, std::string_view bytes) {
    if (bytes.size() == 4) return le32(bytes.data());
    std::string_view s = trimBlanks(bytes);
    uint32_t block = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), block);
    (void)f;
    if (ec != std::errc() || p != s.data() + s.size()) return 0;
    return block;
}

// Digits are set to the right: block 42 in a field of width 10 becomes eight blanks and "42". A
// 4-byte pointer is binary, so there block 0 is written as zero bytes rather than blanks.
void encodeMemoBlock(const FieldLayout& f, uint32_t block, char* out) {
    const size_t len = static_cast<size_t>(f.def.length);
    if (len == 4) {
        putLe32(out, block);
        return;
    }
    std::memset(out, ' ', len);
    if (block == 0) return;
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, block);
    (void)ec;
    size_t n = static_cast<size_t>(end - digits);
    if (n <= len) std::memcpy(out + len - n, digits, n);
}

rt::Value decodeField(const FieldLayout& f, std::string_view bytes) {
    switch (f.def.type) {
        case 'C':
            return rt::Value(bytes);
        case 'N':
        case 'F':
            return decodeNumber(f, bytes);
        case 'D':
            return rt::Value(rt::stod(bytes));
        case 'L':
            // std::strchr also finds the NUL that ends its string, so a zero byte would count as
            // true without the last test. Blanks and "?" give false.
            return rt::Value(bytes.size() == 1 && std::strchr("TtYy", bytes[0]) != nullptr &&
                             bytes[0] != '\0');
        case 'I':
            // The binary types are decoded only at their exact width; at another width they leave
            // the switch and come back as raw bytes.
            if (bytes.size() == 4)
                return rt::Value(int64_t{static_cast<int32_t>(le32(bytes.data()))});
            break;
        case 'Y':
            if (bytes.size() == 8) {
                int64_t v = static_cast<int64_t>(uint64_t{le32(bytes.data())} |
                                                 uint64_t{le32(bytes.data() + 4)} << 32);
                // The stored integer counts ten-thousandths: 125000 reads as 12.5.
                return rt::Value(static_cast<double>(v) / 10000.0);
            }
            break;
        case 'B':
            if (bytes.size() == 8) {
                double d;
                std::memcpy(&d, bytes.data(), 8);  // little-endian IEEE double
                return rt::Value(d);
            }
            break;
        case 'T':
            if (bytes.size() == 8) {
                // Only the first four bytes, the day number, are used; the time of day in the
                // other four is dropped. A day number outside the accepted range gives a default
                // rt::Date.
                int32_t julian = static_cast<int32_t>(le32(bytes.data()));
                if (julian <= 0 || julian > 5373484) return rt::Value(rt::Date());
                return rt::Value(rt::Date::fromJulian(julian));
            }
            break;
        default:
            break;
    }
    return rt::Value(bytes);
}

bool encodeField(const FieldLayout& f, const rt::Value& v, char* out) {
    const size_t len = static_cast<size_t>(f.def.length);
    if (v.isNil()) {
        std::memset(out,
                    f.def.type == 'I' || f.def.type == 'Y' || f.def.type == 'T' ||
                            (f.def.type == 'B' && len == 8)
                        ? '\0'
                        : ' ',
                    len);
        return true;
    }
    switch (f.def.type) {
        case 'C':
            return putText(v, out, len);
        case 'N':
        case 'F': {
            if (!v.isNumeric()) return false;
            // Always "." whatever the decimal separator shown: other programs read the file.
            std::string s = rt::fixedText(v.asNumber(), f.def.decimals);
            // Overflow still returns true, since the field has been written. In width 5 with 2
            // decimals, "1234.50" needs 7 characters and is stored as "*****", while "3.50" is
            // stored with one blank before it.
            if (s.empty() || s.size() > len) {
                std::memset(out, '*', len);
                return true;
            }
            std::memset(out, ' ', len - s.size());
            std::memcpy(out + len - s.size(), s.data(), s.size());
            return true;
        }
        case 'D': {
            if (!v.isDate() || len != 8) return false;
            std::string s = rt::dtos(v.asDate());
            // Copies eight characters whatever the text's length, so rt::dtos must give at least
            // that many for every date, an empty one included.
            std::memcpy(out, s.data(), 8);
            return true;
        }
        case 'L':
            if (!v.isLogical()) return false;
            std::memset(out, ' ', len);
            out[0] = v.asLogical() ? 'T' : 'F';
            return true;
        case 'I':
            if (!v.isNumeric() || len != 4) return false;
            putLe32(out, static_cast<uint32_t>(static_cast<int32_t>(v.asInt())));
            return true;
        case 'Y': {
            if (!v.isNumeric() || len != 8) return false;
            // Rounded rather than cut, because a product such as 12.34 * 10000 may fall a hair
            // below the whole number in binary. The unsigned type keeps the two's complement bits
            // of a negative amount for the two halves.
            auto units = static_cast<uint64_t>(std::llround(v.asNumber() * 10000.0));
            putLe32(out, static_cast<uint32_t>(units));
            putLe32(out + 4, static_cast<uint32_t>(units >> 32));
            return true;
        }
        case 'T':
            if (!v.isDate() || len != 8) return false;
            // Clears the time half too, so the stored value has a day and no time.
            std::memset(out, 0, 8);
            putLe32(out, static_cast<uint32_t>(v.asDate().julian()));
            return true;
        case 'B':
            // A B field of another width is no double and goes to the raw-bytes path below, which
            // takes only strings.
            if (len == 8) {
                if (!v.isNumeric()) return false;
                double d = v.asNumber();
                std::memcpy(out, &d, 8);
                return true;
            }
            break;
        default:
            break;
    }
    // A type this engine does not know: its raw bytes, as fieldGet exposed them.
    return putText(v, out, len);
}

}  // namespace dbf
