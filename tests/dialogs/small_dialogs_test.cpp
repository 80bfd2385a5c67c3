// The date, period, number and number-list dialogs of the common routines.
#include <QLabel>
#include <QTest>

#include "common/dialog_result.h"
#include "dialogs/widgets/input_dialogs.h"
#include "dialogs/widgets/small_dialogs.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/codepage.h"
#include "tests/dialogs/dialogs_test_support.h"

namespace dialogs {
namespace {

using controls::testing::ControlsTest;
using testing::whenShown;

using SmallDialogsTest = ControlsTest;

// Checks what the small input dialogs answer when accepted, cancelled or given bad input. For the
// calls that block, a whenShown callback is queued first and fills in and ends the dialog; the
// period dialog is shown without blocking and gets its commands directly. Answers come back as
// return values, except for the period, which is left in the global GR_DATOS. The fixed date below
// serves as default or first day, so no result depends on the day of the run.
const rt::Date kDay = rt::Date::fromYmd(2024, 3, 2);

TEST_F(SmallDialogsTest, LeeFechaAnswers) {
    // Esc answers the empty date, even with a default.
    whenShown(
        [](QWidget* w) { QTest::keyClick(static_cast<VLEEFECHA*>(w)->edit(), Qt::Key_Escape); });
    EXPECT_TRUE(LEEFECHA(nullptr, kDay, "Fecha").isEmpty());
    // An unchanged edit answers the default.
    whenShown([](QWidget* w) { static_cast<VLEEFECHA*>(w)->ACEPTAR(); });
    EXPECT_EQ(LEEFECHA(nullptr, kDay, "Fecha"), kDay);
    // Two-digit years are read back through the epoch.
    rt::settings().century = false;
    // The edit now shows the year as 24, and accepting it untouched must still give 2024, not
    // 1924. The setting stays off for the next case, which types a two-digit year too.
    whenShown([](QWidget* w) { static_cast<VLEEFECHA*>(w)->ACEPTAR(); });
    EXPECT_EQ(LEEFECHA(nullptr, kDay, "Fecha"), kDay);
    // A text that is no date reads empty.
    whenShown([](QWidget* w) {
        auto* d = static_cast<VLEEFECHA*>(w);
        // February has no 31st, so the text cannot become a date. The answer is then empty and
        // does not fall back to the default.
        d->edit()->TEXTVALUE("31/02/24");
        d->ACEPTAR();
    });
    EXPECT_TRUE(LEEFECHA(nullptr, kDay, "Fecha").isEmpty());
}

TEST_F(SmallDialogsTest, PeriodRefusesEmptyAndReversedDates) {
    gui::ScriptedDialogs scripted;
    VDESDEHASTA d(nullptr);
    EXPECT_EQ(d.windowTitle(), "Indica las fechas del periodo");
    d.show();
    // Clears the global result first, so that finding it still empty after the two refusals proves
    // they stored nothing.
    GR_LIMPIA();
    d.DESDE(kDay);
    // The last day is still empty, so this is refused as a null date; the next try, ending on 1
    // March for a start on 2 March, is refused as out of order.
    d.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_TRUE(d.isVisible());
    d.HASTA(kDay.addDays(-1));
    d.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(
        scripted.boxTexts(gui::BoxKind::Error),
        (std::vector<std::string>{"NO_SE_PUEDE_PONER_FECHA_NULA", "LAS_FECHAS_NO_ESTAN_ORDEN"}));
    EXPECT_FALSE(GR_CONDATOS());
    // Equal dates are a period of one day.
    d.HASTA(kDay);
    d.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_FALSE(d.isVisible());
    ASSERT_TRUE(GR_CONDATOS());
    EXPECT_EQ(GR_DATOS[1].asDate(), kDay);
    EXPECT_EQ(GR_DATOS[2].asDate(), kDay);
}

TEST_F(SmallDialogsTest, DateHelpOnlyForItsSpan) {
    gui::ScriptedDialogs scripted;
    VDESDEHASTA d(nullptr);
    d.DESDE(kDay);
    // The help accepts a last day up to 464 days after the first, here 9 June 2025; one day more
    // brings up a box instead.
    d.HASTA(kDay.addDays(464));
    d.MENUCOMMAND(windows::CMD_AYUDAFECHA);
    EXPECT_TRUE(scripted.calls("box").empty());
    d.HASTA(kDay.addDays(465));
    d.MENUCOMMAND(windows::CMD_AYUDAFECHA);
    // Stops the test when the count is wrong, as the next check reads the first box.
    ASSERT_EQ(scripted.calls("box").size(), 1u);
    EXPECT_EQ(scripted.calls("box")[0].text.size(), 37u);
}

TEST_F(SmallDialogsTest, LeeNumero) {
    whenShown([](QWidget* w) {
        auto* d = static_cast<VJLEE*>(w);
        EXPECT_EQ(d->ODCFT()->text(), "NUMERO");
        d->CADENA("42");
        d->ACEPTAR();
    });
    EXPECT_EQ(LEENUMERO(nullptr, "Copias"), 42);
    // Command 2 cancels. A plain number has no way to say so, and the answer is 0; the number list
    // below returns an empty optional instead.
    whenShown([](QWidget* w) { static_cast<VJLEE*>(w)->MENUCOMMAND(2); });
    EXPECT_EQ(LEENUMERO(nullptr, "Copias"), 0);
}

TEST_F(SmallDialogsTest, NumberListAskedUntilItParses) {
    gui::ScriptedDialogs scripted;
    // A wrong list shows the help and asks again from the typed text; "<º>" is no cancel.
    const std::string marker = rt::cp::utf8ToAnsi("<º>");
    whenShown([marker](QWidget* w) {
        auto* d = static_cast<VJLEE*>(w);
        EXPECT_EQ(d->windowTitle(), "Lista de hojas");
        EXPECT_EQ(d->ODCFT()->text(), "Hojas (p.e. 5, 25, 12-27)");
        d->CADENA(marker);
        d->ACEPTAR();
        // The second dialog opens only after the first has been accepted, so its callback is
        // queued from inside the first one. It holds its own copy of the marker, as it runs after
        // the outer callback has ended.
        whenShown([marker](QWidget* again) {
            auto* second = static_cast<VJLEE*>(again);
            EXPECT_EQ(rt::rTrim(second->ODCSLE()->TEXTVALUE()), marker);
            second->CADENA(" 3-5, 7 ");
            second->ACEPTAR();
        });
    });
    const auto reply = CADENANUMEROSLEE(nullptr, "Hojas", "");
    ASSERT_TRUE(reply.has_value());
    // Blanks are dropped from the text, and the list holds one entry per range, not per number:
    // 3-5 and 7 make two.
    EXPECT_EQ(reply->text, "3-5,7");
    EXPECT_EQ(reply->list.size(), 2u);
    ASSERT_EQ(scripted.calls("box").size(), 1u);
    EXPECT_EQ(scripted.calls("box")[0].text, numberListHelp("Hojas"));

    whenShown([](QWidget* w) { static_cast<VJLEE*>(w)->MENUCOMMAND(2); });
    EXPECT_FALSE(CADENANUMEROSLEE(nullptr, "Hojas", "1").has_value());
    whenShown([](QWidget* w) {
        static_cast<VJLEE*>(w)->CADENA("");
        static_cast<VJLEE*>(w)->ACEPTAR();
    });
    // An emptied field is a valid answer: the reply has a value with nothing in it, unlike a
    // cancel, and the default "1" does not come back.
    const auto empty = CADENANUMEROSLEE(nullptr, "Hojas", "1");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->text.empty());
    EXPECT_TRUE(empty->list.empty());
}

}  // namespace
}  // namespace dialogs
