/*
 * Drives table objects from static definitions. A definition is found by class name, its file name
 * gets the folder prefix, and its tags become the index definitions handed to the server base
 * class. Reads and writes by name pass through fieldDef, so an unknown field throws before any
 * data is touched; a write is then compared with the stored value and, if different, goes to
 * FIELDPUT. createTableFile builds an empty table from the same definition without opening a
 * JTABLE.
 */
#include "data/jtable.h"

#include <mutex>
#include <unordered_map>

#include "common/arrays.h"
#include "data/globals.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/format.h"
#include "platform/dbf/table_builder.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

namespace data {
namespace {

// Fails on an unknown class instead of returning null, so the constructors below can bind a
// reference to the result without checking it.
const TableDef& definitionOf(std::string_view className) {
    const TableDef* def = findTableByClass(className);
    if (!def) detail::fail("no table class " + std::string(className), "CREATE");
    return *def;
}

std::vector<IndexDefinition> indexDefinitions(const TableDef& def) {
    std::vector<IndexDefinition> out;
    // The second member means ascending, hence the negation; createTableFile passes the descending
    // flag as it stands.
    for (const TagDef& t : def.tags)
        out.push_back(
            {rt::upper(t.tag), !t.descending, std::string(t.key), std::string(t.forCondition)});
    return out;
}

// The definitions are static data, so their key risks are worked out once and kept.
const std::vector<KeyOverflowRisk>& keyOverflowRisksOf(const TableDef& def) {
    static std::mutex guard;
    static std::unordered_map<const TableDef*, std::vector<KeyOverflowRisk>> known;
    // The lock covers the calculation as well as the insertion, so a second thread asking for the
    // same definition waits instead of seeing an unfilled entry. The returned reference outlives
    // the lock because an unordered_map never moves its elements and nothing here erases them.
    const std::lock_guard lock(guard);
    auto [it, added] = known.try_emplace(&def);
    if (added) it->second = keyOverflowRisks(def);
    return it->second;
}

}  // namespace

std::string tableFileName(const TableDef& def) {
    // Prefix and file name are joined with nothing between them, so both prefixes must already end
    // in a separator.
    switch (def.location) {
        case TableLocation::FormatLocation:
            return DAMEGSITUACION() + std::string(def.file);
        case TableLocation::Common:
            return GCOMUN + std::string(def.file);
        case TableLocation::Company:
            break;
    }
    return std::string(def.file);
}

JTABLE::JTABLE(const TableDef& def) : JTABLE(def, tableFileName(def)) {}

// Both members are references: the definition must outlive the table, and it is also the key under
// which the risks are kept.
JTABLE::JTABLE(const TableDef& def, std::string_view file)
    : JSERVER(file), def_(def), risks_(keyOverflowRisksOf(def)) {
    setIndexDefinitions(indexDefinitions(def));
}

rt::Value JTABLE::LISTACAMPOS() const {
    rt::Value out = rt::Value::array();
    for (const FieldDef& f : def_.fields)
        out.add(rt::Value::array({f.name, std::string(1, f.type), f.length, f.decimals}));
    return out;
}

const FieldDef& JTABLE::fieldDef(std::string_view field) const {
    // The name is looked up in upper case, so callers may use any case; later steps use the
    // definition's own spelling.
    const FieldDef* f = def_.field(rt::upper(field));
    if (!f) {
        detail::fail(std::string(def_.className) + " has no field " + std::string(field), "FIELD",
                     FILESPEC());
    }
    return *f;
}

rt::Value JTABLE::get(std::string_view field) const {
    const FieldDef& f = fieldDef(field);
    rt::Value v = FIELDGET(f.name);
    if (def_.isAccountField(f.name)) return rt::left(v.asString(), GDIGITOSCUENTA);
    return v;
}

void JTABLE::put(std::string_view field, const rt::Value& value) {
    const FieldDef& f = fieldDef(field);
    // Compared with the raw field, not with get(), which would cut an account to GDIGITOSCUENTA
    // characters and hide a change beyond them.
    const rt::Value stored = FIELDGET(f.name);
    rt::Value toStore = value;
    if (f.type == 'C' || f.type == 'M') {
        // Trailing blanks do not count as a change: "ABC" over a stored "ABC  " returns here, with
        // no write and LW untouched. An empty text over a memo holding " " also stops here, so a
        // cleared memo is not written again.
        if (rt::rTrim(rt::asText(value)) == rt::rTrim(stored.asString())) return;
        if (f.type == 'M' && rt::asText(value).empty()) toStore = " ";
    } else if (rt::equals(value, stored)) {
        return;
    }
    FIELDPUT(f.name, toStore);
    // Set after the write, so a number refused by an exception in FIELDPUT does not mark a change.
    if (def_.setsChangeFlag) LW = true;
}

const KeyOverflowRisk* JTABLE::keyOverflow(std::string_view field, double value) const {
    // The first risk that does not fit is returned, as a pointer into the list shared by the
    // definition's tables, so the caller must not free it.
    for (const KeyOverflowRisk& r : risks_)
        if (r.field == field && !r.fits(value)) return &r;
    return nullptr;
}

void JTABLE::checkFieldWrite(int pos, const rt::Value& v) const {
    if (risks_.empty() || pos < 1 || !v.isNumeric()) return;
    const std::string name = FIELDNAME(pos);
    if (const KeyOverflowRisk* r = keyOverflow(name, v.asNumber())) {
        // A datum its key cannot hold: the person reads so in Spanish, the log which one.
        rt::ErrorInfo info;
        info.genCode = dbf::kGenDataWidth;
        info.description = "the number " + rt::allTrim(rt::str(v.asNumber(), 20, 0)) + " of " +
                           name + " does not fit key " + std::string(r->tag) + " (" +
                           std::to_string(r->keyWidth) + " characters)";
        info.operation = "FIELDPUT";
        info.fileName = FILESPEC();
        throw rt::RuntimeError(std::move(info));
    }
}

std::vector<dbf::FieldDef> engineStructure(std::span<const FieldDef> fields) {
    std::vector<dbf::FieldDef> structure;
    for (const FieldDef& f : fields)
        structure.push_back({std::string(f.name), f.type, f.length, f.decimals});
    return structure;
}

void createTableFile(const TableDef& def, std::string_view path) {
    const std::filesystem::path native = tablePath(path);
    // Built beside and put in place whole: whatever stood under the name (a table another
    // program left, another table's index, what a killed run left half written) never mixes
    // with the new files, and a kill at any moment leaves the old table or the new one.
    dbf::recoverReplacement(native, false);
    dbf::TableBuilder builder(native, engineStructure(def.fields));
    std::vector<dbf::TagInfo> tags;
    for (const TagDef& t : def.tags)
        tags.push_back({.name = std::string(t.tag),
                        .keyExpr = std::string(t.key),
                        .forExpr = std::string(t.forCondition),
                        .descending = t.descending});
    builder.finish(tags);
}

std::vector<const TableDef*> modelTables() {
    std::vector<const TableDef*> models;
    for (int number = 1; number <= 47; ++number)
        models.push_back(findTableByNumber(number));
    models.push_back(findTableByClass("FREPFORM"));
    models.push_back(findTableByClass("FPARGEN"));
    return models;
}

std::unique_ptr<JTABLE> createTableClass(std::string_view className) {
    const std::string name = rt::upper(className);
    // The named classes are tried first so that callers get the concrete type; the generic class
    // would open the same definition but fail a cast to FCLIENTES, for instance.
    if (name == "FCLIENTES") return std::make_unique<FCLIENTES>();
    if (name == "FCUENTAS") return std::make_unique<FCUENTAS>();
    if (name == "FPARAMETROS") return std::make_unique<FPARAMETROS>();
    if (name == "FPARGEN") return std::make_unique<FPARGEN>();
    if (name == "FEMPRESAS") return std::make_unique<FEMPRESAS>();
    return std::make_unique<JTABLE>(definitionOf(name));
}

FCLIENTES::FCLIENTES() : JTABLE(definitionOf("FCLIENTES")) {}
FCUENTAS::FCUENTAS() : JTABLE(definitionOf("FCUENTAS")) {}
FPARAMETROS::FPARAMETROS() : JTABLE(definitionOf("FPARAMETROS")) {}
FPARGEN::FPARGEN() : JTABLE(definitionOf("FPARGEN")) {}
FEMPRESAS::FEMPRESAS() : JTABLE(definitionOf("FEMPRESAS")) {}

}  // namespace data
