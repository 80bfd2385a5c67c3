#pragma once
// Declarative description of the suite's dBASE tables: for every table class its file, field
// list, index definitions and the few ways a class departs from the common field-property rules.
// The definitions are plain constant data; the table classes, the registry, the structure check
// and the model-file writer all read them from here, so each table is described exactly once.
#include <span>
#include <string_view>
#include <vector>

namespace data {

// One column of a table, as the class's field list gives it: dBASE name (upper case, at most
// 10 characters), type letter "C", "N", "D", "L" or "M", width and decimals.
struct FieldDef {
    std::string_view name{};
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

// One index definition. Its position in TableDef::tags (from 1) is the order number, and the tag
// files are rebuilt in that order. Key and FOR expressions are kept exactly as the suite stores
// them in the compound index: other programs share those files.
struct TagDef {
    std::string_view tag{};
    std::string_view key{};
    std::string_view forCondition{};  // "" when the tag holds every record
    bool descending = false;
};

// Folder a table class opens its file in.
enum class TableLocation {
    Company,         // bare base name, found through the company folder (the search path)
    FormatLocation,  // the format location prefix (GSITUACION) + base name
    Common,          // the common folder (GCOMUN) + base name
};

struct TableDef {
    std::string_view className{};  // "FCLIENTES"; "" for a table no class opens (screen layouts)
    std::string_view baseClass{};  // "JSERVER", or the table class it shares its layout with
    std::string_view file{};       // base name without folder or extension, spelled as stored
    TableLocation location = TableLocation::Company;
    int number = 0;               // registry number 1..47; 0 when the registry does not hold it
    std::string_view titleKey{};  // key of the title in the translations' "COMUN" section
    std::span<const FieldDef> fields{};
    std::span<const TagDef> tags{};
    // Character fields holding an account code: read back cut to the subaccount length.
    std::span<const std::string_view> accountFields{};
    // False for the classes whose field writes never mark the table as changed (LW).
    bool setsChangeFlag = true;

    // The field of that name (exact, upper case), or nullptr.
    const FieldDef* field(std::string_view name) const;
    // 1-based position of the field, 0 when the table has none of that name.
    int fieldPos(std::string_view name) const;
    // 1-based order number of the tag, 0 when the table has none of that name.
    int tagPos(std::string_view tag) const;
    bool isAccountField(std::string_view name) const;
    // The table has a memo file.
    bool hasMemo() const;
};

// Every described table: the registered ones, then those the registry does not hold.
std::span<const TableDef* const> allTables();
const TableDef* findTableByClass(std::string_view className);
// File base names are compared without regard to case, as the file system of the suite does.
const TableDef* findTableByFile(std::string_view file);
const TableDef* findTableByNumber(int number);
// The registry numbers in the order the registry registers them.
std::span<const int> registrationOrder();

// A STR(expression, width) piece of a tag's key whose numeric field can produce a number wider
// than the key gives it; such a value enters the key as asterisks and no longer sorts.
struct KeyOverflowRisk {
    std::string_view tag{};
    std::string_view field{};
    int keyWidth = 0;      // width that STR gives the number in the key
    int fieldWidth = 0;    // width of the numeric field
    long long offset = 0;  // constant added to the field inside STR ("STR(100+BANCO,3)")

    // Whether a value of the field still fits the key (STR rounds to whole units).
    bool fits(double value) const;
};

// Every key piece of the table that can overflow, by a static look at its key expressions.
std::vector<KeyOverflowRisk> keyOverflowRisks(const TableDef& table);

}  // namespace data
