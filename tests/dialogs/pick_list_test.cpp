// The pick list's rules without a window: its table, height and place, search and choice.
#include <gtest/gtest.h>

#include "common/dialog_result.h"
#include "common/services.h"
#include "dialogs/pick_list.h"
#include "platform/runtime/strings.h"

namespace dialogs {
namespace {

// A request of one-text rows in a column `width` characters wide.
gui::PickRequest texts(std::initializer_list<const char*> items, int width, bool multiple) {
    gui::PickRequest request;
    for (const char* t : items)
        request.rows.push_back({t});
    request.widths = {width};
    request.multiple = multiple;
    return request;
}

class PickListTest : public ::testing::Test {};

const PickMetrics kScreen{1024, 1024, 700, 18, 3, 3};

TEST_F(PickListTest, HeightShowsWholeRowsOnly) {
    struct Case {
        int64_t rows;
        bool multiple;
        int height;
        bool scroll;
    };
    for (const Case& c : {Case{20, false, 432, false}, Case{40, false, 692, true},
                          Case{33, false, 692, false}, Case{34, false, 692, true},
                          // The button's 24 pixels come off the work area.
                          Case{40, true, 672, true}, Case{0, false, 32, false}}) {
        const PickHeight h = pickHeight(kScreen, c.rows, c.multiple);
        EXPECT_EQ(h.height, c.height) << c.rows;
        EXPECT_EQ(h.scroll, c.scroll) << c.rows;
    }
}

TEST_F(PickListTest, PlacedBesideThePointer) {
    EXPECT_EQ(pickWidth(kScreen, 200), 212);
    EXPECT_EQ(pickWidth(kScreen, 2000), 1024);
    // A caption longer than the columns widens the dialog to show it beside the title bar's
    // icon and button; a short one leaves the width to the columns.
    EXPECT_EQ(pickWidth(kScreen, 200, 300),
              300 + 2 * kScreen.frameWidth + 3 * kScreen.captionHeight);
    EXPECT_EQ(pickWidth(kScreen, 200, 40), 212);
    EXPECT_EQ(pickWidth(kScreen, 200, 3000), 1024);
    // To the right of the pointer, centred on it vertically.
    PickOrigin o = pickOrigin(kScreen, false, 212, 432, 100, 300);
    EXPECT_EQ(o.x, 100);
    EXPECT_EQ(o.y, 84);
    // 50 pixels from the right edge: the dialog ends at the pointer.
    o = pickOrigin(kScreen, false, 212, 432, 974, 300);
    EXPECT_EQ(o.x, 974 - 212);
    // Near the bottom: the dialog ends at the bottom of the work area.
    o = pickOrigin(kScreen, false, 212, 432, 100, 600);
    EXPECT_EQ(o.y, 700 - 432);
    o = pickOrigin(kScreen, true, 212, 432, 100, 600);
    EXPECT_EQ(o.y, 676 - 432);
}

TEST_F(PickListTest, SingleColumnTable) {
    PickList list;
    list.SETUP(texts({"Uno", "Dos"}, 30, false));
    data::JTABLA& t = list.table();
    EXPECT_EQ(t.RECCOUNT(), 2);
    EXPECT_EQ(t.FCOUNT(), 1);
    EXPECT_EQ(t.FIELDNAME(1), "C1");
    EXPECT_EQ(t.FIELDLEN(1), 30);
    const rt::Value& defs = list.columnDefinitions();
    ASSERT_EQ(defs.len(), 1u);
    EXPECT_EQ(defs[1][1].asString(), "C1");
    EXPECT_EQ(defs[1][3].asInt(), 30);
    EXPECT_EQ(defs[1][5].asInt(), 2);
    t.GOTO(2);
    EXPECT_EQ(t.FIELDGET(1).asString(), "Dos");
}

TEST_F(PickListTest, MultipleColumnsWithTickAndUnequalRows) {
    gui::PickRequest request;
    request.rows = {{"A", "1"}, {"B"}, {"C", "3", "x"}};
    request.widths = {10, 5};
    request.alignments = {2, 3};
    request.multiple = true;
    PickList list;
    list.SETUP(request);
    data::JTABLA& t = list.table();
    ASSERT_EQ(t.FCOUNT(), 3);
    EXPECT_EQ(t.FIELDNAME(1), "C1");
    EXPECT_EQ(t.FIELDNAME(2), "C2");
    EXPECT_EQ(t.FIELDNAME(3), "C3");
    const rt::Value& defs = list.columnDefinitions();
    EXPECT_EQ(defs[1][5].asInt(), 4);  // a check mark
    EXPECT_EQ(defs[1][6].asInt(), 3);  // toggled in place
    EXPECT_EQ(defs[3][5].asInt(), 3);  // right-aligned
    t.GOTO(2);
    EXPECT_EQ(rt::rTrim(t.FIELDGET(3).asString()), "");  // the missing cell is blank
    t.GOTO(3);
    EXPECT_EQ(rt::rTrim(t.FIELDGET(3).asString()), "3");  // the extra one is dropped
    EXPECT_FALSE(list.ticked(1));
}

TEST_F(PickListTest, PreselectionComesBackInRowOrder) {
    PickList list;
    gui::PickRequest request = texts({"a", "b", "c", "d"}, 5, true);
    request.ticked = {3, 1, 9};  // a row outside the list ticks nothing
    list.SETUP(request);
    EXPECT_TRUE(list.ticked(1));
    EXPECT_FALSE(list.ticked(2));
    EXPECT_TRUE(list.ticked(3));
    EXPECT_EQ(list.table().RECNO(), 1);
    list.TERMINA(true, 2);
    EXPECT_EQ(list.RESULTADO(), (std::vector<int64_t>{1, 3}));
    EXPECT_TRUE(list.RESULTADO().empty());  // handed over once
}

TEST_F(PickListTest, ChoicesAndCancels) {
    // The choice is the list's own: another dialog's answer waiting in GR_DATOS stays.
    GR_DATOS = rt::Value::array({7, "otra"});
    PickList all;
    gui::PickRequest every = texts({"a", "b"}, 5, true);
    every.tickAll = true;
    all.SETUP(every);
    all.toggle(2);
    all.TERMINA(true, 1);
    EXPECT_EQ(all.RESULTADO(), std::vector<int64_t>{1});

    PickList none;
    none.SETUP(texts({"a", "b"}, 5, true));
    none.TERMINA(true, 1);
    EXPECT_TRUE(none.RESULTADO().empty());

    PickList single;
    single.SETUP(texts({"a", "b"}, 5, false));
    single.TERMINA(false, 2);
    EXPECT_TRUE(single.RESULTADO().empty());
    single.SETUP(texts({"a", "b"}, 5, false));
    single.TERMINA(true, 2);
    EXPECT_EQ(single.RESULTADO(), std::vector<int64_t>{2});
    ASSERT_EQ(GR_DATOS.len(), 2u);
    EXPECT_EQ(GR_DATOS[1].asInt(), 7);
}

TEST_F(PickListTest, SearchByTheUpperCaseLetterWrapping) {
    PickList list;
    list.SETUP(texts({"Bravo", "alfa", "beta", "Barco", "Carta"}, 10, false));
    EXPECT_EQ(list.search('b', 1), 4);  // "beta" is not folded
    EXPECT_EQ(list.search('b', 4), 1);  // wraps round
    EXPECT_EQ(list.search('c', 5), 0);  // back at the start: nothing found
    EXPECT_EQ(list.search('z', 2), 0);
    EXPECT_EQ(list.table().RECNO(), 1);  // the search leaves the table where it was

    PickList multiple;
    multiple.SETUP(texts({"x", "Yes"}, 10, true));
    EXPECT_EQ(multiple.search('y', 1), 2);  // the first data field, after the tick
}

}  // namespace
}  // namespace dialogs
