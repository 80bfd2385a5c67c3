// The reorder dialog: the order stays a permutation, the result only when it changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "common/dialog_result.h"
#include "tests/controls/controls_test_support.h"
#include "windows/widgets/reorder.h"

namespace windows {
namespace {

using Order = std::vector<int32_t>;

// Checks the moves on ReorderCore alone, then through the VORDENAR dialog. Positions count from 1,
// and the order lists the original row numbers in their present sequence, so {3, 1, 2, 4} means
// that row 3 now comes first. In the dialog a move acts on the selected row, and GR_DATOS receives
// the order on accepting only if it differs from the start.
TEST(ReorderCore, MovesKeepAPermutation) {
    struct Case {
        ReorderMove move;
        int from;
        // The row's new position, or empty when the move does nothing.
        std::optional<int> to;
        Order order;
    } cases[] = {
        {ReorderMove::First, 3, 1, {3, 1, 2, 4}}, {ReorderMove::Last, 2, 4, {1, 3, 4, 2}},
        {ReorderMove::Up, 2, 1, {2, 1, 3, 4}},    {ReorderMove::Down, 3, 4, {1, 2, 4, 3}},
        {ReorderMove::Up, 1, {}, {1, 2, 3, 4}},   {ReorderMove::First, 1, {}, {1, 2, 3, 4}},
        {ReorderMove::Down, 4, {}, {1, 2, 3, 4}}, {ReorderMove::Last, 4, {}, {1, 2, 3, 4}},
        {ReorderMove::Down, 0, {}, {1, 2, 3, 4}}, {ReorderMove::Up, 5, {}, {1, 2, 3, 4}},
    };
    // Moving 3 to the front gives 3, 1, 2, 4: the other rows keep their relative order. Moves past
    // either end, and positions 0 and 5 in a list of four, leave the order as it was.
    for (const Case& c : cases) {
        ReorderCore core;
        for (int i = 0; i < 4; ++i)
            core.add();
        EXPECT_EQ(core.move(c.move, c.from), c.to) << c.from;
        EXPECT_EQ(core.order(), c.order) << c.from;
    }
    ReorderCore back;
    for (int i = 0; i < 3; ++i)
        back.add();
    back.move(ReorderMove::Down, 1);
    EXPECT_TRUE(back.result());
    // Undoes the first move, from 2, 1, 3 back to 1, 2, 3. The result depends on the final order,
    // not on whether anything was moved.
    back.move(ReorderMove::Up, 2);
    EXPECT_FALSE(back.result());
}

// Reads column 2, the names, from top to bottom as the list shows them.
std::vector<std::string> shown(const VORDENAR& d) {
    std::vector<std::string> out;
    for (int i = 1; i <= d.LV()->topLevelItemCount(); ++i)
        out.push_back(d.LV()->value(i, 2));
    return out;
}

class ReorderDialog : public ::testing::Test {
  protected:
    // Has to run before select or accept. Rows are numbered from 1 in the order given, and those
    // numbers are what the result refers to.
    void fill(std::initializer_list<const char*> names) {
        d.setWindowTitle("Ordenar empresas");
        d.SETUP(102, rt::Value(), rt::Value(), "Ordenar");
        d.CABECERAS({{"N\xBA", 5, 1}, {"Nombre", 40, {}}});
        int n = 0;
        for (const char* name : names)
            d.NUEVOREGISTRO({std::to_string(++n), name});
    }
    // Clears the selection first so that exactly one row, counted from 1, is selected.
    void select(int n) {
        d.LV()->clearSelection();
        d.LV()->topLevelItem(n - 1)->setSelected(true);
    }
    // Sends the accept command and collects the new order. An empty return means that the dialog
    // gave no result.
    Order accept() {
        d.COMANDO(CMD_ELEGIR);
        Order out;
        if (!GR_CONDATOS()) return out;
        for (size_t i = 1; i <= GR_DATOS.len(); ++i)
            out.push_back(static_cast<int32_t>(GR_DATOS[i].asInt()));
        return out;
    }
    VORDENAR d{nullptr};
};

TEST_F(ReorderDialog, FirstRowStartsSelectedAndNoMoveGivesNoResult) {
    fill({"A", "B", "C"});
    // The test selects nothing; the dialog itself starts on the first row.
    EXPECT_EQ(d.LV()->ASELECCIONADOS(), std::vector<int>{1});
    EXPECT_TRUE(accept().empty());
}

TEST_F(ReorderDialog, TopOfTheLastRow) {
    fill({"A", "B", "C"});
    select(3);
    d.PRIMERO();
    EXPECT_EQ(shown(d), (std::vector<std::string>{"C", "A", "B"}));
    // The selection follows the moved row to its new place, so further moves act on the same row.
    EXPECT_EQ(d.LV()->ASELECCIONADOS(), std::vector<int>{1});
    EXPECT_EQ(accept(), (Order{3, 1, 2}));
}

TEST_F(ReorderDialog, ButtonsMoveAndTheListKeepsTheFocus) {
    fill({"A", "B", "C", "D"});
    d.SHOW();
    QApplication::processEvents();
    select(2);
    qobject_cast<QPushButton*>(d.control("ULTIMO"))->click();
    EXPECT_EQ(shown(d), (std::vector<std::string>{"A", "C", "D", "B"}));
    // After the button has done its work, the focus must be on the list.
    EXPECT_EQ(QApplication::focusWidget(), d.LV());
    // Again on the last row: nothing.
    d.SIGUIENTE();
    d.ULTIMO();
    // B, originally row 2, is last, and the two extra calls changed nothing because the selection
    // had moved there with it.
    EXPECT_EQ(d.order(), (Order{1, 3, 4, 2}));
    controls::testing::keepScreenshot(&d, "reorder.png");
    EXPECT_EQ(accept(), (Order{1, 3, 4, 2}));
}

TEST_F(ReorderDialog, NoSelectionOrOneRowNeverMoves) {
    fill({"A"});
    // Removes the selection that the first row gets by default, so the next two moves have no row
    // to act on.
    d.LV()->clearSelection();
    d.ULTIMO();
    d.PRIMERO();
    select(1);
    d.SIGUIENTE();
    d.ANTERIOR();
    EXPECT_TRUE(accept().empty());
}

TEST_F(ReorderDialog, CancelClearsTheResult) {
    fill({"A", "B"});
    select(2);
    d.ANTERIOR();
    // The move above changed the order to 2, 1, which accepting would have returned; cancelling
    // must leave no result.
    d.COMANDO(CMD_CANCELAR);
    EXPECT_FALSE(GR_CONDATOS());
}

}  // namespace
}  // namespace windows
