/*
 * Pins down the text form of a page: one order to a line, each a type number followed by separated
 * fields, read by MEMO2ORDENES and written by ORDENES2MEMO. The tests go from whole pages to
 * single orders, fonts and escaped texts, mostly by writing with TEXTO and reading back with
 * setTEXTO. Reading is lenient and fills short lines with initial values, while writing throws
 * PageOrderError for what could not be read back. Fonts have a '|' separated form of their own
 * inside a field, and are also compared and loaded through a recording device.
 */
#include "printing/page_orders.h"

#include <gtest/gtest.h>

#include "common/arrays.h"
#include "tests/printing/page_text.h"

namespace {

using printing::Page;
using printing::PageOrderError;
using printing::testing::dots;

// The page of four orders every reader of page texts should agree on.
const std::string kFourOrders = dots(
    "0~64~64~N|5|0|N|N|N~C:\\Raiz\\fotos\\form\\logo.bmp\n"
    "1~Total #C1~10.5~40~20~2~C|Arial|11|S|N|N~1~0\n"
    "2~1~5~1~12~4\n"
    "3~9.5~1~12~63~0~0~1~2");

// Splits at the field separator, so index 0 is the order's type number and the order's own fields
// start at 1.
std::vector<std::string> fields(const std::string& line) {
    return ADIVPALABRAS(line, dots("~"));
}

TEST(PageOrders, FourOrderPageReadsFieldByFieldAndWritesBackUnchanged) {
    const Page page = MEMO2ORDENES(kFourOrders);
    ASSERT_EQ(page.size(), 4u);

    auto* setup = printing::orderAs<CLDEFSETUP>(page[0]);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->NFILAS, 64);
    EXPECT_EQ(setup->NCOLUMNAS, 64);
    ASSERT_NE(setup->OFONT, nullptr);
    EXPECT_TRUE(setup->OFONT->LESTANDAR);
    EXPECT_EQ(setup->OFONT->NNUMERO, 5);
    EXPECT_EQ(setup->AGRAFICOS, std::vector<std::string>{"C:\\Raiz\\fotos\\form\\logo.bmp"});

    auto* text = printing::orderAs<CLDEFTEXTO>(page[1]);
    ASSERT_NE(text, nullptr);
    // "#C" in the line stands for a single '#', so the text comes back as "Total #1".
    EXPECT_EQ(text->CTEXTO, "Total #1");
    EXPECT_DOUBLE_EQ(text->DFILA, 10.5);
    EXPECT_DOUBLE_EQ(text->DCOLUMNA, 40);
    EXPECT_DOUBLE_EQ(text->DANCHO, 20);
    EXPECT_EQ(text->NALINEACION, 2);
    ASSERT_NE(text->OFONT, nullptr);
    EXPECT_EQ(text->OFONT->CNOMBRE, "Arial");
    EXPECT_EQ(text->OFONT->ALTURA(), 11);
    EXPECT_TRUE(text->OFONT->LNEGRITA);

    auto* picture = printing::orderAs<CLDEFGRAFICO>(page[2]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->NDIB, 1);
    EXPECT_DOUBLE_EQ(picture->DFILA, 5);
    EXPECT_DOUBLE_EQ(picture->DALTO, 4);

    auto* shape = printing::orderAs<CLDEFLINEA>(page[3]);
    ASSERT_NE(shape, nullptr);
    EXPECT_DOUBLE_EQ(shape->DDESDEFILA, 9.5);
    EXPECT_DOUBLE_EQ(shape->DHASTACOLUMNA, 63);
    EXPECT_EQ(shape->NFORMA, 2);

    // Comparing the whole text also covers fields not checked above, and shows that numbers such
    // as 10.5 and 40 are written back in the same form.
    EXPECT_EQ(ORDENES2MEMO(page), kFourOrders);
}

TEST(PageOrders, EscapedTextSurvivesAndKeepsTheLineWhole) {
    CLDEFTEXTO order;
    // The zero byte is added as a counted string because a literal would end there. It checks that
    // escaping works on length and does not stop at a terminator.
    order.CTEXTO = std::string(dots("a\nb\tc~d#e")) + std::string(1, '\0') + "z";
    const std::string line = order.TEXTO();
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\t'), std::string::npos);
    EXPECT_EQ(line.find('\0'), std::string::npos);
    EXPECT_EQ(fields(line).size(), 9u);  // the dot inside the text did not add a field
    // An escaped byte is '#' followed by the byte plus 0x20: a tab (0x09) becomes ')' (0x29) and
    // '#' (0x23) becomes 'C' (0x43). The line break gives two pairs, one for the carriage return
    // and one for the line feed. The literal is split after \xD7 because the following 'd' would
    // be read as another hexadecimal digit.
    EXPECT_EQ(fields(line)[1], std::string("a#-#*b#)c#\xD7"
                                           "d#Ce# z"));

    CLDEFTEXTO back;
    back.setTEXTO(line);
    EXPECT_EQ(back.CTEXTO, order.CTEXTO);
}

// Decoding takes 0x20 off the byte after '#', so "#a" gives 'A' (0x61 - 0x20 = 0x41). A byte below
// 0x20 cannot be lowered and is kept, and a '#' at the very end is dropped. "#C#C" shows that a
// decoded '#' does not start a new pair.
TEST(PageOrders, UnescapingConsumesPairsAndToleratesDamage) {
    struct Case {
        const char* escaped;
        const char* plain;
    } cases[] = {
        {"#C#C", "##"}, {"#a", "A"}, {"abc#", "abc"}, {"#", ""}, {"x#\x01y", "x\x01y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLDEFTEXTO::DECODTEXTO(c.escaped), c.plain) << c.escaped;
}

TEST(PageOrders, NewOrdersWriteTheirInitialValues) {
    const std::vector<std::string> text = fields(CLDEFTEXTO().TEXTO());
    // Type, text, row, column, width, alignment, font, row limit and one last flag. An empty font
    // field means no font, and the row limit starts at 1 so that a new order can print a line.
    ASSERT_EQ(text.size(), 9u);
    EXPECT_EQ(text[1], "");
    EXPECT_EQ(text[5], "0");
    EXPECT_EQ(text[6], "");
    EXPECT_EQ(text[7], "1");
    EXPECT_EQ(text[8], "0");

    const std::string line = CLDEFLINEA().TEXTO();
    EXPECT_EQ(fields(line).size(), 9u);
    // The last four fields are colour, pen style, width and form. The separator is a single byte,
    // so four of them with their digits make eight.
    EXPECT_EQ(line.substr(line.size() - 8), std::string(dots("~0~0~0~1")));
}

TEST(PageOrders, TextWithoutFontHasAnEmptySeventhFieldAndReadsBackWithout) {
    CLDEFTEXTO order;
    order.CTEXTO = "x";
    order.NALINEACION = 3;
    const std::string line = order.TEXTO();
    EXPECT_NE(line.find(std::string(dots("~3~~1"))), std::string::npos);
    CLDEFTEXTO back;
    // Filled beforehand so that the test fails if reading an empty font field leaves the old font
    // in place.
    back.OFONT = std::make_shared<CLDEFFUENTE>();
    back.setTEXTO(line);
    EXPECT_EQ(back.OFONT, nullptr);
}

TEST(PageOrders, PictureListsOfZeroAndThreePaths) {
    CLDEFSETUP setup;
    setup.OFONT = std::make_shared<CLDEFFUENTE>();
    setup.OFONT->setTEXTO("N|5|0|N|N|N");
    std::string line = setup.TEXTO();
    // With no pictures the line ends in the separator, so the picture field is present but empty.
    EXPECT_EQ(line.back(), '\xB7');
    CLDEFSETUP back;
    // The old entry must go: reading replaces the list and does not add to it.
    back.AGRAFICOS = {"old"};
    back.setTEXTO(line);
    EXPECT_TRUE(back.AGRAFICOS.empty());

    // The folder is put in front of each name as it stands, so it has to end in its own backslash.
    setup.MASGRAFICOS("C:\\R\\", {"a", "b", "c"});
    EXPECT_EQ(setup.CODGRAFICOS(), "C:\\R\\a|C:\\R\\b|C:\\R\\c");
    back.setTEXTO(setup.TEXTO());
    EXPECT_EQ(back.AGRAFICOS, (std::vector<std::string>{"C:\\R\\a", "C:\\R\\b", "C:\\R\\c"}));
    back.DECODGRAFICOS("   ");
    EXPECT_TRUE(back.AGRAFICOS.empty());
}

TEST(PageOrders, ColoursAboveTwoToTheThirtyFirstSurvive) {
    CLDEFLINEA line;
    // 4294967294 does not fit a signed 32-bit number, so both writing and reading have to treat
    // the colour as unsigned.
    line.NCOLOR = 0xFFFFFFFEu;
    EXPECT_NE(line.TEXTO().find("4294967294"), std::string::npos);
    CLDEFLINEA back;
    back.setTEXTO(line.TEXTO());
    EXPECT_EQ(back.NCOLOR, 0xFFFFFFFEu);
}

TEST(PageOrders, FloatsKeepTwoDecimalsWithADotWhateverTheSeparator) {
    CLDEFGRAFICO picture;
    picture.DFILA = 16.25;
    picture.DCOLUMNA = 3;
    picture.DANCHO = 0.01;
    // Trailing zeros are left out: 3 is written without decimals and the height that was never set
    // as plain 0.
    EXPECT_EQ(picture.TEXTO(), std::string(dots("2~0~16.25~3~0.01~0")));
}

TEST(PageOrders, UnknownTypesKeepTheirPlaceWithoutAnOrder) {
    const Page page = MEMO2ORDENES(std::string(dots("0~1~1~N|0|0|N|N|N~\n")) +
                                   dots("5~whatever\n") + dots("2~1~2~3~4~5"));
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[1].nTipo, 5);
    // The entry keeps its type number with a null order, so the entries after it keep their index.
    // Code walking a page has to check for null.
    EXPECT_EQ(page[1].oOrden, nullptr);
    EXPECT_NE(printing::orderAs<CLDEFGRAFICO>(page[2]), nullptr);
    // A null order has no text to write, and the writer throws instead of silently dropping the
    // line.
    EXPECT_THROW(ORDENES2MEMO(page), PageOrderError);
}

TEST(PageOrders, SignatureBoxReadsItsPictureFieldsOnly) {
    const Page page = MEMO2ORDENES(dots("6~0~54~4~14~5"));
    ASSERT_EQ(page.size(), 1u);
    auto* box = printing::orderAs<CLDEFFIRMADIGITAL>(page[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(page[0].nTipo, 6);
    EXPECT_DOUBLE_EQ(box->DFILA, 54);
    EXPECT_DOUBLE_EQ(box->DCOLUMNA, 4);
    EXPECT_DOUBLE_EQ(box->DANCHO, 14);
    EXPECT_DOUBLE_EQ(box->DALTO, 5);
    EXPECT_TRUE(box->CTIPO.empty());
    EXPECT_FALSE(box->SIRECUADRO);
    // Set to show that fields beyond the picture ones are left out of the line, so they do not
    // survive a round trip.
    box->CMOTIVO = "never written";
    EXPECT_EQ(box->TEXTO(), dots("6~0~54~4~14~5"));
}

TEST(PageOrders, FontFormsAndHeights) {
    struct Case {
        const char* form;
        bool standard;
        int32_t height;
    } cases[] = {
        {"N|15|0|N|N|N", true, 8},
        {"N|6|0|N|N|N", true, 14},
        {"C|Arial|11|N|N|N", false, 11},
        {"X|Arial|11|N|N|N", false, 11},
        {"N|99|0|N|N|N", true, 8},  // outside 0-15: number 0
        {"N|3", true, 8},           // missing fields keep their initial values
    };
    for (const Case& c : cases) {
        CLDEFFUENTE font;
        font.setTEXTO(c.form);
        EXPECT_EQ(font.LESTANDAR, c.standard) << c.form;
        EXPECT_EQ(font.ALTURA(), c.height) << c.form;
    }
    CLDEFFUENTE styled;
    // Just "S" switches a style on; the "x" reads as off and is written back as N.
    styled.setTEXTO("C|Arial|11|N|S|x");
    EXPECT_FALSE(styled.LNEGRITA);
    EXPECT_TRUE(styled.LCURSIVA);
    EXPECT_FALSE(styled.LSUBRAYADO);
    EXPECT_EQ(styled.TEXTO(), "C|Arial|11|N|S|N");
}

TEST(PageOrders, FontsCompareByWhatTheyDraw) {
    auto font = [](const char* form) {
        CLDEFFUENTE f;
        f.setTEXTO(form);
        return f;
    };
    // A standard font is compared by number, so the differing heights 0 and 12 do not matter. A
    // named face is compared by height and styles as well.
    EXPECT_TRUE(font("N|3|0|N|N|N").IGUALQUE(font("N|3|12|N|N|N")));
    EXPECT_FALSE(font("N|3|0|N|N|N").IGUALQUE(font("N|4|0|N|N|N")));
    EXPECT_FALSE(font("C|Arial|11|N|N|N").IGUALQUE(font("C|Arial|12|N|N|N")));
    EXPECT_FALSE(font("C|Arial|11|N|N|N").IGUALQUE(font("C|Arial|11|N|N|S")));
    // Number 0 against an empty face at the same height: the two kinds differ even when nothing
    // else does.
    EXPECT_FALSE(font("N|0|8|N|N|N").IGUALQUE(font("C||8|N|N|N")));
}

TEST(PageOrders, PageTextsOfNoneAndOneEntry) {
    EXPECT_EQ(ORDENES2MEMO({}), "");
    EXPECT_TRUE(MEMO2ORDENES("").empty());
    EXPECT_TRUE(MEMO2ORDENES("   ").empty());
    Page one{{printing::kOrderShape, std::make_shared<CLDEFLINEA>()}};
    // Line breaks go between entries, so a single one has none at its end.
    EXPECT_EQ(ORDENES2MEMO(one).find("\r\n"), std::string::npos);
}

TEST(PageOrders, DamagedLinesReadAsInitialValues) {
    // Three cut lines: a type without fields, a text that stops after its row, and a setup that
    // stops after its rows. Each still gives an order, and the fields that are absent keep their
    // initial values, such as a row limit of 1.
    const Page page = MEMO2ORDENES(std::string(dots("1\n1~hi~7\n0~5")));
    ASSERT_EQ(page.size(), 3u);
    auto* bare = printing::orderAs<CLDEFTEXTO>(page[0]);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->NMAXFILAS, 1);
    auto* shortText = printing::orderAs<CLDEFTEXTO>(page[1]);
    EXPECT_EQ(shortText->CTEXTO, "hi");
    EXPECT_DOUBLE_EQ(shortText->DFILA, 7);
    EXPECT_EQ(shortText->NMAXFILAS, 1);
    auto* setup = printing::orderAs<CLDEFSETUP>(page[2]);
    EXPECT_EQ(setup->NFILAS, 5);
    EXPECT_EQ(setup->NCOLUMNAS, 0);
    EXPECT_EQ(setup->OFONT, nullptr);
}

// A face or path holding a separator would be read back as other fields or lines.
TEST(PageOrders, FacesAndPathsThatWouldBreakTheLineAreRefused) {
    // The four characters that split fields, font parts or lines. Texts are escaped, but faces and
    // paths are written as they are, so these have to be refused.
    for (const std::string& bad :
         {dots("Ari~al"), std::string("Ari|al"), std::string("Ari\ral"), std::string("Ari\nal")}) {
        CLDEFTEXTO text;
        text.OFONT = std::make_shared<CLDEFFUENTE>();
        text.OFONT->CNOMBRE = bad;
        try {
            (void)text.TEXTO();
            ADD_FAILURE() << "accepted " << bad;
        } catch (const PageOrderError& e) {
            // The message names the offending value, so that the face can be found.
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos);
        }
        CLDEFSETUP setup;
        // A good path comes first, so that checking just the first entry of the list would not
        // pass.
        setup.AGRAFICOS = {"C:\\ok.bmp", bad};
        EXPECT_THROW((void)setup.TEXTO(), PageOrderError) << bad;
    }
}

// A font device that records what LOAD asked of it.
class RecordingFontDevice : public printing::FontDevice {
  public:
    std::vector<std::string> installed{"Arial"};
    std::vector<std::string> calls;
    // Matches the exact name, letter case included.
    bool SIEXISTEFUENTE(std::string_view face) override {
        for (const auto& f : installed)
            if (f == face) return true;
        return false;
    }
    // The substitute for a missing face. It has to be one of the installed names, or LOAD would
    // replace a missing face with another missing one.
    std::string DAMEUNAFUENTECUALQUIERA() override { return "Arial"; }
    printing::FontHandle LOADWINFONT(std::string_view face, int32_t h, bool, bool, bool) override {
        calls.push_back("face " + std::string(face) + " " + std::to_string(h));
        return std::make_shared<printing::LoadedFont>();
    }
    printing::FontHandle LOADWINFONTSTD(int32_t n, int32_t h, bool, bool, bool) override {
        calls.push_back("std " + std::to_string(n) + " " + std::to_string(h));
        return std::make_shared<printing::LoadedFont>();
    }
};

TEST(PageOrders, LoadReplacesAMissingFaceForGood) {
    RecordingFontDevice device;
    CLDEFFUENTE font;
    font.setTEXTO("C|Missing Face|10|N|N|N");
    // LOAD swaps the face inside the order itself, so a later TEXTO writes Arial and the original
    // name is gone. The height reaches the device unchanged, sign included.
    const printing::FontHandle handle = font.LOAD(-40, device);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(font.HANDLE, handle);
    EXPECT_EQ(device.calls.front(), "face Arial -40");
    EXPECT_EQ(font.TEXTO(), "C|Arial|10|N|N|N");

    CLDEFFUENTE standard;
    standard.setTEXTO("N|9|0|N|N|N");
    standard.LOAD(-33, device);
    // A standard font goes to the device by number, with no face name involved.
    EXPECT_EQ(device.calls.back(), "std 9 -33");
}

}  // namespace
