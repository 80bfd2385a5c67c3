// The interactive-key dialog: what it asks for each type, what it answers, and its look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "common/services.h"
#include "controls/widgets/edit/masked_text.h"
#include "merge/widgets/install.h"
#include "merge/widgets/interactive_keys.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/settings.h"
#include "tests/startup/parameter_test_support.h"

namespace merge {
namespace {

namespace fs = std::filesystem;

// Gives the tests a place for screenshots: test-output/merge under SUITE_BINARY_DIR, or under the
// current folder when that variable is not set.
class InteractiveDialogTest : public ::testing::Test {
  protected:
    static fs::path output() {
        const char* build = std::getenv("SUITE_BINARY_DIR");
        fs::path p = fs::path(build ? build : ".") / "test-output" / "merge";
        fs::create_directories(p);
        return p;
    }
};

TEST_F(InteractiveDialogTest, ANumberKeyAsksANumberWithItsDecimals) {
    VINTERACTIVA dialog(nullptr);
    // Type N with 2 decimals makes a numeric field of length 14 with 2 decimals.
    dialog.SETUP("IMPORTE", "N", 2);
    EXPECT_EQ(gui::fromQt(dialog.CLAVE->text()), "IMPORTE");
    EXPECT_EQ(dialog.VALORSPEC->NAME(), "FSINTERACTIVA");
    EXPECT_EQ(dialog.VALORSPEC->VALTYPE(), "N");
    EXPECT_EQ(dialog.VALORSPEC->LENGTH(), 14);
    EXPECT_EQ(dialog.VALORSPEC->DECIMALS(), 2);
    dialog.VALOREDIT->__VALUE(rt::Value(1234.5));
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(
        dialog.grab().save(QString::fromStdString((output() / "vinteractiva.png").string())));
    // Clicking the real button also checks its connection: the flag, the value and the Qt result
    // must all be set by it.
    dialog.ACEPTARBUTTON->click();
    EXPECT_TRUE(dialog.ACEPTADA);
    EXPECT_DOUBLE_EQ(dialog.VALOR.asNumber(), 1234.5);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(InteractiveDialogTest, ATextKeyAnswersTheTextWithoutTrailingBlanks) {
    VINTERACTIVA dialog(nullptr);
    // A type other than N, here X, is edited as a character field of length 128, while TIPO still
    // answers the X that was asked for.
    dialog.SETUP("CONCEPTO", "X", 2);
    EXPECT_EQ(dialog.VALORSPEC->VALTYPE(), "C");
    EXPECT_EQ(dialog.VALORSPEC->LENGTH(), 128);
    dialog.VALOREDIT->TEXTVALUE("Reparaci\xF3n  ");
    dialog.ACEPTAR();
    EXPECT_TRUE(dialog.ACEPTADA);
    EXPECT_EQ(dialog.TIPO, "X");
    // The two blanks typed at the end are dropped.
    EXPECT_EQ(dialog.VALOR.asString(), "Reparaci\xF3n");
}

TEST_F(InteractiveDialogTest, CancelAndClosingAnswerNothing) {
    VINTERACTIVA dialog(nullptr);
    dialog.SETUP("CONCEPTO", "C", 0);
    dialog.CANCELARBUTTON->click();
    EXPECT_FALSE(dialog.ACEPTADA);

    // The service can show this dialog only once the windows are installed.
    installWindows();
    gui::DialogService& service = gui::programDialogs();
    // keyValue blocks until the dialog ends, so the closing is queued first and runs inside its
    // event loop.
    QTimer::singleShot(0, [] {
        // Top-level widgets include hidden ones, such as the dialog cancelled above that is still
        // alive, so only a visible one is closed. Closing the window, unlike the button, goes
        // through Qt's close event, and it must give an empty answer too.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<VINTERACTIVA*>(w); d && d->isVisible()) d->close();
    });
    EXPECT_FALSE(service.keyValue(nullptr, "CONCEPTO", "C", 0).has_value());
}

TEST_F(InteractiveDialogTest, TheServiceAnswersWhatWasTyped) {
    installWindows();
    gui::DialogService& service = gui::programDialogs();
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<VINTERACTIVA*>(w); d && d->isVisible()) {
                // Set as a number and accepted by the button, 7.25 comes back in the answer's
                // number field, since the key was asked as type N.
                d->VALOREDIT->__VALUE(rt::Value(7.25));
                d->ACEPTARBUTTON->click();
            }
    });
    const auto answer = service.keyValue(nullptr, "PRECIO", "N", 2);
    ASSERT_TRUE(answer.has_value());
    EXPECT_DOUBLE_EQ(answer->number, 7.25);
}

}  // namespace
}  // namespace merge
