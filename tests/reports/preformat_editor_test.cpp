// The pre-format editor without its window: the check before saving and what saving writes.
#include "reports/preformat_editor.h"

#include "tests/reports/reports_test_support.h"

namespace reports {
namespace {

class PreformatEditorTest : public testing::ReportsTest {};

// Every row runs through preformatFault as typed text. The line count is judged before the step:
// "-3" with step "0" is wrong in both, yet APNUMERO is the name expected. The smallest accepted
// pair here is 1 line with a step of "0,01".
TEST_F(PreformatEditorTest, CheckNamesTheFirstFaultyEdit) {
    struct Case {
        const char* lines;
        const char* step;
        const char* fault;  // nullptr: saved
    } cases[] = {
        {"52", "1,00", nullptr},  {"0", "1,00", "APNUMERO"}, {"-3", "0", "APNUMERO"},
        {"", "1,00", "APNUMERO"}, {"52", "0,00", "APSALTO"}, {"52", "-1,5", "APSALTO"},
        {"1", "0,01", nullptr},
    };
    for (const Case& c : cases) {
        PreformatEdits e;
        e.lines = c.lines;
        e.step = c.step;
        const auto fault = preformatFault(e);
        // An absent fault becomes an empty string on both sides, because building a std::string
        // from a null pointer is undefined.
        EXPECT_EQ(fault ? std::string(fault->control) : std::string(),
                  c.fault ? std::string(c.fault) : std::string())
            << c.lines << " / " << c.step;
    }
}

TEST_F(PreformatEditorTest, SavingWritesTheCopyAndTheSheetValuesReadWithTheUsersSeparator) {
    formats::FORMATOHOJA sheet;
    ASSERT_FALSE(sheet.OPREFORMATO.has_value());
    formats::CLFMPREFORMATO copy;
    // The header font is set in the copy and not touched through the edits, so finding 4 in the
    // saved sheet shows that the copy's other values travel along.
    copy.NFONTCAB = 4;
    PreformatEdits e = preformatEdits(sheet, copy);
    EXPECT_EQ(e.step, "1");  // internal text, "." point
    e.frameStyle = kPyjamaFrame;
    e.position = 2;
    e.frameColour = 0xFFF0E0;
    // Typed amounts carry a decimal comma: "2,50" must arrive as 2.5, and the stored text further
    // down writes it with a point.
    e.margin = "2,50";
    e.gap = "0,75";
    e.firstRow = "9,50";
    e.step = "1,25";
    e.lines = "40";
    GRABADATOS(e, copy, sheet);
    ASSERT_TRUE(sheet.OPREFORMATO.has_value());
    const formats::CLFMPREFORMATO& p = *sheet.OPREFORMATO;
    EXPECT_EQ(p.NRECUADRO, kPyjamaFrame);
    EXPECT_EQ(p.NPOSICION, 2);
    EXPECT_EQ(p.NCOLORREC, 0xFFF0E0);
    EXPECT_DOUBLE_EQ(p.DMARGENFIJO, 2.5);
    EXPECT_DOUBLE_EQ(p.DSEPCOLUMNAS, 0.75);
    EXPECT_EQ(p.NFONTCAB, 4);
    EXPECT_DOUBLE_EQ(sheet.APFILA, 9.5);
    EXPECT_DOUBLE_EQ(sheet.APSALTO, 1.25);
    EXPECT_EQ(sheet.APNUMERO, 40u);
    // Stored as the sheet's pre-format line: 21 values, numbers in internal text.
    EXPECT_NE(sheet.storedText().find("PREFORMATO=6\xB7"
                                      "0.75\xB7"
                                      "2\xB7"
                                      "2.5\xB7"
                                      "4\xB7"),
              std::string::npos)
        << sheet.storedText();
}

TEST_F(PreformatEditorTest, StyleRowsShowOutOfRangeBoldAndItalicAsTheDefault) {
    texts_.set("FORM", "POR_DEFECTO", "Por defecto");
    formats::FORMATOHOJA sheet;
    // Bold 7 and italic 0 both fall back to the default word, while the closing 0 gives an empty
    // cell.
    EXPECT_EQ(ESCRIBELVREG(sheet, "Cabecera", 1, 7, 0, 0),
              (std::vector<std::string>{"Cabecera", sheet.CADFUENTE(1), "Por defecto",
                                        "Por defecto", ""}));
    // A bold value of 2 is within range and reads "Si", as does 255 in the last position.
    EXPECT_EQ(ESCRIBELVREG(sheet, "Totales", 1, 2, 3, 255)[2], "Si");
    EXPECT_EQ(ESCRIBELVREG(sheet, "Totales", 1, 2, 3, 255)[4], "Si");
}

}  // namespace
}  // namespace reports
