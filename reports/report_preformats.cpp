/*
 * Reads the pre-format sheets of the common folder and turns them into a menu, and a chosen sheet
 * number into a shown name and column gap. LEEPREFORMATOS is the part that touches the sheet
 * table; preformatMenu and PONPREFORMATO work on the rows it answers, so those rows have to be
 * read first. The default sheet lives in the general parameters, with one number for multi-level
 * reports and another for the rest.
 */
#include "reports/report_preformats.h"

#include <algorithm>

#include "common/texts.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "formats/elements.h"
#include "formats/sheet.h"
#include "platform/runtime/strings.h"
#include "startup/pargen.h"

namespace texts = common::texts;

namespace reports {

namespace {

// Cuts at every kDot and keeps empty pieces, so positions stay fixed for LEE; an empty text gives
// one empty piece.
std::vector<std::string> pieces(const std::string& s) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = s.find(formats::kDot, from)) != std::string::npos;
         from = at + formats::kDot.size())
        out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
}

}  // namespace

std::vector<PreformatRow> LEEPREFORMATOS(double dCurrentGap) {
    std::vector<PreformatRow> rows;
    if (!data::GSERVIDORES) return rows;
    // Read from the common folder, then the company's format location comes back: later
    // documents must not print with the common formats.
    FormatLocationGuard common(GCOMUN);
    data::JTABLE& t = data::GSERVIDORES->N(formats::kSheetTable);
    for (t.GOTOP(); !t.EOF_(); t.SKIP(1)) {
        if (t.DELETED() || rt::allTrim(t.get("TIPO").asString()) != "00") continue;
        double gap = dCurrentGap;
        const std::string data = t.get("DATOS").asString();
        if (const size_t at = data.find("PREFORMATO="); at != std::string::npos) {
            const size_t from = at + 11;
            const size_t end = data.find("\r\n", from);
            formats::CLFMPREFORMATO p;
            // The value runs to CR LF or, on a last line without one, to the end of the text.
            p.LEE(pieces(data.substr(from, end == std::string::npos ? end : end - from)));
            gap = p.DSEPCOLUMNAS;
        }
        // The record number is kept so that preformatText can go straight to the sheet later.
        rows.push_back({rt::allTrim(t.get("TEXTO").asString()), t.RECNO(),
                        static_cast<int32_t>(t.get("NUMERO").asInt()), gap});
    }
    // Stable, so sheets with equal names stay in table order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PreformatRow& a, const PreformatRow& b) { return a.name < b.name; });
    return rows;
}

int32_t defaultPreformat(bool lMultiLevel) {
    if (!startup::GPARGEN) return 0;
    return lMultiLevel ? startup::GPARGEN->NPREFORMATONV : startup::GPARGEN->NPREFORMATO;
}

void setDefaultPreformat(bool lMultiLevel, int32_t nSheet) {
    if (!startup::GPARGEN) return;
    (lMultiLevel ? startup::GPARGEN->NPREFORMATONV : startup::GPARGEN->NPREFORMATO) = nSheet;
    startup::GPARGEN->GRABAR();
}

rt::Value preformatMenu(const std::vector<PreformatRow>& aRows, int32_t nDefault) {
    const std::string automatic = texts::FORM("AUTOMATICO");
    rt::Array menu{"<" + automatic + ">"};
    rt::Array defaults{"%" + texts::FORM("ESTABLECER_POR_DEFECTO"), automatic};
    for (const PreformatRow& r : aRows) {
        const std::string item = (r.number == nDefault ? "=" : "") + r.name;
        menu.push_back(item);
        defaults.push_back(item);
    }
    // The submenu for setting the default repeats the sheets in the same order and is left out
    // when there are none.
    if (!aRows.empty()) menu.push_back(rt::Value::arrayOf(std::move(defaults)));
    menu.push_back("%" + texts::FORM("EDITAR_PRE_FORMATOS"));
    return rt::Value::arrayOf(std::move(menu));
}

PreformatChoice PONPREFORMATO(const std::vector<PreformatRow>& aRows, int32_t nSheet) {
    PreformatChoice c{texts::FORM("AUTOMATICO"), 0.3, 0};
    if (nSheet <= 0) return c;
    const auto row = std::find_if(aRows.begin(), aRows.end(),
                                  [&](const PreformatRow& r) { return r.number == nSheet; });
    if (row == aRows.end()) return c;
    return {row->name, row->gap, nSheet};
}

}  // namespace reports
