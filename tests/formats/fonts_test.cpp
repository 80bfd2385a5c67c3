// The sheet's fonts: the names by font number, the font menu and its actions, and the font
// descriptions printing receives.
#include <gtest/gtest.h>

#include "common/fonts.h"
#include "formats/sheet.h"
#include "tests/formats/formats_test_support.h"

namespace formats {
namespace {

using testing::FormatsTest;

// Supplies the captions that CAMBIOFUENTES shows and the answers of the font dialog. Fonts 1 to 17
// are the standard ones and each MASFUENTE line adds the next number, so the first added font is
// 18 and font n is entry n of ACADFUENTES, counted from 1.
class SheetFontsTest : public FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        texts_.set("FORM", "TIPO_LETRA", "Tipo de letra");
        // The literals are split because a hex escape takes in every hex digit after it: unsplit,
        // the A and D of the key would become part of \xD1, and the a and d of the text part of
        // \xF1.
        texts_.set("FORM",
                   "A\xD1"
                   "ADIR_TIPO_LETRA",
                   "A\xF1"
                   "adir");
        texts_.set("FORM", "QUITAR_TIPO_LETRA", "Quitar");
    }
    // The font dialog answers this face and size.
    void chooseFont(const char* face, int points) {
        dialogs_.answerFont(gui::ChosenFont{face, points});
    }
    // Flattens one level of a menu, whose items count from 1: a submenu appears as its caption,
    // its first item, in brackets.
    static std::vector<std::string> texts(const rt::Value& menu) {
        std::vector<std::string> out;
        for (size_t i = 1; i <= menu.len(); ++i)
            out.push_back(menu[i].isArray() ? "[" + menu[i][1].asString() + "]"
                                            : menu[i].asString());
        return out;
    }
};

TEST_F(SheetFontsTest, WithoutAddedFontsTheMenuListsTheStandardFontsTheAddItemAndNoRemoveMenu) {
    // The stored number is two less than the font number used in memory, so 1 loads as font 3.
    FORMATOHOJA sheet(nullptr, "FUENTE=1\r\n");  // font 3
    const rt::Value menu = sheet.CAMBIOFUENTES();
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"%Tipo de letra", "[Por defecto]",
                                                     "%A\xF1"
                                                     "adir"}));
    const rt::Value fonts = menu[2];
    // With the caption at index 1, the index of an item equals its font number. The "=" marks the
    // font the sheet uses now.
    ASSERT_EQ(fonts.len(), 17u);  // caption and fonts 2 to 17
    EXPECT_EQ(fonts[2].asString(), "Courier 8 pts");
    EXPECT_EQ(fonts[3].asString(), "=Courier 10 pts");
    EXPECT_EQ(fonts[17].asString(), "Sistema 8 pts");
}

TEST_F(SheetFontsTest, MenuItemsAreNumberedFromTheFirstFontItem) {
    FORMATOHOJA sheet(nullptr, "MASFUENTE=" + std::string("Arial") + std::string(kDot) +
                                   "11\r\nMASFUENTE=Verdana" + std::string(kDot) + "9\r\n");
    const rt::Value menu = sheet.CAMBIOFUENTES();
    EXPECT_EQ(menu[2][18].asString(), "%Arial 11 Pts");  // font 18 after a separator
    EXPECT_EQ(texts(menu).back(), "[%Quitar]");
    // k = 1: font 2; k = 17: font 18.
    sheet.CAMBIOFUENTES(nullptr, 3000, 3000);
    EXPECT_EQ(sheet.FUENTE, 2u);
    // The item's position k is the second argument less the third, plus 1: 3016 - 3000 + 1 = 17,
    // which is font 18.
    sheet.CAMBIOFUENTES(nullptr, 3016, 3000);
    EXPECT_EQ(sheet.FUENTE, 18u);
}

TEST_F(SheetFontsTest, AddingAFontAlreadyThereAnswersItsNumberAndAddsNothing) {
    FORMATOHOJA sheet(nullptr, "MASFUENTE=Arial " + std::string(kDot) + "11\r\n");
    // With N names, positions 1 to N - 1 choose fonts 2 to N and position N is the add item. Here
    // N is 18 and the first item is numbered 1, so the size itself is the add item's number.
    const int32_t add = static_cast<int32_t>(sheet.ACADFUENTES.size());  // editors' call
    chooseFont("ARIAL", 11);
    // Face names match in either case and without the trailing blank of the stored line; the size
    // must match too, so 12 points below makes a new font.
    EXPECT_EQ(sheet.CAMBIOFUENTES(nullptr, add, 1), 18);
    EXPECT_EQ(sheet.AMASFUENTES.size(), 1u);
    chooseFont("Arial", 12);
    EXPECT_EQ(sheet.CAMBIOFUENTES(nullptr, add, 1), 19);
    EXPECT_EQ(sheet.ACADFUENTES.back(), "Arial 12 Pts");
    dialogs_.answerFont(std::nullopt);
    // The add item has moved to 19 with the longer list, so its number is taken from the size
    // again. A cancelled dialog answers 0.
    EXPECT_EQ(sheet.CAMBIOFUENTES(nullptr, static_cast<int32_t>(sheet.ACADFUENTES.size()), 1), 0);
    EXPECT_EQ(sheet.AMASFUENTES.size(), 2u);
}

TEST_F(SheetFontsTest, RemovingAnAddedFontRenumbersEveryReferenceOfTheSheet) {
    const std::string dot(kDot);
    // Stored font 18 loads as 20, which is Tahoma, the third added font.
    FORMATOHOJA sheet(nullptr, "MASFUENTE=Arial" + dot + "11\r\nMASFUENTE=Verdana" + dot +
                                   "9\r\nMASFUENTE=Tahoma" + dot + "8\r\nFUENTE=18\r\n");
    ASSERT_EQ(sheet.FUENTE, 20u);
    for (int32_t font : {5, 18, 19, 20})
        sheet.ATEXTOS.emplace_back().NFONT = font;
    sheet.OPREFORMATO.emplace().NFONTAPU = 20;
    // Remove Verdana (font 19): k = N + 2 with N = 20 names.
    sheet.CAMBIOFUENTES(nullptr, 3000 + 20 + 2 - 1, 3000);
    EXPECT_EQ(sheet.ACADFUENTES.size(), 19u);
    std::vector<int32_t> fonts;
    for (const CLFMTEXTO& t : sheet.ATEXTOS)
        fonts.push_back(t.NFONT);
    // Numbers below the removed 19 stay, 19 itself becomes 1, which stands for the sheet's own
    // font, and 20 moves down to 19 to keep pointing at Tahoma.
    EXPECT_EQ(fonts, (std::vector<int32_t>{5, 18, 1, 19}));
    EXPECT_EQ(sheet.OPREFORMATO->NFONTAPU, 19);
    EXPECT_EQ(sheet.FUENTE, 19u);  // Tahoma still
    EXPECT_EQ(sheet.CADFUENTE(19), "Tahoma 8 Pts");
    // The sheet's own font removed: the default font.
    sheet.CAMBIOFUENTES(nullptr, 3000 + 19 + 2 - 1, 3000);
    // The sheet's own font cannot fall back to 1, which refers to itself, so it becomes 5.
    EXPECT_EQ(sheet.FUENTE, 5u);
}

TEST_F(SheetFontsTest, FontDescriptionsForPrinting) {
    FORMATOHOJA sheet(nullptr, "MASFUENTE=Arial" + std::string(kDot) + "11\r\nFUENTE=5\r\n");
    struct Case {
        int32_t font, bold, italic;
        bool standard;
        int32_t number;
        const char* face;
        bool lBold, lItalic;
    };
    // FUENTE=5 loads as font 7. Fonts 0, 1 and 19 name no font of their own and take the sheet's,
    // printed as number 7 - 2 = 5; font 17 prints as 15. Bold and italic are true only for 2; the
    // values 1 and 3 both give false.
    const Case cases[] = {
        {17, 1, 3, true, 15, "", false, false}, {18, 2, 2, false, 0, "Arial", true, true},
        {0, 3, 1, true, 5, "", false, false},   {1, 2, 1, true, 5, "", true, false},
        {19, 1, 1, true, 5, "", false, false},  {2, 2, 3, true, 0, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const FontPtr f = sheet.OFUENTE(c.font, c.bold, c.italic);
        EXPECT_EQ(f->LESTANDAR, c.standard);
        // An added font is known by its face and height, so the 0 in its row is only a filler and
        // is not compared.
        if (c.standard) {
            EXPECT_EQ(f->NNUMERO, c.number);
        }
        EXPECT_EQ(f->CNOMBRE, c.face);
        EXPECT_EQ(f->LNEGRITA, c.lBold);
        EXPECT_EQ(f->LCURSIVA, c.lItalic);
        EXPECT_FALSE(f->LSUBRAYADO);
    }
    EXPECT_EQ(sheet.OFUENTE(18, 1, 1)->NALTURA, 11);
    // AFUENTE does not fall back to the sheet's font.
    EXPECT_TRUE(sheet.AFUENTE(1, 2, 2).isNil());
    // The entries are the printing number, 4 - 2 = 2, then the height for an added font, then
    // bold.
    EXPECT_EQ(sheet.AFUENTE(4, 2, 1)[1].asInt(), 2);
    EXPECT_EQ(sheet.AFUENTE(18, 1, 1)[2].asInt(), 11);
    EXPECT_TRUE(sheet.AFUENTE(4, 2, 1)[3].asLogical());
}

TEST_F(SheetFontsTest, ChoiceListTexts) {
    FORMATOHOJA sheet;
    EXPECT_EQ(sheet.CADFUENTE(0), "Por defecto");
    EXPECT_EQ(sheet.CADFUENTE(99), "Por defecto");
    EXPECT_EQ(sheet.CADFUENTE(6), "Times Roman 10 pts");
    EXPECT_EQ(sheet.CADFUENTENC(2), "Si");
    EXPECT_EQ(sheet.CADLINEA(3), std::string(33, '\xB7'));
    // One sign for each step of the order, minus for behind and plus for in front; order 0 shows
    // nothing.
    EXPECT_EQ(sheet.MUESTRAORDEN(-3), "---");
    EXPECT_EQ(sheet.MUESTRAORDEN(2), "++");
    EXPECT_EQ(sheet.MUESTRAORDEN(0), "");
    EXPECT_EQ(sheet.MUESTRACOLOR(0), "");
    EXPECT_EQ(sheet.MUESTRACOLOR(255), "Si");
}

}  // namespace
}  // namespace formats
