// The masked edit as a window: keys, clipboard, mouse and focus through QTest, offscreen.
#include "controls/widgets/edit/masked_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFormLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <map>

#include "common/dates.h"
#include "common/shell.h"
#include "common/widgets/popup_menu.h"
#include "controls/field_specs.h"
#include "controls/widgets/calendar/calendar_model.h"
#include "controls_test_support.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace controls {
namespace {

using testing::ControlsTest;

// A dialog that owns edits and records their call-backs.
class OwnerDialog : public QDialog, public EditOwner {
  public:
    // The answer ESCAPE() gives. True means the owner has used the key, so the dialog must not
    // close on it.
    bool takesEscape = false;
    int escapes = 0, pulsadoEscape = 0, pulsadoEnter = 0;
    std::vector<int> menuItems;
    // Counts only the keys it takes, so escapes stays at 0 both when it was never asked and when
    // it declined.
    bool ESCAPE() override {
        if (takesEscape) ++escapes;
        return takesEscape;
    }
    void LANZAMENU(int nId) override { menuItems.push_back(nId); }
    void PULSADOESCAPE() override { ++pulsadoEscape; }
    // Counts Tab as well as Enter, since a SLEMIRAENTER reports both through this call.
    void PULSADOENTER(RUNDELSLE*) override { ++pulsadoEnter; }
};

// Supplies a visible, active dialog as parent and owner of the edits, with the calculator and
// popup menus answered by a script instead of a person.
class RundelsleTest : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dialog.resize(300, 100);
        dialog.show();
        // Qt gives the keyboard focus only to widgets of the active window; without this
        // setFocus() would not bring focus events to the edits.
        QApplication::setActiveWindow(&dialog);
    }
    // Records the calls to the calculator and the popup menu and supplies their answers. It is
    // declared before the dialog, so it is destroyed after the dialog and its edits.
    gui::ScriptedDialogs script;
    // Returns a focused edit owned by the dialog. A test may delete it sooner, because a Qt child
    // takes itself out of its parent.
    RUNDELSLE* makeEdit(std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
        auto* e = new RUNDELSLE(&dialog);
        e->FIELDSPEC(std::move(fieldSpec));
        e->show();
        e->setFocus();
        // Lets the focus change finish before the test sets a cursor or a selection, which the
        // handling of focus-in would otherwise replace.
        QApplication::processEvents();
        return e;
    }
    // The result holds one byte for each character, in CP1252, so an upper-case accented A reads
    // as "\xC1".
    static std::string shown(const QLineEdit* e) { return gui::fromQt(e->text()); }
    OwnerDialog dialog;
};

// FE10_2 shows 1234 without a thousands mark, while FEIMPORTES adds one as soon as a fourth whole
// digit appears.
TEST_F(RundelsleTest, AmountsShowThousandsMarksOnceADigitStandsBeforeThem) {
    RUNDELSLE* e = makeEdit(std::make_shared<FE10_2>());
    e->setCursorPosition(0);  // in the leading blanks: the zero gives way
    QTest::keyClicks(e, "1234");
    EXPECT_EQ(shown(e), "   1234,00");
    EXPECT_EQ(e->VALUE().asNumber(), 1234.0);

    // The parameters need to exist only while the field spec and its edit are set up. They are
    // dropped right after, and the amount keeps its two decimals.
    startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
    startup::GPARAMETROS->DECIMALES = 2;
    RUNDELSLE* amount = makeEdit(std::make_shared<FEIMPORTES>());
    startup::GPARAMETROS.reset();
    EXPECT_EQ(shown(amount), "             0,00");
    amount->setCursorPosition(0);
    QTest::keyClicks(amount, "1234");
    EXPECT_EQ(shown(amount), "         1.234,00");
    // The sign can be typed after the digits, wherever the caret has ended up; it goes before the
    // first digit and does not replace anything.
    QTest::keyClick(amount, Qt::Key_Minus);
    EXPECT_EQ(amount->VALUE().asNumber(), -1234.0);
}

// A number put in as a user or a program does, read back once focus leaves. `cursor` is the
// window's 0-based cursor; -1 types over the whole text, selected as Tab leaves it.
TEST_F(RundelsleTest, NumbersReadBackWhatWasTypedOrPutIn) {
    // Three ways in: keys one by one, a text handed over whole, and a number already converted by
    // rt::val.
    enum class By { Typing, TextValue, Shown };
    struct Case {
        char sep;
        std::shared_ptr<const gui::FIELDSPEC> fieldSpec;
        double start;
        By by;
        int cursor;
        const char* input;
        const char* text;
        double value;
    };
    const auto fe5_2 = std::make_shared<FE5_2>();
    const auto fe6_2 = std::make_shared<FE6_2>();
    // FE5_2 starts as " 0,00". Typing "1,5" at 0 replaces the zero, the comma jumps to the
    // decimals, and the 5 gives " 1,50". Cursor 2 stands at the point, where the first digit also
    // takes the zero's place and the next pushes it left, so "12" gives "12,00". The comma works
    // as the decimal key even when the separator is a point. In texts put in whole, a lone point
    // is the decimal mark (" 9.50"), but one followed by a comma marks thousands: "1.234,5" is
    // 1234.5.
    const Case cases[] = {
        {',', fe5_2, 0, By::Typing, 0, "1,5", " 1,50", 1.5},
        {',', fe5_2, 0, By::Typing, 1, "1,5", " 1,50", 1.5},
        {',', fe5_2, 0, By::Typing, 2, "1,5", " 1,50", 1.5},  // at the point
        {',', fe5_2, 0, By::Typing, 2, "12", "12,00", 12},
        {',', fe5_2, 0, By::Typing, -1, "1,5", " 1,50", 1.5},
        {',', fe5_2, 0, By::Typing, 0, "12,5", "12,50", 12.5},
        {',', fe5_2, 0, By::Typing, 3, "5", " 0,50", 0.5},  // in the decimals
        {',', fe5_2, -0.5, By::Typing, 2, "1", "-1,50", -1.5},
        {',', fe5_2, 0, By::TextValue, 0, " 9,50", " 9,50", 9.5},
        {',', fe5_2, 0, By::TextValue, 0, "9,5", " 9,50", 9.5},
        {',', fe5_2, 0, By::TextValue, 0, " 9.50", " 9,50", 9.5},
        {',', fe5_2, 0, By::TextValue, 0, "-9,5", "-9,50", -9.5},
        {',', fe5_2, 0, By::Shown, 0, "9.5", " 9,50", 9.5},
        {',', fe6_2, 0, By::Typing, 0, "12,5", "  12,50", 12.5},
        {',', fe6_2, 0, By::Typing, 4, "12,5", "  12,50", 12.5},
        {',', fe6_2, 0, By::TextValue, 0, "  12,50", "  12,50", 12.5},
        {',', std::make_shared<FE10_2>(), 0, By::TextValue, 0, "1.234,5", "   1234,50", 1234.5},
        {',', std::make_shared<FE4N>(), 0, By::Typing, 4, "4", "   4", 4},
        {',', std::make_shared<FE4N>(), 0, By::Typing, 4, "45", "  45", 45},
        // A negative amount typed over the selected one, its sign first.
        {',', std::make_shared<FE10_2>(), 7.5, By::Typing, -1, "-1234,56", "  -1234,56", -1234.56},
        {',', fe5_2, 0, By::Typing, -1, "-1", "-1,00", -1},
        {',', fe5_2, 0, By::Typing, 0, "-1", "-1,00", -1},
        {',', std::make_shared<FE4N>(), 3, By::Typing, -1, "-12", " -12", -12},
        {'.', fe5_2, 0, By::Typing, 0, "1.5", " 1.50", 1.5},
        {'.', fe5_2, 0, By::Typing, 2, "1,5", " 1.50", 1.5},
        {'.', fe5_2, 0, By::TextValue, 0, " 9.50", " 9.50", 9.5},
        {'.', fe6_2, 0, By::Typing, 4, "12", "  12.00", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.sep) + " " + c.fieldSpec->NAME() + " [" + c.input + "] at " +
                     std::to_string(c.cursor));
        // The run time's settings and the two global signs hold the same marks and have to change
        // together. The thousands mark takes whichever character the decimal mark leaves free, as
        // a number could not be read back if both were equal.
        rt::settings().decimalSep = c.sep;
        rt::settings().thousandSep = c.sep == ',' ? '.' : ',';
        GSIGNODECIMAL = std::string(1, rt::settings().decimalSep);
        GSIGNOMILES = std::string(1, rt::settings().thousandSep);
        RUNDELSLE* e = makeEdit(c.fieldSpec);
        // Zero is what a new edit already shows, so only other starting values are put in.
        if (c.start != 0) e->__VALUE(c.start);
        switch (c.by) {
            case By::Typing:
                // Selecting the whole text stands for arriving by Tab; the first key then replaces
                // everything.
                if (c.cursor < 0)
                    e->selectAll();
                else
                    e->setCursorPosition(c.cursor);
                QTest::keyClicks(e, c.input);
                break;
            case By::TextValue:
                e->TEXTVALUE(c.input);
                break;
            case By::Shown:
                e->USUALVALUE(rt::val(c.input));
                break;
        }
        // The text is compared before and after the focus leaves, because turning it into the
        // value must not change what the user sees.
        EXPECT_EQ(shown(e), c.text);
        dialog.setFocus();  // focus leaves: the text becomes the value
        QApplication::processEvents();
        EXPECT_EQ(shown(e), c.text);
        EXPECT_DOUBLE_EQ(e->VALUE().asNumber(), c.value);
        // Removes the edit so that the next case, with other separators, does not share the dialog
        // with one set up under the old ones.
        delete e;
    }
}

// Pasting types the clipboard's characters one at a time, so the picture refuses what does not
// fit: "1a2" over the zero of an FE4N leaves "  12" and one beep.
TEST_F(RundelsleTest, ClipboardGoesThroughThePicture) {
    RUNDELSLE* e = makeEdit(std::make_shared<FE4N>());
    e->setCursorPosition(0);
    QApplication::clipboard()->setText("1a2");
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(e), "  12");
    EXPECT_EQ(e->engine().beeps, 1);

    // An amount copied from a listing, negative, pasted over the whole amount.
    startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
    // Two decimals are what the expected text below shows, and the amount already carries its sign
    // and thousands mark when pasted.
    startup::GPARAMETROS->DECIMALES = 2;
    RUNDELSLE* amount = makeEdit(std::make_shared<FEIMPORTES>());
    startup::GPARAMETROS.reset();
    // The whole amount is selected so that the paste replaces it instead of adding digits to the
    // zero.
    amount->selectAll();
    QApplication::clipboard()->setText("-1.234,56");
    amount->PASTE();
    EXPECT_EQ(shown(amount), "        -1.234,56");
    EXPECT_EQ(amount->VALUE().asNumber(), -1234.56);

    RUNDELSLE* t = makeEdit(std::make_shared<C20>());
    // The character between "a" and "b" has no CP1252 byte. It is refused with one beep and the
    // letters around it still go in.
    QApplication::clipboard()->setText(QString::fromUtf8("a\u4e2db"));  // outside CP1252
    t->PASTE();
    EXPECT_EQ(rt::rTrim(shown(t)), "ab");
    EXPECT_EQ(t->engine().beeps, 1);

    // Cutting takes the "a" to the clipboard and closes the text up. With a bare cursor CUT()
    // returns false.
    t->setSelection(0, 1);
    EXPECT_TRUE(t->CUT());
    EXPECT_EQ(QApplication::clipboard()->text(), "a");
    EXPECT_EQ(rt::rTrim(shown(t)), "b");
    t->setCursorPosition(0);
    EXPECT_FALSE(t->CUT());
}

// A text field is shown with the blanks that fill it. Wherever a person clicks among them, what
// they type goes on where the text ends, and the value holds it left-aligned.
TEST_F(RundelsleTest, TypingAfterAClickInTheBlanksGoesOnWhereTheTextEnds) {
    // The clicks are fractions of the width, so they do not depend on the font. A typed text that
    // begins with a blank shows that the caret stood right after "Prueba" and not one place
    // further on.
    struct Case {
        const char* before;
        double clickAt;  // fraction of the edit's width
        const char* typed;
        const char* value;
    };
    const Case cases[] = {
        {"", 0.3, "Prueba Cinco SL", "Prueba Cinco SL"},
        {"", 0.6, "Prueba Cinco SL", "Prueba Cinco SL"},
        {"", 0.97, "Prueba Cinco SL", "Prueba Cinco SL"},
        {"Prueba", 0.5, " Cinco SL", "Prueba Cinco SL"},
        {"Prueba", 0.95, " Cinco SL", "Prueba Cinco SL"},
    };
    // Runs the same cases on SLEMIRAENTER, which has to treat clicks as the plain RUNDELSLE does.
    for (bool chained : {false, true}) {
        for (const Case& c : cases) {
            RUNDELSLE* e = chained ? new SLEMIRAENTER(&dialog) : new RUNDELSLE(&dialog);
            e->setGeometry(5, 5, 290, 24);
            e->FIELDSPEC(std::make_shared<C64>());
            e->__VALUE(rt::Value(std::string(c.before)));
            e->show();
            e->setFocus();
            // The edit has its focus before the click, so only the click's effect on the caret is
            // at work here; a click that also brings the focus has its own test.
            QApplication::processEvents();
            const QPoint at(static_cast<int>(e->width() * c.clickAt), e->height() / 2);
            QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, at);
            QTest::keyClicks(e, c.typed);
            const rt::Value v = e->VALUE();
            // VALUE() returns the text padded to the full 64 characters, so the expected value is
            // padded too.
            EXPECT_EQ(v.asString(), rt::padR(c.value, 64))
                << chained << " '" << c.before << "' at " << c.clickAt;
            delete e;
        }
    }
}

// The first click into a field that has not the focus puts the caret where the person clicked
// (after the text when among the blanks), so what is typed goes there instead of replacing the
// whole text; Tab into the field still selects the text, and typing then replaces it.
TEST_F(RundelsleTest, AFirstClickPutsTheCaretWhereClickedAndTabSelectsTheText) {
    // Created before the other edit because Qt's Tab order follows the order of creation; the Tab
    // pressed in it later must lead to the C64 edit.
    RUNDELSLE* before = makeEdit(std::make_shared<C20>());
    before->setGeometry(5, 35, 290, 24);
    RUNDELSLE* e = makeEdit(std::make_shared<C64>());
    e->setGeometry(5, 5, 290, 24);
    struct Case {
        int clickAfter;  // the click falls after this many characters; -1 among the blanks
        int caret;
        const char* typed;
        const char* value;  // typing a text picture writes over what stands at the caret
    };
    const Case cases[] = {{6, 6, "-", "Prueba-Cinco"},
                          {0, 0, "F", "Frueba Cinco"},
                          {-1, 12, " SL", "Prueba Cinco SL"}};
    for (const Case& c : cases) {
        e->__VALUE(rt::Value(std::string("Prueba Cinco")));
        // Takes the focus away, so that every case starts with a click into an edit that has none.
        before->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(e->hasFocus());
        QPoint at(e->width() - 10, e->height() / 2);
        if (c.clickAfter >= 0) {
            // Finds the pixel for a text position by placing the cursor there and asking for its
            // rectangle. The cursor then goes back to 0, so a click that did nothing could not
            // pass for one after the sixth character.
            e->setCursorPosition(c.clickAfter);
            at = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            e->setCursorPosition(0);
        }
        QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();  // what the focus change posts
        // A selection left over from the focus change would let the next key wipe out the whole
        // text.
        EXPECT_FALSE(e->hasSelectedText()) << c.clickAfter;
        EXPECT_EQ(e->cursorPosition(), c.caret) << c.clickAfter;
        QTest::keyClicks(e, c.typed);
        EXPECT_EQ(e->VALUE().asString(), rt::padR(c.value, 64)) << c.clickAfter;
    }
    e->__VALUE(rt::Value(std::string("Prueba Cinco")));
    before->setFocus();
    QApplication::processEvents();
    QTest::keyClick(before, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(e->hasFocus());
    // Tab selects only the written characters, not the blanks that pad the field, and typing still
    // replaces the whole value.
    EXPECT_EQ(e->selectedText(), "Prueba Cinco");
    QTest::keyClicks(e, "Otra");
    EXPECT_EQ(e->VALUE().asString(), rt::padR("Otra", 64));
}

// A number with decimals clicked anywhere takes the digits typed next: among the blanks after
// the decimals they go into the whole part as typed at the point.
TEST_F(RundelsleTest, DigitsTypedAfterAClickOnANumberAreTaken) {
    struct Case {
        double value;
        double clickAt;  // fraction of the edit's width
        const char* typed;
        double stored;
    };
    const Case cases[] = {{0, 0.9, "25", 25},
                          {0, 0.99, "7,5", 7.5},
                          {0, 0.05, "25", 25},
                          {12.5, 0.9, "3", 123.5},
                          {12.5, 0.95, ",75", 12.75}};
    for (const Case& c : cases) {
        RUNDELSLE* e = makeEdit(std::make_shared<FE10_2>());
        e->setGeometry(5, 5, 290, 24);
        e->__VALUE(rt::Value(c.value));
        // Without the focus, the click both brings it and sets the caret, as when a person first
        // clicks into the field.
        e->clearFocus();
        QApplication::processEvents();
        const QPoint at(static_cast<int>(e->width() * c.clickAt), e->height() / 2);
        QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        QTest::keyClicks(e, c.typed);
        // A refused digit would beep, so a count of 0 shows that every key was taken, not just
        // that the final number happens to match.
        EXPECT_EQ(e->engine().beeps, 0) << c.value << " at " << c.clickAt << ": " << shown(e);
        EXPECT_DOUBLE_EQ(e->VALUE().asNumber(), c.stored)
            << c.value << " at " << c.clickAt << ": " << shown(e);
        delete e;
    }
}

// The click lands on the rectangle of the caret at 3, so the rule that moves clicks to the end of
// the text must not apply here.
TEST_F(RundelsleTest, AClickInsideTheWrittenTextLeavesTheCaretWhereItWas) {
    RUNDELSLE* e = makeEdit(std::make_shared<C64>());
    e->setGeometry(5, 5, 290, 24);
    e->__VALUE(rt::Value(std::string("Prueba Cinco SL")));
    QApplication::processEvents();
    e->setCursorPosition(3);
    const QRect caret = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, caret.center());
    EXPECT_EQ(e->cursorPosition(), 3);
}

// The edit asks the owner through ESCAPE(). If the answer is true the key ends there; if false it
// goes on to QDialog, which rejects and hides itself.
TEST_F(RundelsleTest, EscapeGoesToTheOwnerOnlyWhenItTakesIt) {
    RUNDELSLE* e = makeEdit(std::make_shared<C20>());
    dialog.takesEscape = true;
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(dialog.escapes, 1);
    EXPECT_TRUE(dialog.isVisible());
    dialog.takesEscape = false;
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());  // the dialog cancelled as usual
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// This edit reports Esc through PULSADOESCAPE() and never asks ESCAPE(), so the dialog stays open
// although takesEscape is false. Return and Tab both arrive as PULSADOENTER(), hence 2.
TEST_F(RundelsleTest, SlemiraenterHandsEscEnterAndTabToItsOwner) {
    auto* e = new SLEMIRAENTER(&dialog);
    e->FIELDSPEC(std::make_shared<C20>());
    e->show();
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Escape);
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_EQ(dialog.pulsadoEscape, 1);
    EXPECT_EQ(dialog.pulsadoEnter, 2);
    EXPECT_EQ(dialog.escapes, 0);
    EXPECT_TRUE(dialog.isVisible());
}

// On a number the right button opens the calculator and sets LAYUDALANZADA(). In a read-only edit
// the count of calls stays at 1, as there is nothing to write a result into.
TEST_F(RundelsleTest, RightClickOpensTheCalculatorOnNumbers) {
    RUNDELSLE* e = makeEdit(std::make_shared<FE6_2>());
    QTest::mouseClick(e, Qt::RightButton);
    EXPECT_EQ(script.calls("calculator").size(), 1u);
    EXPECT_TRUE(e->LAYUDALANZADA());

    e->setReadOnly(true);
    QTest::mouseClick(e, Qt::RightButton);
    EXPECT_EQ(script.calls("calculator").size(), 1u);
}

// Until PONLANZAMENU() supplies entries, a right click on a text opens nothing.
TEST_F(RundelsleTest, RightClickShowsTheLaunchMenuOnOtherEdits) {
    RUNDELSLE* e = makeEdit(std::make_shared<C20>());
    QTest::mouseClick(e, Qt::RightButton);
    EXPECT_TRUE(script.calls("popup").empty());  // no launch menu yet
    e->PONLANZAMENU(rt::Value::array({std::string("Uno"), std::string("Dos")}), 500);
    // The answer has to be ready before the click, because the click itself opens the menu. The
    // chosen number, 501, reaches the owner through LANZAMENU() unchanged.
    script.answerPopup(501);
    QTest::mouseClick(e, Qt::RightButton);
    QApplication::processEvents();
    EXPECT_EQ(script.calls("popup").size(), 1u);
    EXPECT_EQ(dialog.menuItems, std::vector<int>{501});
}

// The calendar opens on the edit's own date. Left goes back one day, from 31 to 30 March, and
// Return writes that date into the edit.
TEST_F(RundelsleTest, RightClickOnADateOpensTheCalendarWhichWritesTheDate) {
    RUNDELSLE* e = makeEdit(std::make_shared<D8>());
    e->TEXTVALUE("31/03/2025");
    // The calendar is modal, so mouseClick() below does not return until it closes. The timer is
    // queued first and fires inside the calendar's own event loop, where it can press the keys.
    QTimer::singleShot(0, [] {
        auto* popup = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->windowTitle(), "Calendario");
        auto* calendar = popup->findChild<PECALENDAR*>();
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->CURRENTDATE(), rt::Date::fromYmd(2025, 3, 31));
        QTest::keyClick(calendar, Qt::Key_Left);
        QTest::keyClick(calendar, Qt::Key_Return);
    });
    QTest::mouseClick(e, Qt::RightButton);
    EXPECT_EQ(e->VALUE().asDate(), rt::Date::fromYmd(2025, 3, 30));
    EXPECT_EQ(shown(e), "30/03/2025");
}

// With CONBROWSER() on, the popup's parent is the dialog that holds the grid, not the grid. The
// flag is off while the calendar is open and on again afterwards.
TEST_F(RundelsleTest, InsideAGridTheCalendarBelongsToTheGridsOwner) {
    auto* grid = new QWidget(&dialog);
    auto* e = new RUNDELSLE(grid);
    e->FIELDSPEC(std::make_shared<D8>());
    e->CONBROWSER(true);
    // Qt does not show children added to a window that is already visible, so both the grid and
    // the edit need their own show().
    grid->show();
    e->show();
    // Both start with values that fail the checks below, so the test cannot pass if the timer
    // never ran. They can be captured by reference because the timer fires while mouseClick() is
    // still waiting.
    QWidget* popupOwner = nullptr;
    bool inGridMeanwhile = true;
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activeModalWidget();
        ASSERT_NE(popup, nullptr);
        popupOwner = popup->parentWidget();
        inGridMeanwhile = e->CONBROWSER();
        QTest::keyClick(popup->findChild<PECALENDAR*>(), Qt::Key_Escape);
    });
    QTest::mouseClick(e, Qt::RightButton);
    EXPECT_EQ(popupOwner, &dialog);
    EXPECT_FALSE(inGridMeanwhile);
    EXPECT_TRUE(e->CONBROWSER());
    EXPECT_TRUE(e->LAYUDALANZADA());
}

// In a date, "m" is a command: it moves on one month and keeps the day within it, so 31/01/2025
// becomes 28/02/2025. Digits are still typed, and a read-only edit ignores the command.
TEST_F(RundelsleTest, EasyDateKeysAreNeverTyped) {
    RUNDELSLE* e = makeEdit(std::make_shared<D8>());
    e->TEXTVALUE("31/01/2025");
    QTest::keyClicks(e, "m");
    EXPECT_EQ(shown(e), "28/02/2025");
    e->setCursorPosition(0);
    QTest::keyClicks(e, "0");
    EXPECT_EQ(shown(e), "08/02/2025");
    e->setReadOnly(true);
    QTest::keyClicks(e, "m");
    EXPECT_EQ(shown(e), "08/02/2025");
}

// Composed characters arrive in an input method event and not as key presses, so they need their
// own way into the engine. Each is judged separately: the accented letter is taken and the other
// beeps.
TEST_F(RundelsleTest, ComposedAccentsGoThroughThePicture) {
    RUNDELSLE* e = makeEdit(std::make_shared<C20M>());
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("\u00e1\u4e2d"));  // one in CP1252, one not
    QApplication::sendEvent(e, &composed);
    EXPECT_EQ(rt::rTrim(shown(e)), "\xC1");  // upper-cased by the "!" positions
    EXPECT_EQ(e->engine().beeps, 1);
}

// Keys the plain edit would use to change the text itself stay away from it.
TEST_F(RundelsleTest, ControlKeysDoNotEditBehindTheEngine) {
    RUNDELSLE* e = makeEdit(std::make_shared<C20>());
    e->USUALVALUE(std::string("uno dos"));
    e->setCursorPosition(7);
    QTest::keyClick(e, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(rt::rTrim(shown(e)), "uno dos");
    QTest::keyClick(e, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(e->cursorPosition(), 4);
    QApplication::clipboard()->setText("xy");
    e->setCursorPosition(0);
    // Shift+Insert pastes through the engine like Ctrl+V, so in overwrite mode "xy" replaces "un"
    // and does not push the text right.
    QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(rt::rTrim(shown(e)), "xyo dos");
    // The engine and the window each hold the text; if they differed, the next key would work on
    // an outdated copy.
    EXPECT_EQ(e->engine().CTEXTOEDICION, gui::fromQt(e->text()));
}

// A date is selected over all its 10 places even when no date has been put in, while a text stops
// at its last written character.
TEST_F(RundelsleTest, FocusSelectsDatesWholeAndTextsUpToTheLastCharacter) {
    RUNDELSLE* date = makeEdit(std::make_shared<D8>());
    RUNDELSLE* text = makeEdit(std::make_shared<C20>());
    text->USUALVALUE(std::string("abc"));
    // Moves the focus away from the text edit, so that its next focus-in happens with "abc"
    // already in place.
    date->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(date->selectedText().size(), 10);
    text->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(text->selectedText(), "abc");
}

// A double click takes all 20 places, blanks included, unlike the selection made on focus. The
// Insert key flips the toggle that all edits share, and the test relies on it being off at the
// start.
TEST_F(RundelsleTest, DoubleClickSelectsAllAndInsertFlipsTheToggle) {
    RUNDELSLE* e = makeEdit(std::make_shared<C20>());
    e->USUALVALUE(std::string("abc"));
    QTest::mouseDClick(e, Qt::LeftButton);
    EXPECT_EQ(e->selectedText().size(), 20);
    EXPECT_FALSE(insertToggle());
    QTest::keyClick(e, Qt::Key_Insert);
    EXPECT_TRUE(insertToggle());
}

TEST_F(RundelsleTest, ReadOnlyOrUntemplatedEditsArePlain) {
    RUNDELSLE* e = new RUNDELSLE(&dialog);
    // Function letters without a template leave the engine no positions to edit, so the keys go to
    // the plain line edit and even a field of no set width takes them.
    e->PICTURE("@Z");
    e->show();
    e->setFocus();
    QTest::keyClicks(e, "free text");
    EXPECT_EQ(shown(e), "free text");
    e->setModified(true);
    // Even with both the window and the engine marked as changed, VALUE() has to return the text
    // as typed and not pass it through an empty template.
    e->engine().MODIFIED = true;
    EXPECT_EQ(e->VALUE().asString(), "free text");
}

// Puts one edit for each field spec into a form, reads all the texts back by their labels and
// compares them with a table. A new spec needs an entry in both lists.
TEST_F(RundelsleTest, EveryFieldKindShowsItsValueThroughItsPicture) {
    QWidget window;
    auto* form = new QFormLayout(&window);
    startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
    startup::GPARAMETROS->DECIMALES = 2;
    const std::vector<std::shared_ptr<gui::FIELDSPEC>> fieldSpecs = {
        std::make_shared<C1M>(),           std::make_shared<C3M>(),
        std::make_shared<C4M>(),           std::make_shared<C5N>(),
        std::make_shared<C15M>(),          std::make_shared<C20>(),
        std::make_shared<C20M>(),          std::make_shared<C20N>(),
        std::make_shared<C30>(),           std::make_shared<C30M>(),
        std::make_shared<C40>(),           std::make_shared<C40M>(),
        std::make_shared<C64>(),           std::make_shared<C64M>(),
        std::make_shared<C128>(),          std::make_shared<C128M>(),
        std::make_shared<FE2N>(),          std::make_shared<FE2N0>(),
        std::make_shared<FE3N>(),          std::make_shared<FE4N>(),
        std::make_shared<FE8N>(),          std::make_shared<FE13N>(),
        std::make_shared<FE5_2>(),         std::make_shared<FE6_2>(),
        std::make_shared<FE10_2>(),        std::make_shared<FSCLAVE>(),
        std::make_shared<FECADENAVAR>(12), std::make_shared<FEIMPORTES>(),
        std::make_shared<FEIMPORTESVAR>(), std::make_shared<FSCUENTA>(),
        std::make_shared<FSCUENTAX>(),     std::make_shared<D8>(),
    };
    // The parameters are gone before the first edit is built, so the amounts must carry their
    // decimals in the spec itself.
    startup::GPARAMETROS.reset();
    for (const auto& fieldSpec : fieldSpecs) {
        auto* e = new RUNDELSLE(&window);
        e->FIELDSPEC(fieldSpec);
        if (fieldSpec->NAME() == "FEIMPORTES") e->__VALUE(-1234567.5);
        if (fieldSpec->NAME() == "D8") e->__VALUE(rt::Date::fromYmd(2025, 3, 14));
        // Texts whose picture starts with "9" get digits and the others letters, as "abc" would
        // not fit a numeric picture. Ten digits are longer than some fields, so C5N shows how a
        // value is cut: "01234".
        if (fieldSpec->VALTYPE() == "C")
            e->USUALVALUE(
                std::string(fieldSpec->PICTURE().starts_with('9') ? "0123456789" : "abc"));
        if (fieldSpec->NAME() == "FE6_2") e->__VALUE(12.5);
        form->addRow(QString::fromStdString(fieldSpec->NAME()), e);
    }
    auto* masked = new RUNDELSLE(&window);
    // Has a picture but no field spec. The value "12345" carries no literal; the dash of "12-345"
    // comes from the template.
    masked->PICTURE("@R 99-999");
    masked->USUALVALUE(std::string("12345"));
    form->addRow("@R 99-999", masked);
    // The height is far too small on purpose of layout only in appearance: the form's minimum size
    // raises it until every row fits, whatever the font.
    window.resize(520, 10);
    window.show();
    QApplication::processEvents();
    const QImage shot = testing::keepScreenshot(&window, "masked_edits.png");
    std::map<std::string, std::string> texts;
    for (const RUNDELSLE* e : window.findChildren<RUNDELSLE*>()) {
        // labelForField() takes a non-const widget, hence the cast; nothing is changed through it.
        const QString label =
            qobject_cast<QLabel*>(form->labelForField(const_cast<RUNDELSLE*>(e)))->text();
        texts[gui::fromQt(label)] = shown(e);
        EXPECT_TRUE(e->isVisible()) << gui::fromQt(label);
        // An edit that the layout pushed outside the window would lie beyond the edges of the
        // picture.
        EXPECT_TRUE(shot.rect().contains(e->geometry())) << gui::fromQt(label);
    }
    // Text is cut or padded to the field's width (trailing blanks left out here), "M" pictures
    // upper-case, "N" ones keep digits, amounts carry thousands marks and a decimal comma.
    const std::map<std::string, std::string> expected = {
        {"@R 99-999", "12-345"},
        {"C128", "abc"},
        {"C128M", "ABC"},
        {"C15M", "ABC"},
        {"C1M", "A"},
        {"C20", "abc"},
        {"C20M", "ABC"},
        {"C20N", "0123456789"},
        {"C30", "abc"},
        {"C30M", "ABC"},
        {"C3M", "ABC"},
        {"C40", "abc"},
        {"C40M", "ABC"},
        {"C4M", "ABC"},
        {"C5N", "01234"},
        {"C64", "abc"},
        {"C64M", "ABC"},
        {"D8", "14/03/2025"},
        {"FE10_2", "      0,00"},
        {"FE13N", "0123456789"},
        {"FE2N", ""},
        {"FE2N0", " 0"},
        {"FE3N", ""},
        {"FE4N", "   0"},
        {"FE5_2", " 0,00"},
        {"FE6_2", "  12,50"},
        {"FE8N", "       0"},
        {"FECADENAVAR", "abc"},
        {"FEIMPORTES", "    -1.234.567,50"},
        {"FEIMPORTESVAR", "           0,00"},
        {"FSCLAVE", "abc"},
        {"FSCUENTA", "0123456"},
        {"FSCUENTAX", "abc"},
    };
    // The texts are keyed by label, so two specs with the same NAME() would merge into one entry;
    // the count catches that. A label missing from the table makes at() throw, which also fails
    // the test.
    ASSERT_EQ(texts.size(), expected.size());
    for (const auto& [label, text] : texts)
        EXPECT_EQ(rt::rTrim(text), expected.at(label)) << label;
    // The comparison above drops trailing blanks, so the padding is checked here: C128 shows all
    // 128 characters and C4M adds one blank to "ABC".
    EXPECT_EQ(texts.at("C128").size(), 128u);
    EXPECT_EQ(texts.at("C4M"), "ABC ");
}

}  // namespace
}  // namespace controls
