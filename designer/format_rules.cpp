/*
 * Edits the list of sheets that make up a format and prepares what is stored or returned for it.
 * The row functions take a position counted from 1, change the list in place and return the
 * position to select next, or nothing if they changed nothing. DAMEMEMOLISTA writes the list and
 * the print settings as one text. DAMENUMEROFORM looks for a free number in the format table and
 * puts the table back on its record.
 */
#include "designer/format_rules.h"

#include <algorithm>
#include <utility>

#include "data/jtable.h"
#include "data/servidores.h"
#include "formats/elements.h"
#include "formats/sheet.h"
#include "platform/runtime/strings.h"

namespace designer {

namespace {

// Zero or less means no row is selected. The sign is tested first, so the cast can't wrap.
bool selected(const std::vector<formats::FormatRow>& rows, int32_t b) {
    return b > 0 && static_cast<size_t>(b) <= rows.size();
}

// Does no range check of its own: callers must have passed selected() for b, and for the neighbour
// they swap with.
formats::FormatRow& row(std::vector<formats::FormatRow>& rows, int32_t b) {
    return rows[static_cast<size_t>(b - 1)];
}

}  // namespace

std::optional<int32_t> removeRow(std::vector<formats::FormatRow>& rows, int32_t b) {
    if (!selected(rows, b)) return std::nullopt;
    rows.erase(rows.begin() + (b - 1));
    // The selection stays in place, now on the following row, or moves up if the last was removed:
    // removing 3 of 3 gives 2. Removing the sole row gives 0, which selected() rejects.
    return std::min(b, static_cast<int32_t>(rows.size()));
}

std::optional<int32_t> rowUp(std::vector<formats::FormatRow>& rows, int32_t b) {
    if (!selected(rows, b) || b == 1) return std::nullopt;
    std::swap(row(rows, b), row(rows, b - 1));
    return b - 1;
}

std::optional<int32_t> rowDown(std::vector<formats::FormatRow>& rows, int32_t b) {
    // selected() has already ruled out negative positions when b is cast to compare it with the
    // size.
    if (!selected(rows, b) || static_cast<size_t>(b) == rows.size()) return std::nullopt;
    std::swap(row(rows, b), row(rows, b + 1));
    return b + 1;
}

std::optional<int32_t> toggleTimes(std::vector<formats::FormatRow>& rows, int32_t b) {
    if (!selected(rows, b)) return std::nullopt;
    int32_t& times = row(rows, b).times;
    // Values other than 2 become 2, so a 0 goes to 2 and from then on it alternates with 1.
    times = times == 2 ? 1 : 2;
    return b;
}

std::optional<int32_t> toggleCondition(std::vector<formats::FormatRow>& rows, int32_t b) {
    if (!selected(rows, b)) return std::nullopt;
    int32_t& condition = row(rows, b).condition;
    // Here the value favoured is 1: a 0 becomes 1, whereas times would go to 2.
    condition = condition == 1 ? 2 : 1;
    return b;
}

// The text has two parts split by "|": the rows, one per line, then the settings as NAME=value
// lines. A row with sheet 3, times 2 and condition 1 is written as 3, 2 and 1 with kDot between
// them. An empty list leaves the text starting with "|".
std::string DAMEMEMOLISTA(const std::vector<formats::FormatRow>& rows, bool lVista, bool lConfImp,
                          const PrinterEntries& printer) {
    std::string memo;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) memo += "\r\n";
        memo += std::to_string(rows[i].sheet) + std::string(formats::kDot) +
                std::to_string(rows[i].times) + std::string(formats::kDot) +
                std::to_string(rows[i].condition);
    }
    memo += "|";
    memo += std::string("VISTA=") + (lVista ? "S" : "N") + "\r\n";
    memo += std::string("CONFIMP=") + (lConfImp ? "S" : "N") + "\r\n";
    memo += "IMPRESORA=" + printer.name + "\r\n";
    // The escape is the single byte for Ñ in Latin-1. It ends before the O, which is no
    // hexadecimal digit.
    memo += "TAMA\xD1O=" + printer.paper + "\r\n";
    memo += "ORIENTACION=" + printer.orientation;
    return memo;
}

int32_t copiesToStore(double nTyped) {
    // The limit of 99 is applied before the conversion, so a huge number can't overflow it.
    // Fractions are dropped: 2.9 stores 2, 0.5 stores 1 and 250 stores 99.
    return nTyped < 1 ? 1 : static_cast<int32_t>(std::min(nTyped, 99.0));
}

rt::Value formatResult(std::string_view cTipo, int32_t nNumero, std::string_view cNombre,
                       bool lEnBlanco, int32_t nCopias, std::string_view cMemo) {
    // Slots count from 1, so seven values are needed for result[7] to exist. Slot 1 is left empty.
    rt::Value result = rt::Value::array({rt::Value(), rt::Value(), rt::Value(), rt::Value(),
                                         rt::Value(), rt::Value(), rt::Value()});
    result[2] = rt::Value(std::string(cTipo));
    result[3] = rt::Value(static_cast<int64_t>(nNumero));
    result[4] = rt::Value(std::string(cNombre));
    result[6] = rt::Value(static_cast<int64_t>(nCopias));
    result[5] = rt::Value(lEnBlanco);
    result[7] = rt::Value(std::string(cMemo));
    return result;
}

int32_t DAMENUMEROFORM(std::string_view cTipo) {
    data::JTABLE& table = data::GSERVIDORES->N(formats::kFormatTable);
    const std::string type = rt::allTrim(cTipo);
    std::vector<int64_t> used;
    // The table's position is shared with whoever else uses it, so it is kept here and restored
    // after the scan.
    const int64_t at = table.RECNO();
    // Blanks around the type are ignored on both sides, so a padded field still matches.
    for (table.GOTOP(); !table.EOF_(); table.SKIP(1))
        if (rt::allTrim(table.get("TIPO").asString()) == type)
            used.push_back(table.get("NUMERO").asInt());
    table.GOTO(at);
    // Falls back to 1 when lowestFreeNumber gives no number.
    return formats::lowestFreeNumber(used).value_or(1);
}

}  // namespace designer
