// Text-line reports: forms turned into columns and lines cut into their fields.
#include <gtest/gtest.h>

#include "platform/dbf/work_area.h"
#include "reports/text_line_report.h"
#include "tests/reports/reports_test_support.h"

namespace reports {
namespace {

// Builds one field descriptor as a positional array: length, name, alignment, key, description,
// header, width in mm. Positions are left out from the end, so the tests can pass arrays of three,
// five, six or seven elements.
rt::Value descriptor(int64_t length, std::string name, std::string align, std::string key = {},
                     std::string description = {}, std::optional<std::string> header = {},
                     std::optional<double> mm = {}) {
    rt::Value d = rt::Value::array({length, name, align});
    // Without a key the array ends after the alignment; that is how the margin field of the second
    // form is made.
    if (key.empty()) return d;
    d.add(rt::Value(rt::Symbol{key}));
    d.add(rt::Value(description));
    // An empty value holds the header's place when only a width is given, otherwise the width
    // would land in the header's position.
    if (header || mm) d.add(header ? rt::Value(*header) : rt::Value());
    if (mm) d.add(rt::Value(*mm));
    return d;
}

class TextLineReport : public testing::ReportsTest {
  protected:
    // Two forms: (10, 5) and (8), and a margin field in the second.
    rt::Value forms() {
        return rt::Value::array(
            {rt::Value::array(
                 {descriptor(10, "Nombre", "I", "NOMBRE", "nombre", std::string("Nombre")),
                  descriptor(5, "Cant", "D", "CANT", "cantidad", std::nullopt, 12.0)}),
             rt::Value::array(
                 {descriptor(3, "m", "I"), descriptor(8, "Nota", "C", "NOTA", "nota")})});
    }
    void makeLines() {
        makeTextLines({{"Ana       00012", 1, 0}, {"   observa", 2, 1}, {"Luis      7", 1, 3}});
    }
};

TEST_F(TextLineReport, FormsBecomeLevelsOfColumns) {
    JREPFORM r;
    r.INIT(nullptr, "General", "Trabajo", "LINEAS", forms());
    const std::vector<CLCOLREPORT> cols = r.FR_COLUMNAS(1);
    ASSERT_EQ(cols.size(), 4u);
    EXPECT_EQ(cols[0].NNIVEL, 1);
    EXPECT_EQ(cols[1].NNIVEL, 1);
    EXPECT_EQ(cols[2].NNIVEL, 2);
    EXPECT_EQ(cols[0].CCABECERA, "Nombre");
    EXPECT_EQ(cols[1].CCABECERA, "cantidad");  // no header: the description
    EXPECT_EQ(cols[1].CDESCRIPCION, "CANTIDAD");
    EXPECT_EQ(cols[3].CCABECERA, "");  // headers of one form only
    EXPECT_EQ(cols[2].SCLAVE.name, "MARGEN2");
    EXPECT_EQ(cols[2].CDESCRIPCION, "MARGEN INICIAL");
    EXPECT_EQ(cols[2].NALINEACION, 2);
    EXPECT_EQ(cols[0].NALINEACION, 2);
    EXPECT_EQ(cols[1].NALINEACION, 1);
    EXPECT_EQ(cols[3].NALINEACION, 3);
    // No width was given, so it comes from the length at 1.6 mm a character: 10 gives 16.0. The
    // next column keeps its explicit 12.0.
    EXPECT_DOUBLE_EQ(cols[0].DANCHO, 16.0);
    EXPECT_DOUBLE_EQ(cols[1].DANCHO, 12.0);
    EXPECT_EQ(cols[0].NANCHODBF, 10u);
    EXPECT_TRUE(cols[0].SIPORDEFECTO);
    // Start positions count from 1 and begin again in each form: 1 and 1 + 10 = 11, then 1 and 1 +
    // 3 = 4 after the margin.
    std::vector<int64_t> firsts;
    for (const JREPFORM::Key& k : r.AKEYS)
        firsts.push_back(k.first);
    EXPECT_EQ(firsts, (std::vector<int64_t>{1, 11, 1, 4}));
    EXPECT_EQ(r.TIPOPREFORMATO(), 2);
}

TEST_F(TextLineReport, WidthFromLengthRoundedToOneDecimal) {
    JREPFORM r;
    r.INIT(nullptr, "", "", "LINEAS",
           rt::Value::array({rt::Value::array({descriptor(12, "x", "I", "X", "x")})}));
    EXPECT_DOUBLE_EQ(r.FR_COLUMNAS().at(0).DANCHO, 19.2);
}

TEST_F(TextLineReport, LinesAreCutPerFormWithRulesAsControlText) {
    makeLines();
    JREPFORM r;
    r.INIT(nullptr, "General", "Trabajo", "LINEAS", forms());
    // The record callbacks are called directly here, without IMPRIMIR, so the test opens the table
    // itself.
    r.OTABLA = std::make_unique<data::JSERVER>("LINEAS");
    r.FR_COLUMNAS(1);
    ASSERT_EQ(r.IMPNUEVOREGISTRO(true).asInt(), 1);
    EXPECT_EQ(r.IMPFUNCION({"NOMBRE"}).asString(), "Ana       ");
    EXPECT_EQ(r.IMPFUNCION({"CANT"}).asString(), "00012");
    // A field of the other form is empty on this line, while a key that no form has gives ERROR.
    EXPECT_EQ(r.IMPFUNCION({"NOTA"}).asString(), "");
    EXPECT_EQ(r.IMPFUNCION({"DCON"}).asString(), "");
    EXPECT_EQ(r.IMPFUNCION({"NADA"}).asString(), "ERROR");
    ASSERT_EQ(r.IMPNUEVOREGISTRO(false).asInt(), 1);
    // Cut from position 4 for 8 characters; the text has only 7 left, so the field is padded with
    // a space.
    EXPECT_EQ(r.IMPFUNCION({"NOTA"}).asString(), "observa ");
    EXPECT_EQ(r.IMPFUNCION({"NOMBRE"}).asString(), "");
    EXPECT_EQ(r.IMPFUNCION({"DCON"}).asString(), "LE000");
    ASSERT_EQ(r.IMPNUEVOREGISTRO(false).asInt(), 1);
    EXPECT_EQ(r.IMPFUNCION({"CANT"}).asString(), "7    ");
    // The control text is LE and the rule less one in three digits: rule 3 gives LE002, rule 1
    // gave LE000.
    EXPECT_EQ(r.IMPFUNCION({"DCON"}).asString(), "LE002");
    EXPECT_EQ(r.IMPNUEVOREGISTRO(false).asInt(), 0);
}

TEST_F(TextLineReport, PrintsThroughTheEntryAsAMultiLevelReport) {
    makeLines();
    JREPFORM r;
    r.INIT(nullptr, "General", "Trabajo", "LINEAS", forms());
    std::vector<std::string> seen;
    // The opener stands in for the dialog and prints at once. It captures locals by reference, so
    // it has to be removed before the test ends.
    setReportDialogOpener([&](ReportRequest request) {
        ReportEngine e;
        applyRequest(e, std::move(request));
        EXPECT_TRUE(e.SIMULTINIVEL);
        EXPECT_TRUE(e.SIDCONREGISTRO);
        EXPECT_EQ(e.TIPOPREFORMATO(), 2);
        // Columns are selected by their position counted from 1, hence the loop from 1 up to and
        // including the size.
        for (size_t i = 1; i <= e.ACOLUMNAS.size(); ++i)
            e.ASELIMPRIMIR.push_back(static_cast<int32_t>(i));
        e.IMPRIMIRDIFERIDO(105);
        seen = textsOf(preview_.shown.at(0));
    });
    r.IMPRIMIR(7, 1);
    setReportDialogOpener({});
    // The table is open only while printing; the form no longer holds it once IMPRIMIR returns.
    EXPECT_FALSE(r.OTABLA);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Luis"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "observa"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "General"), seen.end());
}

}  // namespace
}  // namespace reports
