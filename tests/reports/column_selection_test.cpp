// The report dialog's column lists, grid edits, total width, toolbar rows and popup ranges.
#include "reports/column_selection.h"

#include "common/numbers.h"
#include "tests/reports/reports_test_support.h"

namespace reports {
namespace {

using testing::column;

class ColumnSelectionTest : public testing::ReportsTest {
  protected:
    // The selection works directly on this engine, so the engine is declared first and the tests
    // can check either side after a call.
    ReportEngine e;
    ColumnSelection s{e};

    // Expects at least one column, ordered by level: the last one alone decides whether the report
    // has several levels.
    void offer(std::vector<CLCOLREPORT> cols) {
        e.ACOLUMNAS = std::move(cols);
        e.SIMULTINIVEL = e.ACOLUMNAS.back().NNIVEL > 1;
        s.fromDefaults();
    }
    // One text serves as key, description and header, so a test can name a column by a single
    // letter.
    static CLCOLREPORT col(const std::string& d, double mm, int level = 1, bool dflt = false) {
        CLCOLREPORT c = column(d, "C", d, mm);
        c.NNIVEL = level;
        c.SIPORDEFECTO = dflt;
        return c;
    }
    std::vector<std::string> printedNames() {
        std::vector<std::string> v;
        // Printed positions count from 1.
        for (size_t k = 1; k <= e.ASELIMPRIMIR.size(); ++k)
            v.push_back(e.printed(k).CDESCRIPCION);
        return v;
    }
};

TEST_F(ColumnSelectionTest, DefaultsPrintMarkedColumnsAndOfferTheRestSorted) {
    offer({col("Nombre", 40, 1, true), col("[Extra]", 10), col("Cuenta", 20, 1, true),
           col("Zona", 10), col("Alta", 10)});
    EXPECT_EQ(printedNames(), (std::vector<std::string>{"Nombre", "Cuenta"}));
    // Sorting follows character codes, where "[" comes after "Z", so the bracketed name is last.
    EXPECT_EQ(s.ACTUALIZARLV(), (std::vector<std::string>{"Alta", "Zona", "[Extra]"}));
    EXPECT_EQ(s.row, 1u);
}

TEST_F(ColumnSelectionTest, AddSelectedAscendingRemoveAndMove) {
    offer({col("A", 10, 1, true), col("B", 10), col("C", 10), col("D", 10)});
    s.ACTUALIZARLV();
    e.SIRELEER = false;
    s.MAS({});  // nothing selected: nothing happens
    EXPECT_FALSE(e.SIRELEER);
    // The numbers are positions in the offered list B, C, D. Positions 3 and 1 are D and B, but
    // they are added in list order, after the A already printed. A real change also sets SIRELEER,
    // which the empty call left alone.
    s.MAS({3, 1});
    EXPECT_EQ(printedNames(), (std::vector<std::string>{"A", "B", "D"}));
    EXPECT_EQ(s.ACTUALIZARLV(), (std::vector<std::string>{"C"}));
    EXPECT_TRUE(e.SIRELEER);

    s.row = 1;
    s.ARRIBA();  // first row: nothing
    EXPECT_EQ(printedNames(), (std::vector<std::string>{"A", "B", "D"}));
    // Row 3 is D. Moving it up swaps it with B, and the current row follows it to 2, so the MENOS
    // below removes D and not B.
    s.row = 3;
    s.ABAJO();  // last row: nothing
    s.ARRIBA();
    EXPECT_EQ(printedNames(), (std::vector<std::string>{"A", "D", "B"}));
    EXPECT_EQ(s.row, 2u);

    s.MENOS();  // D goes to the end of the offered list, sorted back at the next refresh
    EXPECT_EQ(e.ASELDISPONIBLES.back().second, "D");
    EXPECT_EQ(s.ACTUALIZARLV(), (std::vector<std::string>{"C", "D"}));
    s.MASTODOS();
    EXPECT_EQ(printedNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(e.ASELDISPONIBLES.empty());
    s.MENOSTODOS();
    EXPECT_TRUE(e.ASELIMPRIMIR.empty());
    EXPECT_EQ(e.ASELDISPONIBLES.size(), 4u);
    // Row 0 means no current row, which makes the next MENOS do nothing.
    EXPECT_EQ(s.row, 0u);
    s.MENOS();  // nothing printed: nothing
}

TEST_F(ColumnSelectionTest, MultiLevelMovesStayInsideTheirLevelAndItemsShowTheLevel) {
    offer({col("A", 10, 1, true), col("B", 10, 1, true), col("C", 10, 2, true), col("D", 5, 2)});
    ASSERT_TRUE(e.SIMULTINIVEL);
    // C is the first column of level 2, and B, tried next, the last of level 1. Either move would
    // carry a column across the level boundary, so both are refused.
    s.row = 3;
    s.ARRIBA();
    EXPECT_EQ(printedNames(), (std::vector<std::string>{"A", "B", "C"}));
    s.row = 2;
    s.ABAJO();
    EXPECT_EQ(printedNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(s.ACTUALIZARLV(), (std::vector<std::string>{"[2] D"}));
    s.MENOSTODOS();
    // The picks are A of level 1 and D of level 2; level 1 is printed first.
    s.MAS({4, 1});  // regrouped by level whatever the order
    EXPECT_EQ(printedNames(), (std::vector<std::string>{"A", "D"}));
}

TEST_F(ColumnSelectionTest, GridEditsKeepValidValuesOnly) {
    CLCOLREPORT n = column("IMPORTE", "N", "Importe", 25, 2);
    n.SIPORDEFECTO = true;
    // Choices are stored counting from 1, so 0 matches no entry of the list.
    n.NNEGRITA = 0;
    CLCOLREPORT t = col("Nombre", 40, 1, true);
    t.SISUMABLE = 2;
    offer({n, t});
    const std::vector<std::string> sino{"Por defecto", "Si", "No"};
    const std::vector<std::string> align{"Derecha", "Izquierda", "Centro", "Justificado"};
    s.row = 1;
    EXPECT_EQ(s.COLUMNA("ANCHO", sino, align), "25,00");
    EXPECT_EQ(s.COLUMNA("NEGRITA", sino, align), "Por defecto");
    EXPECT_EQ(e.ACOLUMNAS[0].NNEGRITA, 1);  // a stored 0 becomes the default once shown
    EXPECT_EQ(s.COLUMNA("SUMAR", sino, align), "No");
    // The lower limit for a width lies just above 0.001: that value is refused and the old 25
    // kept, while 0.002 is accepted below.
    for (double bad : {0.0, -3.0, 0.001}) {
        s.GRIDPONVALOR(1, "ANCHO", rt::Value(bad));
        EXPECT_EQ(e.ACOLUMNAS[0].DANCHO, 25.0) << bad;
    }
    s.GRIDPONVALOR(1, "ANCHO", rt::Value(0.002));
    EXPECT_EQ(e.ACOLUMNAS[0].DANCHO, 0.002);
    // No value is passed for this field; the edit itself turns "No" into "Si".
    s.GRIDPONVALOR(1, "SUMAR", rt::Value());
    EXPECT_EQ(s.COLUMNA("SUMAR", sino, align), "Si");
    // An edit also makes its row the current one, which is why the COLUMNA calls from here on read
    // row 2 although s.row is not set again.
    s.GRIDPONVALOR(2, "SUMAR", rt::Value());  // not summable: empty and unchanged
    EXPECT_EQ(s.COLUMNA("SUMAR", sino, align), "");
    EXPECT_FALSE(e.ACOLUMNAS[1].SISUMAR);
    s.GRIDPONVALOR(2, "CABECERA", rt::Value("  Cliente "));
    EXPECT_EQ(e.ACOLUMNAS[1].CCABECERA, "Cliente");
    // The third entry of the alignment list, counting from 1, is "Centro".
    s.GRIDPONVALOR(2, "ALINEACION", rt::Value(3));
    EXPECT_EQ(s.COLUMNA("ALINEACION", sino, align), "Centro");
    EXPECT_EQ(e.ACOLUMNAS[1].NALINEACION, 3);
}

TEST_F(ColumnSelectionTest, TotalWidthAddsGapsAndTakesTheWidestLevel) {
    offer({col("A", 30, 1, true), col("B", 40, 1, true), col("C", 50, 1, true)});
    // The three widths add up to 120; the remaining 3,94 is spacing between the columns.
    EXPECT_EQ(widthText(totalWidth(e, 210)), "123,94");
    // The decimal sign is read at each call, so changing the global alters the text but not the
    // width.
    GSIGNODECIMAL = ".";
    EXPECT_EQ(widthText(totalWidth(e, 210)), "123.94");
    s.row = 3;
    s.MENOS();
    s.row = 2;
    s.MENOS();
    EXPECT_EQ(totalWidth(e, 210), 30.0);  // one column: its own width

    ReportEngine m;
    ColumnSelection ms{m};
    // Levels are measured separately, giving 60, 60 and 50. Had level 2 won the tie, its single
    // column would have given a plain 60; the extra 0.9 shows that level 1 was kept.
    m.ACOLUMNAS = {col("A", 30, 1, true), col("B", 30, 1, true), col("C", 60, 2, true),
                   col("D", 50, 3, true)};
    m.SIMULTINIVEL = true;
    ms.fromDefaults();
    // Level 1 (60 in two) and level 2 (60 in one) tie: the earlier run stays.
    EXPECT_DOUBLE_EQ(totalWidth(m, 64), 60 + 0.3 + 0.6);
}

TEST_F(ColumnSelectionTest, TotalsButtonOnlyWithASummableNumber) {
    CLCOLREPORT n = column("IMPORTE", "N", "Importe", 25, 2);
    CLCOLREPORT text = col("Nombre", 40);
    // Collects the command number, the first field of each toolbar row. Rows and fields count from
    // 1.
    auto commands = [](const rt::Value& rows) {
        std::vector<int64_t> v;
        for (size_t i = 1; i <= rows.len(); ++i)
            v.push_back(rows[i][1].asInt());
        return v;
    };
    EXPECT_EQ(commands(formReportTools({text, n})),
              (std::vector<int64_t>{101, 105, 100, 104, 103, 102}));
    // Code 2 bars the sum even for a numeric column, so 104 disappears and the others keep their
    // order.
    n.SISUMABLE = 2;
    EXPECT_EQ(commands(formReportTools({text, n})),
              (std::vector<int64_t>{101, 105, 100, 103, 102}));
    texts_.set("FORM", "CONVIERTE_DATOS_IMPRIMIR_FORMATO_UTILIZABLE_POR_OTROS_PROGRAMAS",
               "Convierte");
    const rt::Value rows = formReportTools({text});
    // With 104 absent the rows move up: row 5 is command 102 and row 4 is command 103.
    EXPECT_EQ(rows[5][2].asInt(), 118);
    EXPECT_EQ(rows[5][3].asString().substr(0, 1), "&");
    EXPECT_EQ(rows[4][4].asString(), "Convierte");
}

TEST(PopupRanges, ItemsMapToTheirMenus) {
    using K = PopupAction;
    // The ranges depend on L. With L = 3, item 1 is automatic, 2 to 4 choose 1 to 3, 5 to 8 set
    // default 0 to 3, and 9 edits the sheets. With L = 0 the choose and default ranges vanish and
    // item 2 already edits. Layouts and exports start from fixed bases, so 1999 gives 999 and 2003
    // gives 3 whatever L is.
    const struct {
        int32_t item, L;
        PopupAction want;
    } cases[] = {
        {1, 3, {K::Automatic, 0}},  {2, 3, {K::Choose, 1}},     {4, 3, {K::Choose, 3}},
        {5, 3, {K::SetDefault, 0}}, {8, 3, {K::SetDefault, 3}}, {9, 3, {K::EditSheets, 0}},
        {2, 0, {K::EditSheets, 0}}, {1001, 3, {K::Layouts, 1}}, {1999, 0, {K::Layouts, 999}},
        {2003, 3, {K::Export, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyPopup(c.item, c.L), c.want) << c.item << " L=" << c.L;
}

}  // namespace
}  // namespace reports
