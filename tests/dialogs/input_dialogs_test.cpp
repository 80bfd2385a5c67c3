// The one-value and memo dialogs: layout rules, accept and cancel, the search hook, and the
// dialog service's one-value request answered by them.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "common/dialog_result.h"
#include "dialogs/widgets/input_dialogs.h"
#include "dialogs/widgets/install.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "startup/widgets/window_position.h"
#include "tests/dialogs/dialogs_test_support.h"
#include "windows/widgets/toolbar.h"

namespace dialogs {
namespace {

using controls::testing::ControlsTest;
using testing::keepScreenshot;
using testing::whenShown;

using InputDialogsTest = ControlsTest;

// jleeWidth and jleePlace work on plain numbers, so the layout rules are checked here without a
// window; LaidOutOverItsOwnerAtTheFirstShow checks the same sums on a real dialog.
TEST_F(InputDialogsTest, WidthAndPlace) {
    // Edit of 10 "Z" of 7 pixels beside a prompt of 50: 70 + 50 + 26.
    EXPECT_EQ(jleeWidth(7, 10, 50, 100), 146);
    // Never narrower than the toolbar and 30.
    EXPECT_EQ(jleeWidth(7, 2, 10, 200), 230);
    const startup::WindowPosition owner{100, 200, 600, 400};
    startup::WindowPosition r{0, 0, 300, 100};
    // Without an offset the dialog is centred on its owner: x is 100 + (600 - 300) / 2 = 250 and y
    // is 200 + (400 - 100) / 2 = 350. The size stays as it was.
    EXPECT_EQ(jleePlace(r, owner, std::nullopt), (startup::WindowPosition{250, 350, 300, 100}));
    // An offset counts from the owner's top left corner and replaces the centring: 100 + 10 and
    // 200 + 20.
    EXPECT_EQ(jleePlace(r, owner, JLeeOffset{10, 20}),
              (startup::WindowPosition{110, 220, 300, 100}));
}

TEST_F(InputDialogsTest, AcceptedValues) {
    struct Case {
        const char* type;
        const char* text;
        int decimals;
        rt::Value value;
        bool valid;
    };
    // The text is read in the Spanish form: in "1.234,50" the dot groups thousands and the comma
    // starts the decimals, which gives 1234.5. Zero, a blank text and a blank date are still
    // converted to their type, but do not count as valid.
    const Case cases[] = {
        {"C", "  ab  ", 0, rt::Value("  ab"), true},  // only trailing blanks go
        {"C", "   ", 0, rt::Value(""), false},
        {"N", "0", 0, rt::Value(0), false},
        {"N", "1.234,50", 2, rt::Value(1234.5), true},
        {"D", "  /  /    ", 0, rt::Value(rt::Date()), false},
        {"D", "02/03/2024", 0, rt::Value(rt::ctod("02/03/2024")), true},
        {"X", "abc", 0, rt::Value(), false},  // an unknown type answers nil
    };
    for (const Case& c : cases) {
        const rt::Value v = jleeValue(c.type, c.text, c.decimals);
        EXPECT_EQ(rt::asText(v), rt::asText(c.value)) << c.type << " " << c.text;
        // The type letter is compared as well as the text, so that an empty text, an empty date
        // and nil are told apart even where they would print alike.
        EXPECT_EQ(v.typeLetter(), c.value.typeLetter()) << c.type << " " << c.text;
        EXPECT_EQ(jleeValid(true, v), c.valid) << c.type << " " << c.text;
        // A value that was not accepted is not valid, whatever it holds; even 1234.5 fails here.
        EXPECT_FALSE(jleeValid(false, v));
    }
}

TEST_F(InputDialogsTest, LeeTextoAcceptsWithEnterAndCancelsWithEscape) {
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    whenShown([](QWidget* w) {
        auto* d = dynamic_cast<VJLEE*>(w);
        ASSERT_NE(d, nullptr);
        // Selecting everything first makes the typed keys replace the content of the edit instead
        // of joining it.
        d->ODCSLE()->selectAll();
        QTest::keyClicks(d->ODCSLE(), "  Hola  ");
        keepScreenshot(d, "vjlee.png");
        QTest::keyClick(d->ODCSLE(), Qt::Key_Return);
    });
    // Only the trailing blanks go, so the two typed before "Hola" come back. The last argument is
    // what a cancelled dialog answers.
    EXPECT_EQ(LEETEXTO(&owner, "Nombre", "Nombre del fichero", "", 20, "<no>"), "  Hola");

    whenShown(
        [](QWidget* w) { QTest::keyClick(dynamic_cast<VJLEE*>(w)->ODCSLE(), Qt::Key_Escape); });
    // Esc gives up the initial "abc" too: the caller gets the cancel value, not the text it passed
    // in.
    EXPECT_EQ(LEETEXTO(&owner, "Nombre", "Nombre", "abc", 20, "<no>"), "<no>");

    // An empty accept is the empty text, not the cancel value.
    whenShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_A, Qt::AltModifier); });
    EXPECT_EQ(LEETEXTO(&owner, "Nombre", "Nombre", "", 20, "<no>"), "");
    whenShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_C, Qt::AltModifier); });
    EXPECT_EQ(LEETEXTO(&owner, "Nombre", "Nombre", "x", 20, "<no>"), "<no>");
}

TEST_F(InputDialogsTest, LaidOutOverItsOwnerAtTheFirstShow) {
    QWidget owner;
    owner.setGeometry(100, 100, 800, 500);
    owner.show();
    VJLEE d(&owner);
    // Sixty "W" make the prompt so wide that the contents, and not the toolbar's minimum, decide
    // the width checked below.
    d.SETUP(false, "Cap", std::string(60, 'W'), "C", 10, 0);
    // The offset is set before SHOW, because the dialog takes its place when it is first shown.
    d.POSICION(JLeeOffset{10, 20});
    whenShown([](QWidget* w) { static_cast<VJLEE*>(w)->MENUCOMMAND(2); });
    d.SHOW();
    // The expected sizes are measured with the dialog's own font, so the checks hold with whatever
    // font the machine supplies.
    const QFontMetrics fm(d.font());
    const int promptWidth = fm.horizontalAdvance(QString(60, 'W'));
    EXPECT_EQ(d.ODCFT()->x(), 4);
    EXPECT_EQ(d.ODCSLE()->x(), promptWidth + 16);
    EXPECT_EQ(d.ODCSLE()->width(), fm.horizontalAdvance('Z') * 10);
    const startup::WindowPosition r = MIRAPOSWINDOW(&d);
    const startup::WindowPosition o = MIRAPOSWINDOW(&owner);
    EXPECT_EQ(r.x, o.x + 10);
    EXPECT_EQ(r.y, o.y + 20);
    // The sum that jleeWidth makes: ten "Z" of edit, the prompt and 26 pixels.
    EXPECT_EQ(r.width, fm.horizontalAdvance('Z') * 10 + promptWidth + 26);
    EXPECT_TRUE(d.CANCELADO());
    EXPECT_FALSE(d.ACEPTADO());
    // Command 2 cancelled the dialog, so there is no value at all: the result is nil rather than
    // an empty text.
    EXPECT_TRUE(d.RESULTADO().isNil());
}

// An owner that answers the search button.
class SearchingOwner : public QWidget, public JLeeOwner {
  public:
    // An array of two: whether something was found, and the text to put in the edit.
    rt::Value answer;
    int asked = 0;
    rt::Value JLEEBUSCAR(VJLEE&) override {
        ++asked;
        return answer;
    }
};

TEST_F(InputDialogsTest, SearchButtonAsksTheOwner) {
    SearchingOwner owner;
    VJLEE d(&owner);
    d.SETUP(true, "Cap", "Cliente", "C", 10, 0);
    // With the search asked for in SETUP, command 3 stands in the toolbar after 1 and 2, with
    // entries of command 0 around each of them.
    EXPECT_EQ(d.toolbar()->itemCommands(), (std::vector<int>{0, 1, 0, 2, 0, 3, 0}));
    d.CADENA("uno");
    owner.answer = rt::Value::array({false, "dos"});
    d.MENUCOMMAND(3);
    // The owner answered false, so its "dos" is ignored and the edit keeps "uno". The value is
    // trimmed before comparing, so blanks that pad it do not matter.
    EXPECT_EQ(rt::rTrim(d.ODCSLE()->TEXTVALUE()), "uno");
    owner.answer = rt::Value::array({true, "dos"});
    d.MENUCOMMAND(3);
    EXPECT_EQ(rt::rTrim(d.ODCSLE()->TEXTVALUE()), "dos");
    EXPECT_EQ(owner.asked, 2);
}

TEST_F(InputDialogsTest, CalculatorTiedOnlyForNumbers) {
    // Takes the requests that the two commands below make and records them, so no calculator or
    // reminder window opens.
    gui::ScriptedDialogs scripted;
    for (const char* type : {"N", "C"}) {
        VJLEE d(nullptr);
        d.SETUP(false, "Cap", "Valor", type, 8, 0);
        d.MENUCOMMAND(7300);
        d.MENUCOMMAND(7301);
    }
    // One entry for each pass of the loop: 1 for the number "N", 0 for the text "C". The reminders
    // below get 1 both times, as they do not depend on the type.
    EXPECT_EQ(scripted.numbers("calculator"), (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(scripted.numbers("reminders"), (std::vector<int64_t>{1, 1}));
}

TEST_F(InputDialogsTest, NumberZeroIsAcceptedButNotValid) {
    VJLEE d(nullptr);
    d.SETUP(false, "Cap", "Valor", "N", 8, 0);
    // GR_DATOSLEE is a global shared between dialogs. It is filled here to show that the next
    // SETUP empties it, so an earlier answer cannot be taken for a new one.
    GR_DATOSLEE = rt::Value::array({"x"});
    d.SETUP(false, "Cap", "Valor", "N", 8, 0);
    EXPECT_EQ(GR_DATOSLEE.len(), 0u);
    d.CADENA("0");
    d.ACEPTAR();
    EXPECT_TRUE(d.ACEPTADO());
    EXPECT_EQ(d.NUMERO().asNumber(), 0);
    // Accepting and being valid are separate answers: ACEPTADO tells how the dialog ended, VALIDO
    // also wants a value that is not empty, and 0 counts as empty.
    EXPECT_FALSE(d.VALIDO());
}

TEST_F(InputDialogsTest, MemoKeepsInnerLinesAndTrimsTheOuterBlanks) {
    QWidget owner;
    owner.show();
    whenShown([](QWidget* w) {
        auto* d = dynamic_cast<VJMEMO*>(w);
        ASSERT_NE(d, nullptr);
        // The cursor goes to the end, so that the new line and "fin" follow "segunda".
        d->ODCNOTAS()->moveCursor(QTextCursor::End);
        QTest::keyClick(d->ODCNOTAS(), Qt::Key_Return);  // a new line, not an accept
        QTest::keyClicks(d->ODCNOTAS(), "fin  ");
        ASSERT_TRUE(d->isVisible());
        keepScreenshot(d, "vjmemo.png");
        QTest::keyClick(d, Qt::Key_A, Qt::AltModifier);
    });
    // The two blanks before "primera" and the two after "fin" are trimmed. The line typed with
    // Enter comes back as a carriage return and line feed, like the one passed in.
    EXPECT_EQ(LEEMEMO(&owner, "Notas", "  primera\r\nsegunda").asString(),
              "primera\r\nsegunda\r\nfin");
    EXPECT_EQ(GR_DATOSLEE.len(), 0u);

    whenShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_C, Qt::AltModifier); });
    // A cancelled memo answers nil and an accepted empty one, below, the empty text, so a caller
    // can tell "leave it" from "clear it".
    EXPECT_TRUE(LEEMEMO(&owner, "Notas", "algo").isNil());
    whenShown([](QWidget* w) { static_cast<VJMEMO*>(w)->MENUCOMMAND(1); });
    EXPECT_EQ(LEEMEMO(&owner, "Notas", "").asString(), "");
    // Alt+1 and Alt+2 do nothing here.
    gui::ScriptedDialogs scripted;
    // Alt+C comes last to end the dialog, since the two keys before it must leave it open.
    whenShown([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_1, Qt::AltModifier);
        QTest::keyClick(w, Qt::Key_2, Qt::AltModifier);
        QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
    });
    EXPECT_TRUE(LEEMEMO(&owner, "Notas", "algo").isNil());
    EXPECT_TRUE(scripted.calls().empty());
}

TEST_F(InputDialogsTest, ServiceAsksOneValueInTheDialog) {
    installWindows();
    gui::DialogService& service = gui::programDialogs();
    whenShown([](QWidget* w) {
        auto* d = dynamic_cast<VJLEE*>(w);
        ASSERT_NE(d, nullptr);
        d->ACEPTAR();
    });
    gui::ValueRequest request;
    request.caption = "Altura";
    request.prompt = "Registros :";
    request.type = 'N';
    request.length = 4;
    request.initial = "12";
    // Accepted untouched, the initial "12" returns as the same text, without padding to the length
    // of 4. Cancelling, below, gives no value.
    EXPECT_EQ(service.askValue(nullptr, request), std::optional<std::string>("12"));
    whenShown([](QWidget* w) { static_cast<VJLEE*>(w)->MENUCOMMAND(2); });
    EXPECT_EQ(service.askValue(nullptr, request), std::nullopt);
}

}  // namespace
}  // namespace dialogs
