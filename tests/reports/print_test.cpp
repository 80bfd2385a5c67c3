// Rendering a report: the page plan into pages, the preview's pending pages, the sheet's
// detail rows and variables, control codes on rows, and the totals sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "data/servidores.h"
#include "data/table_def.h"

#include "tests/reports/reports_test_support.h"

namespace reports {
namespace {

using testing::column;
using testing::Row;

// Matches a whole text, not a part of one: "Nuevo dos" does not count as "Dos", and "    r1a"
// differs from "r1a". The padding and header checks rely on this.
bool contains(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

class ReportPrint : public testing::ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // %1 takes the page number and %2 the last one, which gives the "Hoja 5 de 7" texts the
        // tests look for.
        texts_.set("FORM", "PAR_HOJA_NUM_TOTAL", "Hoja %1 de %2");
        printer_ = std::make_unique<JPRINT>("NOEXISTE,,");
    }
    // A report of n data records of a text and an amount of 1, the amount summed.
    ReportEngine& amounts(int n) {
        std::vector<Row> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back(Row(1, {"Fila " + std::to_string(i), 1}));
        ReportEngine& e = engine({column("CONCEPTO", "C", "Concepto", 60),
                                  column("IMPORTE", "N", "Importe", 30, 2, true)},
                                 rows);
        // The engine gets a plain pointer; the fixture keeps ownership of the printer.
        e.OJPRINT = printer_.get();
        e.CTITULOTRABAJO = "Listado";
        return e;
    }
    // The lines per page of the report sheet, as a preview of one record finds them.
    int64_t sheetLines() {
        ReportEngine& probe = amounts(1);
        probe.IMPRIMIRDIFERIDO(105);
        return probe.linesPerPage;
    }
    std::unique_ptr<JPRINT> printer_;
};

TEST_F(ReportPrint, PreviewRendersPageOneAndTheRestWhenShownWithNumbersAndCarriedSums) {
    const int64_t L = sheetLines();
    ASSERT_GT(L, 0);

    // Two full pages and four rows more: L, L and 4 records make three pages.
    ReportEngine& e = amounts(static_cast<int>(2 * L + 4));
    // Numbering starts at 5, so three pages run from 5 to 7 and the total reads 7, not 3.
    e.CPAGINAINICIAL = "5";
    e.IMPRIMIRDIFERIDO(105);
    ASSERT_EQ(preview_.pages, 3);
    // Page 1 is ready when the preview opens; the other two are still pending and get rendered
    // when shown.
    EXPECT_EQ(preview_.pendingAtOpen, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(preview_.title, "Listado");
    const auto first = textsOf(preview_.shown[0]);
    const auto last = textsOf(preview_.shown[2]);
    EXPECT_TRUE(contains(first, "Hoja 5 de 7"));
    EXPECT_TRUE(contains(last, "Hoja 7 de 7"));
    EXPECT_TRUE(contains(first, "Fila 1"));
    EXPECT_TRUE(contains(first, "Concepto"));
    EXPECT_TRUE(contains(last, "Fila " + std::to_string(2 * L + 4)));
    // Carried-forward subtotal after page 1 and the final total on the last page.
    EXPECT_TRUE(contains(first, std::to_string(L) + ",00"));
    EXPECT_TRUE(contains(last, std::to_string(2 * L + 4) + ",00"));
}

TEST_F(ReportPrint, CancelledUpFrontRenderingPreviewsThePagesMade) {
    const int64_t L = sheetLines();
    const int records = static_cast<int>(2 * L + 4);
    ReportEngine& e = amounts(records);
    // With this flag the pages are rendered before the preview opens, which is what gives the wait
    // dialog a chance to be cancelled between pages.
    e.SIDCONREGISTRO = true;
    // The reading pass asks once per record and once at its end; then page 1 is made and the
    // question before page 2 is answered yes.
    for (int i = 0; i < records + 2; ++i)
        dialogs_.answerWaitCancelled(false);
    // Answers are used up in order, so the count before this one decides where the cancel lands.
    // For 104 records, 106 answers of "no" come first and the 107th question is the one cancelled;
    // one fewer would stop the run before page 1.
    dialogs_.answerWaitCancelled(true);
    e.IMPRIMIRDIFERIDO(105);
    EXPECT_FALSE(e.SIRELEER);
    ASSERT_EQ(preview_.pages, 1);
    EXPECT_TRUE(contains(textsOf(preview_.shown[0]), "Fila 1"));
}

TEST_F(ReportPrint, TitleFallsBackToGeneralThenToTheSuitesName) {
    ReportEngine& e = amounts(1);
    // A title of blanks counts as no title, so the general one takes its place.
    e.CTITULOTRABAJO = " ";
    e.CTITULOGENERAL = "General";
    e.IMPRIMIRDIFERIDO(105);
    EXPECT_EQ(preview_.title, "General");
    e.CTITULOGENERAL = "";
    e.IMPRIMIRDIFERIDO(105);
    EXPECT_EQ(preview_.title, "Gesti\xF3n QUB\xA0");
}

TEST_F(ReportPrint, EmptyReportGivesOnePageWithHeaders) {
    // Without records there is still one page, with its column headers and a sum of zero.
    ReportEngine& e = amounts(0);
    e.IMPRIMIRDIFERIDO(105);
    ASSERT_EQ(preview_.pages, 1);
    EXPECT_TRUE(contains(textsOf(preview_.shown[0]), "Concepto"));
    EXPECT_TRUE(contains(textsOf(preview_.shown[0]), "0,00"));
}

TEST_F(ReportPrint, NoPrintedColumnShowsTheErrorBox) {
    ReportEngine& e = amounts(1);
    e.ASELIMPRIMIR.clear();
    texts_.set("FORM", "NO_HAY_NINGUNA_COLUMNA_IMPRIMIR", "Ninguna columna");
    // The call reports failure and shows one error box, and no preview is opened.
    EXPECT_FALSE(e.IMPRIMIRDIFERIDO(105));
    ASSERT_EQ(dialogs_.calls("box").size(), 1u);
    EXPECT_EQ(dialogs_.calls("box")[0].text, "Ninguna columna");
    EXPECT_EQ(preview_.pages, 0);
}

TEST_F(ReportPrint, ControlCodesShapeRows) {
    // Lines starting with Row(2) carry only a control code, and several codes in one row are
    // separated by CR LF. In MT the first number picks the column and the second the blanks:
    // "MT001 4" with AD001 gives "r2a" and four blanks after it, "MT002 3" gives three blanks
    // before "r3b", and "MT000 5" leaves "r4a" as it is.
    ReportEngine& e = engine({column("A", "C", "Uno", 40), column("B", "C", "Dos", 40)},
                             {Row(2, {}, "CA002Nuevo dos"),
                              Row(1, {"r1a", "r1b"}, "MT001 4"),  // follows the CA: not acted on
                              Row(1, {"r2a", "r2b"}, "MT001 4\r\nAD001"), Row(2, {}, "LI000"),
                              Row(1, {"r3a", "r3b"}, "MT002 3"), Row(2, {}, "LI999"),
                              Row(1, {"r4a", "r4b"}, "LE001\r\nNE000\r\nMT000 5")});
    e.SIDCONREGISTRO = true;
    e.OJPRINT = printer_.get();
    e.IMPRIMIRDIFERIDO(105);
    ASSERT_EQ(preview_.pages, 1);
    EXPECT_EQ(preview_.pendingAtOpen, (std::vector<bool>{false}));  // rendered up front
    const auto texts = textsOf(preview_.shown[0]);
    EXPECT_TRUE(contains(texts, "r1a"));
    EXPECT_FALSE(contains(texts, "    r1a"));
    EXPECT_TRUE(contains(texts, "r2a    "));  // right-aligned for this row: blanks after
    EXPECT_TRUE(contains(texts, "   r3b"));   // left-aligned: blanks before
    EXPECT_TRUE(contains(texts, "r4a"));
    EXPECT_TRUE(contains(texts, "Nuevo dos"));
    // Rows: r1 (the CA took none), r2, the LI row, r3, the empty LI 999 row, r4.
    EXPECT_EQ(e.pages, (std::vector<PagePlan>{{7, 6, 1}}));
    // Entries of other kinds give a null pointer and are skipped. The check asks for at least one
    // line on the page, not an exact number.
    int rules = 0;
    for (const printing::PageEntry& p : preview_.shown[0])
        if (printing::orderAs<CLDEFLINEA>(p)) ++rules;
    EXPECT_GT(rules, 0);
}

TEST_F(ReportPrint, HeaderChangeThePageEndsBeforeShowsOnTheNextPage) {
    const int64_t L = sheetLines();
    // The third case needs page 1 to have room left after ten rows, so that its break comes before
    // the page is full.
    ASSERT_GT(L, 10);
    // Rows before the header change, and whether a page break follows it.
    const struct {
        // With L rows the header change falls exactly where page 1 ends; with 10 rows it is the
        // break that ends the page. In each case page 1 must keep the old header.
        int64_t before;
        bool pageBreak;
    } cases[] = {{L, false}, {L, true}, {10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + (c.pageBreak ? " rows, CA, SP" : " rows, CA"));
        std::vector<Row> rows;
        for (int64_t i = 1; i <= c.before; ++i)
            rows.push_back(Row(1, {"a" + std::to_string(i), "b"}));
        // CA002 renames the second column from "Dos" to "Nuevo dos".
        rows.push_back(Row(2, {}, "CA002Nuevo dos"));
        if (c.pageBreak) rows.push_back(Row(2, {}, "SP000"));
        for (const char* t : {"siguiente", "otra", "ultima"})
            rows.push_back(Row(1, {t, "b"}));
        ReportEngine& e =
            engine({column("A", "C", "Uno", 40), column("B", "C", "Dos", 40)}, std::move(rows));
        e.OJPRINT = printer_.get();
        // Clears what the previous case, or the sheetLines preview, left behind.
        preview_ = {};
        e.IMPRIMIRDIFERIDO(105);
        // Two pages also when the break follows a full page: the break must not add an empty page
        // of its own.
        ASSERT_EQ(preview_.pages, 2);
        const struct {
            size_t page;
            const char* text;
            bool shown;
        } expected[] = {{0, "Dos", true},  {0, "Nuevo dos", false}, {1, "Nuevo dos", true},
                        {1, "Dos", false}, {1, "siguiente", true},  {1, "ultima", true}};
        for (const auto& x : expected)
            EXPECT_EQ(contains(textsOf(preview_.shown[x.page]), x.text), x.shown)
                << "page " << x.page + 1 << ": " << x.text;
    }
}

// A break as the last record still opens a page, so two breaks give three pages and the third has
// no detail row.
TEST_F(ReportPrint, PageBreakRecordsCloseThePage) {
    ReportEngine& e = engine({column("A", "C", "A", 40)}, {Row(1, {"a"}), Row(2, {}, "SP000"),
                                                           Row(1, {"b"}), Row(2, {}, "SP000")});
    e.OJPRINT = printer_.get();
    e.IMPRIMIRDIFERIDO(105);
    ASSERT_EQ(preview_.pages, 3);
    EXPECT_TRUE(contains(textsOf(preview_.shown[0]), "a"));
    EXPECT_TRUE(contains(textsOf(preview_.shown[1]), "b"));
    EXPECT_FALSE(contains(textsOf(preview_.shown[2]), "b"));
}

// A zero amount prints blank in a detail row, so the "0,00" found here comes from the sum line.
TEST_F(ReportPrint, SubtotalOfZeroShowsZeroWithDecimals) {
    CLCOLREPORT dotted = column("I", "N", "I", 30, 2, true);
    dotted.SIPUNTOS = true;
    ReportEngine& e = engine({dotted}, {Row(1, {0})});
    e.OJPRINT = printer_.get();
    e.IMPRIMIRDIFERIDO(105);
    ASSERT_EQ(preview_.pages, 1);
    EXPECT_TRUE(contains(textsOf(preview_.shown[0]), "0,00"));
}

TEST_F(ReportPrint, VariablesOfTheSheet) {
    ReportEngine& e = amounts(1);
    // A semicolon in the general title separates its lines and comes out as CR LF.
    e.CTITULOGENERAL = "Uno;Dos";
    e.CFECHA = "01/02/2024";
    EXPECT_EQ(e.FMVARIABLE("TITGENERAL").asString(), "Uno\r\nDos");
    EXPECT_EQ(e.FMVARIABLE("TITTRABAJO").asString(), "Listado");
    EXPECT_EQ(e.FMVARIABLE("FECHA").asString(), "01/02/2024");
    // An unknown variable gives an empty text rather than an error.
    EXPECT_EQ(e.FMVARIABLE("OTRA").asString(), "");
    // Set by hand to see the totals title without printing; IMPRIMIRTOTALES leaves the flag false
    // when it ends.
    e.printingTotals = true;
    EXPECT_EQ(e.FMVARIABLE("TITTRABAJO").asString(), "Listado Totales");
}

// Three equal records make the sums easy to follow: 3 x 2.5 is "7,50" and 3 x 1000 is "3.000,00".
// The text column is not summed.
TEST_F(ReportPrint, TotalsSheetListsTheSummedColumns) {
    std::vector<Row> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(Row(1, {2.5, 1000, "x"}));
    ReportEngine& e =
        engine({column("A", "N", "Cantidad", 20, 2, true), column("B", "N", "Importe", 20, 2, true),
                column("C", "C", "Texto", 20)},
               rows);
    e.OJPRINT = printer_.get();
    e.CTITULOTRABAJO = "Ventas";
    e.CPAGINAINICIAL = "3";
    e.IMPRIMIRTOTALES();
    ASSERT_EQ(preview_.pages, 1);
    // The preview's title and the title on the sheet are worded differently: "Totales de Ventas"
    // here, "Ventas Totales" among the page's texts.
    EXPECT_EQ(preview_.title, "Totales de Ventas");
    const auto texts = textsOf(preview_.shown[0]);
    EXPECT_TRUE(contains(texts, "Cantidad"));
    EXPECT_TRUE(contains(texts, "7,50"));
    EXPECT_TRUE(contains(texts, "3.000,00"));
    EXPECT_TRUE(contains(texts, "Ventas Totales"));
    // One page starting at number 3 is also the last, hence 3 of 3.
    EXPECT_TRUE(contains(texts, "Hoja 3 de 3"));
    EXPECT_FALSE(e.printingTotals);
    // Once the totals are done the title must lose its suffix, or a later listing from the same
    // engine would carry it.
    EXPECT_EQ(e.FMVARIABLE("TITTRABAJO").asString(), "Ventas");
}

// The totals sheet's pages: every page but the last holds the sheet's lines per page, the last
// the rows left over; with no lines per page the one page holds them all. Each page's rows are
// counted twice: the totals it shows, and the rows its frame was drawn for.
TEST_F(ReportPrint, TotalsPagesHoldTheLinesPerPageAndTheLastTheRest) {
    // For example, 120 totals at 52 a page fill two pages and leave 120 - 104 = 16 for the third.
    struct Case {
        int summed;                // totals rows
        int lines;                 // the sheet's lines per page
        std::vector<size_t> rows;  // per page
    } cases[] = {
        {3, 33, {3}},
        {40, 33, {33, 7}},
        {120, 52, {52, 52, 16}},
        {5, 0, {5}},
    };
    // The chosen pre-format: the automatic sheet with the case's lines per page.
    const data::TableDef& sheets = *data::findTableByClass("FFORMHOJA");
    data::createTableFile(sheets, GCOMUN + "Formhoja");
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.summed) + " rows, " + std::to_string(c.lines) + " a page");
        {
            data::JSERVER t(GCOMUN + "Formhoja");
            // Drops the previous case's record, so the table holds a single sheet with this case's
            // line count.
            t.ZAP();
            t.APPEND();
            t.FIELDPUT("TIPO", rt::Value("00"));
            t.FIELDPUT("NUMERO", rt::Value(7));
            // The replacement depends on the automatic sheet's text containing "APNUMERO=52". If
            // that default changes, nothing is replaced and the cases with other counts run with
            // the wrong number of lines.
            t.FIELDPUT("DATOS", rt::Value(rt::strTran(PREFORMATOAUTO(2970, 3), "APNUMERO=52",
                                                      "APNUMERO=" + std::to_string(c.lines))));
            t.CLOSE();
        }
        std::vector<CLCOLREPORT> columns;
        std::vector<rt::Value> values;
        // Each summed column becomes one row of the totals sheet, so the number of columns sets
        // the number of rows. Three digits keep the names distinct and equally long, S001 to S120.
        for (int i = 1; i <= c.summed; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "%03d", i);
            columns.push_back(
                column(std::string("S") + key, "N", std::string("Suma ") + key, 10, 0, true));
            values.push_back(rt::Value(i));
        }
        ReportEngine& e = engine(std::move(columns), {Row(1, values)});
        e.OJPRINT = printer_.get();
        e.APREFORMATOS = {{"Filas", 1, 7, 0.3}};
        // Picks the sheet stored above under NUMERO 7; the number in APREFORMATOS must agree with
        // both.
        e.NPREFORMATO = 7;
        preview_ = {};
        e.IMPRIMIRTOTALES();
        // Stops here on a wrong page count, because the loop below indexes both lists by page.
        ASSERT_EQ(preview_.shown.size(), c.rows.size());
        for (size_t p = 0; p < c.rows.size(); ++p) {
            const auto texts = textsOf(preview_.shown[p]);
            EXPECT_EQ(static_cast<size_t>(std::count_if(
                          texts.begin(), texts.end(),
                          [](const std::string& t) { return t.starts_with("Suma "); })),
                      c.rows[p])
                << "page " << p + 1;
            // The frame: the header's top and bottom rules, then one row height a row.
            std::vector<double> rules;
            // Keeps the horizontal lines, those that start and end at the same height; vertical
            // ones would spoil the measurement.
            for (const printing::PageEntry& entry : preview_.shown[p])
                if (auto* l = printing::orderAs<CLDEFLINEA>(entry))
                    if (l->DDESDEFILA == l->DHASTAFILA) rules.push_back(l->DDESDEFILA);
            std::sort(rules.begin(), rules.end());
            // The header's two rules and the bottom one are needed before the indexing below is
            // valid.
            ASSERT_GE(rules.size(), 3u) << "page " << p + 1;
            // The header's height serves as the unit. With rules at 10, 14 and 46 a row is 4 high,
            // and (46 - 14) / 4 gives 8 rows. The small tolerance absorbs floating-point rounding.
            const double row = rules[1] - rules[0];
            EXPECT_NEAR((rules.back() - rules[1]) / row, static_cast<double>(c.rows[p]), 1e-6)
                << "page " << p + 1;
        }
    }
}

// A report whose columns are all unsummed shows the error box and opens no preview.
TEST_F(ReportPrint, TotalsWithoutSummedColumnShowTheError) {
    ReportEngine& e = engine({column("C", "C", "Texto", 20)}, {Row(1, {"x"})});
    texts_.set("FORM", "NO_HAY_NINGUNA_COLUMNA_MARCADA_PARA_SUMAR", "Nada que sumar");
    e.IMPRIMIRTOTALES();
    EXPECT_EQ(preview_.pages, 0);
    ASSERT_EQ(dialogs_.calls("box").size(), 1u);
    EXPECT_EQ(dialogs_.calls("box")[0].text, "Nada que sumar");
}

}  // namespace
}  // namespace reports
