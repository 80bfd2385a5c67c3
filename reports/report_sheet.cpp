// The report sheet: a pre-format sheet with one detail column per printed column and one
// subtotal variable per summed column, and the style rules applied page by page.
#include <algorithm>

#include "common/arrays.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "formats/sheet.h"
#include "platform/runtime/strings.h"
#include "reports/report_engine.h"

namespace reports {

namespace {

// The pre-format's bold or italic wins when it says yes or no (2 or more).
int32_t styleCode(int32_t preformatCode, int32_t columnCode) {
    // Pre-format 3 over column 2 gives 3; pre-format 1 leaves the column's 2.
    return preformatCode >= 2 ? preformatCode : columnCode;
}

// A colour of the pre-format wins when it is one (not 0).
uint32_t styleColour(int32_t preformatColour, uint32_t columnColour) {
    // Since 0 counts as no choice, a pre-format cannot force colour 0 on a column that has another
    // one.
    return preformatColour != 0 ? static_cast<uint32_t>(preformatColour) : columnColour;
}

}  // namespace

// The sheet table is closed before the location changes, so that a table opened in the former
// folder is not used for the new one. When the folder is already the current one, nothing is
// closed or restored.
FormatLocationGuard::FormatLocationGuard(const std::string& folder) : former_(GSITUACION) {
    if (former_ == folder) return;
    if (data::GSERVIDORES) data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);
    PONGSITUACION(folder);
    changed_ = true;
}

// Closes the sheet table again, so a table reference obtained under the guard must not be used
// after its scope.
FormatLocationGuard::~FormatLocationGuard() {
    if (!changed_) return;
    if (data::GSERVIDORES) data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);
    PONGSITUACION(former_);
}

// A multi-level report asks its caller and takes 2 without one; otherwise the type depends only on
// SISINLINEAS.
int32_t ReportEngine::TIPOPREFORMATO() const {
    if (SIMULTINIVEL) return OBJPADRE ? OBJPADRE->TIPOPREFORMATO() : 2;
    return SISINLINEAS ? 1 : 3;
}

std::string ReportEngine::preformatText() {
    if (NPREFORMATO > 0) {
        const auto row =
            std::find_if(APREFORMATOS.begin(), APREFORMATOS.end(),
                         [this](const PreformatRow& r) { return r.number == NPREFORMATO; });
        if (row != APREFORMATOS.end() && data::GSERVIDORES) {
            // The pre-formats live in the common folder; the company's format location comes
            // back as soon as the text is read.
            FormatLocationGuard common(GCOMUN);
            data::JTABLE& table = data::GSERVIDORES->N(formats::kSheetTable);
            table.PONORDEN(2);
            // The returned string is built before the guard's destructor closes the table.
            if (table.GOTO(row->record)) return table.get("DATOS").asString();
        }
        // Reached when the sheet is not in the list, there are no servers or the record cannot be
        // reached; clearing the number makes later calls automatic at once.
        NPREFORMATO = 0;
    }
    return PREFORMATOAUTO(OJPRINT, TIPOPREFORMATO());
}

// Works from sheetColumns, which must be filled before. Positions are first laid out from 0, then
// shifted by the left margin, and only then used for the subtotals.
void ReportEngine::buildSheet(const std::string& cText) {
    sheet = std::make_unique<formats::FORMATOHOJA>(this, cText);
    // adjustPage pairs header texts with sheetColumns by index, so the entries have to stay in
    // column order.
    sheet->SIORDENARAPUNTES = false;
    preformat = sheet->OPREFORMATO.value_or(formats::CLFMPREFORMATO{});
    const formats::CLFMPREFORMATO& P = preformat;

    const double W = sheet->COLUMNAS;
    // Sheet columns per millimetre, the page width being in tenths: 80 columns on 2100 give 0.381,
    // so a 50 mm column takes 19.05. The minimum of 1 avoids a division by zero.
    const double s = W * 10.0 / std::max(1, tamanoPagina(OJPRINT)[0]);
    const double gap = P.DSEPCOLUMNAS;
    const size_t n = sheetColumns.size();
    const bool multi = SIMULTINIVEL && !printingTotals;

    widths.assign(n, 0.0);
    positions.assign(n, 0.0);
    double running = 0.0;
    for (size_t k = 0; k < n; ++k) {
        widths[k] = sheetColumns[k]->DANCHO * s;
        // A change of level starts again at the left edge, without a gap. Widths 10 and 20 with
        // gap 0.3, then a new level, give positions 0, 10.3 and 0; columns of one level must
        // therefore be adjacent.
        if (multi && k > 0 && sheetColumns[k]->NNIVEL != sheetColumns[k - 1]->NNIVEL)
            running = 0.0;
        else if (k > 0)
            running += gap;
        positions[k] = running;
        running += widths[k];
    }

    double B = running;
    frameFrom = 1;
    frameTo = static_cast<int32_t>(n);
    if (multi) {
        const auto headed = [&](size_t k) {
            return !rt::allTrim(sheetColumns[k]->CCABECERA).empty();
        };
        // n stands for no column with a header; the block width is then 0 and the frame keeps
        // spanning all columns.
        size_t first = n;
        for (size_t k = 0; k < n && first == n; ++k)
            if (headed(k)) first = k;
        B = 0.0;
        if (first < n) {
            const int32_t level = sheetColumns[first]->NNIVEL;
            size_t last = first;
            std::vector<size_t> counted;
            // Only the headed columns of the first headed level count for the width; the frame
            // runs from the first to the last of them.
            for (size_t k = first; k < n; ++k)
                if (sheetColumns[k]->NNIVEL == level && headed(k)) counted.push_back(k), last = k;
            for (size_t i = 0; i < counted.size(); ++i)
                B += widths[counted[i]] + (i + 1 < counted.size() ? gap : 0.0);
            frameFrom = static_cast<int32_t>(first) + 1;
            frameTo = static_cast<int32_t>(last) + 1;
        }
    }

    double L = 0.0;
    // With W 80, B 60 and a fixed margin of 2, case 1 (right) gives 18, case 2 (left) 2 and case 3
    // (centred) 10.
    switch (P.NPOSICION) {
        case 1:
            L = W - B - P.DMARGENFIJO;
            break;
        case 2:
            L = P.DMARGENFIJO;
            break;
        case 3:
            L = (W - B) / 2.0;
            break;
        default:
            L = 0.0;
    }
    // Also catches a block wider than the page, which would start at a negative position; it then
    // runs over on the right, where columnsPastThePage finds it.
    if (L < 0.35) L = 0.35;

    captions_.clear();
    for (size_t k = 0; k < n; ++k) {
        const CLCOLREPORT& c = *sheetColumns[k];
        formats::CLFMAPUNTE a;
        a.SCAMPO = rt::Symbol{"X" + std::to_string(k + 1)};
        a.NALINEACION = c.NALINEACION;
        a.DCOLUMNA = positions[k] + L;
        a.DANCHO = widths[k];
        a.NFONT = P.NFONTAPU;
        // Here the column wins unless its code is 1, which takes the pre-format's detail style;
        // styleCode gives the pre-format precedence instead.
        a.NNEGRITA = c.NNEGRITA == 1 ? P.NNEGRITAAPU : c.NNEGRITA;
        a.NCURSIVA = c.NCURSIVA == 1 ? P.NCURSIVAAPU : c.NCURSIVA;
        a.DMASFILAS = 0.0;
        a.CCAMBIOREGISTRO = "N";
        a.NFILASOCUPADAS = 1;
        a.NCOLOR = c.NCOLOR == 0 ? static_cast<uint32_t>(P.NCOLORAPU) : c.NCOLOR;
        a.NORDEN = 0;
        sheet->AAPUNTES.push_back(a);
        captions_.push_back({a.SCAMPO, c.CCABECERA});
        // Shifted only after the entry took its own sum; the subtotals below and
        // columnsPastThePage read the final position.
        positions[k] += L;
    }
    sheet->PONACAPUNTESVARIABLES(captions_, {});

    summedColumns.clear();
    firstSubtotal = 0;
    for (size_t k = 0; k < n; ++k) {
        const CLCOLREPORT& c = *sheetColumns[k];
        if (!c.SISUMAR || c.NSUMAR == 0) continue;
        // The 1-based place of the first subtotal behind the pre-format's own variables: with 4 of
        // those it is 5. It stays 0 when no column is summed.
        if (firstSubtotal == 0) firstSubtotal = sheet->AVARIABLES.size() + 1;
        formats::CLFMVARIABLE v;
        v.CVARIABLE = "S_" + std::to_string(k + 1);
        v.DANCHO = widths[k];
        v.DCOLUMNA = positions[k];
        v.NALINEACION = c.NALINEACION;
        v.NFILASOCUPADAS = 1;
        v.NORDEN = 0;
        sheet->AVARIABLES.push_back(v);
        summedColumns.push_back(k + 1);
    }
    linesPerPage = sheet->APNUMERO;
}

// Answers 1-based column numbers, and none before buildSheet has made a sheet.
std::vector<size_t> ReportEngine::columnsPastThePage() const {
    std::vector<size_t> past;
    if (!sheet) return past;
    // A hundredth of a column for the rounding of millimetres to columns.
    for (size_t k = 0; k < positions.size() && k < widths.size(); ++k)
        if (positions[k] + widths[k] > sheet->COLUMNAS + 0.01) past.push_back(k + 1);
    return past;
}

// Works on the sheet made by buildSheet, using its frame range, firstSubtotal and summedColumns,
// so it must run after it.
void ReportEngine::adjustPage(int64_t nPage, int64_t nPages) {
    const formats::CLFMPREFORMATO& P = preformat;
    switch (P.NRECUADRO) {
        case 1:
            sheet->GENERARCUADROSIMPLE(frameFrom, frameTo);
            break;
        case 2:
            sheet->GENERARCUADROSIMPLESS(frameFrom, frameTo);
            break;
        case 3:
            sheet->GENERARCUADROSIMPLESC(frameFrom, frameTo);
            break;
        case 4:
            sheet->GENERARCUADROCGRIS(frameFrom, frameTo);
            break;
        case 6:
            // The totals sheet never draws the pyjama.
            if (!printingTotals)
                sheet->GENERARCUADROPIJAMA(frameFrom, frameTo, static_cast<uint32_t>(P.NCOLORREC));
            break;
        default:
            break;
    }
    for (size_t i = 0; i < sheet->AAPTEXTOS.size() && i < sheetColumns.size(); ++i) {
        const CLCOLREPORT& c = *sheetColumns[i];
        formats::CLFMTEXTO& t = sheet->AAPTEXTOS[i];
        t.NFONT = P.NFONTCAB;
        t.NNEGRITA = styleCode(P.NNEGRITACAB, c.NNEGRITA);
        t.NCURSIVA = styleCode(P.NCURSIVACAB, c.NCURSIVA);
        t.NCOLOR = styleColour(P.NCOLORCAB, c.NCOLOR);
    }
    if (firstSubtotal == 0) return;
    const bool last = nPage == nPages;
    for (size_t j = 0; j < summedColumns.size(); ++j) {
        formats::CLFMVARIABLE& v = sheet->AVARIABLES.at(firstSubtotal - 1 + j);
        const CLCOLREPORT& c = *sheetColumns[summedColumns[j] - 1];
        // The row after the last line slot: first row 10, 40 lines and a step of 1.5 give 70,
        // while the last line sits at 68.5.
        v.DFILA = sheet->APFILA + sheet->APNUMERO * sheet->APSALTO;
        // The last page closes with the total's style, the earlier ones with the subtotal's.
        v.NFONT = last ? P.NFONTTOT : P.NFONTSS;
        v.NNEGRITA = styleCode(last ? P.NNEGRITATOT : P.NNEGRITASS, c.NNEGRITA);
        v.NCURSIVA = styleCode(last ? P.NCURSIVATOT : P.NCURSIVASS, c.NCURSIVA);
        v.NCOLOR = styleColour(last ? P.NCOLORTOT : P.NCOLORSS, c.NCOLOR);
    }
}

}  // namespace reports
