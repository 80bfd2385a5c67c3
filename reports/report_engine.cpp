/*
 * Prints a list report from a temporary copy of the caller's data. CREAFICHERO reads the records
 * once into a data table, with running sums, and notes their sequence in AREGISTROS;
 * CALCULAPAGINAS turns that sequence into page plans. IMP_HOJADIFERIDA then places renderTable at
 * a page's first record and lets the sheet print, while FMAPUNTE supplies its rows and FMVARIABLE
 * its titles and sums from the same table. These share the table's position, so each must leave it
 * where the next expects it. SIRELEER still set after CREAFICHERO means there is no usable data.
 */
#include "reports/report_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/arrays.h"
#include "common/engine_failure.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/services.h"
#include "common/texts.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"
#include "printing/preview_launcher.h"

namespace texts = common::texts;

namespace reports {

const char* const kDefaultReportTitle = "Gesti\xF3n QUB\xA0";

namespace {

ReportDialogOpener& dialogOpener() {
    // A function static is built at first use, so the opener exists even if another file's static
    // initialiser asks for it.
    static ReportDialogOpener opener;
    return opener;
}
const common::ResetRegistration resetOpener([] { dialogOpener() = {}; });

// The code of a record call-back's answer; nothing for an answer that is neither a number nor
// an array starting with one (the pass then ends instead of reading forever).
std::optional<int64_t> recordCode(const rt::Value& v) {
    if (v.isNumeric()) return v.asInt();
    if (v.isArray() && v.len() >= 1 && v[1].isNumeric()) return v[1].asInt();
    return std::nullopt;
}

// The digits before the point of an amount's picture: as many as the column's field holds,
// twelve at least.
int amountDigits(const CLCOLREPORT& c) {
    const int decimals = std::max(0, c.MIRADECIMALES());
    // A field 18 wide with 2 decimals has 15 digits before the point; one 14 wide has 11 and is
    // raised to 12.
    return std::max(12, static_cast<int>(c.NANCHODBF) - (decimals > 0 ? decimals + 1 : 0));
}

// The decimals of a summed column's running sum in the data table, 18 characters wide.
int sumDecimals(const CLCOLREPORT& c) {
    return std::clamp(c.MIRADECIMALES(), 2, 15);
}

// The digits before the point of a running sum's picture: as many as its field holds.
int sumDigits(const CLCOLREPORT& c) {
    // Of the 18 characters one is the point, so 2 decimals leave 15 digits.
    return std::max(amountDigits(c), 17 - sumDecimals(c));
}

// The character width of printed column k in the data table, kept within what a table holds.
// An amount is never cut there: its exports read it back, and the page shows the overflow mark
// where the column is too narrow for it. Its text is at most the whole picture, with its sign,
// or the plain digits of any amount under a thousand billion, with their sign and decimals.
int dataWidth(const CLCOLREPORT& c) {
    const int fromMm = static_cast<int>(std::floor(c.DANCHO / kMmPerCharacter));
    int width = std::max(static_cast<int>(c.NANCHODBF), fromMm);
    if (c.CTIPO == "N" || c.CTIPO == "S") {
        const int decimals = std::max(0, c.MIRADECIMALES());
        const int decimalPart = decimals > 0 ? decimals + 1 : 0;
        const int digits = amountDigits(c);
        // Worked for a numeric column 10 wide, 17.5 mm and 2 decimals: both first widths are 10,
        // the plain text needs 17 + 3 = 20 and the picture 1 + 12 + 3 + 3 = 19, so the field gets
        // 20.
        width = std::max({width, 17 + decimalPart, 1 + digits + (digits - 1) / 3 + decimalPart});
    }
    return std::clamp(width, 1, 254);
}

std::string fieldName(char prefix, size_t k) {
    return std::string(1, prefix) + std::to_string(k);
}

}  // namespace

void setReportDialogOpener(ReportDialogOpener opener) {
    dialogOpener() = std::move(opener);
}

bool reportDialogInstalled() {
    return static_cast<bool>(dialogOpener());
}

void JFORMREPORT(ReportRequest request) {
    // Without an installed opener the request is dropped without a message; reportDialogInstalled
    // tells beforehand.
    if (dialogOpener()) dialogOpener()(std::move(request));
}

// The function keeps a reference, so the table must outlive it. Its answers are the codes
// CREAFICHERO reads: 1 for a record, 0 for the end.
std::function<rt::Value(bool lFirst)> everyRecord(data::JSERVER& table) {
    return [&table](bool lFirst) {
        if (lFirst)
            table.GOTOP();
        else
            table.SKIP(1);
        return rt::Value(table.EOF_() ? 0 : 1);
    };
}

void applyRequest(ReportEngine& e, ReportRequest r) {
    e.OWINDOW = r.oOwner;
    e.OSERVER = r.oServer;
    e.LSERVER = true;
    e.SNUEVOREGISTRO = std::move(r.symNextRecord);
    e.SFUNCION = std::move(r.symValue);
    e.CTITULOGENERAL = rt::allTrim(r.cGeneralTitle);
    e.CTITULOTRABAJO = rt::allTrim(r.cJobTitle);
    e.NTRABAJO = r.nJob;
    e.ACOLUMNAS = std::move(r.aColumns);
    e.SIDCONREGISTRO = r.lDconPerRecord;
    e.SISINLINEAS = r.lNoLines;
    e.OBJPADRE = r.oCaller;
    e.NAUTDECIMALES = static_cast<uint32_t>(companyDecimals());
    e.DSEPAPUNTES = 0.3;
    // Looks at e.ACOLUMNAS because the request's own list was moved away above. Only the last
    // column's level is tested, so a caller with several levels has to put a column above level 1
    // last.
    e.SIMULTINIVEL = !e.ACOLUMNAS.empty() && e.ACOLUMNAS.back().NNIVEL > 1;
}

ReportEngine::ReportEngine() {
    CFICHERODATOS = data::DBFTEMPORALBASE();
    CFICHEROTOTALES = data::DBFTEMPORALBASE();
}

ReportEngine::~ReportEngine() {
    closeRendering();
}

// Goes through two 1-based steps: with ASELIMPRIMIR {4, 2}, printed(1) is ACOLUMNAS[3]. A k of 0
// wraps to a huge index, so at() throws instead of reading outside the list.
CLCOLREPORT& ReportEngine::printed(size_t k) {
    return ACOLUMNAS.at(static_cast<size_t>(ASELIMPRIMIR.at(k - 1)) - 1);
}
const CLCOLREPORT& ReportEngine::printed(size_t k) const {
    return ACOLUMNAS.at(static_cast<size_t>(ASELIMPRIMIR.at(k - 1)) - 1);
}

bool ReportEngine::NOMISMONIVEL(size_t i, size_t j) const {
    // Rows are looked up only with several levels; with one level the answer is false whatever i
    // and j are.
    return SIMULTINIVEL && printed(i).NNIVEL != printed(j).NNIVEL;
}

void ReportEngine::RECOLOCASEGUNNIVEL() {
    if (!SIMULTINIVEL) return;
    auto level = [this](int32_t col) { return ACOLUMNAS.at(static_cast<size_t>(col) - 1).NNIVEL; };
    // Stable, so the user's order inside a level survives. Only column numbers move here; whoever
    // keeps rows beside them must rebuild those, as regroup does.
    std::stable_sort(ASELIMPRIMIR.begin(), ASELIMPRIMIR.end(),
                     [&](int32_t a, int32_t b) { return level(a) < level(b); });
    std::stable_sort(ASELDISPONIBLES.begin(), ASELDISPONIBLES.end(),
                     [&](const auto& a, const auto& b) { return level(a.first) < level(b.first); });
}

std::string ReportEngine::COMPRUEBADCON(const std::string& cDcon) const {
    std::vector<Directive> dcon = LEEDCON(cDcon);
    bool changed = false;
    for (Directive& d : dcon) {
        if (d.number == 0) continue;
        // Only these codes carry a column number. The number of LI, LE or LD means something else
        // and must pass unchanged.
        if (d.code != "AI" && d.code != "AD" && d.code != "AC" && d.code != "MT" && d.code != "CA")
            continue;
        // Turns the caller's column number into its printed position: with ASELIMPRIMIR {4, 2}, 4
        // becomes 1 and 3 becomes 0.
        const auto it = std::find(ASELIMPRIMIR.begin(), ASELIMPRIMIR.end(), d.number);
        // A column that is not printed must not act on whatever prints at its number: 0 is
        // ignored by the renderer.
        d.number =
            it == ASELIMPRIMIR.end() ? 0 : static_cast<int32_t>(it - ASELIMPRIMIR.begin()) + 1;
        changed = true;
    }
    return changed ? GRABADCON(dcon) : cDcon;
}

std::string ReportEngine::numberText(const CLCOLREPORT& c, double v, int digits) const {
    const int d = c.MIRADECIMALES();
    // An amount beyond every field (a sum that outgrew its own) shows as the overflow mark.
    if (c.SIPUNTOS || !std::isfinite(v)) return rt::lTrim(CPNUMERO(rt::Value(v), 18, d, digits));
    // Without thousands marks the plain text is enough, with the installation's decimal sign in
    // place of the point.
    return rt::strTran(rt::fixedText(v, d), ".", GSIGNODECIMAL);
}

namespace {

// The running sum of summed column c in the current record of t. A sum that outgrew its field
// was stored as the overflow mark, which reads 0: it is infinite here, so that it shows as the
// overflow mark and is exported as one, never as 0.
double storedSum(const data::JSERVER& t, const CLCOLREPORT& c) {
    const int pos = static_cast<int>(c.NSUMAR);
    if (t.area().fieldText(pos).find('*') != std::string::npos) return HUGE_VAL;
    return t.FIELDGET(pos).asNumber();
}

}  // namespace

void ReportEngine::showError(const std::string& key) const {
    MUESTRAERROR(OWINDOW, texts::FORM(key));
}

// ------------------------------------------------------------------------------------------
// Data and totals tables

void ReportEngine::CREAFICHERO() {
    // Called before SIRELEER is tested, so that a change made by ending the edit still counts for
    // this reading.
    if (STOPEDIT) STOPEDIT();
    if (!SIRELEER || ASELIMPRIMIR.empty()) return;
    // The rendering table is opened on the same data file that is created anew below, so it has to
    // be closed first.
    closeRendering();
    MENSESPERA(OWINDOW, texts::FORM("LEYENDO_INFORMACION_IMPRIMIR"), true, 0);

    const size_t n = ASELIMPRIMIR.size();
    std::vector<dbf::FieldDef> structure;
    // The text fields come first, so field k of the table is printed column k; FMAPUNTE reads them
    // by that number.
    for (size_t k = 1; k <= n; ++k)
        structure.push_back({fieldName('C', k), 'C', dataWidth(printed(k)), 0});
    for (size_t k = 1; k <= n; ++k) {
        CLCOLREPORT& c = printed(k);
        c.runningSum.restart(c.MIRADECIMALES());
        c.NSUMAR = 0;
        if (c.SISUMAR && (c.CTIPO == "N" || c.CTIPO == "S")) {
            structure.push_back({fieldName('N', k), 'N', 18, sumDecimals(c)});
            // NSUMAR is the sum field's 1-based position, and 0 means no sum. With three columns
            // and only the third summed, its sum is field 4.
            c.NSUMAR = static_cast<uint32_t>(structure.size());
        }
    }
    structure.push_back({"SIDCON", 'L', 1, 0});
    structure.push_back({"DCON", 'M', 10, 0});

    std::unique_ptr<data::JSERVER> table;
    try {
        dbf::WorkArea::create(data::tablePath(CFICHERODATOS), structure);
        table = std::make_unique<data::JSERVER>(CFICHERODATOS);
    } catch (const std::exception& e) {
        // Leaves with SIRELEER still set, which tells the callers that nothing can be printed.
        FINMENSESPERA();
        MUESTRAERROR(OWINDOW, common::loggedEngineFailure(e));
        return;
    }
    // Each entry is a run of records: "RG" with the number of data rows, or a control code with 1.
    // It starts with an empty "RG" run so that the first row has a run to count in.
    AREGISTROS = {{"RG", 0}};
    if (OSERVER) MENSESPERATOTAL(static_cast<int32_t>(OSERVER->ORDERKEYCOUNT()));

    const std::string yes = texts::FORM("SI"), no = texts::FORM("NO");
    bool first = true;
    int64_t position = 0;
    bool cancelled = false;
    while (true) {
        if (MENSESPERACANCELADO()) {
            cancelled = true;
            break;
        }
        MENSESPERAPOSICION(++position);
        // Without a call-back the answer is 0, which ends the pass at once and gives an empty
        // report.
        const rt::Value answer = SNUEVOREGISTRO ? SNUEVOREGISTRO(first) : rt::Value(0);
        first = false;
        const std::optional<int64_t> code = recordCode(answer);
        if (!code || *code == 0) break;
        // Control records are appended like rows, so the counts in AREGISTROS add up to the record
        // numbers that the page plans use.
        table->APPEND();
        table->FIELDPUT("SIDCON", rt::Value(*code == 2));
        if (*code == 2) {
            const std::string text =
                answer.isArray() && answer.len() >= 2 ? answer[2].asString() : std::string();
            // The first two letters of the control text name the run, and a new row run opens
            // behind it: 3 rows, "LI" and 2 rows give RG 3, LI 1, RG 2.
            AREGISTROS.emplace_back(rt::left(text, 2), 1);
            AREGISTROS.emplace_back("RG", 0);
            if (!text.empty()) table->FIELDPUT("DCON", rt::Value(COMPRUEBADCON(text)));
            // A control record repeats the sums so far, because FMVARIABLE reads the record before
            // the current one, whatever its kind.
            for (size_t k = 1; k <= n; ++k)
                if (printed(k).NSUMAR)
                    table->FIELDPUT(static_cast<int>(printed(k).NSUMAR),
                                    rt::Value(printed(k).runningSum.value()));
            continue;
        }
        // A row with code 50 prints but stays out of the sums; with 51 the sums start again at
        // this row.
        const bool included = *code != 50;
        const bool restart = *code == 51;
        ++AREGISTROS.back().second;
        for (size_t k = 1; k <= n; ++k) {
            CLCOLREPORT& c = printed(k);
            rt::Value v;
            if (c.SICAMPO) {
                // A field column reads the caller's table, and any other asks SFUNCION. When the
                // source is not there the value stays empty and prints as its type's blank, zero
                // or no.
                if (OSERVER) v = OSERVER->FIELDGET(c.SCLAVE.name);
            } else if (SFUNCION) {
                v = SFUNCION(c.SCLAVE, *this);
            }
            std::string text;
            if (c.CTIPO == "N" || c.CTIPO == "S") {
                const double x = v.isNumeric() ? v.asNumber() : 0.0;
                text = c.CTIPO == "S" ? PONDEC(x, c.MIRADECIMALES())
                                      : numberText(c, x, amountDigits(c));
                if (c.NSUMAR) {
                    // Restarted before the amount is added, so the new sum begins with this row's
                    // own amount.
                    if (restart) c.runningSum.restart(c.MIRADECIMALES());
                    if (included) c.runningSum.add(x);
                    // Stored in every row, so that the sum up to any point of the report can be
                    // read back without adding again.
                    table->FIELDPUT(static_cast<int>(c.NSUMAR), rt::Value(c.runningSum.value()));
                }
            } else if (c.CTIPO == "L") {
                text = v.asLogical() ? yes : no;
            } else if (c.CTIPO == "F") {
                text = v.isDate() && !v.asDate().isEmpty() ? rt::dtoc(v.asDate()) : std::string();
            } else if (c.CTIPO == "C" || c.CTIPO == "M") {
                text = v.isString() ? v.asString() : std::string();
            }
            table->FIELDPUT(static_cast<int>(k), rt::Value(rt::left(text, dataWidth(c))));
        }
        if (SIDCONREGISTRO && SFUNCION) {
            const rt::Value dcon = SFUNCION(rt::Symbol{"DCON"}, *this);
            // The numbers in the text are the caller's columns and must be translated before they
            // are stored, since FMAPUNTE takes them as printed positions.
            if (dcon.isString() && !dcon.asString().empty())
                table->FIELDPUT("DCON", rt::Value(COMPRUEBADCON(dcon.asString())));
        }
    }

    std::vector<size_t> summed;
    for (size_t k = 1; k <= n; ++k)
        if (printed(k).NSUMAR) summed.push_back(k);
    AREGISTROSTOT = {{"RG", 0}};
    if (!cancelled && !summed.empty()) {
        try {
            // The last record, row or control, holds the final sums; an empty table gives totals
            // of 0.
            if (table->LASTREC() > 0) table->GOBOTTOM();
            std::vector<std::string> texts;
            size_t width = 20;
            for (size_t k : summed) {
                const CLCOLREPORT& c = printed(k);
                const double sum = table->LASTREC() > 0 ? storedSum(*table, c) : 0.0;
                // The texts are made before the table, because the longest of them sets the width
                // of its TOTAL field.
                texts.push_back(CPNUMERO(rt::Value(sum), 20, c.MIRADECIMALES(), sumDigits(c)));
                width = std::max(width, texts.back().size());
            }
            // A total wider than the usual twenty characters widens its field, never cut.
            dbf::WorkArea::create(data::tablePath(CFICHEROTOTALES),
                                  {{"CONCEPTO", 'C', 30, 0},
                                   {"TOTAL", 'C', static_cast<int>(width), 0},
                                   {"DCON", 'M', 10, 0},
                                   {"SIDCON", 'L', 1, 0}});
            data::JSERVER totals(CFICHEROTOTALES);
            for (size_t i = 0; i < summed.size(); ++i) {
                totals.APPEND();
                totals.FIELDPUT("CONCEPTO", rt::Value(printed(summed[i]).CCABECERA));
                totals.FIELDPUT("TOTAL", rt::Value(texts[i]));
            }
            // IMPRIMIRTOTALES takes the number of totals lines from this one run.
            AREGISTROSTOT = {{"RG", static_cast<int64_t>(summed.size())}};
            totals.CLOSE();
        } catch (const std::exception& e) {
            MUESTRAERROR(OWINDOW, common::loggedEngineFailure(e));
            cancelled = true;
        }
    }
    table->CLOSE();
    FINMENSESPERA();
    // Cleared only by a complete reading. After a cancel or a failed totals table it stays set, so
    // the callers stop and the next call reads again.
    SIRELEER = cancelled;
}

// ------------------------------------------------------------------------------------------
// Pagination

void ReportEngine::CALCULAPAGINAS() {
    pages.clear();
    pageCount = 0;
    size_t a = 1;
    for (size_t i = 1; i <= AREGISTROS.size(); ++i) {
        // "SP" ends a section, and the next one starts on a new page. The "SP" record itself
        // belongs to the section it closes, so its record number is not lost.
        if (AREGISTROS[i - 1].first == "SP") {
            CALCULAPAGINAS1(a, i);
            a = i + 1;
        }
    }
    CALCULAPAGINAS1(a, AREGISTROS.size());
    int64_t first = 1;
    // The first record of each page is the running sum of those before: pages of 52 and 10 records
    // start at 1 and 53.
    for (PagePlan& p : pages) {
        p.first = first;
        first += p.records;
    }
    pageCount = static_cast<int64_t>(pages.size());
}

void ReportEngine::CALCULAPAGINAS1(size_t nFrom, size_t nTo) {
    if (nFrom > nTo) return;
    // A section gets its page before any row is counted, so a report without rows still has one
    // page.
    pages.push_back({});
    for (size_t i = nFrom; i <= nTo; ++i) {
        const auto& [kind, count] = AREGISTROS[i - 1];
        // Records and rows are counted apart: an "LI" record takes one printed row, as FMAPUNTE
        // returns a row for it, while other control records belong to the page without using its
        // height.
        if (kind == "RG")
            CALCULAPAGINAS2(count);
        else if (kind == "LI")
            CALCULAPAGINAS2(1);
        else
            ++pages.back().records;
    }
}

// Fills the current page and spreads the rest: with L = 52, 50 rows used and n = 110, 2 go here,
// two full pages follow and a last page gets 4.
void ReportEngine::CALCULAPAGINAS2(int64_t n) {
    const int64_t L = linesPerPage;
    // Must not be used after the push_back calls below, which can move the pages in memory.
    PagePlan& current = pages.back();
    const int64_t room = std::max<int64_t>(0, L - current.rows);
    if (n <= room) {
        current.records += n;
        current.rows += n;
        return;
    }
    current.records += room;
    current.rows += room;
    n -= room;
    // Guards the divisions below: without lines per page no further page can be filled.
    if (L <= 0) return;
    for (int64_t i = 0; i < n / L; ++i)
        pages.push_back({L, L, 0});
    if (n % L > 0) pages.push_back({n % L, n % L, 0});
}

// ------------------------------------------------------------------------------------------
// Printing and preview

std::string ReportEngine::previewTitle() const {
    if (!rt::allTrim(CTITULOTRABAJO).empty()) return rt::allTrim(CTITULOTRABAJO);
    if (!rt::allTrim(CTITULOGENERAL).empty()) return rt::allTrim(CTITULOGENERAL);
    return kDefaultReportTitle;
}

// Does nothing when no table is open, so it can run before each new reading and again in the
// destructor.
void ReportEngine::closeRendering() {
    if (renderTable) {
        renderTable->CLOSE();
        renderTable.reset();
    }
}

bool ReportEngine::IMPRIMIRDIFERIDO(int32_t nCommand) {
    if (ASELIMPRIMIR.empty()) {
        showError("NO_HAY_NINGUNA_COLUMNA_IMPRIMIR");
        return false;
    }
    CREAFICHERO();
    // Nothing was read, by cancel or failure, yet the answer is true: false is kept for a report
    // without columns.
    if (SIRELEER) return true;
    MENSESPERA(OWINDOW, texts::FORM("PREPARANDO_IMPRESION"), false, 0);
    sheetColumns.clear();
    // These point into ACOLUMNAS, so that vector must not grow or be replaced while the sheet is
    // in use.
    for (size_t k = 1; k <= ASELIMPRIMIR.size(); ++k)
        sheetColumns.push_back(&printed(k));
    buildSheet(preformatText());
    // Kept apart from the sheet because IMP_HOJADIFERIDA overwrites APNUMERO with each page's own
    // row count.
    linesPerPage = sheet->APNUMERO;
    CALCULAPAGINAS();
    // A first page of "5" gives an offset of 4, so page 1 prints as 5. With 3 pages the total is
    // then 7, unless the user gave one.
    pageOffset = static_cast<int64_t>(rt::val(CPAGINAINICIAL)) - 1;
    const int64_t given = static_cast<int64_t>(rt::val(CTOTALPAGINAS));
    totalPages = given != 0 ? given : pageOffset + pageCount;

    renderTable = std::make_unique<data::JSERVER>(CFICHERODATOS);
    std::unique_ptr<data::JSERVER> pageTable = CREADBHOJA();
    bool cancelled = false;
    // Printing needs the text of every page now, and so does a report with control text per
    // record. Otherwise a preview renders only page 1 here and the others get empty entries, which
    // IMP_HOJADIFERIDA can fill later.
    if (nCommand == 100 || SIDCONREGISTRO) {
        MENSESPERA(OWINDOW, texts::FORM("GENERANDO_IMPRESION"), true,
                   static_cast<int32_t>(pageCount));
        slowFirstPage = false;
        for (int64_t j = 1; j <= pageCount; ++j) {
            MENSESPERAPOSICION(j);
            if (MENSESPERACANCELADO()) {
                cancelled = true;
                break;
            }
            MASHOJA(*pageTable, IMP_HOJADIFERIDA(OWINDOW, j, true));
        }
    } else {
        const auto start = std::chrono::steady_clock::now();
        MASHOJA(*pageTable, IMP_HOJADIFERIDA(OWINDOW, 1, true));
        // A first page that took over 200 ms makes later single pages show a wait message.
        slowFirstPage = std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200);
        for (int64_t j = 2; j <= pageCount; ++j)
            MASHOJA(*pageTable, std::nullopt);
    }
    FINMENSESPERA();

    const std::string title = previewTitle();
    if (nCommand == 105) {
        printing::showPreview({OWINDOW, title, pageTable.get(), OJPRINT, this});
    } else if (!cancelled) {
        if (OJPRINT) {
            IMPRIMEHOJAS(OWINDOW, *OJPRINT, *pageTable, this);
        } else {
            JPRINT defaultPrinter;
            IMPRIMEHOJAS(OWINDOW, defaultPrinter, *pageTable, this);
        }
    }
    // Closed only after the preview or the printing, because IMP_HOJADIFERIDA returns nothing once
    // the table is gone.
    closeRendering();
    if (sheet) sheet->IMPRIMERECUPERAAPUNTES();
    pageTable->CLOSE();
    return true;
}

std::optional<std::string> ReportEngine::IMP_HOJADIFERIDA(QWidget* oWindow, int64_t nPage,
                                                          bool lSilent) {
    if (!sheet || !renderTable || nPage < 1 || nPage > pageCount) return std::nullopt;
    const bool wait = slowFirstPage && !lSilent;
    if (wait) MENSESPERA(oWindow, texts::FORM("LEYENDO_HOJA", std::to_string(nPage)), false, 0);
    const PagePlan& page = pages[static_cast<size_t>(nPage - 1)];
    // An empty page planned behind the last record has no record to go to; the table is put at its
    // end instead, where FMAPUNTE answers with blank texts.
    if (page.first <= renderTable->LASTREC())
        renderTable->GOTO(page.first);
    else
        renderTable->GOBOTTOM(), renderTable->SKIP(1);
    // A short page asks for just its own rows, so the sheet does not read on into the next page's
    // records.
    sheet->APNUMERO = static_cast<uint32_t>(page.rows);
    adjustPage(nPage, pageCount);
    std::string text = sheet->IMPRIMEVDIF(static_cast<int32_t>(page.rows), 0,
                                          static_cast<int32_t>(nPage + pageOffset),
                                          static_cast<int32_t>(totalPages));
    // Control records after the page's last row are never asked for a row; a header change
    // among them still holds from the next page on.
    data::JSERVER& t = *renderTable;
    for (; !t.EOF_() && t.RECNO() < page.first + page.records; t.SKIP(1))
        if (t.FIELDGET("SIDCON").asLogical()) changeHeader(t.FIELDGET("DCON").asString());
    if (wait) FINMENSESPERA();
    return text;
}

void ReportEngine::changeHeader(const Directive& d) {
    const std::vector<formats::CLFMAPUNTE>& columns = sheet->AAPUNTES;
    // Only "CA" with the number of a printed column acts. The 0 that COMPRUEBADCON gives to
    // columns not printed is stopped here.
    if (d.code != "CA" || d.number < 1 || static_cast<size_t>(d.number) > columns.size()) return;
    const std::string header = rt::allTrim(d.text);
    const size_t i = static_cast<size_t>(d.number) - 1;
    // The header is held twice, in the column's text and in the captions tied to the same SCAMPO,
    // and both must change. The change stays in the sheet for the rows and pages after it.
    if (i < sheet->AAPTEXTOS.size()) sheet->AAPTEXTOS[i].CTEXTO = header;
    for (formats::CLAPUFORM& caption : sheet->ACAPUNTES)
        if (caption.SCAMPO == columns[i].SCAMPO) caption.CTEXTO = header;
}

void ReportEngine::changeHeader(const std::string& cDcon) {
    const std::vector<Directive> dcon = LEEDCON(cDcon);
    if (!dcon.empty()) changeHeader(dcon.front());
}

rt::Value ReportEngine::FMAPUNTE(const std::vector<formats::FieldRequest>& aFields, int32_t nRow) {
    if (printingTotals) return FMAPUNTETOTALES(aFields, nRow);
    std::vector<std::string> texts(aFields.size());
    // Undoes what the previous row's control text did to the columns, so that its alignment or
    // bold holds for one row only.
    sheet->IMPRIMERECUPERAAPUNTES();
    data::JSERVER& t = *renderTable;
    auto result = [&] {
        rt::Value out = rt::Value::array();
        for (std::string& s : texts)
            out.add(rt::Value(std::move(s)));
        return out;
    };
    // Control records that take no row (header changes, unknown codes) act and are passed over;
    // the next record fills this row.
    // The record after a header change fills its row without acting on its own control text.
    bool afterHeaderChange = false;
    while (!t.EOF_() && t.FIELDGET("SIDCON").asLogical()) {
        const std::vector<Directive> dcon = LEEDCON(t.FIELDGET("DCON").asString());
        const Directive d = dcon.empty() ? Directive{} : dcon.front();
        // Uses up one row, as CALCULAPAGINAS1 counted it: the texts stay blank, and a line is
        // drawn unless the number is 999.
        if (d.code == "LI") {
            if (d.number != 999) sheet->IMPRIMEMASLINEA(nRow, d.number, "M");
            t.SKIP(1);
            return result();
        }
        changeHeader(d);
        afterHeaderChange = afterHeaderChange || d.code == "CA";
        t.SKIP(1);
    }
    if (t.EOF_()) return result();

    // The blanks asked for by "MT" wait here until the texts are read and every alignment of the
    // row is settled.
    std::vector<std::pair<size_t, double>> indents;
    const std::vector<Directive> dcon =
        afterHeaderChange ? std::vector<Directive>() : LEEDCON(t.FIELDGET("DCON").asString());
    const size_t count = sheet->AAPUNTES.size();
    if (!dcon.empty()) {
        // Saved before the first change, so that the restore at the start of the next row has the
        // original attributes.
        sheet->IMPRIMEGUARDAAPUNTES();
        for (const Directive& d : dcon) {
            // The numbers are printed positions already; 0, for a column that is not printed,
            // fails this test and is ignored.
            const bool inRange = d.number >= 1 && static_cast<size_t>(d.number) <= count;
            const size_t i = inRange ? static_cast<size_t>(d.number) - 1 : 0;
            if (d.code == "AI" && inRange)
                sheet->AAPUNTES[i].NALINEACION = 2;
            else if (d.code == "AD" && inRange)
                sheet->AAPUNTES[i].NALINEACION = 1;
            else if (d.code == "AC" && inRange)
                sheet->AAPUNTES[i].NALINEACION = 3;
            else if (d.code == "MT" && inRange)
                indents.emplace_back(i, rt::val(d.text));
            else if (d.code == "NE")
                for (formats::CLFMAPUNTE& a : sheet->AAPUNTES)
                    a.NNEGRITA = 2;
            else if (d.code == "LE")
                sheet->IMPRIMEMASLINEA(nRow, d.number, "A");
            else if (d.code == "LD")
                sheet->IMPRIMEMASLINEA(nRow, d.number, "D");
        }
    }
    for (size_t i = 0; i < aFields.size(); ++i) {
        // A request marked "S" moves on to the next record, so one printed row can draw on several
        // records; field i + 1 is then read from the new one.
        if (aFields[i].CCAMBIOREGISTRO == "S") t.SKIP(1);
        if (t.EOF_() || static_cast<int>(i + 1) > static_cast<int>(sheetColumns.size())) continue;
        texts[i] = rt::allTrim(t.FIELDGET(static_cast<int>(i + 1)).asString());
    }
    // Leaves the table on the record of the next row, so rows have to be asked for in order.
    // FMVARIABLE counts on this when it looks one record back.
    t.SKIP(1);
    for (const auto& [i, blanks] : indents) {
        if (i >= texts.size()) continue;
        // The blanks go on the side the text is aligned to, which pushes it inwards: 4 blanks
        // stand before a left-aligned text and after a right-aligned one. Centred text gets none,
        // and a negative count gives none.
        const std::string pad = rt::space(static_cast<size_t>(std::max(0.0, blanks)));
        const int32_t align = i < count ? sheet->AAPUNTES[i].NALINEACION : 1;
        texts[i] = rt::allTrim(texts[i]);
        if (align == 1)
            texts[i] += pad;
        else if (align != 3)
            texts[i] = pad + texts[i];
    }
    return result();
}

rt::Value ReportEngine::FMVARIABLE(const std::string& cName) {
    if (cName == "TITTRABAJO") {
        std::string title = CTITULOTRABAJO;
        if (printingTotals) title += " " + texts::FORM("TOTALES");
        // A semicolon in a title stands for a line break.
        return rt::Value(rt::strTran(title, ";", "\r\n"));
    }
    if (cName == "TITGENERAL") return rt::Value(rt::strTran(CTITULOGENERAL, ";", "\r\n"));
    if (cName == "FECHA") return rt::Value(CFECHA);
    if (cName.rfind("S_", 0) == 0 && renderTable) {
        // "S_3" asks for the sum of the third printed column; a number outside the printed columns
        // or a column without a sum gives an empty text.
        const int64_t k = static_cast<int64_t>(rt::val(cName.substr(2)));
        if (k < 1 || static_cast<size_t>(k) > ASELIMPRIMIR.size()) return rt::Value("");
        const CLCOLREPORT& c = printed(static_cast<size_t>(k));
        if (c.NSUMAR == 0) return rt::Value("");
        data::JSERVER& t = *renderTable;
        double v = 0.0;
        if (t.LASTREC() > 0) {
            // The table already stands one record past the last row printed, so the sum so far is
            // in the record before, or in the last record at the end. Before the first record the
            // sum is 0.
            const bool atEnd = t.EOF_();
            if (atEnd)
                t.GOBOTTOM();
            else
                t.SKIP(-1);
            if (!t.BOF()) v = storedSum(t, c);
            // Puts the table back exactly where it was; otherwise the next row would be skipped or
            // printed twice.
            if (atEnd)
                t.SKIP(1);
            else if (t.BOF())
                t.GOTOP();
            else
                t.SKIP(1);
        }
        std::string text = numberText(c, v, sumDigits(c));
        if (c.SIPUNTOS) text = rt::lTrim(text);
        if (rt::allTrim(text).empty()) {
            const int d = c.MIRADECIMALES();
            // A sum that comes out blank is written as a zero with its decimals: for 2 decimals
            // "0", the decimal sign and "00".
            text = d > 0 ? "0" + GSIGNODECIMAL + std::string(static_cast<size_t>(d), '0') : "0";
        }
        return rt::Value(text);
    }
    return rt::Value("");
}

// ------------------------------------------------------------------------------------------
// Totals sheet

rt::Value ReportEngine::FMAPUNTETOTALES(const std::vector<formats::FieldRequest>& aFields,
                                        int32_t /*nRow*/) {
    rt::Value out = rt::Value::array();
    data::JSERVER& t = *renderTable;
    for (size_t i = 0; i < aFields.size(); ++i) {
        if (aFields[i].CCAMBIOREGISTRO == "S") t.SKIP(1);
        // Only the concept and the total are printed; further requests and rows past the end get
        // empty texts.
        out.add(rt::Value(t.EOF_() || i >= 2
                              ? std::string()
                              : rt::allTrim(t.FIELDGET(static_cast<int>(i + 1)).asString())));
    }
    t.SKIP(1);
    return out;
}

// Uses the same reading as the list itself, so the data is read again only if SIRELEER asks for
// it.
void ReportEngine::IMPRIMIRTOTALES() {
    CREAFICHERO();
    if (SIRELEER) return;
    const int64_t t = AREGISTROSTOT.empty() ? 0 : AREGISTROSTOT.front().second;
    if (t == 0) {
        showError("NO_HAY_NINGUNA_COLUMNA_MARCADA_PARA_SUMAR");
        return;
    }
    // The columns live in a member because sheetColumns keeps pointers to them. The list gets its
    // full size before the references below are taken, as growing it later would break them.
    totalsColumns_.assign(2, CLCOLREPORT());
    CLCOLREPORT& conceptColumn = totalsColumns_[0];
    conceptColumn.SICAMPO = true;
    conceptColumn.SCLAVE = rt::Symbol{"CONCEPTO"};
    conceptColumn.CDESCRIPCION = texts::FORM("IMP_D_CONCEPTO");
    conceptColumn.CCABECERA = texts::FORM("IMP_C_CONCEPTO");
    conceptColumn.CTIPO = "C";
    conceptColumn.DANCHO = 74;
    conceptColumn.NANCHODBF = 64;
    conceptColumn.NALINEACION = 2;
    conceptColumn.SIPORDEFECTO = true;
    CLCOLREPORT& total = totalsColumns_[1];
    total.SCLAVE = rt::Symbol{"TOTAL"};
    total.CDESCRIPCION = texts::FORM("IMP_D_TOTAL");
    total.CCABECERA = texts::FORM("IMP_C_TOTAL");
    total.CTIPO = "N";
    total.NDECIMALES = -1;
    total.SIPUNTOS = true;
    total.DANCHO = 24;
    total.NANCHODBF = 14;
    total.NALINEACION = 1;
    total.SIPORDEFECTO = true;
    sheetColumns = {&conceptColumn, &total};

    // Set before the sheet is built: the totals sheet is laid out as one level.
    printingTotals = true;
    buildSheet(preformatText());
    const int64_t L = sheet->APNUMERO;
    std::unique_ptr<data::JSERVER> pageTable = CREADBHOJA();
    // Rounds up: 60 totals at 52 lines need 2 pages, the second with 60 - 52 = 8 rows. Without
    // lines per page everything goes on one page.
    const int64_t g = L <= 0 ? 1 : t / L + (t % L > 0 ? 1 : 0);
    // Swaps the data table for the totals table, from which FMAPUNTETOTALES reads.
    closeRendering();
    renderTable = std::make_unique<data::JSERVER>(CFICHEROTOTALES);
    renderTable->GOTOP();
    const int64_t R = static_cast<int64_t>(rt::val(CPAGINAINICIAL)) - 1;
    const int64_t given = static_cast<int64_t>(rt::val(CTOTALPAGINAS));
    // Numbered as in IMPRIMIRDIFERIDO: 2 pages from "5" on give R = 4 and a total of 6, unless the
    // user gave one.
    const int64_t V = given != 0 ? given : g + R;
    for (int64_t j = 1; j <= g; ++j) {
        sheet->APNUMERO = static_cast<uint32_t>(j < g ? L : t - (g - 1) * L);
        adjustPage(j, g);
        sheet->IMPRIMEV(*pageTable, static_cast<int32_t>(sheet->APNUMERO), 0,
                        static_cast<int32_t>(R + j), static_cast<int32_t>(V));
    }
    // Every page has been printed into pageTable by now, so unlike in the list report the source
    // table can close before the preview opens.
    closeRendering();
    printing::showPreview(
        {OWINDOW, texts::FORM("TOTALES_DE", previewTitle()), pageTable.get(), OJPRINT, this});
    pageTable->CLOSE();
    // Until this is cleared FMAPUNTE answers with totals rows and the job title carries the extra
    // word, so it must not stay set for the next list report.
    printingTotals = false;
    sheetColumns.clear();
}

}  // namespace reports
