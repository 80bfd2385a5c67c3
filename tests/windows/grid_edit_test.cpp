// The grid's cell-edit state machine, without a window: the fake view stands for the editors.
#include <gtest/gtest.h>

#include "tests/windows/grid_test_support.h"

namespace windows::testing {
namespace {

// Drives the grid with keys, clicks and focus changes, then reads two records: view_ holds which
// editor is open and with what, owner_.events holds what reached the owner. A test places the
// active cell, opens an edit, sets view_.value as the text a person would have entered, and ends
// the edit.
class EditTest : public GridTest {
  protected:
    // Columns: 1 Num (not edited), 2 Nombre (text), 3 Importe (not edited), 4 Act (toggle),
    // 5 Tipo (list), 6 Buscar (look-up), 7 Metodo (owner method), 8 Solo (kind 5).
    void SetUp() override {
        GridTest::SetUp();
        rt::Value defs = numberedDefinitions();
        defs.add(rt::Value::array(
            {rt::Symbol{"NOMBRE"}, 2, 5, "Tipo", 0, 2,
             rt::Value::array({rt::Value::array({"Uno", "A"}), rt::Value::array({"Dos", "B"})})}));
        defs.add(rt::Value::array({rt::Symbol{"NUMERO"}, 3, 5, "Buscar", 0, 6}));
        defs.add(rt::Value::array({rt::Symbol{"NUMERO"}, 3, 5, "Metodo", 0, 4, "PIDE"}));
        defs.add(rt::Value::array({rt::Symbol{"NUMERO"}, 3, 5, "Solo", 0, 5}));
        makeGrid(20, 1, defs);
        // Editability is worked out from the edit kinds of the columns, so this has to follow
        // makeGrid.
        grid_->SIEDITABLEAUTOMATICO();
        ASSERT_TRUE(grid_->SIEDITABLE);
        // Building the grid may already have reported to the owner; clearing here lets tests
        // compare the whole event list.
        owner_.events.clear();
    }
    // Writes the position straight into the grid, so no movement rule runs. Both numbers count
    // from 1.
    void onCell(int row, int column) {
        grid_->page().FILAACTUAL = row;
        grid_->COLUMNAACTIVA = column;
    }
};

TEST_F(EditTest, TypedLetterOpensTheTextEditorOverTheSelectedValue) {
    onCell(3, 2);
    grid_->charTyped('x');
    EXPECT_EQ(view_.editor, "text");
    EXPECT_EQ(view_.editorKey, 'x');
    EXPECT_EQ(view_.editorText, "Name3");
    // Column 1 is 39 wide and column 2 is 123, so the cell spans 39 to 162 and the editor 40 to
    // 161, one pixel in on each side.
    EXPECT_EQ(view_.editorRect, (GridRect{40, 55, 161, 71})) << "inside the cell's lines";
    EXPECT_TRUE(grid_->edit().SIEDITANDO);
    // Opening an editor takes the focus from the grid; that one loss must not end the edit just
    // begun.
    EXPECT_TRUE(grid_->edit().ignoresNextFocusLoss());
    // The key has been handed to the editor and is cleared, so a later opening cannot receive it
    // again.
    EXPECT_EQ(grid_->edit().startingKey, 0);
}

TEST_F(EditTest, EnterOpensWithTheStoredValueAndNothingTyped) {
    onCell(2, 2);
    grid_->keyDown(VK_RETURN, false, false);
    EXPECT_EQ(view_.editor, "text");
    EXPECT_EQ(view_.editorKey, 0);
    // An answer from the owner replaces the stored value as the editor's starting text, here for
    // row 4.
    owner_.takeValue = rt::Value("from the owner");
    grid_->STOPEDIT(false);
    grid_->MOUSEBUTTONDOUBLECLICK(50, rowY(4));
    EXPECT_EQ(view_.editorText, "from the owner");
    EXPECT_EQ(view_.editorKey, 0);
}

// One way of ending an edit. wParam 1 commits and 0 discards; lParam is the direction: 1 up, 2
// down, 3 next column, 4 previous column. The row and column expected afterwards are counted from
// row 3, column 2.
struct EndCase {
    const char* what;
    bool nombreLast;  // Nombre is the last displayed column
    int wParam, lParam;
    std::function<void(EditTest&)> inside;  // what the owner does inside GRIDPONVALOR
    std::vector<std::string> events;
    int row, columnAfter;
};

// Direction is independent of committing: Esc writes nothing yet still moves to column 3. Next
// from the last column wraps to column 1 of the row below. What the owner sets inside GRIDPONVALOR
// overrides lParam, so the move must be decided after that call.
TEST_F(EditTest, EndOfEditCommitsOrDiscardsAndMoves) {
    const EndCase cases[] = {
        {"Enter", false, 1, 3, nullptr, {"PONVALOR 3 NOMBRE Ana"}, 3, 3},
        {"Enter on the last column", true, 1, 3, nullptr, {"PONVALOR 3 NOMBRE Ana"}, 4, 1},
        {"Esc", false, 0, 3, nullptr, {}, 3, 3},
        {"Up", false, 1, 1, nullptr, {"PONVALOR 3 NOMBRE Ana"}, 2, 2},
        {"Down", false, 1, 2, nullptr, {"PONVALOR 3 NOMBRE Ana"}, 4, 2},
        {"Shift+Tab", false, 1, 4, nullptr, {"PONVALOR 3 NOMBRE Ana"}, 3, 1},
        {"owner stays",
         false,
         1,
         3,
         [](EditTest& t) { t.grid_->edit().DIREDICION = 0; },
         {"PONVALOR 3 NOMBRE Ana"},
         3,
         2},
        {"owner jumps to a field below",
         false,
         1,
         3,
         [](EditTest& t) { t.grid_->edit().DIREDICIONSALTAA(rt::Symbol{"ACTIVO"}, true); },
         {"PONVALOR 3 NOMBRE Ana"},
         4,
         4},
        {"owner jumps by column",
         false,
         1,
         3,
         [](EditTest& t) { t.grid_->edit().DIREDICIONSALTAPOS(1, false); },
         {"PONVALOR 3 NOMBRE Ana"},
         3,
         1},
    };
    for (const EndCase& c : cases) {
        // Each case needs a fresh grid and an empty event list, as the previous one moved the cell
        // and may have changed the columns.
        SetUp();
        if (c.nombreLast) {
            grid_->PONERCOLUMNAS(
                rt::Value::array({rt::Value::array({1, 39}), rt::Value::array({2, 123})}));
            grid_->REFRESH();
        }
        onCell(3, 2);
        grid_->keyDown(VK_RETURN, false, false);
        ASSERT_EQ(view_.editor, "text") << c.what;
        view_.value = rt::Value("Ana");
        // The callback holds a reference to the loop's case, so it is taken away again once the
        // edit has ended.
        if (c.inside) owner_.onPonValor = [this, &c] { c.inside(*this); };
        grid_->edit().WM_GRIDFINEDICION(c.wParam, c.lParam);
        owner_.onPonValor = nullptr;
        EXPECT_FALSE(grid_->edit().SIEDITANDO) << c.what;
        std::vector<std::string> edits;
        for (const std::string& e : owner_.events)
            if (e.rfind("PONVALOR", 0) == 0) edits.push_back(e);
        EXPECT_EQ(edits, c.events) << c.what;
        EXPECT_EQ(grid_->page().FILAACTUAL, c.row) << c.what;
        EXPECT_EQ(grid_->COLUMNAACTIVA, c.columnAfter) << c.what;
        EXPECT_EQ(view_.editor, "") << "no new edit opens by itself: " << c.what;
    }
}

// Kinds that finish without an editor window. The look-up passes its result on even when it is
// nil, while a nil from the owner's method commits nothing and leaves the edit open until
// STOPEDIT.
TEST_F(EditTest, ImmediateKinds) {
    onCell(1, 4);
    grid_->MOUSEBUTTONDOWN(MouseButton::Left, 250, rowY(3));  // the check box of row 3 (true)
    onCell(5, 6);
    grid_->keyDown(VK_RETURN, false, false);  // look-up
    // Registered in lower case though the column says PIDE, so the name is matched without regard
    // to case. Only Enter (13) gets an answer.
    owner_.registerMethod(
        "pide", [](const rt::Symbol&, int key) { return key == 13 ? rt::Value(99) : rt::Value(); });
    onCell(6, 7);
    grid_->keyDown(VK_RETURN, false, false);  // the owner's method answers 99
    // The commit before this moved the active cell, so it is placed again.
    onCell(6, 7);
    grid_->charTyped('q');  // answers nil: nothing changes, the edit waits
    EXPECT_EQ(owner_.events,
              (std::vector<std::string>{"PONVALOR 3 ACTIVO .F.", "BUSCAR 5 NUMERO",
                                        "PONVALOR 5 NUMERO NIL", "PONVALOR 6 NUMERO 99"}));
    EXPECT_TRUE(grid_->edit().SIEDITANDO);
    grid_->STOPEDIT(true);
    EXPECT_FALSE(grid_->edit().SIEDITANDO);
    EXPECT_EQ(view_.editor, "");
}

TEST_F(EditTest, ListEditorCommitsTheStoredValue) {
    onCell(2, 5);
    grid_->keyDown(VK_RETURN, false, false);
    EXPECT_EQ(view_.editor, "list");
    EXPECT_EQ(view_.editorCurrent.asString(), "Name2");
    // The four columns before it add up to 258; the list starts one pixel earlier, at 257.
    EXPECT_EQ(view_.editorRect.left, 39 + 123 + 75 + 21 - 1);
    // The value is the second half of the pair, B, and not the shown text Dos.
    view_.value = rt::Value("B");
    grid_->edit().WM_GRIDFINEDICION(1, 3);
    // With no value in the editor, even wParam 1 writes nothing.
    view_.value.reset();  // no valid choice: nothing is committed
    onCell(3, 5);
    grid_->charTyped('D');
    EXPECT_EQ(view_.editorKey, 'D');
    grid_->edit().WM_GRIDFINEDICION(1, 0);
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"PONVALOR 2 NOMBRE B"}));
}

// When the owner refuses the edit, a typed character reaches it with row and field (122 is z), and
// Enter as a control key.
TEST_F(EditTest, VetoForwardsTheKey) {
    owner_.allowEdit = false;
    onCell(2, 2);
    grid_->charTyped('z');
    grid_->keyDown(VK_RETURN, false, false);
    EXPECT_EQ(view_.editor, "");
    EXPECT_FALSE(grid_->edit().SIEDITANDO);
    EXPECT_EQ(owner_.events,
              (std::vector<std::string>{"TECLAPULSADA 122 2 NOMBRE", "TECLACONTROL 13"}));
    owner_.optional = false;  // without the event, Enter moves on
    grid_->keyDown(VK_RETURN, false, false);
    EXPECT_EQ(grid_->COLUMNAACTIVA, 3);
}

TEST_F(EditTest, ShownOnlyColumnForwardsTypedCharactersWithTheCell) {
    onCell(4, 8);
    grid_->charTyped('k');
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"TECLAPULSADA 107 4 NUMERO"}));
}

TEST_F(EditTest, FocusLossToTheEditorKeepsTheEditTheNextCommits) {
    onCell(2, 2);
    grid_->keyDown(VK_RETURN, false, false);
    // This first loss is the one the opening announced; the next is a real departure and commits.
    grid_->FOCUSCHANGE(false);  // the editor took the focus
    EXPECT_TRUE(grid_->edit().SIEDITANDO);
    view_.value = rt::Value("Eva");
    grid_->FOCUSCHANGE(false);
    EXPECT_FALSE(grid_->edit().SIEDITANDO);
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"PONVALOR 2 NOMBRE Eva"}));
}

TEST_F(EditTest, ClickInTheGridCommitsAndALateEndOnlyMoves) {
    onCell(2, 2);
    grid_->keyDown(VK_RETURN, false, false);
    view_.value = rt::Value("Eva");
    grid_->MOUSEBUTTONDOWN(MouseButton::Left, 10, rowY(5));
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"PONVALOR 2 NOMBRE Eva"}));
    EXPECT_EQ(grid_->page().FILAACTUAL, 5);
    // The click has already ended the edit, so this message finds none open: it must neither write
    // again nor, with direction 0, move the cell.
    grid_->edit().WM_GRIDFINEDICION(0, 0);  // the editor's focus loss arrives afterwards
    EXPECT_EQ(grid_->page().FILAACTUAL, 5);
    EXPECT_EQ(owner_.events.size(), 1u);
}

TEST_F(EditTest, StopEditIgnoresReentry) {
    onCell(2, 2);
    grid_->keyDown(VK_RETURN, false, false);
    view_.value = rt::Value("Eva");
    // Asking the editor for its value calls STOPEDIT again from inside the first call. The inner
    // call must do nothing, or the value would be written and the editor destroyed twice.
    view_.onEditorValue = [this] { grid_->STOPEDIT(true); };
    grid_->STOPEDIT(true);
    EXPECT_EQ(owner_.events.size(), 1u);
    EXPECT_EQ(view_.destroyed, 1);
}

TEST_F(EditTest, WrongEditParameterOpensNoEditor) {
    // Kinds 1 and 2 each lack the parameter that should follow them, such as the list's pairs.
    rt::Value defs = rt::Value::array({rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 5, "A", 0, 1}),
                                       rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 5, "B", 0, 2})});
    makeGrid(5, 1, defs);
    grid_->SIEDITABLE = true;
    for (int column : {1, 2}) {
        onCell(1, column);
        grid_->keyDown(VK_RETURN, false, false);
        EXPECT_EQ(view_.editor, "");
        EXPECT_FALSE(grid_->edit().SIEDITANDO);
    }
}

TEST_F(EditTest, EditableOnlyWithSomeEditKind) {
    rt::Value defs = rt::Value::array({rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 5, "A", 0})});
    makeGrid(5, 1, defs);
    // Set to true first, so the test shows that the automatic rule switches it off and does not
    // merely leave it off.
    grid_->SIEDITABLE = true;
    grid_->SIEDITABLEAUTOMATICO();
    EXPECT_FALSE(grid_->SIEDITABLE);
    EXPECT_FALSE(grid_->SIMARCOCOL);
}

}  // namespace
}  // namespace windows::testing
