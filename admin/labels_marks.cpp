/*
 * Converts format labels, extra-field captions and marks between the general store and the rows of
 * an editor, and can undo those edits. Each reader has a matching writer, and both depend on row
 * position or key letter to find the stored entry. Marks live in two places, the MARCAS list and
 * the keyed entries, so writing and restoring them must deal with both. The snapshot is taken
 * before the pages edit the store and put back on cancel.
 */
#include "admin/labels_marks.h"

#include <algorithm>

#include "common/lists.h"
#include "common/texts.h"
#include "platform/runtime/strings.h"

namespace admin {

namespace {

constexpr std::string_view kDot = "\xB7";
constexpr int kFormatLabels = 99;
constexpr int kExtraFields = 25;

std::string markKey(std::string_view code, char letter) {
    return "MARCA_" + std::string(code) + "_" + std::string(1, letter);
}

// Visits the key of every letter A to X for each marked table, so the snapshot also covers marks
// that have no entry in MARCAS.
void forEachMarkKey(const auto& visit) {
    for (int table : startup::kMarkedTables) {
        const std::string code = CLAVESEGUNDBF(table);
        for (char letter = 'A'; letter <= 'X'; ++letter)
            visit(markKey(code, letter));
    }
}

}  // namespace

bool SITIENEMARCA(int nTable) {
    return std::ranges::find(startup::kMarkedTables, nTable) != std::end(startup::kMarkedTables);
}

std::vector<LabelRow> formatLabelRows(startup::BASEPARAMETROS& store) {
    // The loop below reads positions 0 to 98 without a size check, so the list must hold at least
    // 99 values.
    const std::vector<std::string> values = store.TODASETIQUETAS();
    std::vector<LabelRow> rows;
    for (int n = 1; n <= kFormatLabels; ++n) {
        const std::string& value = values[static_cast<size_t>(n - 1)];
        LabelRow row;
        row.clave = std::to_string(n);
        // Only the first dot splits: a value of "Sale", dot, "Goods" gives label "Sale" and
        // concept "Goods", and a further dot would stay in the concept. An empty value leaves both
        // texts empty, so it gets no made-up label.
        if (const size_t dot = value.find(kDot); dot != std::string::npos) {
            row.etiqueta = value.substr(0, dot);
            row.concepto = value.substr(dot + kDot.size());
        } else {
            row.concepto = value;
            if (!value.empty())
                row.etiqueta = common::texts::ETIQUETAS("ETIQUETA", std::to_string(n));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void storeFormatLabels(const std::vector<LabelRow>& rows, startup::BASEPARAMETROS& store) {
    for (size_t i = 0; i < rows.size() && i < kFormatLabels; ++i) {
        const std::string label = rt::allTrim(rows[i].etiqueta);
        // A concept without a label is dropped with it.
        const std::string value = label.empty()
                                      ? std::string()
                                      : label + std::string(kDot) + rt::allTrim(rows[i].concepto);
        // Rows are matched by position, not by clave: row 0 goes to label 1. Reordered rows would
        // therefore change number.
        store.ESCRIBIRCOMANDO(store.labelKey(static_cast<int>(i) + 1), value);
    }
}

std::vector<LabelRow> extraFieldRows(const startup::RPARGEN& store, std::string_view prefix) {
    std::vector<LabelRow> rows;
    for (int n = 0; n < kExtraFields; ++n)
        rows.push_back({std::to_string(n),
                        store.VALORCOMANDO(std::string(prefix) + std::to_string(n)),
                        {},
                        0});
    return rows;
}

void storeExtraFields(const std::vector<LabelRow>& rows, startup::RPARGEN& store,
                      std::string_view prefix) {
    // The row index is the field number, so rows must arrive in the order extraFieldRows gave
    // them; missing rows leave their stored captions untouched.
    for (size_t n = 0; n < rows.size() && n < kExtraFields; ++n)
        store.ESCRIBIRCOMANDO(std::string(prefix) + std::to_string(n),
                              rt::allTrim(rows[n].etiqueta));
}

std::vector<LabelRow> markRows(const startup::RPARGEN& store, std::string_view code) {
    std::vector<LabelRow> rows;
    for (char letter = 'A'; letter <= 'X'; ++letter) {
        LabelRow row;
        row.clave = std::string(1, letter);
        // The first mark with this table and letter wins; a letter without a mark still yields a
        // row, with empty text and colour 0, so the editor gets all 24.
        for (const startup::Marca& m : store.MARCAS)
            if (m.tabla == code && m.letra == row.clave) {
                row.etiqueta = m.nombre;
                row.color = m.color;
                break;
            }
        rows.push_back(std::move(row));
    }
    return rows;
}

void storeMarks(const std::vector<LabelRow>& rows, startup::RPARGEN& store, std::string_view code) {
    // Only this table's marks are removed, so those of other tables keep their place; the rows
    // with text are then appended at the end.
    std::erase_if(store.MARCAS, [&](const startup::Marca& m) { return m.tabla == code; });
    for (const LabelRow& row : rows) {
        // The key's first letter is read below, which needs a non-empty key.
        if (row.clave.empty()) continue;
        // The stored entry separates text and colour by the middle dot.
        const std::string text = rt::rTrim(rt::strTran(row.etiqueta, kDot, "."));
        if (text.empty())
            store.ESCRIBIRCOMANDO(markKey(code, row.clave[0]), "");
        else
            store.MARCAS.push_back({std::string(code), row.clave, text, row.color});
    }
}

const std::vector<MarkButton>& markButtons() {
    static const std::vector<MarkButton> buttons = {
        {105, "MEMITIDAS", "Facturas emitidas", 4},
        {106, "MRECIBIDAS", "Facturas recibidas", 14},
        {107, "MEXTRAS", "Movimientos extras", 7},
        {108, "MCLIENTES", "Clientes", 2},
        {109, "MPROVEEDORES", "Proveedores", 13},
        {110, "MALBEMI", "Albaranes emitidos", 30},
        {111, "MALBREC", "Albaranes recibidos", 31},
        {112, "MPRESUPUESTOS", "Presupuestos", 33},
        {113, "MPEDPROV", "Pedidos a proveedores", 40},
        {114, "MPEDCLI", "Pedidos de clientes", 47},
        {115, "MARTICULOS",
         "Art\xED"
         "culos",
         28},
        {116, "MTESORERIA",
         "Tesorer\xED"
         "a",
         9},
    };
    return buttons;
}

PargenSnapshot::PargenSnapshot(const startup::RPARGEN& store)
    : marks_(store.MARCAS), saves_(store.savesCount()) {
    // Users are copied by value because the store holds pointers: keeping the pointers would let
    // later edits reach the snapshot. A null pointer is kept as a default user.
    for (const auto& user : store.AUSUARIOS)
        users_.push_back(user ? *user : startup::CLUSUARIO());
    // Remembers the raw stored text of a key, to be compared and written back by restore.
    auto keep = [&](const std::string& key) {
        entries_.emplace_back(key, store.VALORCOMANDO(key));
    };
    for (int n = 1; n <= kFormatLabels; ++n)
        keep(store.labelKey(n));
    for (const char* prefix : {"EXTRA_CLI_", "EXTRA_PROV_"})
        for (int n = 0; n < kExtraFields; ++n)
            keep(prefix + std::to_string(n));
    forEachMarkKey(keep);
}

// Memory is restored first and the save counter compared last, so that a needed GRABAR writes the
// old values and not the abandoned edits.
void PargenSnapshot::restore(startup::RPARGEN& store) const {
    store.AUSUARIOS.clear();
    // New user objects are made, so a pointer taken from AUSUARIOS before the restore no longer
    // refers to a user of the store.
    for (const startup::CLUSUARIO& user : users_)
        store.AUSUARIOS.push_back(std::make_shared<startup::CLUSUARIO>(user));
    store.MARCAS = marks_;
    for (const auto& [key, value] : entries_)
        if (store.VALORCOMANDO(key) != value) store.ESCRIBIRCOMANDO(key, value);
    // Something (the file chooser's remembered folder) wrote the abandoned edits to the table.
    if (store.savesCount() != saves_) store.GRABAR();
}

}  // namespace admin
