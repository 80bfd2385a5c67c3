// Table frames around a sheet's detail columns, written into the sheet as ordinary elements:
// header texts into AAPTEXTOS and lines and filled areas into AAPLINEAS, replacing what those
// lists held. The columns are taken from left to right whatever their order in the list.
#include <algorithm>

#include "common/dialog_result.h"
#include "common/shell.h"
#include "common/texts.h"
#include "formats/sheet.h"
#include "formats/sheet_editors.h"
#include "formats/table_frames.h"
#include "platform/runtime/strings.h"

namespace formats {

namespace {

constexpr uint32_t kGrey = 12632256;  // red, green and blue 192
// Order of the areas and lines in the grey and striped frames; lines made by addRule have order 0.
constexpr int32_t kBehindTexts = -1;

// These values are stored in NFORMA, so they must stay in step with whatever reads a sheet's
// lines.
enum Shape : int32_t { kStraight = 1, kBox = 2, kFilledBox = 3 };

// Pairs a title with a column that stays in the sheet's own list. The pointer holds only while
// AAPUNTES is not resized or reordered, which is why sorting moves these pairs and not the columns
// themselves.
struct Column {
    const CLFMAPUNTE* column;
    std::string title;
};

// Columns with the same start keep their list order, and each title travels with its column.
void sortByStart(std::vector<Column>& columns) {
    std::stable_sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) {
        return a.column->DCOLUMNA < b.column->DCOLUMNA;
    });
}

// Positions are passed row first, then column. The returned reference lasts only until the next
// line is added to the vector.
CLFMLINEA& addLine(std::vector<CLFMLINEA>& lines, int32_t nShape, double fromRow, double fromColumn,
                   double toRow, double toColumn, int32_t nKind, int32_t nThickness,
                   uint32_t nColor, int32_t nOrder) {
    CLFMLINEA& l = lines.emplace_back();
    l.NFORMA = nShape;
    l.DDESDEFILA = fromRow;
    l.DDESDECOLUMNA = fromColumn;
    l.DHASTAFILA = toRow;
    l.DHASTACOLUMNA = toColumn;
    l.NTIPOLINEA = nKind;
    l.NGROSOR = nThickness;
    l.NCOLOR = nColor;
    l.NORDEN = nOrder;
    return l;
}

// A ruled line of the frame; a thickness of 0 draws nothing.
void addRule(std::vector<CLFMLINEA>& lines, double fromRow, double fromColumn, double toRow,
             double toColumn, int32_t nKind, int32_t nThickness) {
    // Ruled lines are drawn in colour 0, and a negative thickness is skipped just like 0.
    if (nThickness > 0)
        addLine(lines, kStraight, fromRow, fromColumn, toRow, toColumn, nKind, nThickness, 0, 0);
}

// The text takes the column's start and width, so its alignment works within the same space as the
// column's data.
CLFMTEXTO& addHeader(std::vector<CLFMTEXTO>& texts, const Column& c, double row, int32_t nAlign,
                     int32_t nFont, int32_t nBold, int32_t nItalic) {
    CLFMTEXTO& t = texts.emplace_back();
    t.CTEXTO = c.title;
    t.DFILA = row;
    t.DCOLUMNA = c.column->DCOLUMNA;
    t.DANCHO = c.column->DANCHO;
    t.NALINEACION = nAlign;
    t.NFONT = nFont;
    t.NNEGRITA = nBold;
    t.NCURSIVA = nItalic;
    return t;
}

// The caption of a column's field as the document offers it; nothing when it does not.
const std::string* captionOf(const FORMATOHOJA& sheet, const CLFMAPUNTE& column) {
    // ASAPUNTES and ACAPUNTES run in parallel: the position of the field's name in the first is
    // the position of its caption in the second. The length check covers a caption list shorter
    // than the names. The pointer returned leads into the sheet itself.
    auto it = std::find(sheet.ASAPUNTES.begin(), sheet.ASAPUNTES.end(), column.SCAMPO);
    if (it == sheet.ASAPUNTES.end()) return nullptr;
    const auto pos = static_cast<size_t>(it - sheet.ASAPUNTES.begin());
    return pos < sheet.ACAPUNTES.size() ? &sheet.ACAPUNTES[pos].CTEXTO : nullptr;
}

// The columns of the range from left to right, titled by their field's caption as stored, or
// by the text of `missingKey` for a field the document does not offer.
std::vector<Column> titledColumns(std::vector<CLFMAPUNTE>& columns,
                                  const std::vector<size_t>& range, const FORMATOHOJA& sheet,
                                  std::string_view missingKey) {
    std::vector<Column> out;
    for (size_t i : range) {
        const std::string* caption = captionOf(sheet, columns[i]);
        // Unlike the titles made by INIT, captions here keep their trailing blanks, and a missing
        // one is replaced by a visible text.
        out.push_back({&columns[i], caption ? *caption : common::texts::FORM(missingKey)});
    }
    sortByStart(out);
    return out;
}

// Header texts in the columns' own place and alignment, bold in font 3.
std::vector<CLFMTEXTO> boldHeaders(const std::vector<Column>& columns, double row) {
    // The font, bold and italic values equal the defaults of CLGENCUADRO; only the alignment comes
    // from the column.
    std::vector<CLFMTEXTO> texts;
    for (const Column& c : columns)
        addHeader(texts, c, row, c.column->NALINEACION, 3, 2, 1);
    return texts;
}

// The frame's edges 0.6 outside the leftmost column's start and the rightmost one's end.
std::pair<double, double> outerEdges(const std::vector<Column>& columns) {
    // Needs a sorted list that is not empty. Columns starting at 10 and 32, the second 8 wide,
    // give edges 9.4 and 40.6.
    return {columns.front().column->DCOLUMNA - 0.6,
            columns.back().column->DCOLUMNA + columns.back().column->DANCHO + 0.6};
}

}  // namespace

CLGENCUADRO::CLGENCUADRO(const FORMATOHOJA& oSheet, double dHeaderRow, std::optional<int32_t> nFrom,
                         std::optional<int32_t> nTo) {
    INIT(oSheet, dHeaderRow, nFrom, nTo);
}

// A fresh object is assigned first, so settings used before leave no titles or thicknesses behind;
// the row and the distances must therefore be set after it.
CLGENCUADRO& CLGENCUADRO::INIT(const FORMATOHOJA& oSheet, double dHeaderRow,
                               std::optional<int32_t> nFrom, std::optional<int32_t> nTo) {
    *this = CLGENCUADRO();
    DCABFILA = dHeaderRow;
    // The first two distances push the outer edges away from the columns; the third lifts the
    // header text above the header's bottom line.
    DDIFPREVIA = 0.3;
    DDIFFINAL = 0.3;
    DDIFCABECERA = 0.15;
    const int64_t count = static_cast<int64_t>(oSheet.AAPUNTES.size());
    // Bounds outside the list are pulled in here: with 5 columns, 0 to 9 becomes 1 to 5.
    // frameRange refuses the same bounds, and then no frame is made.
    const int64_t from = std::max<int64_t>(nFrom.value_or(1), 1);
    const int64_t to = std::min<int64_t>(nTo.value_or(static_cast<int32_t>(count)), count);
    for (int64_t i = from; i <= to; ++i) {
        const std::string* caption = captionOf(oSheet, oSheet.AAPUNTES[i - 1]);
        // A column without a caption still gets an entry, because GENERARCUADROX matches titles to
        // columns by position.
        ATITULOS.push_back(caption ? rt::rTrim(*caption) : std::string());
    }
    return *this;
}

// Swaps in the finished lists and records the frame's edges. In the grey and striped frames the
// outer lines are drawn 0.5 beyond the edges recorded here.
FORMATOHOJA& FORMATOHOJA::installFrame(std::vector<CLFMTEXTO> texts, std::vector<CLFMLINEA> lines,
                                       double left, double right) {
    AAPTEXTOS = std::move(texts);
    AAPLINEAS = std::move(lines);
    DCUADRODESDECOLUMNA = left;
    DCUADROHASTACOLUMNA = right;
    return *this;
}

// Turns a range counted from 1 into positions counted from 0: 2 to 4 gives 1, 2, 3. A range that
// does not fit whole gives an empty result, as does a sheet without columns, and the callers then
// leave the sheet as it was.
std::vector<size_t> FORMATOHOJA::frameRange(std::optional<int32_t> nFrom,
                                            std::optional<int32_t> nTo) const {
    const int64_t count = static_cast<int64_t>(AAPUNTES.size());
    const int64_t from = nFrom.value_or(1);
    const int64_t to = nTo ? *nTo : count;
    std::vector<size_t> range;
    if (from < 1 || to > count || from > to) return range;
    for (int64_t i = from; i <= to; ++i)
        range.push_back(static_cast<size_t>(i - 1));
    return range;
}

// Draws a header band one row high that ends at DCABFILA, and below it APNUMERO rows of height
// APSALTO. The range must be the one the titles in oGen were made for, since title 0 goes to the
// first column of the range.
FORMATOHOJA& FORMATOHOJA::GENERARCUADROX(const CLGENCUADRO& oGen, std::optional<int32_t> nFrom,
                                         std::optional<int32_t> nTo) {
    const std::vector<size_t> range = frameRange(nFrom, nTo);
    if (range.empty()) return *this;
    const double s = APSALTO;
    const uint32_t n = APNUMERO;

    std::vector<Column> columns;
    // Titles are paired in list order, so this has to happen before the sort. Columns beyond the
    // last title get an empty one.
    for (size_t k = 0; k < range.size(); ++k)
        columns.push_back(
            {&AAPUNTES[range[k]], k < oGen.ATITULOS.size() ? oGen.ATITULOS[k] : std::string()});
    sortByStart(columns);

    // Separators at the middle of the gaps; the edges a little outside the outer columns.
    std::vector<double> x(columns.size());
    x[0] = columns[0].column->DCOLUMNA - oGen.DDIFPREVIA;
    for (size_t i = 1; i < columns.size(); ++i) {
        const double start = columns[i].column->DCOLUMNA;
        const double previousEnd = columns[i - 1].column->DCOLUMNA + columns[i - 1].column->DANCHO;
        // If one column ends at 30 and the next starts at 34, the separator falls at 34 - 4 / 2 =
        // 32. When two columns overlap, the difference is negative and the line lands in the
        // middle of the overlap.
        x[i] = start - (start - previousEnd) / 2;
    }
    const double left = x[0];
    const double right =
        columns.back().column->DCOLUMNA + columns.back().column->DANCHO + oGen.DDIFFINAL;

    std::vector<CLFMTEXTO> texts;
    for (const Column& c : columns)
        addHeader(texts, c, oGen.DCABFILA - oGen.DDIFCABECERA, oGen.NCABALINEACION, oGen.NCABFUENTE,
                  oGen.NCABNEGRITA, oGen.NCABCURSIVA);

    std::vector<CLFMLINEA> lines;
    // With the simple settings, APFILA 10 and APSALTO 1, DCABFILA is 9 and the band runs from 8 to
    // 9.
    const double t0 = oGen.DCABFILA - s;
    const double t1 = oGen.DCABFILA;
    addRule(lines, t0, left, t0, right, oGen.NCABARRIBA, oGen.NCABGARRIBA);
    addRule(lines, t1, left, t1, right, oGen.NCABABAJO, oGen.NCABGABAJO);
    addRule(lines, t0, left, t1, left, oGen.NCABIZQUIERDA, oGen.NCABGIZQUIERDA);
    addRule(lines, t0, right, t1, right, oGen.NCABDERECHA, oGen.NCABGDERECHA);
    for (size_t i = 1; i < x.size(); ++i)
        addRule(lines, t0, x[i], t1, x[i], oGen.NCABINTERIOR, oGen.NCABGINTERIOR);

    // With no detail rows only the header band is drawn.
    if (n > 0) {
        const double bottom = t1 + n * s;
        for (uint32_t i = 1; i < n; ++i)
            addRule(lines, t1 + i * s, left, t1 + i * s, right, oGen.NHINTERIOR, oGen.NGHINTERIOR);
        addRule(lines, bottom, left, bottom, right, oGen.NHABAJO, oGen.NGHABAJO);
        addRule(lines, t1, left, bottom, left, oGen.NVIZQUIERDA, oGen.NGVIZQUIERDA);
        addRule(lines, t1, right, bottom, right, oGen.NVDERECHA, oGen.NGVDERECHA);
        // Position 0 is the left edge, already drawn, so separators start at 1.
        for (size_t i = 1; i < x.size(); ++i)
            addRule(lines, t1, x[i], bottom, x[i], oGen.NVINTERIOR, oGen.NGVINTERIOR);
    }

    return installFrame(std::move(texts), std::move(lines), left, right);
}

// The header's bottom line lies one row above the first detail row, so the first line under the
// header falls exactly on APFILA.
CLGENCUADRO FORMATOHOJA::GENERARCUADROSIMPLEBASE(std::optional<int32_t> nFrom,
                                                 std::optional<int32_t> nTo) {
    return CLGENCUADRO(*this, APFILA - APSALTO, nFrom, nTo);
}

// The same range goes to the settings and to the drawing, which keeps titles and columns matched.
void FORMATOHOJA::GENERARCUADROSIMPLE(std::optional<int32_t> nFrom, std::optional<int32_t> nTo) {
    GENERARCUADROX(GENERARCUADROSIMPLEBASE(nFrom, nTo), nFrom, nTo);
}

// Leaves out the lines between rows, while the outline and the column separators stay.
void FORMATOHOJA::GENERARCUADROSIMPLESS(std::optional<int32_t> nFrom, std::optional<int32_t> nTo) {
    CLGENCUADRO gen = GENERARCUADROSIMPLEBASE(nFrom, nTo);
    gen.NGHINTERIOR = 0;
    GENERARCUADROX(gen, nFrom, nTo);
}

// Every thickness below the header is set to 0, so only the header band is ruled.
void FORMATOHOJA::GENERARCUADROSIMPLESC(std::optional<int32_t> nFrom, std::optional<int32_t> nTo) {
    CLGENCUADRO gen = GENERARCUADROSIMPLEBASE(nFrom, nTo);
    gen.NGHINTERIOR = gen.NGHABAJO = gen.NGVIZQUIERDA = gen.NGVDERECHA = gen.NGVINTERIOR = 0;
    GENERARCUADROX(gen, nFrom, nTo);
}

// The settings come from the sheet editors; without editors, or when they return nothing, the
// result is false and the lists of texts and lines are not replaced here. GR_LIMPIA runs in both
// cases. The frame covers all columns, so the titles must start with the first one in the list.
bool FORMATOHOJA::GENERARCUADRO(QWidget* oOwner) {
    if (AAPUNTES.empty()) return false;
    std::optional<CLGENCUADRO> gen;
    if (SheetEditors* editors = sheetEditors())
        gen = editors->VGENCUADRO(dialogParent(oOwner), *this);
    GR_LIMPIA();
    if (!gen) return false;
    GENERARCUADROX(*gen);
    return true;
}

// Draws a grey header band inside one box around header and rows, without separators.
FORMATOHOJA& FORMATOHOJA::GENERARCUADROCGRIS(std::optional<int32_t> nFrom,
                                             std::optional<int32_t> nTo) {
    const std::vector<size_t> range = frameRange(nFrom, nTo);
    if (range.empty()) return *this;
    const double s = APSALTO;
    const uint32_t n = APNUMERO;

    const std::vector<Column> columns = titledColumns(AAPUNTES, range, *this, "ERRORM");
    std::vector<CLFMTEXTO> texts = boldHeaders(columns, APFILA - s);
    const auto [left, right] = outerEdges(columns);
    std::vector<CLFMLINEA> lines;
    addLine(lines, kFilledBox, APFILA - 2 * s, left, APFILA - s, right, 1, 1, kGrey, kBehindTexts);
    // With APFILA 10, APSALTO 1 and 3 rows, the band runs from 8 to 9 and the box from 7.5 to 7.5
    // + 4 + 0.6 = 12.1, just past the last row at 12.
    const double top = APFILA - 2 * s - 0.5;
    addLine(lines, kBox, top, left - 0.5, top + s * (n + 1) + 0.6, right + 0.5, 1, 1, 0,
            kBehindTexts);

    return installFrame(std::move(texts), std::move(lines), left, right);
}

// Draws three horizontal lines and a coloured stripe behind every other detail row, beginning with
// the first.
FORMATOHOJA& FORMATOHOJA::GENERARCUADROPIJAMA(std::optional<int32_t> nFrom,
                                              std::optional<int32_t> nTo,
                                              std::optional<uint32_t> nColor) {
    const std::vector<size_t> range = frameRange(nFrom, nTo);
    if (range.empty()) return *this;
    const double s = APSALTO;
    const uint32_t n = APNUMERO;
    const double h = APFILA - s - 0.5;  // row of the header texts

    const std::vector<Column> columns = titledColumns(AAPUNTES, range, *this, "ERROR");
    std::vector<CLFMTEXTO> texts = boldHeaders(columns, h);
    const auto [left, right] = outerEdges(columns);
    std::vector<CLFMLINEA> lines;
    // Above the header, below it and below the last row: with APFILA 10, APSALTO 1 and 3 rows, h
    // is 8.5 and the lines are at 7.3, 8.6 and 12.1.
    for (double row : {h - s - 0.2, h + 0.1, h + s * n + 0.6})
        addLine(lines, kStraight, row, left - 0.5, row, right + 0.5, 1, 1, 0, kBehindTexts);
    // The colour is asked for only when none is given; 0 counts as a given colour.
    const uint32_t colour = nColor ? *nColor : CAMBIACOLOR(dialogParent(nullptr), kGrey);
    // In the same example the stripes run from 9.1 to 10.1 and from 11.1 to 12.1, behind the rows
    // at 10 and 12. With an even number of rows the last one has no stripe.
    for (uint32_t i = 1; i <= n; i += 2) {
        const double top = h + s * (i - 1) + 0.6;
        addLine(lines, kFilledBox, top, left - 0.5, top + s, right + 0.5, 1, 1, colour,
                kBehindTexts);
    }

    return installFrame(std::move(texts), std::move(lines), left, right);
}

}  // namespace formats
