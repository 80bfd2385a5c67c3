/*
 * Moves report columns between the printed and the offered list, and works out cell texts, total
 * width, toolbar rows and popup meanings for the dialog. Both lists hold 1-based column numbers
 * into ACOLUMNAS, and OTABLAIMPRIMIR runs beside ASELIMPRIMIR, so a change to one must be matched
 * in the other. The moves that add or remove columns pass through regroup, which restores the
 * level order, then set SIRELEER so that CREAFICHERO reads the data again, and end in REFRESCA,
 * which settles the current row.
 */
#include "reports/column_selection.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/texts.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace reports {

void ColumnSelection::fromDefaults() {
    ReportEngine& e = engine;
    e.ASELIMPRIMIR.clear();
    e.ASELDISPONIBLES.clear();
    OTABLAIMPRIMIR.clear();
    for (size_t i = 0; i < e.ACOLUMNAS.size(); ++i) {
        const CLCOLREPORT& c = e.ACOLUMNAS[i];
        if (c.SIPORDEFECTO) {
            // Columns are kept by 1-based number: index 0 of ACOLUMNAS is stored as 1, and readers
            // subtract the 1 again.
            e.ASELIMPRIMIR.push_back(static_cast<int32_t>(i + 1));
            OTABLAIMPRIMIR.push_back(c.NALINEACION);
        } else {
            e.ASELDISPONIBLES.emplace_back(static_cast<int32_t>(i + 1), c.CDESCRIPCION);
        }
    }
    REFRESCA();
}

// Regroups the printed columns by level and keeps the table rows beside their columns.
static void regroup(ColumnSelection& s) {
    ReportEngine& e = s.engine;
    if (!e.SIMULTINIVEL) return;
    // The sort below moves only the column numbers, so the alignments are parked in the columns
    // first and the table rows rebuilt from them afterwards. Otherwise an alignment would stay at
    // its old row, beside another column.
    for (size_t k = 0; k < e.ASELIMPRIMIR.size() && k < s.OTABLAIMPRIMIR.size(); ++k)
        e.ACOLUMNAS.at(static_cast<size_t>(e.ASELIMPRIMIR[k]) - 1).NALINEACION =
            s.OTABLAIMPRIMIR[k];
    e.RECOLOCASEGUNNIVEL();
    s.OTABLAIMPRIMIR.clear();
    for (int32_t col : e.ASELIMPRIMIR)
        s.OTABLAIMPRIMIR.push_back(e.ACOLUMNAS.at(static_cast<size_t>(col) - 1).NALINEACION);
}

void ColumnSelection::MAS(std::vector<size_t> selected) {
    ReportEngine& e = engine;
    // Sorted and without duplicates, so that no column is added twice and the backward erase below
    // is valid: 3, 1, 3 becomes 1, 3.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::erase_if(selected, [&](size_t p) { return p < 1 || p > e.ASELDISPONIBLES.size(); });
    if (selected.empty()) return;
    for (size_t p : selected) {
        const int32_t col = e.ASELDISPONIBLES[p - 1].first;
        e.ASELIMPRIMIR.push_back(col);
        OTABLAIMPRIMIR.push_back(e.ACOLUMNAS.at(static_cast<size_t>(col) - 1).NALINEACION);
    }
    // Erases from the highest position down, because each erase shifts the entries after it: with
    // 1 and 3, erasing 1 first would leave the third entry at position 2.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        e.ASELDISPONIBLES.erase(e.ASELDISPONIBLES.begin() + static_cast<ptrdiff_t>(*it - 1));
    regroup(*this);
    e.SIRELEER = true;
    REFRESCA(row);
}

void ColumnSelection::MASTODOS() {
    ReportEngine& e = engine;
    if (e.ASELDISPONIBLES.empty()) return;
    for (const auto& [col, description] : e.ASELDISPONIBLES) {
        e.ASELIMPRIMIR.push_back(col);
        OTABLAIMPRIMIR.push_back(e.ACOLUMNAS.at(static_cast<size_t>(col) - 1).NALINEACION);
    }
    e.ASELDISPONIBLES.clear();
    regroup(*this);
    e.SIRELEER = true;
    REFRESCA();
}

void ColumnSelection::MENOS() {
    ReportEngine& e = engine;
    if (e.ASELIMPRIMIR.empty()) return;
    // Row 0 or a row past the end is cut into the list; the empty list has already left above, so
    // the bounds are valid.
    const size_t r = std::clamp<size_t>(row, 1, e.ASELIMPRIMIR.size());
    const int32_t col = e.ASELIMPRIMIR[r - 1];
    e.ASELDISPONIBLES.emplace_back(col, e.ACOLUMNAS.at(static_cast<size_t>(col) - 1).CDESCRIPCION);
    OTABLAIMPRIMIR.erase(OTABLAIMPRIMIR.begin() + static_cast<ptrdiff_t>(r - 1));
    e.ASELIMPRIMIR.erase(e.ASELIMPRIMIR.begin() + static_cast<ptrdiff_t>(r - 1));
    regroup(*this);
    e.SIRELEER = true;
    // The row number stays, so the next column becomes current; after removing row 3 of 3 it is
    // cut to 2.
    REFRESCA(r);
}

void ColumnSelection::MENOSTODOS() {
    ReportEngine& e = engine;
    e.ASELIMPRIMIR.clear();
    OTABLAIMPRIMIR.clear();
    e.ASELDISPONIBLES.clear();
    // Rebuilt from ACOLUMNAS instead of moving the printed entries over, which brings back the
    // caller's order; regroup then sorts it by level if there are several.
    for (size_t i = 0; i < e.ACOLUMNAS.size(); ++i)
        e.ASELDISPONIBLES.emplace_back(static_cast<int32_t>(i + 1), e.ACOLUMNAS[i].CDESCRIPCION);
    regroup(*this);
    e.SIRELEER = true;
    REFRESCA();
}

void ColumnSelection::ARRIBA() {
    ReportEngine& e = engine;
    const size_t r = row;
    // The range tests come first because NOMISMONIVEL looks both rows up and an invalid row would
    // throw. It answers true for rows of different levels, so a column cannot leave its level's
    // group.
    if (r < 2 || r > e.ASELIMPRIMIR.size() || e.NOMISMONIVEL(r, r - 1)) return;
    std::swap(e.ASELIMPRIMIR[r - 1], e.ASELIMPRIMIR[r - 2]);
    std::swap(OTABLAIMPRIMIR[r - 1], OTABLAIMPRIMIR[r - 2]);
    row = r - 1;
    e.SIRELEER = true;
}

void ColumnSelection::ABAJO() {
    ReportEngine& e = engine;
    const size_t r = row;
    // The last row has no neighbour below, hence >=; in 0-based terms rows r and r + 1 are the
    // entries r - 1 and r swapped below.
    if (r < 1 || r >= e.ASELIMPRIMIR.size() || e.NOMISMONIVEL(r, r + 1)) return;
    std::swap(e.ASELIMPRIMIR[r - 1], e.ASELIMPRIMIR[r]);
    std::swap(OTABLAIMPRIMIR[r - 1], OTABLAIMPRIMIR[r]);
    row = r + 1;
    e.SIRELEER = true;
}

std::vector<std::string> ColumnSelection::ACTUALIZARLV() {
    ReportEngine& e = engine;
    if (!e.SIMULTINIVEL) {
        // The prefix puts descriptions that start with "[" last: "[X" compares as "Z[X" and
        // "Total" as "ATotal". The engine's own list is sorted, not a copy, so the item positions
        // are the ones MAS takes.
        auto key = [](const std::string& d) { return (!d.empty() && d[0] == '[' ? "Z" : "A") + d; };
        std::stable_sort(
            e.ASELDISPONIBLES.begin(), e.ASELDISPONIBLES.end(),
            [&](const auto& a, const auto& b) { return key(a.second) < key(b.second); });
    }
    std::vector<std::string> items;
    for (const auto& [col, description] : e.ASELDISPONIBLES) {
        if (e.SIMULTINIVEL)
            items.push_back("[" +
                            std::to_string(e.ACOLUMNAS.at(static_cast<size_t>(col) - 1).NNIVEL) +
                            "] " + description);
        else
            items.push_back(description);
    }
    return items;
}

std::string ColumnSelection::COLUMNA(const std::string& field,
                                     const std::vector<std::string>& aSiNo,
                                     const std::vector<std::string>& aAlineaciones) {
    ReportEngine& e = engine;
    if (row < 1 || row > e.ASELIMPRIMIR.size()) return {};
    CLCOLREPORT& c = e.printed(row);
    // A style is a 1-based index into aSiNo. A stored 0 is written back as 1, so reading the cell
    // can change the column; a value outside the list gives an empty text.
    auto style = [&](int32_t& v) {
        if (v == 0) v = 1;
        return v >= 1 && static_cast<size_t>(v) <= aSiNo.size() ? aSiNo[static_cast<size_t>(v) - 1]
                                                                : std::string();
    };
    const std::string si = aSiNo.size() > 1 ? aSiNo[1] : "SI";
    const std::string no = aSiNo.size() > 2 ? aSiNo[2] : "NO";
    if (field == "DESCRIPCION") return c.CDESCRIPCION;
    if (field == "CABECERA") return c.CCABECERA;
    if (field == "ANCHO") return widthText(c.DANCHO);
    if (field == "NIVEL") return std::to_string(c.NNIVEL);
    if (field == "SUMAR") return c.ESSUMABLE() ? (c.SISUMAR ? si : no) : std::string();
    if (field == "ALINEACION") {
        // The alignment comes from the table row, not from the column, since a move rewrites the
        // row at once.
        const int32_t a = OTABLAIMPRIMIR.at(row - 1);
        return a >= 1 && static_cast<size_t>(a) <= aAlineaciones.size()
                   ? aAlineaciones[static_cast<size_t>(a) - 1]
                   : std::string();
    }
    if (field == "COLOR") return c.NCOLOR != 0 ? si : std::string();
    if (field == "NEGRITA") return style(c.NNEGRITA);
    if (field == "CURSIVA") return style(c.NCURSIVA);
    return {};
}

void ColumnSelection::GRIDPONVALOR(size_t nRow, const std::string& field, const rt::Value& value) {
    ReportEngine& e = engine;
    if (nRow < 1 || nRow > e.ASELIMPRIMIR.size()) return;
    row = nRow;
    CLCOLREPORT& c = e.printed(nRow);
    if (field == "CABECERA") {
        c.CCABECERA = rt::allTrim(value.asString());
    } else if (field == "ANCHO") {
        const double d = value.isNumeric() ? value.asNumber() : rt::val(value.asString());
        // A width of 0.001 or less, which is also what text without a number gives, leaves the old
        // width in place.
        if (d > 0.001) c.DANCHO = d;
    } else if (field == "SUMAR") {
        // The value passed in is ignored: each edit of this cell flips the mark, and only if the
        // column can be summed.
        if (c.ESSUMABLE()) c.SISUMAR = !c.SISUMAR;
    } else if (field == "ALINEACION") {
        const auto a = static_cast<int32_t>(value.asInt());
        OTABLAIMPRIMIR[nRow - 1] = a;
        c.NALINEACION = a;
    }
    // The data table depends on these attributes: its field widths come from DANCHO and its sum
    // fields from SISUMAR.
    e.SIRELEER = true;
}

void ColumnSelection::REFRESCA(size_t nRow) {
    const size_t n = engine.ASELIMPRIMIR.size();
    // Zero marks the empty list, which also keeps clamp from getting an upper bound below its
    // lower one. With 3 rows, 0 gives 1 and 7 gives 3.
    row = n == 0 ? 0 : std::clamp<size_t>(nRow == 0 ? 1 : nRow, 1, n);
}

double totalWidth(const ReportEngine& e, double W) {
    const double u = W / 64.0;
    double total = 0.0;
    size_t n = 0;
    if (!e.SIMULTINIVEL) {
        for (size_t k = 1; k <= e.ASELIMPRIMIR.size(); ++k)
            total += e.printed(k).DANCHO;
        n = e.ASELIMPRIMIR.size();
    } else {
        // With several levels only the widest level counts, not their sum. The runs rely on the
        // printed columns being grouped by level; a first column above level 1 merely closes an
        // empty run, which changes nothing.
        int32_t level = 1;
        double run = 0.0;
        size_t count = 0;
        auto close = [&] {
            if (run > total) {
                total = run;
                n = count;
            }
        };
        for (size_t k = 1; k <= e.ASELIMPRIMIR.size(); ++k) {
            const CLCOLREPORT& c = e.printed(k);
            if (c.NNIVEL != level) {
                close();
                run = 0.0;
                count = 0;
                level = c.NNIVEL;
            }
            run += c.DANCHO;
            ++count;
        }
        // The last run has no level change after it to close it.
        close();
    }
    // Adds the gaps between the n columns of the widest line. With W 192, u is 3, so 3 columns at
    // a DSEPAPUNTES of 0.3 add 2 * 3 * 0.3 + 1.8 = 3.6; a single column adds nothing.
    if (n > 1) total += static_cast<double>(n - 1) * u * e.DSEPAPUNTES + 0.6 * u;
    return total;
}

std::string widthText(double d) {
    // A person reads the width with the decimal separator of the installation.
    return rt::strTran(rt::lTrim(rt::fixedText(d, 2)), ".", GSIGNODECIMAL);
}

rt::Value formReportTools(const std::vector<CLCOLREPORT>& aColumns) {
    auto row = [](int command, int picture, const std::string& caption, const std::string& tip) {
        return rt::Value::array({command, picture, caption, tip, true});
    };
    std::vector<rt::Value> rows{row(101, 52, texts::FORM("TERMINAR"), ""),
                                row(105, 7, texts::FORM("VISTA_PREVIA"), ""),
                                row(100, 12, texts::FORM("IMPRIMIR"), "")};
    const bool totals = std::any_of(aColumns.begin(), aColumns.end(), [](const CLCOLREPORT& c) {
        return c.CTIPO == "N" && c.SISUMABLE != 2;
    });
    if (totals) rows.push_back(row(104, 41, texts::FORM("VER_TOTALES"), ""));
    rows.push_back(
        row(103, 125, texts::FORM("EXPORTAR"),
            texts::FORM("CONVIERTE_DATOS_IMPRIMIR_FORMATO_UTILIZABLE_POR_OTROS_PROGRAMAS")));
    rows.push_back(row(102, 118, "&" + texts::FORM("FORMATOS"), ""));
    return rt::Value::arrayOf(std::move(rows));
}

PopupAction classifyPopup(int32_t item, int32_t L) {
    // With L = 3, item 1 is automatic, 2 to 4 choose entries 1 to 3, 5 to 8 set default 0 to 3,
    // and the other items below 1000 edit the sheets. Without entries both middle ranges are
    // closed, so item 2 already edits the sheets.
    if (item == 1) return {PopupAction::Automatic, 0};
    if (L > 0 && item >= 2 && item <= L + 1) return {PopupAction::Choose, item - 1};
    if (L > 0 && item >= L + 2 && item <= 2 * L + 2) return {PopupAction::SetDefault, item - L - 2};
    if (item < 1000) return {PopupAction::EditSheets, 0};
    if (item < 2000) return {PopupAction::Layouts, item - 1000};
    return {PopupAction::Export, item - 2000};
}

}  // namespace reports
