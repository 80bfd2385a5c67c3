// The report sheet built from a pre-format, its per-page styles, and the automatic pre-format.
#include <gtest/gtest.h>

#include "common/arrays.h"
#include "tests/reports/reports_test_support.h"

namespace reports {
namespace {

using testing::column;

// Test strings write each field separator as "|" and this turns it into the single byte B7. A
// literal "|" therefore can't appear in a pre-format built here.
std::string dotted(std::string s) {
    for (char& c : s)
        if (c == '|') c = '\xB7';
    return s;
}

// A sheet of 64 columns with 52 detail rows and the given pre-format fields ("|" for the dot).
std::string sheetWith(const std::string& preformat) {
    // The PREFORMATO value reads in order: frame style, gap between columns, block position,
    // margin, then four groups of font, bold, italic and colour for headers, details, subtotals
    // and the total. Details start at row 9.00 and advance 1.00 each, which the subtotal rows
    // below are worked from.
    return "COLUMNAS=64\r\nAPFILA=9.00\r\nAPSALTO=1.00\r\nAPNUMERO=52\r\nPREFORMATO=" +
           dotted(preformat) + "\r\n";
}

// Builds the sheet alone, with no records, against a printer the fixture owns. The engine keeps a
// bare pointer to that printer; the base TearDown drops the engine first, so the pointer never
// outlives printer_.
class ReportSheet : public testing::ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        printer_ = std::make_unique<JPRINT>("NOEXISTE,,");
        // The expected columns below assume a page 210 mm wide over 64 columns, so another width
        // stops the test here, before its body runs.
        ASSERT_EQ(printer_->ANCHODM(), 2100);
    }
    // Each call replaces the fixture's engine, so a reference returned by an earlier call, or
    // taken from its sheet, is dead after the next one.
    ReportEngine& build(std::vector<CLCOLREPORT> cols, const std::string& text,
                        bool multi = false) {
        ReportEngine& e = engine(std::move(cols), {});
        e.OJPRINT = printer_.get();
        e.SIMULTINIVEL = multi;
        // sheetColumns points into ACOLUMNAS, so that vector must not grow or be reassigned once
        // this loop has run.
        for (CLCOLREPORT& c : e.ACOLUMNAS) {
            if (c.SISUMAR) c.NSUMAR = 1;
            e.sheetColumns.push_back(&c);
        }
        e.buildSheet(text);
        return e;
    }
    std::unique_ptr<JPRINT> printer_;
};

TEST_F(ReportSheet, ScaleWidthsAndCentredPlacement) {
    // 35 mm of 210 mm over 64 columns is 35 * 64 / 210 = 10.667, and centring leaves (64 - 10.667)
    // / 2 = 26.667 on the left.
    ReportEngine& e = build({column("A", "C", "A", 35)}, PREFORMATOAUTO(2970, 3));
    ASSERT_EQ(e.sheet->AAPUNTES.size(), 1u);
    const formats::CLFMAPUNTE& a = e.sheet->AAPUNTES[0];
    EXPECT_NEAR(a.DANCHO, 10.667, 0.001);
    EXPECT_NEAR(a.DCOLUMNA, (64 - 10.6667) / 2, 0.001);
    EXPECT_EQ(a.SCAMPO.name, "X1");
    EXPECT_EQ(a.CCAMBIOREGISTRO, "N");
    EXPECT_FALSE(e.sheet->SIORDENARAPUNTES);
    EXPECT_EQ(e.linesPerPage, 52);
}

TEST_F(ReportSheet, GapBetweenColumnsAndOffsetNeverBelowMinimum) {
    // Position 3 centres the block, 2 places it from the left and 1 from the right. In the first
    // case two columns of 45.71 plus the gap of 0.30 make 91.73, so centring gives -13.86 and the
    // minimum applies. From the right, 64 - 22.333 - 2 = 39.667.
    struct Case {
        std::string preformat;
        std::vector<double> widthsMm;
        double firstColumn;
    } cases[] = {
        // centred block wider than the page: raised to 0.35
        {"1|0.30|3|0.00|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0", {150, 150}, 0.35},
        // fixed margin from the left
        {"1|0.50|2|3.00|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0", {20, 20}, 3.0},
        // from the right: W - B - margin
        {"1|1.00|1|2.00|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0",
         {35, 35},
         64 - (2 * 35 * 64 / 210.0 + 1.0) - 2.0},
        // any other position: 0, raised to 0.35
        {"1|1.00|7|2.00|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0", {35, 35}, 0.35},
    };
    for (const Case& k : cases) {
        std::vector<CLCOLREPORT> cols;
        for (double mm : k.widthsMm)
            cols.push_back(column("A" + std::to_string(cols.size()), "C", "H", mm));
        ReportEngine& e = build(cols, sheetWith(k.preformat));
        ASSERT_EQ(e.sheet->AAPUNTES.size(), 2u);
        const auto& a = e.sheet->AAPUNTES;
        EXPECT_NEAR(a[0].DCOLUMNA, k.firstColumn, 0.001) << k.preformat;
        // The gap is measured from the end of the first column to the start of the second, so it
        // stays the same even when the block was moved to the minimum.
        EXPECT_NEAR(a[1].DCOLUMNA - (a[0].DCOLUMNA + a[0].DANCHO), e.preformat.DSEPCOLUMNAS, 0.001);
    }
}

TEST_F(ReportSheet, ColumnStylesAgainstThePreformat) {
    // This column sets no style of its own and takes the detail group's; the other sets all three
    // and keeps them.
    CLCOLREPORT plain = column("A", "C", "A", 20);
    CLCOLREPORT own = column("B", "C", "B", 20);
    own.NNEGRITA = 3;
    own.NCURSIVA = 2;
    own.NCOLOR = 0x0000FF;
    // APU bold 2, italic 3, colour 0x00FF00; CAB bold 2, colour 0.
    ReportEngine& e =
        build({plain, own}, sheetWith("1|0.30|3|0.00|1|2|1|0|1|2|3|65280|1|1|1|0|1|1|1|0"));
    const auto& a = e.sheet->AAPUNTES;
    EXPECT_EQ(a[0].NNEGRITA, 2);
    EXPECT_EQ(a[0].NCURSIVA, 3);
    EXPECT_EQ(a[0].NCOLOR, 0x00FF00u);
    EXPECT_EQ(a[1].NNEGRITA, 3);
    EXPECT_EQ(a[1].NCURSIVA, 2);
    EXPECT_EQ(a[1].NCOLOR, 0x0000FFu);
    e.sheet->APNUMERO = 5;
    e.adjustPage(1, 1);
    ASSERT_EQ(e.sheet->AAPTEXTOS.size(), 2u);
    EXPECT_EQ(e.sheet->AAPTEXTOS[1].NNEGRITA, 2);  // the header's bold wins at 2
    EXPECT_EQ(e.sheet->AAPTEXTOS[1].NCURSIVA, 2);  // header italic 1: the column's
    // Header colour 0 gives way too, so the column's own colour reaches its header.
    EXPECT_EQ(e.sheet->AAPTEXTOS[1].NCOLOR, 0x0000FFu);
    EXPECT_EQ(e.sheet->AAPTEXTOS[1].CTEXTO, "B");
}

TEST_F(ReportSheet, SubtotalRowAndTotalStyleOnTheLastPageOnly) {
    CLCOLREPORT sum = column("I", "N", "I", 20, 2, true);
    // SS: font 4, bold 3; TOT: font 5, bold 2, colour 255.
    ReportEngine& e = build({column("A", "C", "A", 20), sum},
                            sheetWith("1|0.30|3|0.00|1|2|1|0|1|1|1|0|4|3|1|0|5|2|1|255"));
    // Summed columns are kept by position counted from 1: the amount is the second column, so its
    // variable is S_2 although it is the first subtotal.
    ASSERT_EQ(e.summedColumns, (std::vector<size_t>{2}));
    // This reference is read again after both adjustPage calls, so they must change the variable
    // in place.
    const formats::CLFMVARIABLE& v = e.sheet->AVARIABLES.at(e.firstSubtotal - 1);
    EXPECT_EQ(v.CVARIABLE, "S_2");
    e.sheet->APNUMERO = 10;
    e.adjustPage(1, 2);
    // Ten details fill rows 9 to 18, so the subtotal goes on row 19, directly below them; with
    // three details it goes up to 12.
    EXPECT_DOUBLE_EQ(v.DFILA, 9.0 + 10 * 1.0);
    EXPECT_EQ(v.NFONT, 4);
    EXPECT_EQ(v.NNEGRITA, 3);
    EXPECT_EQ(v.NCOLOR, 0u);
    e.sheet->APNUMERO = 3;
    // Page 2 of 2 is the last, so the same variable changes from the subtotal style to the
    // total's.
    e.adjustPage(2, 2);
    EXPECT_DOUBLE_EQ(v.DFILA, 12.0);
    EXPECT_EQ(v.NFONT, 5);
    EXPECT_EQ(v.NNEGRITA, 2);
    EXPECT_EQ(v.NCOLOR, 255u);
}

TEST_F(ReportSheet, MultiLevelFrameFollowsTheFirstLevelWithHeaders) {
    CLCOLREPORT a = column("A", "C", "", 20), b = column("B", "C", "", 20);
    CLCOLREPORT c = column("C", "C", "Tres", 30), d = column("D", "C", "Cuatro", 30);
    c.NNIVEL = d.NNIVEL = 2;
    ReportEngine& e =
        build({a, b, c, d}, sheetWith("1|0.30|2|1.00|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0"), true);
    // The first level's headers are empty, so the frame skips it and covers columns 3 to 4, the
    // second level.
    EXPECT_EQ(e.frameFrom, 3);
    EXPECT_EQ(e.frameTo, 4);
    const auto& ap = e.sheet->AAPUNTES;
    EXPECT_NEAR(ap[0].DCOLUMNA, 1.0, 1e-9);  // each level starts at the left edge
    EXPECT_NEAR(ap[2].DCOLUMNA, 1.0, 1e-9);

    CLCOLREPORT x = column("X", "C", "", 20), y = column("Y", "C", "", 20);
    y.NNIVEL = 2;
    // With no header on either level the frame falls back to columns 1 to 2. Counting the 20 mm
    // column would centre it at 28.95; 32 shows that its width is left out.
    ReportEngine& none =
        build({x, y}, sheetWith("1|0.30|3|0.00|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0"), true);
    EXPECT_EQ(none.frameFrom, 1);
    EXPECT_EQ(none.frameTo, 2);
    EXPECT_NEAR(none.sheet->AAPUNTES[0].DCOLUMNA, 32.0, 1e-9);  // block width 0, centred
}

TEST_F(ReportSheet, FrameStylesFiveAndZeroDrawNothing) {
    for (const char* style : {"5", "0"}) {
        ReportEngine& e =
            build({column("A", "C", "A", 20)},
                  sheetWith(std::string(style) + "|0.30|3|0.00|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0"));
        e.sheet->APNUMERO = 3;
        e.adjustPage(1, 1);
        EXPECT_TRUE(e.sheet->AAPTEXTOS.empty()) << style;
        EXPECT_TRUE(e.sheet->AAPLINEAS.empty()) << style;
    }
    // The same column under a framed style does get its header text, so the empty lists above come
    // from the style.
    ReportEngine& framed = build({column("A", "C", "A", 20)}, PREFORMATOAUTO(2970, 3));
    framed.sheet->APNUMERO = 3;
    framed.adjustPage(1, 1);
    EXPECT_FALSE(framed.sheet->AAPTEXTOS.empty());
}

TEST_F(ReportSheet, PreformatTypeBySettings) {
    ReportEngine& e = engine({column("A", "C", "A", 20)}, {});
    EXPECT_EQ(e.TIPOPREFORMATO(), 3);
    e.SISINLINEAS = true;
    EXPECT_EQ(e.TIPOPREFORMATO(), 1);
    struct Caller : ReportCaller {
        int32_t TIPOPREFORMATO() const override { return 4; }
    } caller;
    // SISINLINEAS is still set here, yet the caller's answer of 4 wins over the 1 it gave before.
    e.SIMULTINIVEL = true;
    e.OBJPADRE = &caller;
    EXPECT_EQ(e.TIPOPREFORMATO(), 4);
    // A chosen pre-format the list no longer holds falls back to automatic.
    e.NPREFORMATO = 12;
    // This call is also what resets NPREFORMATO, so the check for 0 has to follow it.
    EXPECT_EQ(e.preformatText(), PREFORMATOAUTO(e.OJPRINT, 4));
    EXPECT_EQ(e.NPREFORMATO, 0);
}

TEST(PreformatAuto, ByteExactTextByTypeAndPageHeight) {
    const std::string head = dotted(
        "VARIABLE=TITGENERAL|2.00|11.00|42.00|3|7|1|1|1|0|0\r\nFILAS=64\r\nCOLUMNAS=64\r\nFUENTE="
        "3\r\n"
        "NEGRITA=3\r\nCURSIVA=3\r\nMARGEN_SUPERIOR=0.0\r\nMARGEN_IZQUIERDO=0.0\r\n");
    // Both layouts end their details at the same row: 9.00 + 52 * 1.00 = 61 here, and 11.50 + 33 *
    // 1.50 = 61 on the low page.
    const std::string tall = dotted(
        "VARIABLE=TITTRABAJO|4.62|11.00|42.00|3|9|2|1|2|0|0\r\nVARIABLE=FECHA|2.96|0.50|15.00|2|1|"
        "1|1|1|0|0\r\n"
        "VARIABLE=_XNDETHojas|2.96|48.50|15.00|1|1|1|1|1|0|0\r\nAPFILA=9.00\r\nAPSALTO=1."
        "00\r\nAPNUMERO=52");
    const std::string low = dotted(
        "VARIABLE=TITTRABAJO|5.85|11.00|42.00|3|9|2|1|2|0|0\r\nVARIABLE=FECHA|3.43|0.50|15.00|2|1|"
        "1|1|1|0|0\r\n"
        "VARIABLE=_XNDETHojas|3.43|48.50|15.00|1|1|1|1|1|0|0\r\nAPFILA=11.50\r\nAPSALTO=1."
        "50\r\nAPNUMERO=33");
    const std::string type1 =
        dotted("PREFORMATO=2|0.30|3|0.00|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0\r\n");
    const std::string type4 =
        dotted("PREFORMATO=5|0.30|2|3.00|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0\r\n");
    // The limit lies between these two heights: 2801 takes the tall layout and 2800 the low one.
    // Types 0 and 5 get no PREFORMATO line at all.
    EXPECT_EQ(PREFORMATOAUTO(2801, 1), head + type1 + tall);
    EXPECT_EQ(PREFORMATOAUTO(2800, 4), head + type4 + low);
    EXPECT_EQ(PREFORMATOAUTO(2970, 0), head + tall);
    EXPECT_EQ(PREFORMATOAUTO(2100, 5), head + low);
}

}  // namespace
}  // namespace reports

namespace reports {
namespace {

TEST_F(ReportSheet, FormatLocationComesBackAfterThePreformatIsRead) {
    // The guard sets the location for its own block only, so the value has to be checked both
    // inside the block and after it.
    PONGSITUACION("EMP\\");
    {
        FormatLocationGuard common("COMUN\\");
        EXPECT_EQ(GSITUACION, "COMUN\\");
    }
    EXPECT_EQ(GSITUACION, "EMP\\");
    {
        // Asking for the location already in force must leave it unchanged, both inside the block
        // and on leaving it.
        FormatLocationGuard same("EMP\\");
        EXPECT_EQ(GSITUACION, "EMP\\");
    }
    EXPECT_EQ(GSITUACION, "EMP\\");
}

}  // namespace
}  // namespace reports
