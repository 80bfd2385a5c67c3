// VALTLISTA driven by keys and the mouse, and shown for the program's pick requests.
#include <QPushButton>
#include <QTest>

#include "common/dialog_result.h"
#include "dialogs/widgets/install.h"
#include "dialogs/widgets/pick_list.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/runtime/codepage.h"
#include "tests/dialogs/dialogs_test_support.h"
#include "windows/widgets/grid.h"

namespace dialogs {
namespace {

using controls::testing::ControlsTest;
using testing::keepScreenshot;
using testing::whenShown;

using PickListWindowTest = ControlsTest;

// Countries in two columns, the second centred.
gui::PickRequest countries(std::string_view caption, bool multiple = false,
                           std::vector<int64_t> ticked = {}) {
    gui::PickRequest request;
    request.caption = std::string(caption);
    for (const char* name : {"Alemania", "Bélgica", "España", "Francia", "Italia", "Portugal"}) {
        // The list takes its texts in the ANSI code page, where each letter is one byte. That lets
        // substr cut two letters: "Bélgica" gives "Bé", while in UTF-8 two bytes would end in the
        // middle of the "é".
        const std::string ansi = rt::cp::utf8ToAnsi(name);
        request.rows.push_back({ansi, ansi.substr(0, 2)});
    }
    request.widths = {20, 4};
    request.alignments = {2, 1};
    request.multiple = multiple;
    request.ticked = std::move(ticked);
    return request;
}

VALTLISTA* pickList(QWidget* w) {
    auto* d = dynamic_cast<VALTLISTA*>(w);
    // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_NE(d, nullptr);
    return d;
}

// No action is queued for either call: a dialog that did open would wait with nobody to close it,
// so returning at all shows that none did. Ticking every row changes nothing when there are no
// rows.
TEST_F(PickListWindowTest, EmptyRowsShowNothing) {
    gui::PickRequest nothing;
    nothing.caption = "Nada";
    EXPECT_TRUE(showPickList(nullptr, nothing).empty());
    nothing.multiple = true;
    nothing.tickAll = true;
    EXPECT_TRUE(showPickList(nullptr, nothing).empty());
}

TEST_F(PickListWindowTest, SingleChoiceByKeys) {
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        // The caption went in as ANSI and must be converted for the title, or its "í" would be
        // lost.
        EXPECT_EQ(d->windowTitle(), "Países");
        QTest::keyClick(d->grid(), Qt::Key_Down);
        // Down has moved to row 2, and the letter goes on from there to row 4. Enter then chooses
        // the row the search reached, and the answer counts rows from 1.
        QTest::keyClick(d->grid(), Qt::Key_F);  // "Francia"
        keepScreenshot(d, "altlista_single.png");
        QTest::keyClick(d->grid(), Qt::Key_Return);
    });
    EXPECT_EQ(showPickList(nullptr, countries(rt::cp::utf8ToAnsi("Países"))),
              std::vector<int64_t>{4});

    whenShown([](QWidget* w) { QTest::keyClick(pickList(w)->grid(), Qt::Key_Escape); });
    EXPECT_TRUE(showPickList(nullptr, countries("x")).empty());
    // Closed from the title bar: no choice.
    whenShown([](QWidget* w) { w->close(); });
    EXPECT_TRUE(showPickList(nullptr, countries("x")).empty());
}

TEST_F(PickListWindowTest, RightClickAsksBeforeChoosing) {
    gui::ScriptedDialogs scripted;
    // The answers are used in the order they are queued: the first right click gets "No", the
    // second "Yes".
    scripted.answerBox(gui::Button::No);
    scripted.answerBox(gui::Button::Yes);
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        d->GRIDBOTONDERECHO(rt::Symbol{"DLV"});
        EXPECT_TRUE(d->isVisible());  // "No" leaves it open
        QTest::keyClick(d->grid(), Qt::Key_Down);
        // The question is about the current row, which Down has moved to 2, so that is the row
        // returned.
        d->GRIDBOTONDERECHO(rt::Symbol{"DLV"});
    });
    EXPECT_EQ(showPickList(nullptr, countries("x")), std::vector<int64_t>{2});
    EXPECT_EQ(scripted.calls("box").size(), 2u);
}

TEST_F(PickListWindowTest, MultipleChoiceTicksAndAccepts) {
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        ASSERT_NE(d->acceptButton(), nullptr);
        EXPECT_EQ(d->acceptButton()->text(), "&Aceptar");
        // QRect's bottom() is the top plus the height minus 1, so this holds when the button ends
        // exactly at the dialog's lower edge.
        EXPECT_EQ(d->acceptButton()->geometry().bottom(), d->height() - 1);
        QTest::keyClick(d->grid(), Qt::Key_Down);
        QTest::keyClick(d->grid(), Qt::Key_Space);  // ticks "Bélgica"
        d->GRIDDOBLECLICK(rt::Symbol{"DLV"});       // and takes it off again
        // Third change of the same row: on, off and on again, so row 2 ends ticked.
        QTest::keyClick(d->grid(), Qt::Key_Space);
        QTest::keyClick(d->grid(), Qt::Key_Down);
        keepScreenshot(d, "altlista_multiple.png");
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
    });
    // Rows 5 and 1 were ticked in advance and 2 by key. They come back in row order, not in the
    // order given, and row 3, where the cursor was left, is not among them.
    EXPECT_EQ(showPickList(nullptr, countries("Varios", true, {5, 1})),
              (std::vector<int64_t>{1, 2, 5}));
}

// Enter accepts in both modes, also on the tick column, which the grid would otherwise edit;
// Esc cancels and the blank still ticks. A dialog the keys leave open is closed, so the case
// fails instead of waiting.
TEST_F(PickListWindowTest, EnterAcceptsAndEscCancelsWithRowsTicked) {
    struct Case {
        const char* what;
        bool multiple;
        std::vector<int64_t> ticked;
        std::vector<Qt::Key> keys;
        std::vector<int64_t> expected;
    };
    // The row numbers follow from the keys: two Downs from row 1 reach row 3. With 2 and 4 ticked,
    // one Down and a blank untick 2 and leave 4. Accepting with nothing ticked gives the same
    // empty answer as Esc.
    const Case cases[] = {
        {"single, Enter", false, {}, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {3}},
        {"single, keypad Enter", false, {}, {Qt::Key_Down, Qt::Key_Enter}, {2}},
        {"multiple, Enter at once", true, {5, 3}, {Qt::Key_Return}, {3, 5}},
        {"multiple, blank then Enter",
         true,
         {5, 1},
         {Qt::Key_Down, Qt::Key_Space, Qt::Key_Down, Qt::Key_Return},
         {1, 2, 5}},
        {"multiple, blank takes a tick off",
         true,
         {2, 4},
         {Qt::Key_Down, Qt::Key_Space, Qt::Key_Enter},
         {4}},
        {"multiple, nothing ticked", true, {}, {Qt::Key_Return}, {}},
        {"single, Esc", false, {}, {Qt::Key_Down, Qt::Key_Escape}, {}},
        {"multiple, Esc", true, {1, 2}, {Qt::Key_Space, Qt::Key_Escape}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The action captures these by reference, which holds because it runs inside showPickList,
        // before this pass of the loop ends.
        bool leftOpen = false;
        int64_t tickColumn = -1;
        whenShown([&](QWidget* w) {
            VALTLISTA* d = pickList(w);
            // Read before any key is sent, so that it tells the column the dialog opens on.
            tickColumn = d->grid()->core().COLUMNAACTIVA;
            for (Qt::Key key : c.keys)
                QTest::keyClick(d->grid(), key);
            // Lets events posted by the keys run before the dialog is judged to be still open.
            QApplication::processEvents();
            if (d->isVisible()) {
                leftOpen = true;
                d->reject();
            }
        });
        EXPECT_EQ(showPickList(nullptr, countries("x", c.multiple, c.ticked)), c.expected);
        EXPECT_FALSE(leftOpen);
        EXPECT_EQ(tickColumn, 1);  // in multiple choice, the column Enter used to edit
    }
    // A click on a tick is still the grid's own edit of it.
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        // Rows are 20 pixels high, so y = 2 * 20 + 10 = 50 is the middle of the third row, and x =
        // 8 falls in the tick column.
        QTest::mouseClick(d->grid()->viewport(), Qt::LeftButton, {}, QPoint(8, 2 * 20 + 10));
        QTest::keyClick(d->grid(), Qt::Key_Return);
    });
    EXPECT_EQ(showPickList(nullptr, countries("x", true, {5})), (std::vector<int64_t>{3, 5}));
}

TEST_F(PickListWindowTest, TickedRowsArePaintedGrey) {
    VALTLISTA d(nullptr);
    d.SETUP(countries("x", true, {2}));
    windows::RowColours colours;
    // The colour hook is not told the row: it looks at the table's current record, so the table
    // has to stand on the ticked row first.
    d.list().table().GOTO(2);
    d.GRIDPREGUNTACOLOR(rt::Symbol{"DLV"}, false, colours);
    EXPECT_EQ(colours.TMPCOLORFONDO, PickList::kTickedRowColour);
    windows::RowColours current;
    d.GRIDPREGUNTACOLOR(rt::Symbol{"DLV"}, true, current);
    // The current row is not given the grey although it is ticked, which leaves its colour to the
    // grid.
    EXPECT_EQ(current.TMPCOLORFONDO, 0u);
}

TEST_F(PickListWindowTest, ServiceRoutesThePickList) {
    installWindows();
    gui::DialogService& service = gui::programDialogs();
    gui::PickRequest request;
    request.caption = "Bandas";
    request.rows = {{"Cabecera"}, {"Detalle"}, {"Pie"}};
    request.widths = {25};
    request.multiple = true;
    request.tickAll = true;
    whenShown([](QWidget* w) { QTest::mouseClick(pickList(w)->acceptButton(), Qt::LeftButton); });
    EXPECT_EQ(service.pickRows(nullptr, request), (std::vector<int64_t>{1, 2, 3}));
    // tickAll is still set from the request above. In single choice it has no effect: only the row
    // under the cursor is answered.
    request.multiple = false;
    whenShown([](QWidget* w) {
        QTest::keyClick(pickList(w)->grid(), Qt::Key_End);
        QTest::keyClick(pickList(w)->grid(), Qt::Key_Return);
    });
    EXPECT_EQ(service.pickRows(nullptr, request), (std::vector<int64_t>{3}));
    // The one-column list of lines.
    whenShown([](QWidget* w) {
        QTest::keyClick(pickList(w)->grid(), Qt::Key_Down);
        QTest::keyClick(pickList(w)->grid(), Qt::Key_Return);
    });
    gui::PickRequest lines;
    lines.caption = "Tipo";
    lines.rows = {{"Cartas"}, {"Etiquetas"}};
    lines.widths = {9};
    EXPECT_EQ(service.pickRows(nullptr, lines), std::vector<int64_t>{2});
}

// Everything scripted but the pick list, which is the program's real window.
class RealPickList : public gui::ScriptedDialogs {
  public:
    std::vector<int64_t> pickRows(QWidget* owner, const gui::PickRequest& request) override {
        return program.pickRows(owner, request);
    }
    // The comma operator runs installWindows() first and then keeps what programDialogs() returns.
    // It is a reference, so this class does not own the dialogs it passes the request to.
    gui::QtDialogs& program = (installWindows(), gui::programDialogs());
};

TEST_F(PickListWindowTest, SuiteNamesAnswerTypedAndLeaveTheDialogResult) {
    RealPickList service;
    // Another dialog's answer waiting in GR_DATOS is not the pick list's to touch.
    GR_DATOS = rt::Value::array({949, "Nueva"});
    // Run after each call below, so a pick list that wrote its answer to GR_DATOS, or cleared it,
    // is caught at the call that did it.
    auto dialogResultKept = [] {
        ASSERT_EQ(GR_DATOS.len(), 2u);
        EXPECT_EQ(GR_DATOS[1].asInt(), 949);
        EXPECT_EQ(GR_DATOS[2].asString(), "Nueva");
    };

    // A double click on the third row chooses it.
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        EXPECT_EQ(d->acceptButton(), nullptr);
        // The middle of the third row again (y = 50), now at x = 20.
        QTest::mouseDClick(d->grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 2 * 20 + 10));
    });
    EXPECT_EQ(ALTLISTA(nullptr, countries("x")), std::vector<int64_t>{3});
    dialogResultKept();
    // Asked for several, the same double click ticks the row, and the rows ticked come back.
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        ASSERT_NE(d->acceptButton(), nullptr);
        QTest::mouseDClick(d->grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 2 * 20 + 10));
        QTest::keyClick(d->grid(), Qt::Key_Home);
        QTest::keyClick(d->grid(), Qt::Key_Space);
        // Row 3 was ticked by the double click, which left the dialog open, and row 1 by Home and
        // the blank.
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
    });
    // Rows asked to be ticked at the start are not: only ALTLISTAMULTIPLE ticks rows in advance.
    gui::PickRequest several = countries("x", true, {5});
    several.tickAll = true;
    EXPECT_EQ(ALTLISTA(nullptr, several), (std::vector<int64_t>{1, 3}));
    dialogResultKept();
    whenShown([](QWidget* w) { QTest::keyClick(pickList(w)->grid(), Qt::Key_Escape); });
    EXPECT_EQ(ALTLISTA(nullptr, countries("x")), std::vector<int64_t>{});
    EXPECT_EQ(ALTLISTA(nullptr, gui::PickRequest{.caption = "Nada"}),
              std::vector<int64_t>{});  // nothing shown
    dialogResultKept();

    // Rows 5 and 1 ticked at the start, row 2 ticked by its blank, then accepted.
    whenShown([](QWidget* w) {
        VALTLISTA* d = pickList(w);
        ASSERT_NE(d->acceptButton(), nullptr);
        QTest::keyClick(d->grid(), Qt::Key_Down);
        QTest::keyClick(d->grid(), Qt::Key_Space);
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
    });
    // countries() asks here for a single choice, yet the accept button is there and several rows
    // come back: ALTLISTAMULTIPLE turns multiple choice on itself and takes the rows to tick from
    // its last argument.
    EXPECT_EQ(ALTLISTAMULTIPLE(nullptr, countries("Varios"), {5, 1}),
              (std::vector<int64_t>{1, 2, 5}));
    dialogResultKept();
    whenShown([](QWidget* w) { w->close(); });
    // Closing the window drops the rows ticked in advance as well: the answer is empty, not 1 and
    // 5.
    EXPECT_TRUE(ALTLISTAMULTIPLE(nullptr, countries("Varios"), {5, 1}).empty());
    dialogResultKept();
}

}  // namespace
}  // namespace dialogs
