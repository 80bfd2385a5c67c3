/*
 * Drives the wait window and the message boxes through the procedures that programs call, and
 * checks the texts that translate windows. RealWaitWindow answers boxes from a script but passes
 * wait requests on to the program's own dialogs, so a VMENSESPERA really exists and its widgets
 * can be read. One wait window is current at a time: MENSESPERA opens it, GMENSESPERA returns it,
 * or null when there is none, and FINMENSESPERA closes it and enables its owner again.
 */
#include <gtest/gtest.h>

#include <QEvent>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "common/services.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/text.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/services.h"
#include "startup/widgets/wait_progress.h"
#include "startup/widgets/window_translation.h"
#include "tests/support/screenshots.h"

namespace {

using namespace startup;

using testsupport::keepScreenshot;

// Boxes scripted, the wait requests shown in the program's real wait window.
class RealWaitWindow : public gui::ScriptedDialogs {
  public:
    void waitOpen(QWidget* o, std::string_view text, bool cancel, int32_t total) override {
        program.waitOpen(o, text, cancel, total);
    }
    void waitChange(std::string_view text, bool cancel, int32_t total) override {
        program.waitChange(text, cancel, total);
    }
    void waitHeading(std::string_view text) override { program.waitHeading(text); }
    void waitText(std::string_view text) override { program.waitText(text); }
    void waitTotal(int32_t total) override { program.waitTotal(total); }
    void waitPosition(int64_t n) override { program.waitPosition(n); }
    bool waitCancelled() override { return program.waitCancelled(); }
    void waitClose() override { program.waitClose(); }
    // The comma expression makes installWindows() run before the program's dialogs are fetched. It
    // runs for each object of this class, after the scripted base has been built.
    gui::QtDialogs& program = (installWindows(), gui::programDialogs());
};

class WaitWindowTest : public ::testing::Test {
  protected:
    // Closes a window that a test left open, also after a failed ASSERT, while owner and script
    // still exist. With no window open it does nothing.
    void TearDown() override { FINMENSESPERA(); }
    QWidget owner;
    RealWaitWindow script;
};

// Counts the paintings of a widget.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the widget, so counting does not stop the painting.
        return false;
    }
    int paints = 0;
};

TEST_F(WaitWindowTest, PaintedOnlyWhenTheShownPercentageChanges) {
    MENSESPERA(&owner, "Importando clientes ...", false, 20000);
    VMENSESPERA* w = GMENSESPERA();
    ASSERT_NE(w, nullptr);
    PaintCounter counter;
    w->installEventFilter(&counter);
    // The test never runs the event loop, so the paintings counted must come from the position
    // calls themselves. From 0% to 100% the shown number changes 100 times, which is the upper
    // limit below, against 20000 calls.
    for (int n = 1; n <= 20000; ++n)
        MENSESPERAPOSICION(n);
    EXPECT_EQ(w->ODCPORCENTAJE->text(), "100%");
    EXPECT_GE(counter.paints, 1);
    EXPECT_LE(counter.paints, 100);
    w->removeEventFilter(&counter);
}

TEST_F(WaitWindowTest, PercentagesRoundLikeMulDivAndNeverMoveBack) {
    MENSESPERA(&owner, "Importando clientes ...", false, 200);
    VMENSESPERA* w = GMENSESPERA();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ODCPORCENTAJE->text(), "0%");
    // Halves round up: of 200, position 1 is 0.5% and shows 1%, position 3 is 1.5% and shows 2%.
    // Position 100 would be 50% but comes after 75%, so the display stays; 900 would be 450% and
    // stops at 100%.
    struct Step {
        int position;
        const char* shown;
    } steps[] = {{1, "1%"}, {2, "1%"}, {3, "2%"}, {150, "75%"}, {100, "75%"}, {900, "100%"}};
    for (const Step& s : steps) {
        MENSESPERAPOSICION(s.position);
        EXPECT_EQ(w->ODCPORCENTAJE->text(), s.shown) << s.position;
    }
    EXPECT_EQ(w->ODCPB->value(), 100);

    MENSESPERATOTAL(5);  // a new total empties the bar
    EXPECT_EQ(w->ODCPORCENTAJE->text(), "0%");
    EXPECT_EQ(w->ODCPB->value(), 0);
    MENSESPERATOTAL(0);
    // A total of 0 means that the amount of work is unknown, so there is no bar. isVisibleTo asks
    // about the bar's own state, whether or not the window itself is on screen.
    EXPECT_FALSE(w->ODCPB->isVisibleTo(w));
}

TEST_F(WaitWindowTest, TextsAndOwnerStateFollowTheWindow) {
    MENSESPERA(&owner, "Leyendo cuentas ...", false, 0);
    MENSESPERAPRINCIPAL("Procesos iniciales");
    VMENSESPERA* w = GMENSESPERA();
    EXPECT_EQ(w->ODCTEXTO->text(), "Leyendo cuentas ...");
    EXPECT_EQ(w->ODCPRINCIPAL->text(), "Procesos iniciales");
    EXPECT_FALSE(w->OCCCANCELAR->isVisibleTo(w));
    EXPECT_FALSE(w->ODCPB->isVisibleTo(w));
    // The owner is disabled while its wait window is up, which keeps the user from working in it
    // meanwhile.
    EXPECT_FALSE(owner.isEnabled());
    keepScreenshot(w, "wait_window.png");
    FINMENSESPERA();
    EXPECT_EQ(GMENSESPERA(), nullptr);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(WaitWindowTest, SecondWaitWindowReplacesTheFirst) {
    QWidget otherOwner;
    MENSESPERA(&owner, "uno", false, 0);
    // A QPointer turns null when its object is destroyed, so the check below proves that the first
    // window is gone and not merely hidden.
    QPointer<VMENSESPERA> first = GMENSESPERA();
    MENSESPERA(&otherOwner, "dos", false, 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(otherOwner.isEnabled());
    EXPECT_EQ(GMENSESPERA()->ODCTEXTO->text(), "dos");
}

TEST_F(WaitWindowTest, CancelCountsOnlyWhenConfirmed) {
    MENSESPERA(&owner, "Trabajando", true, 10);
    VMENSESPERA* w = GMENSESPERA();
    ASSERT_TRUE(w->OCCCANCELAR->isVisibleTo(w));
    ASSERT_TRUE(w->OCCCANCELAR->isEnabled());

    // Answers are queued before the click, because the click itself opens the confirmation box and
    // needs the answer at once.
    script.answerBox(gui::Button::No);
    QTest::mouseClick(w->OCCCANCELAR, Qt::LeftButton);
    EXPECT_FALSE(MENSESPERACANCELADO());

    script.answerBox(gui::Button::Yes);
    QTest::mouseClick(w->OCCCANCELAR, Qt::LeftButton);
    EXPECT_TRUE(MENSESPERACANCELADO());
    // Asking does not use up the cancellation, so a loop may test it repeatedly. Two clicks made
    // two boxes; the queries added none.
    EXPECT_TRUE(MENSESPERACANCELADO());
    ASSERT_EQ(script.calls().size(), 2u);
    EXPECT_EQ(script.calls()[0].text, "MENSAJES_INTERRUMPIMOS");
}

// Code that reports progress may run with no wait window open, so these calls must be harmless
// then and the cancel query must answer false.
TEST_F(WaitWindowTest, ProceduresWithoutAWindowDoNothing) {
    MENSESPERATEXTO("x");
    MENSESPERAPOSICION(3);
    MENSESPERATOTAL(4);
    EXPECT_FALSE(MENSESPERACANCELADO());
    FINMENSESPERA();
    EXPECT_EQ(GMENSESPERA(), nullptr);
}

TEST(MessageBoxes, AnswersFollowTheButtons) {
    gui::ScriptedDialogs script;
    script.answerBox(gui::Button::No);
    EXPECT_FALSE(PREGUNTA(nullptr, "Seguimos?"));
    script.answerBox(gui::Button::Yes);
    EXPECT_TRUE(PREGUNTA(nullptr, "Seguimos?"));
    // Both queued answers are used up by now, so this box closes unanswered, and that must not
    // count as a yes.
    EXPECT_FALSE(PREGUNTA(nullptr, "Cerrada sin responder"));
    EXPECT_TRUE(MENSAJE(nullptr, "Hecho"));
    ASSERT_EQ(script.calls().size(), 4u);
    EXPECT_EQ(script.calls()[0].box, gui::BoxKind::Question);
    EXPECT_EQ(script.calls()[0].title, "MENSAJES_PREGUNTA");
    EXPECT_EQ(script.calls()[3].box, gui::BoxKind::Information);
    EXPECT_EQ(script.calls()[3].title, "MENSAJES_INFORMACION");
}

TEST(MessageBoxes, ErrorOnAFieldSelectsTheEditText) {
    gui::ScriptedDialogs script;
    QWidget window;
    auto* edit = new QLineEdit("12345", &window);
    window.show();
    MUESTRAERRORF(&window, "Valor incorrecto", edit);
    EXPECT_EQ(edit->selectedText(), "12345");
    EXPECT_EQ(script.calls().at(0).box, gui::BoxKind::Error);
}

TEST(MessageBoxes, CancelConfirmationClosedOtherwiseIsNotAYes) {
    // MENSCANCELAR blocks until its box is answered, so the answer has to be arranged first: the
    // zero timer fires inside the box's own event loop. The inner lambda copies the button name,
    // as it runs after this one has returned. A null name closes the box without a button.
    auto answerLater = [](const char* button) {
        QTimer::singleShot(0, [button] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = dynamic_cast<VMENSCANCELAR*>(w); box && box->isVisible()) {
                    if (button == nullptr) {
                        box->close();
                    } else {
                        box->findChild<QPushButton*>(button)->click();
                    }
                }
            }
        });
    };
    answerLater("SI");
    EXPECT_TRUE(MENSCANCELAR(nullptr));
    answerLater("NO");
    EXPECT_FALSE(MENSCANCELAR(nullptr));
    answerLater(nullptr);
    EXPECT_FALSE(MENSCANCELAR(nullptr));
}

class FakeTexts : public SectionSource {
  public:
    bool hasSection(std::string_view s) const override { return s == "VMENSESPERA"; }
    // A plain key holds a control's text, TT_ in front of it the tooltip, and V_TITULO the
    // window's title.
    std::string value(std::string_view s, std::string_view key) const override {
        if (s != "VMENSESPERA") return "";
        if (key == "CANCELAR") return "Anular";
        if (key == "TT_CANCELAR") return "Interrumpe el proceso";
        if (key == "TT_TEXTO") return "Paso actual";
        if (key == "PB") return " \t\r\n";  // blank values count as absent
        if (key == "V_TITULO") return "Espere";
        return "";
    }
};

TEST(WindowTranslation, SectionTextsGoOnControlsAndTitle) {
    FakeTexts texts;
    setWindowTexts(&texts);
    RealWaitWindow script;
    QWidget owner;
    MENSESPERA(&owner, "texto", true, 0);
    VMENSESPERA* w = GMENSESPERA();
    EXPECT_EQ(w->OCCCANCELAR->text(), "Anular");
    EXPECT_EQ(w->OCCCANCELAR->toolTip(), "Interrumpe el proceso");
    EXPECT_EQ(w->ODCTEXTO->toolTip(), "Paso actual");
    // There is only a tooltip for this control, so its text stays the one given to MENSESPERA.
    EXPECT_EQ(w->ODCTEXTO->text(), "texto");
    EXPECT_EQ(w->windowTitle(), "Espere");
    FINMENSESPERA();
    // The source is a local object known to the program by its address, so it is taken back before
    // it goes out of scope.
    setWindowTexts(nullptr);
}

TEST(WindowTranslation, WindowWithoutSectionKeepsItsCaptions) {
    FakeTexts texts;
    QWidget window;
    window.setObjectName("VJBUSCAR");
    window.setWindowTitle("Original");
    auto* button = new QPushButton("CANCELAR", &window);
    button->setObjectName("CANCELAR");
    // The source has no section for the object name VJBUSCAR, so nothing changes, even though the
    // button's name is a key in the section of another window.
    translateWindow(&window, texts);
    EXPECT_EQ(window.windowTitle(), "Original");
    EXPECT_EQ(button->text(), "CANCELAR");
}

TEST(MessageBoxes, TheCancelConfirmationAsksOnItsOwnRedWithYesAsTheDefault) {
    VMENSCANCELAR box(nullptr);
    box.show();
    const QImage shot = keepScreenshot(&box, "cancel_confirmation.png");
    EXPECT_EQ(box.windowTitle(), gui::toQt("Comprobaci\xF3n"));
    EXPECT_EQ(box.findChild<QLabel*>("FIXEDTEXT1")->text(), gui::toQt("\xBF Cancelamos ?"));
    for (const char* name : {"SI", "NO"}) {
        const QPushButton* button = box.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_EQ(button->text(), name);
    }
    // The default button is the one that Enter presses in a dialog.
    EXPECT_TRUE(box.findChild<QPushButton*>("SI")->isDefault());
    // Right of the buttons, the box's own brush.
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() * 30 / 42), QColor(182, 109, 109));
}

}  // namespace
