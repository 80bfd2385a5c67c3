// The screen page's rules (row height, header as button, font description, defaults, themes
// switch) and the invoices page's (VAT periods and days, declaration codes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "admin/invoices_page.h"
#include "admin/screen_page.h"
#include "tests/admin/store_test_support.h"

namespace admin {
namespace {

using startup::RGB;

// Both limits belong to the range: 16 and 24 stay as typed, while 15 and 25 fall back to 18. The
// height arrives as the text of an edit, so an empty string and letters are ordinary input and
// also give 18.
TEST(ScreenPage, RowHeightOutsideSixteenToTwentyFourIsEighteen) {
    const std::pair<const char*, int> cases[] = {{"15", 18}, {"16", 16}, {"24", 24},
                                                 {"25", 18}, {"", 18},   {"abc", 18}};
    for (const auto& [typed, height] : cases)
        EXPECT_EQ(rowHeight(typed), height) << typed;
}

TEST(ScreenPage, FontDescriptionAndButtonColours) {
    startup::DLVCONFDEFECTO look;
    look.PORDEFECTO();
    // With neither style set, the description still ends in a comma and a blank, so text compared
    // with it must keep that trailing blank. Bold adds n and italic adds c, in that order.
    EXPECT_EQ(fontDescription(look), "MS Sans Serif, 8, ");
    look.PONTIPOLETRA("Arial", 10, true, true);
    EXPECT_EQ(fontDescription(look), "Arial, 10, nc");
    // These greys and white are how the look is painted while it is edited. Saving a header button
    // stores zeros instead, as the next test shows.
    PONERBOTON(look);
    EXPECT_EQ(look.COLORTEXTOH, RGB(0, 0, 0));
    EXPECT_EQ(look.COLORFONDOH, RGB(191, 191, 191));
    EXPECT_EQ(look.COLORRECUADROH, RGB(255, 255, 255));
}

class ScreenStore : public startup::InstallationTest {
  protected:
    // Shared with the stores built on it, so a test can still inspect or reread the values after a
    // store has written them.
    std::shared_ptr<startup::MemoryParameterSource> source =
        std::make_shared<startup::MemoryParameterSource>();
};

TEST_F(ScreenStore, SavingTheHeaderAsButtonStoresBothColoursAsZero) {
    startup::RPARGEN store(source);
    store.LEER();
    startup::DLVCONFDEFECTO process;
    process.PORDEFECTO();
    ScreenValues v = readScreen(store, process);
    EXPECT_FALSE(v.headerButton);
    EXPECT_EQ(v.general, RGB(41, 80, 99));
    v.headerButton = true;
    v.general = RGB(1, 2, 3);
    v.look.COLORTEXTO = RGB(9, 9, 9);
    // The height "30" lies outside 16 to 24, so the look gets 18. The result is false because the
    // themes switch did not change, not because the save failed.
    EXPECT_FALSE(writeScreen(v, "30", process, store));
    EXPECT_EQ(process.COLORTEXTOH, 0u);
    EXPECT_EQ(process.COLORFONDOH, 0u);
    EXPECT_EQ(process.COLORTEXTO, RGB(9, 9, 9));
    EXPECT_EQ(process.ALTURALINEA, 18);
    // The general background is kept as separate components: RGB(1, 2, 3) gives 1 for red and 3
    // for blue.
    EXPECT_EQ(store.FONDORED, 1);
    EXPECT_EQ(store.FONDOBLUE, 3);
    // After the save both header colours are 0, yet the page reads back as a header button; zero
    // here stands for the button style and not for black.
    EXPECT_TRUE(readScreen(store, process).headerButton);

    // Defaults leave the dotted background and the themes box.
    v.dotted = RGB(5, 5, 5);
    v.themes = true;
    defaultScreen(v);
    EXPECT_EQ(v.dotted, RGB(5, 5, 5));
    EXPECT_TRUE(v.themes);
    EXPECT_TRUE(v.standardBand);
    EXPECT_EQ(v.general, RGB(41, 80, 99));
    EXPECT_EQ(v.look.COLORTEXTO, RGB(64, 0, 0));
}

TEST_F(ScreenStore, ThemesSwitchCopiesOrDeletesTheManifestOnlyWhenItChanges) {
    std::filesystem::create_directories(root_ / "bin");
    // The switch needs this file as the source of its copy, so it is written before the themes are
    // turned on.
    std::ofstream(root_ / "bin" / "manifest") << "<assembly/>";
    startup::RPARGEN store(source);
    store.LEER();
    startup::DLVCONFDEFECTO process;
    ScreenValues v = readScreen(store, process);
    EXPECT_FALSE(v.themes);
    EXPECT_FALSE(writeScreen(v, "18", process, store));  // off and absent: nothing
    v.themes = true;
    // True reports that the manifest appeared or went away. Repeating the same setting returns
    // false, as the calls around this one show.
    EXPECT_TRUE(writeScreen(v, "18", process, store));
    EXPECT_TRUE(std::filesystem::exists(root_ / "bin" / "qub0.exe.manifest"));
    EXPECT_TRUE(themesOn());
    EXPECT_FALSE(writeScreen(v, "18", process, store));  // on and present: nothing
    v.themes = false;
    EXPECT_TRUE(writeScreen(v, "18", process, store));
    EXPECT_FALSE(std::filesystem::exists(root_ / "bin" / "qub0.exe.manifest"));
}

TEST(InvoicesPage, PeriodsAndTheirDays) {
    EXPECT_EQ(vatPeriodCount(false, false), 4);
    EXPECT_EQ(vatPeriodCount(true, false), 12);
    EXPECT_EQ(vatPeriodCount(false, true), 6);
    EXPECT_EQ(vatPeriodLabel(4, 2), "TRIMESTRE2");
    EXPECT_EQ(vatPeriodLabel(6, 6), "BIMESTRE6");
    // Four days go in and twelve come out: positions 0 to 3 keep 20 to 23, and positions 4 to 11
    // are filled with 25.
    const std::array<int, 12> days = vatDaySnapshot({20, 21, 22, 23});
    EXPECT_EQ(days[3], 23);
    EXPECT_EQ(days[4], 25);
    EXPECT_EQ(days[11], 25);
}

TEST(InvoicesPage, DeclarationCodeShown) {
    // A caption belongs to a letter by position: A is index 0, B is 1 and D is 3. The empty
    // entries are letters without a caption.
    const std::vector<std::string> captions = {
        "No declarable", "Normal", "", "Arrendamiento", "", "", "", "", "", ""};
    // A blank code, or a letter whose caption is empty (C at index 2, J at index 9), gives the
    // default B. K lies past the ten captions and is kept, as is a longer code, so "zz" comes back
    // as "ZZ".
    const std::pair<const char*, const char*> cases[] = {
        {" ", "B"}, {"", "B"}, {"d", "D"}, {"c", "B"}, {"J", "B"}, {"K", "K"}, {"zz", "ZZ"}};
    for (const auto& [code, shown] : cases)
        EXPECT_EQ(declarationValue(code, captions, "B"), shown) << code;
}

}  // namespace
}  // namespace admin
