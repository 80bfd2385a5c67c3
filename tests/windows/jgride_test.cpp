// The grid as a widget: its screenshots and the colours read from them, and cell editing through
// real keys, editors and the posted end of an edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>

#include "controls/field_specs.h"
#include "platform/gui/colors.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/codepage.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_output.h"
#include "tests/windows/grid_test_support.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/grid_editors.h"

namespace windows::testing {
namespace {

namespace fs = std::filesystem;

fs::path outputDir() {
    return testsupport::testOutputFolder();
}

// Works with a real widget over 40 numbered rows. Tests set the cursor through the core, send Qt
// events to the widget, then compare the owner's log, the page buffer and the table. Whatever is
// posted needs processEvents() before its effect can be checked.
class JgrideTest : public GridTest {
  public:
    void SetUp() override {
        GridTest::SetUp();
        table_ = std::make_unique<data::JTABLA>(numberedStructure(), numberedRows(40));
        owner.table = table_.get();
    }
    void TearDown() override {
        // Takes the grid with it, as a child of the window, while table and owner still exist.
        // With no window made this is a delete of null, which does nothing.
        delete window;
        GridTest::TearDown();
    }
    // A grid of the numbered table in a window of its own.
    JGRIDE* show(rt::Value defs, int width = 420, int height = 218) {
        // Overwrites the pointer, so a test that shows a second grid must delete the first window
        // itself.
        window = new QWidget;
        window->resize(width + 20, height + 20);
        auto* grid = new JGRIDE(window, QRect(10, 10, width, height), "CLIENTES");
        // The owner is set before SETUP so that it is known while the grid is being set up;
        // whether it offers a configuration is therefore decided before show() is called.
        grid->setOwner(&owner);
        grid->SETUP(table_.get(), defs, rt::Value());
        table_->GOTOP();
        grid->SETUPSIZE();
        window->show();
        window->activateWindow();
        grid->setFocus();
        // Lets the show, resize and focus events arrive, so that sizes and the scroll bar are
        // settled when the test begins.
        QApplication::processEvents();
        return grid;
    }
    void grab(JGRIDE* grid, const char* name) {
        QApplication::processEvents();
        const fs::path file = outputDir() / name;
        // The picture is saved for people to look at and not compared with another. The assertion
        // leaves only this helper, so the calling test goes on after a failure.
        ASSERT_TRUE(grid->grab().save(QString::fromStdString(file.string())));
    }
    // What a person sees of a cell: its background left of any text, and its darkest point
    // (the text's colour where the text is drawn).
    struct CellLook {
        QColor back, ink;
    };
    // Reads the picture of the viewport, whose coordinates are those GETCELLRECT gives. The
    // background is taken one pixel inside the left edge at half height, so a column whose text
    // starts right there would give a wrong colour.
    static CellLook look(JGRIDE* grid, int row, int column) {
        QApplication::processEvents();
        const QImage shown = grid->viewport()->grab().toImage();
        GridRect cell;
        grid->core().GETCELLRECT(row, column, cell);
        CellLook l{shown.pixelColor(cell.left + 1, (cell.top + cell.bottom) / 2), QColor()};
        // One above the highest lightness, 255, so the first pixel looked at is accepted even if
        // it is white.
        int darkest = 256;
        // Leaves out a border of one pixel, or a dark grid line would be taken for the text.
        for (int y = cell.top + 1; y < cell.bottom - 1; ++y)
            for (int x = cell.left + 1; x < cell.right - 1; ++x)
                if (const QColor c = shown.pixelColor(x, y); c.lightness() < darkest) {
                    darkest = c.lightness();
                    l.ink = c;
                }
        return l;
    }
    static rt::Value editableDefinitions() {
        // The sixth element picks the editor: 1 a text field with its specification, 2 a list, 3 a
        // check box that toggles. NUMERO and IMPORTE have none. Columns 2 and 5 show the same
        // field, and the list pairs a shown text with the stored value, "Dos" with "Name2".
        return rt::Value::array({
            rt::Value::array({rt::Symbol{"NUMERO"}, 3, 7, rt::cp::utf8ToAnsi("Número"), 3}),
            rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 20, "Nombre", 0, 1,
                              fieldSpecValue(std::make_shared<controls::C20>())}),
            rt::Value::array({rt::Symbol{"IMPORTE"}, 5, 12, "Importe", 6}),
            rt::Value::array({rt::Symbol{"ACTIVO"}, 1, 4, "Activo", 4, 3}),
            rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 10, "Tipo", 0, 2,
                              rt::Value::array({rt::Value::array({"Uno", "Name1"}),
                                                rt::Value::array({"Dos", "Name2"})})}),
        });
    }

    StoringOwner owner;
    QWidget* window = nullptr;
};

TEST_F(JgrideTest, DefaultLook) {
    JGRIDE* grid = show(editableDefinitions());
    EXPECT_EQ(grid->core().page().ROWCOUNT, 11);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    // The range follows the 40 records of the table, not the 11 rows on the page.
    EXPECT_EQ(grid->verticalScrollBar()->maximum(), 40);
    grid->core().page().FILAACTUAL = 3;
    grid->core().COLUMNAACTIVA = 2;
    grab(grid, "grid_default.png");
}

TEST_F(JgrideTest, Colours) {
    rt::Value defs = editableDefinitions();
    // Makes room for the two colour entries, as the definition ends before them.
    defs[1].resize(9);
    defs[1][kColorTexto] = startup::RGB(0, 0, 128);      // the number in navy
    defs[1][kColorFondo] = startup::RGB(255, 242, 204);  // on pale yellow
    defs.add(rt::Value::array({rt::Symbol{"NUMERO"}, 3, 3, "", 5}));
    // Wider than usual to make room for the sixth column added above.
    JGRIDE* grid = show(defs, 470);
    // Without this the owner is not asked for row colours and onColour would have no effect.
    grid->core().SIPREGUNTACOLOR = true;
    owner.onColour = [this](RowColours& c) {
        // Reads the table's current record, so it relies on the table standing on the row being
        // drawn. Records 4 and 8 come out green.
        if (table_->FIELDGET(1).asInt() % 4 == 0) c.TMPCOLORFONDO = startup::RGB(220, 240, 220);
    };
    grid->core().page().FILAACTUAL = 2;
    grid->core().COLUMNAACTIVA = 3;
    grab(grid, "grid_colours.png");
    const QColor paleYellow(255, 242, 204), green(220, 240, 220);
    // The number's column in its own colours on every row, the owner's row colour elsewhere.
    EXPECT_EQ(look(grid, 1, 1).back, paleYellow);
    // Row 4 is one the owner paints green; the column's own background wins over it.
    EXPECT_EQ(look(grid, 4, 1).back, paleYellow);
    EXPECT_EQ(look(grid, 4, 2).back, green);
    EXPECT_EQ(look(grid, 3, 2).back, gui::toQColor(grid->core().COLORFONDO()));
    // The cell under the cursor has a colour of its own, which is why the cursor was put on row 2,
    // away from the rows checked for other colours.
    EXPECT_EQ(look(grid, 2, 3).back, gui::toQColor(grid->core().COLORFONDOCA));
    // The number written in navy: its darkest point is mostly blue.
    const QColor ink = look(grid, 3, 1).ink;
    // Given as limits and not as exact navy, because smoothed letters mix with the yellow behind
    // them.
    EXPECT_TRUE(ink.red() < 60 && ink.green() < 60 && ink.blue() > 100) << ink.name().toStdString();
    // The name beside it keeps the grid's own text colour.
    EXPECT_EQ(look(grid, 3, 2).ink, gui::toQColor(grid->core().COLORTEXTO));
}

TEST_F(JgrideTest, Markers) {
    JGRIDE* grid = show(editableDefinitions(), 200);
    // Hides column 1, so there is more to the left; at 200 pixels the later columns do not fit, so
    // there is more to the right as well.
    grid->core().ESCONDECOLHASTA(1);
    // The core was changed directly, so the widget has to be told to repaint.
    grid->viewport()->update();
    grab(grid, "grid_markers.png");
    EXPECT_TRUE(grid->core().SIMASIZQUIERDA);
    EXPECT_TRUE(grid->core().SIMASDERECHA);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(grid->viewport()->width(), 200 - grid->verticalScrollBar()->width());
}

TEST_F(JgrideTest, TypedLetterEditsTheNameAndEnterMovesOn) {
    JGRIDE* grid = show(editableDefinitions());
    // Turns on editing from the keyboard and the mouse for the columns that have an editor.
    grid->core().SIEDITABLEAUTOMATICO();
    grid->core().page().FILAACTUAL = 2;
    grid->core().COLUMNAACTIVA = 2;
    QTest::keyClick(grid, 'A');
    // Gives the event loop a turn before the editor is fetched.
    QApplication::processEvents();
    MDPROPSLE* edit = grid->textEditor();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->CONBROWSER());
    // Trimmed because the field's text may carry padding. Had the old value not been selected, the
    // letter would have been added to "Name2".
    EXPECT_EQ(edit->text().trimmed(), "A") << "the typed letter replaced the selected value";
    QTest::keyClicks(edit, "na");
    grab(grid, "grid_editing.png");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    // The editor is gone from here on, so the pointer edit must not be used again.
    EXPECT_EQ(grid->textEditor(), nullptr);
    // The entry holds the record, the field and the value. The value is padded to the width of the
    // field, so the blanks are cut off before comparing.
    EXPECT_EQ(rt::rTrim(owner.events.back()), "PONVALOR 2 NOMBRE Ana");
    // The page keeps a copy of the rows, so storing has to bring it up to date as well as tell the
    // owner.
    EXPECT_EQ(rt::rTrim(grid->core().page().BUFFERVALOR(2, 2).asString()), "Ana");
    EXPECT_EQ(grid->core().COLUMNAACTIVA, 3);
}

TEST_F(JgrideTest, EscDiscardsAndMovesOn) {
    JGRIDE* grid = show(editableDefinitions());
    grid->core().SIEDITABLEAUTOMATICO();
    grid->core().page().FILAACTUAL = 1;
    grid->core().COLUMNAACTIVA = 2;
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(grid->textEditor(), nullptr);
    EXPECT_EQ(grid->textEditor()->text().trimmed(), "Name1");
    // Changes the text first; otherwise an Esc that stored the value by mistake could go unseen.
    QTest::keyClicks(grid->textEditor(), "zz");
    QTest::keyClick(grid->textEditor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(grid->textEditor(), nullptr);
    // Either nothing was logged at all or the last entry is something other than a store. Even so
    // the cursor moves to column 3, as it does after Enter.
    EXPECT_TRUE(owner.events.empty() || owner.events.back().rfind("PONVALOR", 0) != 0);
    EXPECT_EQ(grid->core().COLUMNAACTIVA, 3);
}

TEST_F(JgrideTest, ListEditorAndToggle) {
    JGRIDE* grid = show(editableDefinitions());
    grid->core().SIEDITABLEAUTOMATICO();
    grid->core().page().FILAACTUAL = 2;
    grid->core().COLUMNAACTIVA = 5;
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    MDPROPCB* list = grid->listEditor();
    ASSERT_NE(list, nullptr);
    // Counted from 1, whereas Qt's setCurrentIndex below counts from 0. Record 2 holds "Name2",
    // the second pair, and index 0 picks "Uno", which stores "Name1".
    EXPECT_EQ(list->CURRENTITEMNO(), 2) << "shows the stored value";
    list->setCurrentIndex(0);
    // Tab ends the edit and stores, as Enter does in the text field.
    QTest::keyClick(list, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(owner.events.back(), "PONVALOR 2 NOMBRE Name1");
    // A click on a check box toggles it at once.
    GridRect cell;
    grid->core().GETCELLRECT(3, 4, cell);
    // Five pixels inside the cell. No editor opens for a check box, so the store is logged by the
    // time the click returns and no event turn is needed.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
    EXPECT_EQ(owner.events.back(), "PONVALOR 3 ACTIVO .F.");
    EXPECT_FALSE(grid->core().page().BUFFERVALOR(3, 4).asLogical());
}

TEST_F(JgrideTest, KeysAndWheelMoveTheCursor) {
    JGRIDE* grid = show(editableDefinitions());
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->core().page().FILAACTUAL, 2);
    EXPECT_EQ(grid->core().COLUMNAACTIVA, 2);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    // The current record is checked and not the row, since both jumps load another page of the 40
    // records.
    EXPECT_EQ(grid->core().page().GETCURREC(), 40);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->core().page().GETCURREC(), 1);
}

TEST_F(JgrideTest, ScrollBarArrowsKeepTheCursorsRowAndTheThumbActsOnRelease) {
    JGRIDE* grid = show(editableDefinitions());
    grid->core().page().FILAACTUAL = 3;
    JGRIDVSBAR* bar = grid->BARRAVERTICAL();
    ASSERT_EQ(bar, grid->verticalScrollBar());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // An arrow moves the page under the cursor: row 1 now shows record 2, while the cursor keeps
    // row 3 and so stands on another record.
    EXPECT_EQ(grid->core().page().RECNOFILA(1), 2);
    EXPECT_EQ(grid->core().page().FILAACTUAL, 3);
    // Plays a drag of the thumb. While the slider counts as held down, its moves are only noted;
    // letting go is what makes the grid go to record 30.
    bar->setSliderDown(true);
    bar->setSliderPosition(30);
    bar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(grid->core().page().RECNOFILA(1), 2) << "no page read while the thumb moves";
    bar->setSliderDown(false);
    EXPECT_EQ(grid->core().page().GETCURREC(), 30);
}

TEST_F(JgrideTest, ConfigurationButtonOnlyForAnOwnerWithConfiguration) {
    JGRIDE* plain = show(editableDefinitions());
    EXPECT_EQ(plain->BOTONCONF(), nullptr);
    // Must come before the next show(), which overwrites the pointer. After it plain is gone too,
    // being a child of that window.
    delete window;
    // Set before the grid is made, as the button depends on the owner known at setup.
    owner.configuration = true;
    JGRIDE* grid = show(editableDefinitions());
    ASSERT_NE(grid->BOTONCONF(), nullptr);
    grab(grid, "grid_configuration.png");
    QTest::mouseClick(grid->BOTONCONF(), Qt::LeftButton);
    EXPECT_EQ(owner.events.back(), "CONFIGURACION");
}

TEST_F(JgrideTest, DamagedTableShowsItsErrorAndTheGridGoesOn) {
    CountingTable damaged(*table_);
    JGRIDE* grid = show(editableDefinitions());
    grid->PONDB(&damaged);
    // Switched on only after PONDB, so that the failure comes from the key press and not from
    // changing the table.
    damaged.damaged = true;
    // Takes the message boxes of the rest of the test, which would otherwise wait for a person.
    gui::ScriptedDialogs boxes;
    QTest::keyClick(grid, Qt::Key_PageDown);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_NE(boxes.calls()[0].text.find("Corruption detected"), std::string::npos);
    damaged.damaged = false;
    QTest::keyClick(grid, Qt::Key_PageDown);
    // Still one box: the second key press reads the rows without error. The check after it
    // compares a name with its record number, which shows that the page was filled properly after
    // the failure.
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(rt::rTrim(grid->core().page().BUFFERVALOR(1, 2).asString()),
              "Name" + std::to_string(grid->core().page().RECNOFILA(1)));
}

TEST_F(JgrideTest, DraggingAColumnEdgeResizesIt) {
    JGRIDE* grid = show(editableDefinitions());
    const int edge = grid->core().columns().screenRight(2);
    const int width = grid->core().columns().column(2).width;
    auto send = [grid](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        // In Qt a move event has no button of its own; a held button appears only in the set of
        // buttons. The height of 5 keeps each event in the header.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(x, 5), grid->viewport()->mapToGlobal(QPointF(x, 5)), button,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    send(QEvent::MouseMove, edge - 1, Qt::NoButton);
    // Capture starts when the pointer comes over the edge, before any button is pressed.
    EXPECT_TRUE(grid->core().holdsCapture());
    send(QEvent::MouseButtonPress, edge - 1, Qt::LeftButton);
    send(QEvent::MouseMove, edge + 10, Qt::LeftButton);
    send(QEvent::MouseMove, edge + 30, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge + 30, Qt::NoButton);
    // The edge follows the pointer itself: pressed at edge - 1 and let go at edge + 30, the column
    // grows by 30 and not by the 31 travelled.
    EXPECT_EQ(grid->core().columns().column(2).width, width + 30);
    EXPECT_EQ(owner.events.back(), "REHACERANCHO");
    EXPECT_FALSE(grid->core().holdsCapture());
}

// The owner here does not refit itself after a column move, so nothing but the grid reads
// the page again.
TEST_F(JgrideTest, AMovedColumnShowsTheRowsFromTheTable) {
    JGRIDE* grid = show(editableDefinitions());
    grid->core().page().FILAACTUAL = 3;
    // Taken before the move, to be compared with column 1 afterwards. A page that only exchanged
    // its headings would show another field's value there.
    const rt::Value amount = grid->core().page().BUFFERVALOR(1, 3);
    const int64_t currentRecord = grid->core().page().RECNOFILA(3);
    // The middle of the heading, far from both edges, where a press would start a resize instead.
    const int grabX =
        (grid->core().columns().screenLeft(3) + grid->core().columns().screenRight(3)) / 2;
    auto send = [grid](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(x, 5), grid->viewport()->mapToGlobal(QPointF(x, 5)), button,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    send(QEvent::MouseMove, grabX, Qt::NoButton);
    send(QEvent::MouseButtonPress, grabX, Qt::LeftButton);
    // A first step that gets the drag under way; the next one, to x = 2, puts the pointer over the
    // first column.
    send(QEvent::MouseMove, grabX - 40, Qt::LeftButton);
    send(QEvent::MouseMove, 2, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 2, Qt::NoButton);
    ASSERT_EQ(rt::asText(grid->core().columnField(1)), "IMPORTE");
    // All rows are loaded again, with no part of the page left empty by the move.
    EXPECT_EQ(grid->core().page().FILASPAGINA, grid->core().page().ROWCOUNT);
    EXPECT_EQ(rt::asText(grid->core().page().BUFFERVALOR(1, 1)), rt::asText(amount));
    EXPECT_EQ(grid->core().page().FILAACTUAL, 3);
    // Reading the page again moves the table, so it has to be put back on the record under the
    // cursor.
    EXPECT_EQ(table_->RECNO(), currentRecord);
    grab(grid, "grid_moved_column.png");
}

// A person who typed into a cell and then clicks another control of the window expects the
// value kept, and the focus where they clicked.
TEST_F(JgrideTest, ClickingAnotherControlKeepsTheTypedValue) {
    JGRIDE* grid = show(editableDefinitions());
    // The grid ends at 10 + 218 = 228. The taller window makes room for the second control at 240,
    // which has to be visible to be clicked.
    window->resize(440, 280);
    auto* other = new QLineEdit(window);
    other->setGeometry(10, 240, 120, 24);
    other->show();
    grid->core().SIEDITABLEAUTOMATICO();
    grid->core().page().FILAACTUAL = 2;
    grid->core().COLUMNAACTIVA = 2;
    QTest::keyClick(grid, 'A');
    QApplication::processEvents();
    ASSERT_NE(grid->textEditor(), nullptr);
    QTest::keyClicks(grid->textEditor(), "na");
    // No Enter is sent, so losing the focus is the only thing that can end the edit and store
    // "Ana".
    QTest::mouseClick(other, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(grid->textEditor(), nullptr);
    // Read from the table and not from the page, because a value held only in the page buffer
    // would not have been kept.
    table_->GOTO(grid->core().page().RECNOFILA(2));
    EXPECT_EQ(rt::rTrim(table_->FIELDGET(rt::Value(std::string("NOMBRE"))).asString()), "Ana");
    // Ending the edit must not pull the focus back to the grid, as it may when a key ends it.
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(JgrideTest, GridTakesThePlaceOfAPlaceholder) {
    // Held in the fixture's pointer, so TearDown deletes the window along with its layout and the
    // grid.
    window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    auto* placeholder = new QWidget(window);
    placeholder->setObjectName("lista");
    layout->addWidget(placeholder);
    JGRIDE* grid = JGRIDE::overPlaceholder(placeholder);
    // The grid takes its name from the placeholder's object name, changed to capitals.
    EXPECT_EQ(grid->core().NOMBREGRID.name, "LISTA");
    EXPECT_EQ(layout->indexOf(grid), 0);
    // Qt's indexOf only compares pointers and does not look into the widget, so this holds
    // whatever has become of the placeholder.
    EXPECT_EQ(layout->indexOf(placeholder), -1);
}

}  // namespace
}  // namespace windows::testing
