#pragma once
// Layout of a dBASE table file (.dbf): the 32-byte header, the 32-byte field descriptors, the
// records, and the conversion of one field's bytes to and from a run-time value. Pure
// functions over byte buffers, so the readers can be fuzzed without files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/failure.h"
#include "platform/runtime/value.h"

namespace dbf {

// Version bytes (header byte 0).
inline constexpr uint8_t kVersionDbase3 = 0x03;        // no memo (also FoxPro, dBASE IV)
inline constexpr uint8_t kVersionDbase3Memo = 0x83;    // dBASE III with .dbt
inline constexpr uint8_t kVersionDbase4Memo = 0x8B;    // dBASE IV with .dbt
inline constexpr uint8_t kVersionFoxPro2Memo = 0xF5;   // FoxPro 2 with .fpt
inline constexpr uint8_t kVersionVisualFoxPro = 0x30;  // Visual FoxPro

inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kFieldDescriptorSize = 32;
inline constexpr uint8_t kHeaderTerminator = 0x0D;
inline constexpr uint8_t kEndOfFile = 0x1A;
inline constexpr char kLiveFlag = ' ';
inline constexpr char kDeletedFlag = '*';
inline constexpr size_t kMaxRecordLength = 65535;
inline constexpr int kMaxFieldNameLength = 10;

// Header byte 28: dBASE IV production .mdx / FoxPro structural .cdx.
inline constexpr uint8_t kFlagStructuralIndex = 0x01;
// Header byte 29, the language driver: the code page marks that mean Windows ANSI (1252).
inline constexpr uint8_t kCodePageAnsi = 0x03;
bool isAnsiCodePageMark(uint8_t mark);

// Width of a memo pointer in a FoxPro 2 / dBASE record: block number as decimal digits.
inline constexpr int kMemoPointerLength = 10;

// What kind of memo file goes with a table.
enum class MemoKind { None, Fpt, Dbt3, Dbt4 };

struct FieldDef {
    std::string name;  // upper case
    char type = 'C';
    int length = 0;
    int decimals = 0;
    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

// A field as laid out in the record.
struct FieldLayout {
    FieldDef def;
    size_t offset = 0;  // from the start of the record, the deleted flag being byte 0
};

struct TableHeader {
    uint8_t version = kVersionDbase3;
    int year = 0, month = 0, day = 0;  // last update
    uint32_t recordCount = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    uint8_t flags = 0;     // byte 28
    uint8_t codePage = 0;  // byte 29
    std::vector<FieldLayout> fields;

    MemoKind memoKind() const;
    bool hasMemoFields() const;
};

class FormatError : public Failure {
  public:
    using Failure::Failure;
};

// Bytes of the header needed to parse it: at least 32, then headerLength.
// Throws FormatError with a plain reason and no file when the bytes are not a table this engine
// reads: Damaged (too short, field list overrunning the header, fields overrunning the record),
// NotThisFormat (dBASE 7).
TableHeader parseHeader(std::string_view bytes);

// The 32-byte fixed part with the given count and date (descriptors unchanged).
std::string serializeFixedHeader(const TableHeader& h);
// The whole header of a new table: fixed part, descriptors, terminator.
std::string serializeHeader(const TableHeader& h);

// Builds the header of a new table from a structure; checks names, types and widths and
// throws FormatError (BadDefinition) naming the offending field. Memo fields make a FoxPro 2
// table with .fpt.
TableHeader makeHeader(const std::vector<FieldDef>& structure);

// Whether a type letter's bytes hold a memo block number.
bool isMemoType(const FieldLayout& f);

// The value of one field's bytes (not memo: memo fields give their block number through
// memoBlock). Blank or damaged bytes give the type's blank value; unknown types give the raw
// bytes as a string.
rt::Value decodeField(const FieldLayout& f, std::string_view bytes);
// The block number a memo field's bytes hold; 0 for none.
uint32_t memoBlock(const FieldLayout& f, std::string_view bytes);
// Writes a memo block number into a memo field's bytes (blank for 0).
void encodeMemoBlock(const FieldLayout& f, uint32_t block, char* out);

// Writes a value into a field's bytes (out holds f.def.length bytes). Text is cut or blank
// padded; numbers that do not fit the width fill it with asterisks; nil stores the blank.
// Returns false, writing nothing, when the value's type does not suit the field.
bool encodeField(const FieldLayout& f, const rt::Value& v, char* out);

}  // namespace dbf
