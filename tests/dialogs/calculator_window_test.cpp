// The calculator window driven by keys and buttons, and the framework's 7300 and 7301 commands
// reaching the calculator and the reminders through the installed dialog service.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "common/numbers.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "data/globals.h"
#include "dialogs/widgets/calculator.h"
#include "dialogs/widgets/install.h"
#include "dialogs/widgets/reminders.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "tests/dialogs/dialogs_test_support.h"
#include "tests/support/byte_files.h"
#include "windows/widgets/data_dialog.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;
using testing::keepScreenshot;
using testing::screenshotPath;
using testing::whenShown;

// Drives the calculator window with simulated keys and button names, then checks its labels, its
// entry, the tied edit and the bytes of the saved state file. Each test opens its window through
// openCalculator or the dialog service, and the fixture's folder holds the Calcu.dat that one
// window saves and a later one can find. PULSADO stands for a click on the named button, while
// keys go to the entry field. The last test leaves the arithmetic aside and follows menu commands
// to the dialog service, first to a recorder and then to real windows.
class CalculatorWindowTest : public testing::FolderTest {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        MONEDAS("Pesetas", "Euros", 166.386);
    }
    // Calculators left open, as after a failed assertion, go before the folder fixture is torn
    // down. topLevelWidgets returns its own list, so deleting windows does not change the list
    // being walked.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<VCALCUDW*>(w)) delete w;
        FolderTest::TearDown();
    }
    std::string calcuDat() const { return testsupport::readBytes(calcuPath()); }
    // The tape in the common folder.
    fs::path calcuPath() const { return root_ / "Comun" / "Calcu.dat"; }
    static std::string text(QLabel* l) { return l->text().toStdString(); }
    // Only visible windows count: an empty result means closed or hidden, not necessarily
    // destroyed.
    static std::vector<VCALCUDW*> openCalculators() {
        std::vector<VCALCUDW*> all;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = dynamic_cast<VCALCUDW*>(w); c && c->isVisible()) all.push_back(c);
        return all;
    }
};

TEST_F(CalculatorWindowTest, KeysMakeTheTapeAndSalirSavesIt) {
    VCALCUDW* c = openCalculator(nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    EXPECT_EQ(c->windowTitle(), "Calculadora");
    EXPECT_EQ(c->button("DECIMALES")->text(), "D:?");
    EXPECT_FALSE(c->button("F2")->isEnabled());
    QTest::keyClicks(c->entrada(), "100+16%");
    EXPECT_EQ(text(c->label("RESULTADO")), "116");
    // Typing after a result starts a new calculation: (100 - 80) / 80 gives 25 percent. The
    // lower-case "i" works as the "I" command.
    QTest::keyClicks(c->entrada(), "80+100i");
    EXPECT_EQ(text(c->label("RESULTADO")), "25");
    keepScreenshot(c, "calculator_tape.png");
    // Typed text that is no command never reaches the entry; "-" subtracts.
    QTest::keyClicks(c->entrada(), "12bz#");
    EXPECT_EQ(c->entrada()->text(), "12");
    QTest::keyClick(c->entrada(), Qt::Key_Left);
    QTest::keyClick(c->entrada(), Qt::Key_Delete);  // the character before the caret
    EXPECT_EQ(c->entrada()->text(), "2");
    QTest::keyClick(c->entrada(), Qt::Key_Backspace);
    c->PULSADO("SALIR");
    EXPECT_TRUE(openCalculators().empty());
    // Decimals, memory and five empty formulas come first, then one line per tape row. Digits
    // typed without an operator leave no row. The literals break after each \xB7 because a hex
    // escape would swallow the digits that follow it.
    const std::string expected =
        "-1\r\n0\r\n\r\n\r\n\r\n\r\n\r\n+\xB7"
        "100\xB7"
        "100\r\n%\xB7"
        "16\xB7"
        "16\r\n     \xB7"
        "116\xB7\r\n+\xB7"
        "80\xB7"
        "80\r\nI\xB7"
        "100\xB7"
        "25\r\n     \xB7"
        "25\xB7";
    EXPECT_EQ(calcuDat(), expected);
    // Without overwrite_existing, copy_file fails when an earlier run left its copy there.
    fs::copy_file(calcuPath(), screenshotPath("Calcu.dat"), fs::copy_options::overwrite_existing);
}

// Both ways out are tried with a row already on the tape, so a missing file means the save was
// skipped, not that there was nothing to save.
TEST_F(CalculatorWindowTest, EscAndTheCloseBoxSaveNothing) {
    VCALCUDW* c = openCalculator(nullptr, nullptr);
    QTest::keyClicks(c->entrada(), "5+");
    QTest::keyClick(c->entrada(), Qt::Key_Escape);
    EXPECT_TRUE(openCalculators().empty());
    EXPECT_FALSE(fs::exists(calcuPath()));
    c = openCalculator(nullptr, nullptr);
    QTest::keyClicks(c->entrada(), "5+");
    c->close();
    EXPECT_FALSE(fs::exists(calcuPath()));
}

TEST_F(CalculatorWindowTest, GrabarWritesIntoTheTiedEdit) {
    QWidget owner;
    owner.resize(300, 100);
    auto* edit = new controls::RUNDELSLE(&owner);
    edit->FIELDSPEC(std::make_shared<controls::FE10_2>());
    edit->USUALVALUE(rt::Value(1234.5));
    owner.show();
    VCALCUDW* c = openCalculator(&owner, edit);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    // The entry opens with the edit's amount; it is compared as a number, so blanks and trailing
    // zeros do not matter.
    EXPECT_EQ(CalculatorCore::valueOf(rt::allTrim(gui::fromQt(c->entrada()->text()))), 1234.5);
    QTest::keyClicks(c->entrada(), "+10=");
    c->PULSADO("GRABAR");
    // 1234,5 + 10 = 1244,5, which the edit's own field specification pads to ten characters with
    // two decimals.
    EXPECT_EQ(edit->text().toStdString(), "   1244,50");
    EXPECT_TRUE(fs::exists(calcuPath()));

    // The edit goes while the calculator is open: "Grabar" uses the clipboard.
    c = openCalculator(&owner, edit);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    delete edit;
    QTest::keyClicks(c->entrada(), "77");
    c->PULSADO("GRABAR");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "77");
}

TEST_F(CalculatorWindowTest, ButtonsAndFormulaEditMode) {
    VCALCUDW* c = openCalculator(nullptr, nullptr);
    // The point button enters the decimal comma, and the sign button works on the whole entry, so
    // it can come last.
    for (const char* b : {"SIETE", "PUNTO", "CINCO", "SIGNO"})
        c->PULSADO(b);
    EXPECT_EQ(c->entrada()->text(), "-7,5");
    c->PULSADO("MMAS");
    EXPECT_EQ(text(c->label("MEMORIA")), "-7,5 ");
    c->PULSADO("DECIMALES");
    EXPECT_EQ(c->button("DECIMALES")->text(), "D:0");

    c->PULSADO("FDEF");
    EXPECT_FALSE(c->entrada()->isVisible());
    EXPECT_FALSE(c->historico()->isVisible());
    EXPECT_FALSE(c->button("GRABAR")->isVisible());
    // While formulas are edited F2 is enabled even without one; afterwards only buttons with a
    // formula stay so, hence F3 is off below.
    EXPECT_TRUE(c->button("F2")->isEnabled());
    EXPECT_EQ(c->button("FDEF")->text(), "Fin");
    auto* ef2 = qobject_cast<QLineEdit*>(c->control("EF2"));
    QTest::keyClicks(ef2, " total*2 ");
    // The field turns letters into capitals but keeps the blanks; they are gone from the formula
    // in the saved file.
    EXPECT_EQ(ef2->text(), " TOTAL*2 ");
    c->PULSADO("FDEF");
    EXPECT_TRUE(c->entrada()->isVisible());
    EXPECT_TRUE(c->button("F2")->isEnabled());
    EXPECT_FALSE(c->button("F3")->isEnabled());
    // The entry still holds -7,5, so it is cleared before 21 is typed for TOTAL: 21 * 2 = 42.
    c->PULSADO("BORRARACTUAL");
    QTest::keyClicks(c->entrada(), "21");
    QTest::keyClick(c->entrada(), Qt::Key_F2);
    EXPECT_EQ(c->entrada()->text(), "42");
    c->PULSADO("SALIR");
    // Zero decimals are saved as the setting, yet the memory keeps its -7,5 unrounded.
    EXPECT_TRUE(calcuDat().starts_with("0\r\n-7,5\r\nTOTAL*2\r\n"));
}

TEST_F(CalculatorWindowTest, AFailedSaveIsReportedAndTheWindowCloses) {
    gui::ScriptedDialogs scripted;
    fs::remove_all(root_ / "Comun");  // nowhere to save the tape
    VCALCUDW* c = openCalculator(nullptr, nullptr);
    QTest::keyClicks(c->entrada(), "1+");
    c->PULSADO("SALIR");
    // Exactly one error box, and the failure does not hold the window open.
    EXPECT_EQ(scripted.boxTexts(gui::BoxKind::Error).size(), 1u);
    EXPECT_TRUE(openCalculators().empty());
}

TEST_F(CalculatorWindowTest, FrameworkCommandsReachTheInstalledService) {
    // Every test runs behind scripted answers: they record what the data dialog asks.
    gui::ScriptedDialogs scripted;
    windows::JDDW dialog(nullptr,
                         gui::DialogResource{.name = "PRUEBA", .width = 100, .height = 40});
    dialog.SETUP(1, rt::Value(), rt::Value(), "");
    dialog.MENUCOMMAND(windows::CMD_CALCULADORA);
    dialog.MENUCOMMAND(windows::CMD_AVISOS);
    EXPECT_EQ(scripted.numbers("calculator"), (std::vector<int64_t>{0}));
    EXPECT_EQ(scripted.numbers("reminders"), (std::vector<int64_t>{1}));

    // The program's service opens the windows.
    installWindows();
    gui::DialogService* service = &gui::programDialogs();
    service->calculator(&dialog, nullptr);
    EXPECT_EQ(openCalculators().size(), 1u);
    bool viewerShown = false;
    // Set up before the call, because viewerShown is read right after it: the window must appear
    // and be closed within reminders().
    whenShown([&](QWidget* w) {
        viewerShown = dynamic_cast<VAVISOS*>(w) != nullptr;
        w->close();
    });
    service->reminders(&dialog, true);
    EXPECT_TRUE(viewerShown);
    // Nothing changed, nothing written.
    EXPECT_FALSE(fs::exists(root_ / "Comun" / "Avisos.dbf"));
    // Not forced and nothing due: no window at all.
    service->reminders(&dialog, false);
}

}  // namespace
}  // namespace dialogs
