#pragma once
// See also: data/jserver.h (the table base class these derive from) and data/jtabla.h (a table
// held in memory, not a file, behind the same data/table_protocol.h).
//
// The table classes: one generic class driven by a table's declarative definition (file,
// fields, index definitions, account fields, change-flag rule), and the named classes callers
// create directly. Fields are read and written by name through get()/put(), which follow the
// field-property rules: account fields read back cut to GDIGITOSCUENTA characters, and a write
// stores only a changed value and then sets LW.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/jserver.h"
#include "data/table_def.h"

namespace data {

// A company or common table opened from its declarative definition, fields read by name.
class JTABLE : public JSERVER {
  public:
    // Opens the definition's file: bare name in the company folder, or under the format
    // location or the common folder as the definition says.
    explicit JTABLE(const TableDef& def);
    // Opens another file of the same layout (a base class that another table class shares).
    JTABLE(const TableDef& def, std::string_view file);

    const TableDef& definition() const { return def_; }
    // The class name ("FCLIENTES").
    std::string className() const { return std::string(def_.className); }

    // A new array of {name, type letter, length, decimals} per field, in file order.
    rt::Value LISTACAMPOS() const override;

    // Field property read; an unknown field throws rt::RuntimeError.
    rt::Value get(std::string_view field) const;
    // Field property write: stores the value only when it differs from the stored one (texts
    // with trailing blanks removed; an empty memo stores " ") and then sets LW (unless the
    // class never marks changes). In read-only mode nothing is stored, but LW is still set. A
    // number that some key could not hold is refused as FIELDPUT refuses it.
    void put(std::string_view field, const rt::Value& value);

    // The key piece of the index definitions that a number written into the field (upper case)
    // would overflow, or nullptr when every key still holds it.
    const KeyOverflowRisk* keyOverflow(std::string_view field, double value) const;

  protected:
    // Refuses a number that would enter some key as asterisks: the stored key expressions
    // cannot change, so the value must not reach the file.
    void checkFieldWrite(int pos, const rt::Value& v) const override;

  private:
    const FieldDef& fieldDef(std::string_view field) const;

    const TableDef& def_;
    const std::vector<KeyOverflowRisk>& risks_;  // shared by every table of the definition
};

// The file name a definition opens, with its folder prefix (format location or GCOMUN).
std::string tableFileName(const TableDef& def);

// A field list as the table engine takes it.
std::vector<dbf::FieldDef> engineStructure(std::span<const FieldDef> fields);

// Writes a new empty table for the definition at a Windows-form path (".dbf" added when the
// name has none): structure, memo file and a compound index with every tag in order. The new
// files are built beside and replace whatever stood under the name whole (a memo or index the
// table no longer has goes too); a kill leaves the old files or the new ones. Throws
// rt::RuntimeError, with nothing replaced, when the folder takes no new file or another has
// the old table open.
void createTableFile(const TableDef& def, std::string_view path);

// The tables a model folder holds, to replace a company's missing table files: every registered
// table, the list-report layouts and the general parameters.
std::vector<const TableDef*> modelTables();

// The table class of that name, opened: the named classes below or the generic class for any
// other defined table. Throws rt::RuntimeError for a name no definition has.
std::unique_ptr<JTABLE> createTableClass(std::string_view className);

// Named classes for the callers that create them directly.
class FCLIENTES : public JTABLE {
  public:
    FCLIENTES();
};
// The company's accounts table ("Cuentas").
class FCUENTAS : public JTABLE {
  public:
    FCUENTAS();
};
// The company parameters table ("Param").
class FPARAMETROS : public JTABLE {
  public:
    FPARAMETROS();
};
// The general parameters table of the common folder ("Pargen").
class FPARGEN : public JTABLE {
  public:
    FPARGEN();
};
// The list of the installation's companies ("Empresas" in the common folder).
class FEMPRESAS : public JTABLE {
  public:
    FEMPRESAS();
};

}  // namespace data
