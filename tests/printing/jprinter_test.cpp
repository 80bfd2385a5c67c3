/*
 * Runs the page renderer against a fake printer and checks its grid, fonts, pictures, shapes,
 * texts and job handling. A test builds a page text from setupLine and order lines, reads it with
 * MEMO2ORDENES, passes it to IMPRIME and inspects the fake's log: log.calls holds the job's steps,
 * log.canvas the drawing. The setup order leads each page text because it sets the grid, default
 * font and pictures that later orders use. Probe replaces text measuring and output with fixed
 * numbers, so line, paragraph and block positions can be worked out by hand.
 */
#include "printing/jprinter.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "common/info_bag.h"
#include "printing/units.h"
#include "tests/printing/bmp_fixture.h"
#include "tests/printing/page_text.h"
#include "tests/printing/printing_test_support.h"

namespace {

using printing::Page;
using printing::testing::dots;
using printing::testing::PrintingTest;

// A renderer whose text widths are simple (1000 micrometres a character unless the text or the
// character is listed) and
// which writes down every text box it is asked for.
class Probe : public JPRINTER {
  public:
    using JPRINTER::JPRINTER;
    // One text box as asked for, in micrometres. Height and colour are not kept, so a test on
    // those has to go through the real renderer and the canvas.
    struct Box {
        int32_t x, y, w;
        std::string text;
        unsigned flags;
    };
    // An entry can be a whole text, such as "aa ", or a single character. Entries stay in force
    // until a test replaces or clears the map, which matters when one test checks several layouts.
    std::map<std::string, int32_t> widths;
    std::vector<Box> boxes;
    // The whole text is looked up first, and failing that its characters are added up one by one.
    // With "." listed as 250, "a....b" measures 1000 + 4 * 250 + 1000 = 3000.
    int32_t TAM(std::string_view text) override {
        auto it = widths.find(std::string(text));
        if (it != widths.end()) return it->second;
        int32_t sum = 0;
        for (char c : text) {
            auto one = widths.find(std::string(1, c));
            sum += one != widths.end() ? one->second : 1000;
        }
        return sum;
    }
    void WRITETEXT(int32_t x, int32_t y, int32_t w, int32_t, std::string_view text, uint32_t,
                   unsigned flags) override {
        // Same rule as the real WRITETEXT: an empty text draws nothing and leaves NLASTH alone. A
        // blank paragraph therefore adds no box here, although it still takes up a row.
        if (text.empty()) return;
        boxes.push_back({x, y, w, std::string(text), flags});
        // The block layout moves down by the height of the last text, so this fixed value makes
        // rows exactly 4000 micrometres apart.
        NLASTH = 4000;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Box& b : boxes)
            out.push_back(b.text);
        return out;
    }
};

class Renderer : public PrintingTest {
  protected:
    // The base fixture has to be ready before office() sets up the "Oficina" printer that jprint
    // names.
    void SetUp() override {
        PrintingTest::SetUp();
        office();
    }
    JPRINT jprint{"Oficina"};
    // Tenths of a millimetre: 2100 becomes a page width of 210000 micrometres.
    const printing::PageSize a4{2100, 2970};

    // Setup line with the given grid and standard font 9 as default. Pictures are joined by '|'
    // and numbered from 1 by their place in the list. Further orders are appended with a leading
    // "\n", as the line has no break of its own.
    static std::string setupLine(int rows, int cols, const std::string& pictures = "") {
        return dots("0~") + std::to_string(rows) + dots("~") + std::to_string(cols) +
               dots("~N|9|0|N|N|N~") + pictures;
    }
};

TEST_F(Renderer, SheetGridOfAnA4Page) {
    JPRINTER printer(nullptr, jprint, a4);
    ASSERT_FALSE(printer.LERROR);
    EXPECT_EQ(printer.NPW, 210000);
    EXPECT_EQ(printer.NDPIX, 600);
    printer.IMPRIME(MEMO2ORDENES(setupLine(66, 80)));
    // Cell sizes are held in hundredths of a micrometre to limit rounding: 210000 * 100 / 80 =
    // 262500 across and 297000 * 100 / 66 = 450000 down.
    EXPECT_EQ(printer.NCOLW, 262500);
    EXPECT_EQ(printer.NROWH, 450000);
    // 10.5 * 262500 / 100 is 27562.5, kept as 27562. At 600 dots per inch that is 27562 * 600 /
    // 25400 = 651.07, so pixel 651.
    EXPECT_EQ(printer.IMPRIMEX(10.5), 27562);
    EXPECT_EQ(PRTL2PIX(printer.IMPRIMEX(10.5), 600), 651);
    EXPECT_EQ(printer.NOFFX, 4233);
}

TEST_F(Renderer, JobNameFromTheInformationBagOnceThenDated) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = 9;
    t.tm_min = 30;
    t.tm_sec = 5;
    // A negative value lets mktime decide about daylight saving time itself, so the hour stays
    // 09:30 in whatever time zone the test runs.
    t.tm_isdst = -1;
    EXPECT_EQ(JPRINTER::jobNameAt("", std::mktime(&t)), "QUB_20240131_093005");

    // The name is trimmed, and the first job uses it up: the second printer finds none left and
    // falls back to the dated form.
    GINFO.MAS("DOCUMENTO", "  Factura 7  ");
    {
        JPRINTER printer(nullptr, jprint, a4);
        EXPECT_TRUE(printer.OPEN());
        printer.CLOSE();
    }
    {
        JPRINTER printer(nullptr, jprint, a4);
        // Left open on purpose, so the destructor closes this job at the end of the block.
        printer.OPEN();
    }
    ASSERT_GE(fake.log.calls.size(), 3u);
    EXPECT_EQ(fake.log.calls[0], "start Factura 7");
    // Entry 1 is the end of the first job, which puts the second start at index 2. Only the prefix
    // is compared because the rest is the current time.
    EXPECT_EQ(fake.log.calls[2].substr(0, 10), "start QUB_");
}

TEST_F(Renderer, MissingPrinterReportsTheTranslatedStartError) {
    JPRINTER printer(nullptr, JPRINT("Nadie"), a4);
    EXPECT_TRUE(printer.LERROR);
    EXPECT_FALSE(printer.LDEVICE);
    EXPECT_EQ(printer.MENSERROR, "ERROR_INICIO");  // the null translator answers the key
    // The failure is already known after construction, and OPEN answers false instead of starting
    // a job.
    EXPECT_FALSE(printer.OPEN());
}

TEST_F(Renderer, FontsAreMadeOncePerPageAndAgainAfterEachSetup) {
    JPRINTER printer(nullptr, jprint, a4);
    printer.OPEN();
    printer.OPENPAGE();
    const std::string arial = dots("~C|Arial|11|S|N|N~1~0");
    // Orders x and y both name Arial, while z leaves its font field empty. The second Arial must
    // find the one already made for x.
    printer.IMPRIME(MEMO2ORDENES(setupLine(10, 10) + dots("\n1~x~1~1~5~2") + arial +
                                 dots("\n1~y~2~1~5~2") + arial + dots("\n1~z~3~1~5~2~~1~0")));
    ASSERT_EQ(printer.NFONTS, 2);  // the default and Arial, once
    EXPECT_EQ(printer.AFONTS[0]->NNUMERO, 9);
    EXPECT_EQ(printer.AFONTS[1]->CNOMBRE, "Arial");
    // The text without a font drew in the setup's default font.
    const auto& ops = fake.log.canvas.ops();
    ASSERT_EQ(fake.log.canvas.count("text"), 3);
    EXPECT_EQ(ops.back().text, "z");
    EXPECT_EQ(ops.back().font.face, "Arial");  // standard 9: the Swiss family
    // Heights go in as tenths of a point: standard font 9 is 8 points, hence 80, and the Arial
    // order's 11 points are 110. The last operation is z and the one before it is y.
    EXPECT_EQ(ops.back().font.pixelSize, PRTW2PIX(80, 600));
    EXPECT_EQ(ops[ops.size() - 2].font.pixelSize, PRTW2PIX(110, 600));
    EXPECT_TRUE(ops[ops.size() - 2].font.bold);

    // A new setup drops the fonts made so far, leaving just its own default one.
    printer.IMPRIME(MEMO2ORDENES(setupLine(10, 10)));
    EXPECT_EQ(printer.NFONTS, 1);
}

TEST_F(Renderer, PicturesLoadOncePerRendererAndFollowTheLatestNumber) {
    const std::string logo = scratch.windows() + "logo.bmp";
    scratch.write("logo.bmp", printing::testing::bmp24(4, 2));
    JPRINTER printer(nullptr, jprint, a4);
    printer.IMPRIME(MEMO2ORDENES(setupLine(10, 10, logo)));
    ASSERT_EQ(printer.AIMAGES.size(), 1u);
    const gui::ImagePtr first = printer.AIMAGES[0].bitmap;
    ASSERT_NE(first, nullptr);
    // The logo moves from first to second place in the list. Its entry stays at index 0 and takes
    // number 2, so an entry's index says nothing about the number that picture orders use.
    printer.IMPRIME(MEMO2ORDENES(setupLine(10, 10, "C:\\otro.bmp|" + logo)));
    ASSERT_EQ(printer.AIMAGES.size(), 2u);
    EXPECT_EQ(printer.AIMAGES[0].bitmap, first);  // not read again
    EXPECT_EQ(printer.AIMAGES[0].number, 2);
    // A picture that cannot be read still gets an entry, with a null bitmap.
    EXPECT_EQ(printer.AIMAGES[1].bitmap, nullptr);
}

TEST_F(Renderer, PicturesStretchIntoTheirRowsOrLeaveAFrame) {
    scratch.write("logo.bmp", printing::testing::bmp24(4, 2));
    JPRINTER printer(nullptr, jprint, a4);
    printer.OPEN();
    printer.OPENPAGE();
    // 10 rows of 29700 micrometres: a picture with DFILA 10 and DALTO 4 spans rows 6 to 10.
    printer.IMPRIME(MEMO2ORDENES(setupLine(10, 10, scratch.windows() + "logo.bmp") +
                                 dots("\n2~1~10~1~2~4\n2~7~3~1~2~1")));
    const auto& ops = fake.log.canvas.ops();
    ASSERT_EQ(fake.log.canvas.count("picture"), 1);
    const auto& picture = ops[ops.size() - 2];
    // DFILA is the bottom edge, so the top is (10 - 4) * 29700 = 178200 and the height 4 * 29700 =
    // 118800. Position and size are turned into pixels separately and then added; converting the
    // far edge directly could differ by a pixel.
    EXPECT_EQ(picture.rect, (gui::Rect{PRTL2PIX(21000, 600), PRTL2PIX(178200, 600),
                                       PRTL2PIX(21000, 600) + PRTL2PIX(42000, 600),
                                       PRTL2PIX(178200, 600) + PRTL2PIX(118800, 600)}));
    // Picture 7 was never loaded: a thin black frame.
    const auto& frame = ops.back();
    EXPECT_EQ(frame.kind, "rect");
    EXPECT_TRUE(frame.brush.hollow);
    EXPECT_EQ(frame.pen.width, 0);
    EXPECT_EQ(frame.pen.color, 0u);
}

TEST_F(Renderer, ShapesBoxesAndTheirOutlines) {
    JPRINTER printer(nullptr, jprint, {2540, 2540});  // 100 columns of 1 mm: 1 column = 23.6 px
    printer.OPEN();
    printer.OPENPAGE();
    // Draws one shape on a cleared canvas. The fields are first row and column, last row and
    // column, colour, pen style, width and form. The operation is returned by value, so it
    // outlives the clearing done by the next call.
    auto shape = [&](const std::string& fields) {
        fake.log.canvas.clear();
        printer.IMPRIME(MEMO2ORDENES(setupLine(100, 100) + dots("\n3~") + fields));
        return fake.log.canvas.ops().back();
    };
    // Swapping the two corners must give the same rectangle, so the order in which an order names
    // them does not matter.
    const auto forward = shape(dots("10~10~50~60~255~0~3~2"));
    const auto backward = shape(dots("50~60~10~10~255~0~3~2"));
    EXPECT_EQ(forward.rect, backward.rect);
    EXPECT_EQ(forward.pen.width, 3);

    EXPECT_EQ(shape(dots("1~1~5~5~0~0~1~2")).pen.width,
              0);  // 1 -> 0
    EXPECT_EQ(shape(dots("1~1~5~5~9~0~0~3")).kind, "fill");
    // Width 0 on a filled form gives an outline in the fill colour, while -1, used for the ellipse
    // below, leaves the outline out.
    const auto rounded = shape(dots("1~1~5~5~9~0~0~7"));
    EXPECT_EQ(rounded.kind, "round");
    EXPECT_EQ(rounded.pen.color, 9u);
    EXPECT_EQ(rounded.brush.color, 9u);
    const auto unoutlined = shape(dots("1~1~5~5~9~0~-1~4"));
    EXPECT_EQ(unoutlined.kind, "ellipse");
    EXPECT_EQ(unoutlined.pen.style, gui::PenStyle::None);
    const auto thick = shape(dots("1~1~5~5~9~1~10~6"));
    EXPECT_EQ(thick.pen.style, gui::PenStyle::Dash);
    EXPECT_EQ(thick.pen.width, 10);  // outline: printer pixels as given
    // 72 tenths of a point are 60 pixels at 600 dots per inch; taken as plain pixels, as for form
    // 6 above, the pen would be 72 wide.
    EXPECT_EQ(shape(dots("1~1~5~5~9~0~72~7")).pen.width,
              600 * 72 / 720);  // filled: tenths of a point
    // Fill and outline come from a single canvas call, and the setup order draws nothing itself.
    EXPECT_TRUE(fake.log.canvas.ops().size() == 1);
    fake.log.canvas.clear();
    printer.IMPRIME(MEMO2ORDENES(setupLine(100, 100) + dots("\n3~1~1~5~5~9~0~0~8")));
    EXPECT_EQ(fake.log.canvas.ops().size(), 0u);  // an unknown shape draws nothing
}

TEST_F(Renderer, RoundedCornerIsATenthOfTheWidth) {
    JPRINTER printer(nullptr, jprint, {2540, 2540});
    printer.OPEN();
    printer.OPENPAGE();
    // The width is 42333 micrometres after integer division. Back in pixels that is 999.99, which
    // rounds to 1000, so the corner should be 100.
    printer.EMPTYRECT(0, 0, 25400 * 1000 / 600, 5000, 0, 0, 0, true, false);
    const auto& op = fake.log.canvas.ops().back();
    ASSERT_EQ(op.rect.width(), 1000);
    EXPECT_EQ(op.kind, "round");
    // The recording canvas writes the corner into its text as "WxH".
    EXPECT_NE(op.str().find("100"), std::string::npos);
}

// After a page fails to open nothing more is drawn, and the job never stays in the spooler.
TEST_F(Renderer, PageFailureStopsDrawingAndAbortsTheJob) {
    // Page starts count from 1, so the very first one fails.
    fake.printers["Oficina"].failStartPageAt = 1;
    JPRINTER printer(nullptr, jprint, a4);
    printer.OPEN();
    EXPECT_FALSE(printer.OPENPAGE());
    EXPECT_TRUE(printer.LERROR);
    EXPECT_EQ(printer.MENSERROR, "Error abriendo la p\xE1gina actual");
    // The setup and the rectangle arrive after the error, and IMPRIME has to ignore them.
    printer.IMPRIME(MEMO2ORDENES(setupLine(10, 10) + dots("\n3~1~1~5~5~0~0~0~2")));
    EXPECT_EQ(fake.log.canvas.count("rect"), 0);
    // With an error pending, CLOSE aborts instead of ending the job, and it keeps the first
    // message for the caller to show.
    printer.CLOSE();
    EXPECT_EQ(fake.log.calls.back(), "abort");
    EXPECT_EQ(printer.MENSERROR, "Error abriendo la p\xE1gina actual");
}

TEST_F(Renderer, DestroyEndsAJobLeftOpen) {
    {
        JPRINTER printer(nullptr, jprint, a4);
        printer.OPEN();
        printer.OPENPAGE();
    }
    // The start entry is compared with itself because the job name holds the current time. What
    // counts is the order after it: the destructor ends the open page before the job.
    EXPECT_EQ(fake.log.calls,
              (std::vector<std::string>{fake.log.calls[0], "page", "endpage", "end"}));
}

// A damaged setup order without rows or columns gives a zero grid instead of a division by 0.
TEST_F(Renderer, SetupWithoutRowsOrColumnsGivesAZeroGrid) {
    JPRINTER printer(nullptr, jprint, a4);
    // Switches the test grid on as well, so that drawing it is also tried with no rows and no
    // columns.
    printer.SITESTF = true;
    printer.OPEN();
    printer.OPENPAGE();
    printer.IMPRIME(MEMO2ORDENES(setupLine(0, 0) + dots("\n1~x~1~1~5~2~~1~0")));
    EXPECT_EQ(printer.NCOLW, 0);
    EXPECT_EQ(printer.NROWH, 0);
}

TEST_F(Renderer, TestGridPrintsTensBeforeTheUnits) {
    Probe printer(nullptr, jprint, a4);
    printer.SITESTF = true;
    printer.SITESTR = true;
    printer.OPEN();
    printer.OPENPAGE();
    printer.IMPRIME(MEMO2ORDENES(setupLine(12, 12)));
    EXPECT_TRUE(printer.SITESTR);  // restored
    // 13 horizontal and 13 vertical grey lines.
    EXPECT_EQ(fake.log.canvas.count("line"), 26);
    EXPECT_EQ(fake.log.canvas.ops().front().pen.color, gui::rgb(192, 192, 192));
    // Rows 3..11 and columns 3..11, with the tens of row and column 10.
    EXPECT_EQ(printer.boxes.size(), 9u + 1 + 9 + 1);
    // Row units start at row 3, so row 10 is box 10 - 3 = 7, and its tens digit is written
    // straight after it.
    const auto& units = printer.boxes[7];  // row 10
    const auto& tens = printer.boxes[8];
    EXPECT_EQ(units.text, "0");
    EXPECT_EQ(tens.text, "1");
    EXPECT_EQ(units.x, printer.IMPRIMEX(2));
    EXPECT_EQ(tens.x, printer.IMPRIMEX(1.2));
    EXPECT_EQ(tens.y, printer.IMPRIMEY(10.5));
}

// --- Text orders ---------------------------------------------------------------------------

class Text : public Renderer {
  protected:
    // Built together with the fixture, so before SetUp has called office(), unlike the printers
    // made inside test bodies. These tests rely on the overrides of Probe for their text sizes.
    Probe printer{nullptr, jprint, a4};
};

TEST_F(Text, ALineIsCutFromItsEndToTheBoxWidth) {
    printer.IMPRIMETEXTOUNO("abcdef", 100, 0, 0, 2, 0);  // DANCHO 0: nothing
    EXPECT_TRUE(printer.boxes.empty());
    // Three characters take 3000 of the 3500 and a fourth would need 4000. Alignment 1 becomes
    // TextRight, and the box keeps its full width so that the text still ends at the right edge.
    printer.IMPRIMETEXTOUNO("abcdef", 100, 0, 3500, 1, 0);
    ASSERT_EQ(printer.boxes.size(), 1u);
    EXPECT_EQ(printer.boxes[0].text, "abc");
    EXPECT_EQ(printer.boxes[0].flags, unsigned(gui::TextRight));
    EXPECT_EQ(printer.boxes[0].w, 3500);
}

TEST_F(Text, JustifiedLinesShareTheFreeSpace) {
    printer.widths = {{"aa ", 20000}, {"bb ", 20000}, {"c", 10000}};
    // Words are measured with their trailing space: 20000 + 20000 + 10000 leaves 50000 free, or
    // 25000 for each of two gaps. The second word starts at 20000 + 25000 = 45000, the third at
    // 45000 + 45000 = 90000.
    printer.IMPRIMETEXTOJUSTIFICADO("aa bb c", 0, 0, 100000, 7000, 0);
    ASSERT_EQ(printer.boxes.size(), 3u);
    EXPECT_EQ(printer.boxes[0].x, 0);
    EXPECT_EQ(printer.boxes[1].x, 45000);
    EXPECT_EQ(printer.boxes[2].x, 90000);
    EXPECT_EQ(printer.boxes[2].x + printer.boxes[2].w, 100000);

    printer.boxes.clear();
    // One spare micrometre cannot be shared by two gaps, so the first gap takes it and both later
    // words shift by one.
    printer.IMPRIMETEXTOJUSTIFICADO("aa bb c", 0, 0, 50001, 7000, 0);  // r = 1: gap 0, extra 1
    EXPECT_EQ(printer.boxes[1].x, 20001);
    EXPECT_EQ(printer.boxes[2].x, 40001);
}

TEST_F(Text, LeadersFillTheFreeSpaceWithDots) {
    printer.widths = {{".", 500}};
    // The fifth argument is the measured width of the line, so 12000 - 10000 = 2000 is free for
    // dots.
    printer.IMPRIMETEXTOJUSTIFICADO("Total....9", 0, 0, 12000, 10000, 0);
    ASSERT_EQ(printer.boxes.size(), 1u);
    EXPECT_EQ(printer.boxes[0].text, "Total" + std::string(4, '.') + "9");  // 2000 / 500 = 4
    printer.boxes.clear();
    printer.IMPRIMETEXTOJUSTIFICADO("Total....9", 0, 0, 10000, 10000, 0);  // no free space
    EXPECT_EQ(printer.boxes[0].text, "Total....9");
    // A dot measuring nothing (small zooms) leaves the line as it is.
    printer.boxes.clear();
    printer.widths = {{".", 0}};
    printer.IMPRIMETEXTOJUSTIFICADO("Total....9", 0, 0, 12000, 10000, 0);
    EXPECT_EQ(printer.boxes[0].text, "Total....9");
}

TEST_F(Text, ParagraphsWrapSplitLongWordsAndLeftAlignTheirLastLine) {
    struct Case {
        const char* text;
        int32_t width;
        int32_t align;
        int32_t maxRows;
        std::vector<std::string> lines;
        int32_t rows;
    } cases[] = {
        {"uno dos tres", 7000, 2, 9, {"uno dos", "tres"}, 2},
        {"abcdefghij", 4000, 2, 9, {"abcd", "efgh", "ij"}, 3},
        {"   sangria y mas texto", 10000, 2, 9, {"   sangria", "y mas", "texto"}, 3},
        {"uno dos tres", 7000, 2, 1, {"uno dos"}, 1},
        {"", 7000, 2, 9, {}, 1},
    };
    // "uno dos" measures exactly 7000 and still fits. Leading spaces are kept and count, so "
    // sangria" fills its 10000. An empty text draws nothing but still reports one row.
    for (const Case& c : cases) {
        printer.boxes.clear();
        EXPECT_EQ(printer.IMPRIMETEXTOFRASE(c.text, 0, 0, c.width, c.align, c.maxRows, 0), c.rows)
            << c.text;
        EXPECT_EQ(printer.texts(), c.lines) << c.text;
    }
    // One character wider than the line abandons the paragraph: one row, nothing drawn.
    printer.boxes.clear();
    printer.widths = {{"W", 5000}};
    // "ab" alone would fit, yet it is not drawn either.
    EXPECT_EQ(printer.IMPRIMETEXTOFRASE("ab W", 0, 0, 4000, 2, 9, 0), 1);
    EXPECT_TRUE(printer.boxes.empty());
    // Justified: the last drawn line is left-aligned, unless it holds the leader mark.
    printer.boxes.clear();
    printer.widths.clear();
    // "uno dos" leaves 1000 of the 8000 free for its single gap, so "dos" starts at 4000 + 1000.
    printer.IMPRIMETEXTOFRASE("uno dos tres", 0, 0, 8000, 4, 9, 0);
    EXPECT_EQ(printer.texts(), (std::vector<std::string>{"uno", "dos", "tres"}));
    EXPECT_EQ(printer.boxes[1].x, 5000);  // justified word by word
    EXPECT_EQ(printer.boxes.back().flags, 0u);
    printer.boxes.clear();
    printer.widths = {{".", 250}};
    // "a....b" measures 3000, which leaves 5000. The 20 dots take the place of the four in the
    // mark and are not added to them.
    printer.IMPRIMETEXTOFRASE("uno dos a....b", 0, 0, 8000, 4, 9, 0);
    EXPECT_EQ(printer.boxes.back().text, "a" + std::string(20, '.') + "b");  // 5000 / 250
}

TEST_F(Text, ABlockNeverExceedsItsRows) {
    // The setup has to come first: the block width below is divided by the NCOLW it sets.
    printer.IMPRIME(MEMO2ORDENES(setupLine(10, 10)));
    CLDEFTEXTO block;
    block.CTEXTO = "aa bb\r\ncc dd ee ff";
    // NCOLW is 2100000 for ten columns, so this is about 0.238 columns, which the renderer turns
    // back into 5000 micrometres.
    block.DANCHO = 5000.0 * 100 / printer.NCOLW;  // 5 characters
    block.NMAXFILAS = 3;
    block.DFILA = 1;
    printer.IMPRIMETEXTOBLOQUE(block);
    // The first paragraph takes one row and the second wraps into two, which uses up the three
    // allowed.
    EXPECT_EQ(printer.texts(), (std::vector<std::string>{"aa bb", "cc dd", "ee ff"}));
    EXPECT_EQ(printer.boxes[1].y, printer.boxes[0].y + 4000);
    printer.boxes.clear();
    block.CTEXTO = "aa\r\n\r\nbb";
    printer.IMPRIMETEXTOBLOQUE(block);
    ASSERT_EQ(printer.boxes.size(), 2u);
    EXPECT_EQ(printer.boxes[1].y, printer.boxes[0].y + 8000);  // the empty paragraph takes a row
}

TEST_F(Text, WriteTextBoxesOnThePrinter) {
    JPRINTER real(nullptr, jprint, a4);
    real.OPEN();
    real.OPENPAGE();
    real.IMPRIME(MEMO2ORDENES(setupLine(10, 10)));
    real.SITESTR = true;
    real.NLASTH = 1234;
    real.WRITETEXT(10000, 20000, 0, 0, "", 0, 0);
    EXPECT_EQ(real.NLASTH, 1234);  // an empty text leaves the last height
    fake.log.canvas.clear();
    // The point is pixel 600, 1200. With no box width given, the box is sized from the text and
    // lies left of x and above y.
    real.WRITETEXT(25400, 50800, 0, 0, "abc", 255, gui::TextRight);
    const auto& ops = fake.log.canvas.ops();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, "rect");  // the frame is the box
    const int height = PRTW2PIX(80, 600);
    // The fake canvas counts half the font height for each character, halved as an integer before
    // multiplying.
    const int width = 3 * (height / 2);
    EXPECT_EQ(ops[1].rect, (gui::Rect{600 - width, 1200 - height, 600, 1200}));  // ends at x
    EXPECT_EQ(ops[0].rect, ops[1].rect);
    EXPECT_EQ(ops[1].color, 255u);
    // The height goes back from pixels to micrometres, the unit in which rows are stacked.
    EXPECT_EQ(real.NLASTH, rt::mulDiv(height, 25400, 600));
}

}  // namespace
