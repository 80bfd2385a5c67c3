// Table frames generated around the detail columns.
#include <gtest/gtest.h>

#include "formats/sheet.h"
#include "formats/sheet_editors.h"
#include "tests/formats/formats_test_support.h"

namespace formats {
namespace {

using testing::FormatsTest;

// The part of a CLFMLINEA that the tests compare. In the generated frames shape 1 is a ruled line,
// 2 the outer box and 3 the grey header or a coloured band.
struct Rule {
    double fromRow, fromColumn, toRow, toColumn;
    int32_t shape, order;
    uint32_t colour;
    friend bool operator==(const Rule&, const Rule&) = default;
};

class FramesTest : public FormatsTest {
  protected:
    // Two columns at 14 (width 8) and 2 (width 10), in that list order; detail area from row
    // 16, step 1, 32 lines.
    FORMATOHOJA sheet() {
        // The blanks after "Alfa" tell the two header styles apart: the ruled table trims them and
        // the grey header keeps them.
        FORMATOHOJA s(nullptr, "", std::vector<CLAPUFORM>{{{"A"}, "Alfa  "}, {{"B"}, "Beta"}});
        CLFMAPUNTE& a = s.AAPUNTES.emplace_back();
        a.SCAMPO = {"A"};
        a.DCOLUMNA = 14;
        a.DANCHO = 8;
        a.NALINEACION = 1;
        CLFMAPUNTE& b = s.AAPUNTES.emplace_back();
        // This name is not in the field list, so the column has no caption to show.
        b.SCAMPO = {"NOESTA"};
        b.DCOLUMNA = 2;
        b.DANCHO = 10;
        b.NALINEACION = 2;
        return s;
    }
    // Keeps the order in which the lines were generated, since the tests pick rules by index.
    static std::vector<Rule> rules(const FORMATOHOJA& s) {
        std::vector<Rule> out;
        for (const CLFMLINEA& l : s.AAPLINEAS)
            out.push_back({l.DDESDEFILA, l.DDESDECOLUMNA, l.DHASTAFILA, l.DHASTACOLUMNA, l.NFORMA,
                           l.NORDEN, l.NCOLOR});
        return out;
    }
};

TEST_F(FramesTest, TheRuledTableOfTheExample) {
    FORMATOHOJA s = sheet();
    // Columns are taken by position, not list order: they cover 2 to 12 and 14 to 22. The frame
    // goes 0.3 beyond them, to 1.7 and 22.3, and the divider stands halfway between 12 and 14, at
    // 13. The header takes rows 14 to 15, and the last of the 32 detail lines is at 16 + 31 = 47.
    s.GENERARCUADROSIMPLE();
    ASSERT_EQ(s.AAPTEXTOS.size(), 2u);
    EXPECT_EQ(s.AAPTEXTOS[0].CTEXTO, "");  // not offered: ruled tables leave it empty
    EXPECT_DOUBLE_EQ(s.AAPTEXTOS[0].DCOLUMNA, 2);
    EXPECT_DOUBLE_EQ(s.AAPTEXTOS[0].DFILA, 14.85);
    EXPECT_EQ(s.AAPTEXTOS[1].CTEXTO, "Alfa");
    // The ruled table sets its own alignment, 3, in place of the column's 1.
    EXPECT_EQ(s.AAPTEXTOS[1].NALINEACION, 3);
    EXPECT_EQ(s.AAPTEXTOS[1].NFONT, 3);
    EXPECT_EQ(s.AAPTEXTOS[1].NNEGRITA, 2);
    EXPECT_EQ(s.AAPTEXTOS[1].NFILASOCUPADAS, 1);

    const std::vector<Rule> r = rules(s);
    // Five header lines, then 35 for the body: 31 inner horizontals at rows 16 to 46 (indexes 5 to
    // 35), the bottom (36), the two sides (37 and 38) and the inner vertical (39).
    ASSERT_EQ(r.size(), 5u + 35u);
    const std::vector<Rule> header = {{14, 1.7, 14, 22.3, 1, 0, 0},
                                      {15, 1.7, 15, 22.3, 1, 0, 0},
                                      {14, 1.7, 15, 1.7, 1, 0, 0},
                                      {14, 22.3, 15, 22.3, 1, 0, 0},
                                      {14, 13, 15, 13, 1, 0, 0}};
    for (size_t i = 0; i < header.size(); ++i) {
        EXPECT_NEAR(r[i].fromRow, header[i].fromRow, 1e-9) << i;
        EXPECT_NEAR(r[i].fromColumn, header[i].fromColumn, 1e-9) << i;
        EXPECT_NEAR(r[i].toRow, header[i].toRow, 1e-9) << i;
        EXPECT_NEAR(r[i].toColumn, header[i].toColumn, 1e-9) << i;
    }
    EXPECT_EQ(r[5].fromRow, 16);
    EXPECT_EQ(r[35].fromRow, 46);  // the 31st inner horizontal
    EXPECT_EQ(r[36].fromRow, 47);  // the bottom
    EXPECT_NEAR(r[39].fromColumn, 13, 1e-9);
    EXPECT_EQ(r[39].toRow, 47);
    EXPECT_NEAR(s.DCUADRODESDECOLUMNA, 1.7, 1e-9);
    EXPECT_NEAR(s.DCUADROHASTACOLUMNA, 22.3, 1e-9);
}

TEST_F(FramesTest, VariantsDropBodyLines) {
    FORMATOHOJA s = sheet();
    s.GENERARCUADROSIMPLESC();
    // Only the five header lines are drawn, with no body.
    EXPECT_EQ(s.AAPLINEAS.size(), 5u);
    s.GENERARCUADROSIMPLESS();
    // The header's five plus the bottom, the two sides and the inner vertical; the 31 inner
    // horizontals are left out. The count also shows that each call replaces the frame before it.
    EXPECT_EQ(s.AAPLINEAS.size(), 9u);
    s.APNUMERO = 0;
    s.GENERARCUADROSIMPLE();
    // With no detail lines even the full table has no body, only its header.
    EXPECT_EQ(s.AAPLINEAS.size(), 5u);
}

TEST_F(FramesTest, GreyHeaderTable) {
    texts_.set("FORM", "ERRORM", "Campo?");
    FORMATOHOJA s = sheet();
    s.GENERARCUADROCGRIS();
    // A field that is not in the list shows the ERRORM text here, where the ruled table leaves the
    // header empty.
    EXPECT_EQ(s.AAPTEXTOS[0].CTEXTO, "Campo?");
    EXPECT_EQ(s.AAPTEXTOS[1].CTEXTO, "Alfa  ");  // as stored
    EXPECT_EQ(s.AAPTEXTOS[1].NALINEACION, 1);    // the column's own
    EXPECT_EQ(s.AAPTEXTOS[1].DFILA, 15);
    const std::vector<Rule> r = rules(s);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].shape, 3);
    EXPECT_EQ(r[0].colour, 12632256u);
    EXPECT_EQ(r[0].order, -1);
    EXPECT_EQ(r[0].fromRow, 14);
    EXPECT_EQ(r[0].toRow, 15);
    // The grey reaches 0.6 beyond the columns (2 - 0.6 and 22 + 0.6) and the outer box 1.1, so the
    // box stands 0.5 outside the grey on both sides. Its bottom is 0.1 below the last detail row,
    // 47.
    EXPECT_NEAR(r[0].fromColumn, 1.4, 1e-9);
    EXPECT_NEAR(r[0].toColumn, 22.6, 1e-9);
    EXPECT_EQ(r[1].shape, 2);
    EXPECT_NEAR(r[1].fromRow, 13.5, 1e-9);
    EXPECT_NEAR(r[1].toRow, 47.1, 1e-9);
    EXPECT_NEAR(r[1].fromColumn, 0.9, 1e-9);
    EXPECT_NEAR(r[1].toColumn, 23.1, 1e-9);
}

TEST_F(FramesTest, PijamaBandsBehindEveryOtherLine) {
    FORMATOHOJA s = sheet();
    s.APNUMERO = 5;
    s.GENERARCUADROPIJAMA(std::nullopt, std::nullopt, 0x00FF00);
    const std::vector<Rule> r = rules(s);
    ASSERT_EQ(r.size(), 3u + 3u);
    EXPECT_NEAR(r[0].fromRow, 13.3, 1e-9);
    EXPECT_NEAR(r[1].fromRow, 14.6, 1e-9);
    EXPECT_NEAR(r[2].fromRow, 20.1, 1e-9);
    EXPECT_NEAR(r[0].fromColumn, 0.9, 1e-9);
    for (size_t band = 0; band < 3; ++band) {
        const Rule& b = r[3 + band];
        EXPECT_EQ(b.shape, 3);
        EXPECT_EQ(b.colour, 0x00FF00u);
        EXPECT_EQ(b.order, -1);
        // The row of detail line 2k+1 lies 0.1 above the band's lower edge.
        EXPECT_NEAR(b.toRow - 0.1, 16 + 2.0 * band, 1e-9);
    }
    s.APNUMERO = 0;
    s.GENERARCUADROPIJAMA(std::nullopt, std::nullopt, 0x00FF00);
    // Without detail lines the three rules remain and no band is added.
    EXPECT_EQ(s.AAPLINEAS.size(), 3u);
}

TEST_F(FramesTest, PijamaWithoutAColourAsksForOnePresetToGrey) {
    FORMATOHOJA s = sheet();
    s.APNUMERO = 1;
    s.GENERARCUADROPIJAMA();  // cancelled: the grey stays
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].kind, "colour");
    EXPECT_EQ(dialogs_.calls()[0].number, gui::rgb(192, 192, 192));
    // Bands come after the rules, so with one detail line the last line is its only band.
    // Cancelling the dialog still generates the frame.
    EXPECT_EQ(s.AAPLINEAS.back().NCOLOR, 12632256u);
    dialogs_.answerColor(gui::rgb(0, 0, 255));
    s.GENERARCUADROPIJAMA();
    // Blue is the highest byte of a stored colour and red the lowest, so rgb(0, 0, 255) is
    // 0xFF0000.
    EXPECT_EQ(s.AAPLINEAS.back().NCOLOR, 0xFF0000u);
}

TEST_F(FramesTest, AFrameReplacesTheLastOneAndItsRules) {
    FORMATOHOJA s = sheet();
    s.GENERARCUADROSIMPLE();
    s.IMPRIMEMASLINEA(2, 0, "D");
    s.GENERARCUADROCGRIS();
    // Just the grey header and the outer box: none of the ruled table's 40 lines is left, so
    // generating again does not pile frames up.
    EXPECT_EQ(s.AAPLINEAS.size(), 2u);
    EXPECT_EQ(s.AAPTEXTOS.size(), 2u);
}

TEST_F(FramesTest, RangesThatHoldNoColumnChangeNothing) {
    FORMATOHOJA s = sheet();
    s.AAPTEXTOS.emplace_back().CTEXTO = "kept";
    // The two numbers are the first and last column, counted from 1 in list order. Each of these
    // ranges is reversed or leaves 1 to 2, and the call must return before it clears the texts and
    // lines already there.
    s.GENERARCUADROSIMPLE(2, 1);
    s.GENERARCUADROCGRIS(3, 1);
    s.GENERARCUADROPIJAMA(1, 5, 0);
    s.GENERARCUADROX(CLGENCUADRO(s, 15), 0, 1);
    ASSERT_EQ(s.AAPTEXTOS.size(), 1u);
    EXPECT_TRUE(s.AAPLINEAS.empty());
    // One column of the two.
    s.GENERARCUADROSIMPLE(1, 1);
    EXPECT_EQ(s.AAPTEXTOS.size(), 1u);
    // Column 1 is the first of the list, Alfa at 14, although the other one stands to its left on
    // the sheet.
    EXPECT_EQ(s.AAPTEXTOS[0].CTEXTO, "Alfa");
}

// Stands in for the editor windows. The 7 from EDITAAPUNTES differs from the 0 of the others, so a
// test can tell that the sheet passed the call to the right editor and returned its answer.
class FakeEditors : public SheetEditors {
  public:
    int32_t EDITALINEAS(FORMATOHOJA&, int32_t, int32_t, double, double, double, double) override {
        return 0;
    }
    int32_t EDITATEXTOS(FORMATOHOJA&, int32_t, int32_t, double, double, double) override {
        return 0;
    }
    int32_t EDITAAPUNTES(FORMATOHOJA&, int32_t, double, double) override { return 7; }
    int32_t EDITAVARIABLES(FORMATOHOJA&, int32_t, double, double, double) override { return 0; }
    int32_t EDITAGRAFICOS(FORMATOHOJA&, int32_t, double, double, double, double, double) override {
        return 0;
    }
    // No value means that the user cancelled. Otherwise it returns the sheet's simple frame
    // settings with the inner verticals of the body turned off, as a user might set them.
    std::optional<CLGENCUADRO> VGENCUADRO(QWidget*, FORMATOHOJA& sheet) override {
        ++shown;
        if (!accept) return std::nullopt;
        CLGENCUADRO gen = sheet.GENERARCUADROSIMPLEBASE();
        gen.NGVINTERIOR = 0;
        return gen;
    }
    bool accept = true;
    int shown = 0;
};

TEST_F(FramesTest, TheFrameDialogGeneratesWhatTheUserSetUp) {
    FakeEditors editors;
    installSheetEditors(&editors);
    FORMATOHOJA empty;
    // A sheet without detail columns has nothing to frame, so it answers false before the dialog
    // is shown.
    EXPECT_FALSE(empty.GENERARCUADRO());
    EXPECT_EQ(editors.shown, 0);
    FORMATOHOJA s = sheet();
    EXPECT_EQ(s.EDITAAPUNTES(0, 0, 10), 7);
    editors.accept = false;
    EXPECT_FALSE(s.GENERARCUADRO());
    EXPECT_TRUE(s.AAPLINEAS.empty());
    editors.accept = true;
    EXPECT_TRUE(s.GENERARCUADRO());
    // The header keeps its divider and so all five lines; the body has its 35 less the inner
    // vertical.
    EXPECT_EQ(s.AAPLINEAS.size(), 5u + 34u);  // no inner vertical in the body
}

}  // namespace
}  // namespace formats
