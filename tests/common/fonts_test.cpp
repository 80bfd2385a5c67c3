/*
 * Checks that Windows-style font descriptions become the expected Qt fonts: a face name leads to a
 * family, while height and flags shape the font. Numbered standard fonts and the lookup of
 * installed faces are covered next. The choosers are driven by a scripted dialog object that hands
 * out queued answers, so answers must be queued before the chooser runs.
 */
#include "common/widgets/fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

#include "platform/gui/dialog_service.h"

namespace {

class FontsTest : public ::testing::Test {};

TEST_F(FontsTest, WindowsFacesMapToTheirStandIns) {
    struct Case {
        const char* face;
        const char* family;
    };
    for (const Case& c :
         {Case{"Arial", "Liberation Sans"}, Case{"courier new", "Liberation Mono"},
          Case{"Times New Roman", "Liberation Serif"}, Case{"DejaVu Sans", "DejaVu Sans"}})
        EXPECT_EQ(LOADWINFONT(c.face, -12, false, false, false).family(), c.family) << c.face;

    // Forty characters go in and 31 come out: a face name is cut to the length a Windows LOGFONT
    // can hold besides its ending zero.
    const std::string longFace(40, 'F');
    EXPECT_EQ(LOADWINFONT(longFace, 0, false, false, false).family(),
              QString::fromStdString(std::string(31, 'F')));
}

TEST_F(FontsTest, DescriptionShapesTheFont) {
    QFont f = LOADWINFONT("Arial", -16, true, true, true);
    // A negative height is the character height itself, so -16 gives exactly 16 pixels.
    EXPECT_EQ(f.pixelSize(), 16);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    // A positive height is the whole cell: the characters come out smaller.
    QFont cell = LOADWINFONT("Arial", 20, false, false, false);
    EXPECT_LT(cell.pixelSize(), 20);
    EXPECT_LE(QFontMetrics(cell).height(), 20);
    EXPECT_FALSE(cell.bold());
}

TEST_F(FontsTest, StandardFontsByPitchAndFamily) {
    QFont fixed = LOADWINFONTSTD(1, -13, false, false, false);
    // QFontInfo describes the font really matched on this machine, so a fixed-pitch font has to be
    // installed for this to hold.
    EXPECT_TRUE(QFontInfo(fixed).fixedPitch());
    EXPECT_EQ(LOADWINFONTSTD(5, -13, false, false, false).family(), "Liberation Serif");
    EXPECT_EQ(LOADWINFONTSTD(12, -13, false, false, false).family(), "Liberation Sans");
    // This number follows the application's default family, which varies by machine, hence no
    // literal name.
    EXPECT_EQ(LOADWINFONTSTD(15, -13, false, false, false).family(), QFont().family());
    ASSERT_EQ(NOMBREFUENTESSTANDARD().size(), 16u);
    EXPECT_EQ(NOMBREFUENTESSTANDARD()[0], "Courier 8 pts");
    EXPECT_EQ(NOMBREFUENTESSTANDARD()[15], "Sistema 8 pts");
}

TEST_F(FontsTest, InstalledFacesIgnoringCaseAndBlanks) {
    EXPECT_TRUE(SIEXISTEFUENTE("  arial "));  // its stand-in is installed
    EXPECT_TRUE(SIEXISTEFUENTE("liberation mono"));
    EXPECT_FALSE(SIEXISTEFUENTE("No Such Face"));
    ASSERT_FALSE(GFUENTES.empty());
    // std::find compares exactly, so the entries of GFUENTES have to be in upper case.
    EXPECT_NE(std::find(GFUENTES.begin(), GFUENTES.end(), "LIBERATION SANS"), GFUENTES.end());
    EXPECT_EQ(DAMEUNAFUENTECUALQUIERA(), "Arial");
}

TEST_F(FontsTest, ChoosersAnswerTheFontOrNothing) {
    gui::ScriptedDialogs dialogs;
    // Nothing is queued yet, so the chooser gets no answer, as if the user had cancelled.
    EXPECT_EQ(ELIGEPRINTFONT(nullptr), std::nullopt);

    const ChosenFont serif{"Liberation Serif", 10, true, false, true};
    // Each chooser call takes one answer, so the same font is queued twice.
    dialogs.answerFont(serif);
    dialogs.answerFont(serif);
    EXPECT_EQ(ELIGEPRINTFONT(nullptr), serif);
    EXPECT_EQ(MDCHOOSEWINFONT(nullptr), (ChosenFont{"Liberation Serif", 10, true, false, false}));
    // Three calls were logged, the unanswered first one included. The 0 belongs to
    // MDCHOOSEWINFONT, which also returns the last flag as false although the answer had it true.
    EXPECT_EQ(dialogs.numbers("font"), (std::vector<int64_t>{1, 1, 0}));  // with effects?

    // A font without a face or a size is no choice.
    dialogs.answerFont(ChosenFont{"", 10});
    dialogs.answerFont(ChosenFont{"Arial", 0});
    EXPECT_EQ(ELIGEPRINTFONT(nullptr), std::nullopt);
    EXPECT_EQ(ELIGEPRINTFONT(nullptr), std::nullopt);
}

}  // namespace
