// Report columns and their layout line; row control texts and their column translation.
#include <gtest/gtest.h>

#include "reports/report_column.h"
#include "reports/row_control.h"
#include "tests/reports/reports_test_support.h"

namespace reports {
namespace {

// Keeps empty fields: an empty line gives one empty string, and a separator at the end adds
// another. The reader takes fields by position, so dropping one would shift the rest.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t pos = line.find('\xB7', start);
        out.push_back(line.substr(start, pos == std::string::npos ? pos : pos - start));
        if (pos == std::string::npos) return out;
        start = pos + 1;
    }
}

TEST(ReportColumn, LayoutLineRoundTripsWithDotsInTheHeaderAsDashes) {
    // The header contains the separator character itself. Written as it is, it would split into
    // two fields and shift the ones after it.
    CLCOLREPORT c = testing::column("IMPORTE", "N", "Imp\xB7total", 35.5, 2, true);
    c.NALINEACION = 3;
    c.NCOLOR = 255;
    c.NNEGRITA = 2;
    c.NCURSIVA = 3;
    const std::string line = c.ESCRIBE();
    // The literal is cut after each separator that precedes a digit, because a hex escape would
    // take the following digits as part of itself.
    EXPECT_EQ(line,
              "IMPORTE\xB7Imp-total\xB7S\xB7"
              "35.5\xB7"
              "3\xB7"
              "255\xB7"
              "2\xB7"
              "3");
    CLCOLREPORT back;
    // The type is not part of the line, so it is set by hand before reading.
    back.CTIPO = "N";
    back.LEE(split(line));
    EXPECT_EQ(back.ESCRIBE(), line);
    EXPECT_EQ(back.CTIPO, "N");  // fields outside the line keep their values
}

TEST(ReportColumn, LineWithOnlyAKeyTakesTheDefaults) {
    CLCOLREPORT c;
    // Values set beforehand show that missing fields are reset to defaults, not left as they were.
    c.SISUMAR = true;
    c.NALINEACION = 2;
    c.LEE({"CLAVE"});
    EXPECT_EQ(c.SCLAVE.name, "CLAVE");
    EXPECT_EQ(c.CCABECERA, "N");
    EXPECT_FALSE(c.SISUMAR);
    EXPECT_EQ(c.DANCHO, 0.0);
    EXPECT_EQ(c.NALINEACION, 1);
    EXPECT_EQ(c.NCOLOR, 0u);
    EXPECT_EQ(c.NNEGRITA, 1);
    EXPECT_EQ(c.NCURSIVA, 1);
}

TEST(ReportColumn, AlignmentLetters) {
    // Only 1 and 3 have letters of their own; 2 and the values outside the range give "I".
    const std::pair<int, const char*> cases[] = {{1, "D"}, {2, "I"}, {3, "C"}, {4, "I"}, {0, "I"}};
    for (const auto& [alignment, letter] : cases) {
        CLCOLREPORT c;
        c.NALINEACION = alignment;
        EXPECT_EQ(c.CADALINEACION(), letter) << alignment;
    }
}

TEST(ReportColumn, SummabilityByCodeAndTypeClearsTheSumWhenFalse) {
    // Code 0 lets the type decide, so only "N" can be summed; 1 allows it for a text column too,
    // and 2 forbids it even for a number.
    struct Case {
        int code;
        const char* type;
        bool summable;
    } cases[] = {{0, "N", true}, {0, "C", false}, {0, "S", false},
                 {1, "C", true}, {2, "N", false}, {1, "N", true}};
    for (const Case& k : cases) {
        CLCOLREPORT c;
        c.SISUMABLE = k.code;
        c.CTIPO = k.type;
        c.SISUMAR = true;
        EXPECT_EQ(c.ESSUMABLE(), k.summable) << k.code << k.type;
        EXPECT_EQ(c.SISUMAR, k.summable) << k.code << k.type;
    }
}

TEST(ReportColumn, CompanyDecimalsForMinusOne) {
    CLCOLREPORT c;
    c.NDECIMALES = -1;
    EXPECT_EQ(c.MIRADECIMALES(), 2);
    c.NDECIMALES = 4;
    EXPECT_EQ(c.MIRADECIMALES(), 4);
}

TEST(RowControl, ParseAndWrite) {
    // A directive is two letters, a number padded to three digits, and the rest of the line as
    // text. Reading also accepts a shorter number, as in "LE5", and keeps leading spaces in the
    // text, as in " 4".
    EXPECT_EQ(GRABADCON({{"LE", 0, ""}}), "LE000\r\n");
    EXPECT_EQ(LEEDCON("LE000\r\n"), (std::vector<Directive>{{"LE", 0, ""}}));
    EXPECT_EQ(LEEDCON("LE5"), (std::vector<Directive>{{"LE", 5, ""}}));
    EXPECT_TRUE(LEEDCON("  \r\n\r\n   ").empty());
    EXPECT_TRUE(LEEDCON("").empty());
    EXPECT_EQ(LEEDCON("CA002Nuevo t\xEDtulo\r\nMT001 4"),
              (std::vector<Directive>{{"CA", 2, "Nuevo t\xEDtulo"}, {"MT", 1, " 4"}}));
    EXPECT_EQ(GRABADCON({}), "");
}

class ControlTranslation : public testing::ReportsTest {};

TEST_F(ControlTranslation, CallerNumbersBecomePrintedPositionsAndUnprintedOnesZero) {
    ReportEngine& e =
        engine({testing::column("A", "C", "A", 10), testing::column("B", "C", "B", 10),
                testing::column("C", "C", "C", 10)},
               {});
    // Column 3 is printed first and column 1 second, so a caller's 3 becomes 1 and a caller's 1
    // becomes 2.
    e.ASELIMPRIMIR = {3, 1};
    EXPECT_EQ(e.COMPRUEBADCON("AD003"), "AD001\r\n");
    // The number after LE is not a column, so it stays 3 even though column 3 is printed at
    // position 1.
    EXPECT_EQ(e.COMPRUEBADCON("AI001\r\nLE003\r\n"), "AI002\r\nLE003\r\n");
    // Column 2 is not printed: its directive must not act on printed column 2.
    EXPECT_EQ(e.COMPRUEBADCON("AD002"), "AD000\r\n");
    // Nothing to translate: the text as it came, blank lines included.
    EXPECT_EQ(e.COMPRUEBADCON("LE001\r\n\r\nNE000"), "LE001\r\n\r\nNE000");
}

}  // namespace
}  // namespace reports
