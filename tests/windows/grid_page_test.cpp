// The grid's page, cache, value kinds, vertical moves and scroll-bar arithmetic, over a table in
// memory.
#include <gtest/gtest.h>

#include "tests/windows/grid_test_support.h"

namespace windows::testing {
namespace {

using PageTest = GridTest;

struct PageCase {
    int records;
    // Passed to READPAGE both as the record to show and as the one to select.
    int64_t asked;
    std::vector<int64_t> page;
    int cursor;
    bool lastPage;
};

// A page starts at the record asked for if enough records follow it to fill ten rows. If not, it
// is filled backwards from the end and the cursor goes down to the record: 100 of 100 gives 91 to
// 100 with the cursor on row 10. Asking for 91 gives the same page, but with the cursor on row 1.
TEST_F(PageTest, ReadPageAtTheEndShowsTheLastScreenful) {
    const PageCase cases[] = {
        {100, 100, range(91, 100), 10, true},  // the last record: last screenful
        {5, 5, range(1, 5), 5, true},          // fewer records than rows
        {1, 1, {1}, 1, true},                  // one record
        {100, 50, range(50, 59), 1, false},    // in the middle: the page starts there
        {100, 91, range(91, 100), 1, true},    // exactly one screenful to the end
    };
    for (const PageCase& c : cases) {
        makeGrid(c.records);
        // ROWCOUNT is how many rows fit in the window; FILASPAGINA, which page() goes by, is how
        // many hold a record. With five records they are 10 and 5.
        ASSERT_EQ(grid_->page().ROWCOUNT, 10);
        EXPECT_TRUE(grid_->page().READPAGE(c.asked, c.asked));
        EXPECT_EQ(page(), c.page) << c.records << " records, asked " << c.asked;
        EXPECT_EQ(grid_->page().FILAACTUAL, c.cursor) << c.asked;
        EXPECT_EQ(grid_->page().SIULTIMAPAGINA, c.lastPage) << c.asked;
        EXPECT_EQ(grid_->page().FILASLEIDAS, static_cast<int>(c.page.size()));
        EXPECT_EQ(table_->RECNO(), c.asked) << "the server stands on the selected record";
    }
}

// Without records there is no current record either, so GETCURREC gives 0, and a cell gives empty
// text instead of failing. An empty page counts as the last one.
TEST_F(PageTest, EmptyTableGivesAnEmptyPage) {
    makeGrid(0);
    EXPECT_EQ(grid_->page().FILASPAGINA, 0);
    EXPECT_EQ(grid_->page().FILASLEIDAS, 0);
    EXPECT_TRUE(grid_->page().SIULTIMAPAGINA);
    EXPECT_EQ(grid_->page().GETCURREC(), 0);
    EXPECT_EQ(grid_->page().BUFFERVALOR(1, 1).asString(), "");
    grid_->keyDown(VK_DOWN, false, false);  // only repaints
    EXPECT_EQ(grid_->page().FILASPAGINA, 0);
}

TEST_F(PageTest, NestedPageReadIsRefusedAndTheServerComesBack) {
    rt::Value defs = numberedDefinitions();
    defs.add(rt::Value::array({rt::Symbol{"CALC"}, 8, 5, "Calc", 0}));
    // Starts true and turns false once a nested read is refused. It therefore also fails the test
    // if COLUMNA is not called at all.
    bool nested = true;
    struct NestingOwner : RecordingOwner {
        GridCore* grid = nullptr;
        bool* nested = nullptr;
        // Called for the column of kind 8 while the page is being read. The nested READPAGE stands
        // before the && so that it runs at each call, even after nested has become false.
        rt::Value COLUMNA(const rt::Value&) override {
            *nested = grid->page().READPAGE(0, 0) && *nested;
            return "x";
        }
    } owner;
    owner.nested = &nested;
    makeGrid(30, 1, defs);
    // makeGrid creates the grid, so the owner can be given it only now.
    owner.grid = grid_.get();
    grid_->setOwner(&owner);
    // The rows read during makeGrid are cached with the other owner's values. Without the reset
    // the page would come from the cache and COLUMNA would not be called.
    grid_->page().BUFFERRESET();
    table_->GOTO(7);
    // With 0 as the second argument no record is selected, so the table must return to where it
    // stood, on 7, although reading the page moved it over records 5 to 14.
    EXPECT_TRUE(grid_->page().READPAGE(5, 0));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(grid_->page().SIPAGINANDO);
    EXPECT_EQ(page(), range(5, 14));
    EXPECT_EQ(table_->RECNO(), 7);
    EXPECT_EQ(grid_->page().BUFFERVALOR(1, 5).asString(), "x");
}

// The read fails halfway through a page. The flag that refuses nested reads must be cleared on the
// way out, or no page could be read again. After the refresh each row must show the name of its
// own record, so nothing half read may stay in the cache.
TEST_F(PageTest, DamagedTableLeavesTheGridUsable) {
    makeGrid(100);
    counting_->damaged = true;
    EXPECT_THROW(grid_->keyDown(VK_NEXT, false, false), rt::RuntimeError);
    EXPECT_FALSE(grid_->page().SIPAGINANDO) << "the next page read may run";
    counting_->damaged = false;
    grid_->REFRESH();
    // Fatal, because an empty page would let the loop below pass without checking anything.
    ASSERT_GT(grid_->page().FILASPAGINA, 0);
    for (int r = 1; r <= grid_->page().FILASPAGINA; ++r) {
        EXPECT_EQ(grid_->page().BUFFERVALOR(r, 2).asString(),
                  "Name" + std::to_string(grid_->page().RECNOFILA(r)));
    }
}

TEST_F(PageTest, RunTimeSettingsShapeNumbersAndDates) {
    rt::settings().decimalSep = ',';
    rt::settings().thousandSep = '.';
    rt::settings().century = true;
    rt::settings().dateFormat = rt::DateFormat::American;
    const rt::Value structure =
        rt::Value::array({rt::Value::array({"A", "N", 12, 2}), rt::Value::array({"D", "D", 8, 0})});
    data::JTABLA t(
        structure,
        rt::Value::array({rt::Value::array({1234.5, rt::Value(rt::Date::fromYmd(2024, 3, 5))})}));
    makeGrid(1);
    // The same grid is given another table and other columns, and SETUPSIZE is needed again to
    // read the new page.
    grid_->SETUP(&t,
                 rt::Value::array({rt::Value::array({rt::Symbol{"A"}, 5, 12, "", 0}),
                                   rt::Value::array({rt::Symbol{"D"}, 7, 10, "", 0})}),
                 rt::Value());
    grid_->SETUPSIZE();
    EXPECT_EQ(grid_->page().BUFFERVALOR(1, 1).asString(), "1.234,50");
    // Month first: the same date reads 05/03/2024 under the settings of the kinds test below.
    EXPECT_EQ(grid_->page().BUFFERVALOR(1, 2).asString(), "03/05/2024");
}

TEST_F(PageTest, ReadPageRefusedBeforeTheGridIsPrepared) {
    makeGrid(10);
    grid_->SIPREPARADO = false;
    EXPECT_FALSE(grid_->page().READPAGE(3, 3));
}

struct KindCase {
    int kind;
    rt::Value value;
    // Compared as a value, not as text: kind 1 must hand back true or 7.5 itself.
    rt::Value shown;
};

// Kinds 4 and 6 leave a value near zero blank, kind 5 prints it. The test is on the value and not
// on the printed text: 0.0004 is blank in kind 4, while 0.001 passes and prints as 0.00. Kind 12
// shows nothing, whatever the field holds.
TEST_F(PageTest, ValueKindsFormTheDisplayValues) {
    rt::settings().century = true;
    const KindCase cases[] = {
        {2, "abc   ", "abc"},
        {3, 42, "42"},
        {3, "  x", "x"},
        {4, 0.0004, ""},
        {4, 0.001, "0.00"},
        {4, -1234.5, "-1,234.50"},
        {5, 0, "0.00"},
        {5, 1234567.891, "1,234,567.89"},
        {6, 0.0009, ""},
        {6, 1234567, "1,234,567"},
        {7, rt::Date::fromYmd(2024, 3, 5), "05/03/2024"},
        {9, 0, ""},
        {9, 12, "12"},
        {10, rt::Date(), ""},
        {10, rt::Date::fromYmd(2024, 3, 5), "05/03/2024"},
        {12, "ignored", ""},
        {1, true, true},
        {1, 7.5, 7.5},
    };
    for (const KindCase& c : cases) {
        // The field is declared as characters in each case, though the values include numbers,
        // dates and logicals. The display has to follow the kind in the column definition and the
        // value itself, not the declared type.
        const rt::Value structure = rt::Value::array({rt::Value::array({"V", "C", 10, 0})});
        data::JTABLA t(structure, rt::Value::array({rt::Value::array({c.value})}));
        grid_ = std::make_unique<GridCore>(view_);
        grid_->INIT();
        grid_->SETUP(&t, rt::Value::array({rt::Value::array({rt::Symbol{"V"}, c.kind, 10, "", 0})}),
                     rt::Value());
        grid_->SETUPSIZE();
        const rt::Value got = grid_->page().BUFFERVALOR(1, 1);
        EXPECT_TRUE(rt::exactlyEquals(got, c.shown))
            << "kind " << c.kind << " of " << rt::asText(c.value) << " gave " << rt::asText(got);
    }
}

TEST_F(PageTest, AmountPictureFollowsTheCompanyDecimals) {
    for (auto [decimals, picture] :
         {std::pair{0, "999,999,999,999"}, std::pair{3, "999,999,999,999.999"}}) {
        // Set before makeGrid, since PICNUMERO is worked out while the grid is being set up. With
        // 0 decimals the picture has no decimal point at all.
        startup::GDECIMALESGRID = static_cast<int16_t>(decimals);
        makeGrid(3);
        EXPECT_EQ(grid_->PICNUMERO, picture);
    }
}

TEST_F(PageTest, CurrentRowPaintingIsNotAFieldReadAndOneRowScrollReadsOneRecord) {
    makeGrid(100);
    const int perRow = 4;  // four displayed columns, each one field
    EXPECT_EQ(counting_->fieldGets, 10 * perRow);
    // The cursor goes from row 1 to row 2; both rows are cached, so the count stays at 40.
    grid_->keyDown(VK_DOWN, false, false);  // inside the page
    EXPECT_EQ(counting_->fieldGets, 10 * perRow);
    grid_->page().FILAACTUAL = 10;
    // Record 11 comes in at the bottom and costs its four fields, 44 in all. Rows 2 to 10 come
    // from the cache.
    grid_->keyDown(VK_DOWN, false, false);  // at the edge: one record scrolls in
    EXPECT_EQ(page(), range(2, 11));
    EXPECT_EQ(grid_->page().FILAACTUAL, 10);
    EXPECT_EQ(counting_->fieldGets, 11 * perRow);
    grid_->keyDown(VK_UP, false, false);
    // The cursor is put on the first row by hand, so the next Up has to scroll. Record 1 left the
    // page a moment ago but not the cache, and the count stays at 44.
    grid_->page().FILAACTUAL = 1;
    grid_->keyDown(VK_UP, false, false);  // record 1 is still cached
    EXPECT_EQ(page(), range(1, 10));
    EXPECT_EQ(counting_->fieldGets, 11 * perRow);
}

TEST_F(PageTest, MovingInsideThePageRepaintsTwoRowBands) {
    makeGrid(100);
    // Setting up the grid has already repainted, so the list is emptied and the whole repaints are
    // compared with a starting count.
    view_.rects.clear();
    const int whole = view_.wholeRepaints;
    grid_->keyDown(VK_DOWN, false, false);
    EXPECT_EQ(view_.wholeRepaints, whole);
    // The row left and the row entered, as left, top, right, bottom: row 1 starts under the
    // 18-pixel header. The bands end at 258, the width of the columns, not at the window's edge.
    EXPECT_EQ(view_.rects, (std::vector<GridRect>{{0, 18, 258, 36}, {0, 36, 258, 54}}));
}

TEST_F(PageTest, CacheReusesTheLeastRecentlyUsedSlot) {
    makeGrid(2000);
    // Walk far through the table: the cache keeps at most 256 records and still finds the
    // page just shown without reading it again.
    for (int i = 0; i < 60; ++i)
        grid_->keyDown(VK_NEXT, false, false);
    // Sixty pages of ten rows on from record 1. Over 600 records have passed through, so slots
    // have been reused more than once.
    EXPECT_EQ(page(), range(601, 610));
    const int before = counting_->fieldGets;
    // Back to 591 to 600 and forward again: both pages are among the latest used, so they must
    // still be cached.
    grid_->keyDown(VK_PRIOR, false, false);
    grid_->keyDown(VK_NEXT, false, false);
    EXPECT_EQ(counting_->fieldGets, before);
    EXPECT_EQ(grid_->page().BUFFERVALOR(1, 2).asString(), "Name601");
}

TEST_F(PageTest, RefreshModes) {
    makeGrid(100, 5);
    ASSERT_EQ(page(), range(5, 14));
    // Mode 1: the changed record is read again, the other rows stay cached.
    (*table_).GOTO(8);
    // The change is made in the table behind the grid's back; the cached row 4 still shows the old
    // name until a refresh.
    table_->FIELDPUT(2, "Changed");
    int before = counting_->fieldGets;
    grid_->REFRESH(1);
    // Record 8 is on row 4 of a page that starts at 5. The cursor follows the table's record
    // there, and the four reads are that one row.
    EXPECT_EQ(grid_->page().BUFFERVALOR(4, 2).asString(), "Changed");
    EXPECT_EQ(counting_->fieldGets - before, 4);
    EXPECT_EQ(grid_->page().FILAACTUAL, 4);
    // Mode 3 on the page: the cursor moves, nothing is read.
    table_->GOTO(12);
    before = counting_->fieldGets;
    grid_->REFRESH(3);
    EXPECT_EQ(grid_->page().FILAACTUAL, 8);
    EXPECT_EQ(counting_->fieldGets, before);
    // Mode 3 off the page: the page is read again around the record, keeping the row.
    table_->GOTO(60);
    grid_->REFRESH(3);
    // The cursor was on row 8, so the page starts seven records before the new one: 60 - 7 = 53.
    EXPECT_EQ(page(), range(53, 62));
    EXPECT_EQ(grid_->page().FILAACTUAL, 8);
    // Default mode: everything is read again.
    before = counting_->fieldGets;
    grid_->REFRESH();
    // Ten rows of four fields, although nine of the rows were unchanged.
    EXPECT_EQ(counting_->fieldGets - before, 40);
}

TEST_F(PageTest, BufferValueBeyondTheFilledRowsIsEmpty) {
    makeGrid(3);
    // Row 4 fits in the window but has no record. Both row and column have to be checked before
    // the cache is touched; the last check shows that the final filled row still counts as valid.
    EXPECT_EQ(grid_->page().BUFFERVALOR(4, 1).asString(), "");
    EXPECT_EQ(grid_->page().BUFFERVALOR(1, 9).asString(), "") << "no such column";
    EXPECT_EQ(grid_->page().BUFFERVALOR(3, 2).asString(), "Name3");
}

// ------------------------------------------------------------------------------------------
// Vertical moves

struct MoveCase {
    const char* what;
    int records;
    int startRecord;  // the page starts here ...
    int cursor;       // ... with the cursor on this row
    // The one action under test, run on a grid already placed on its page and row.
    std::function<void(GridCore&)> move;
    std::vector<int64_t> page;
    int cursorAfter;
};

// In the middle of the table the scroll arrows move the page and keep the cursor's row, while the
// keys move the cursor and scroll only at the edge rows. At either end of the table the arrows can
// only move the cursor. A last page reached by paging down keeps its two rows, 11 and 12, and the
// cursor drops from row 5 to 2. One wheel notch, 120, is a row, or a page with Ctrl.
TEST_F(PageTest, VerticalMoves) {
    const MoveCase cases[] = {
        {"top, page up", 100, 1, 3, [](GridCore& g) { g.page().VSCROLL(SB_PAGEUP, 0); },
         range(1, 10), 1},
        {"top, Up key", 100, 1, 3, [](GridCore& g) { g.keyDown(VK_UP, false, false); },
         range(1, 10), 2},
        {"top, up arrow", 100, 1, 3, [](GridCore& g) { g.page().VSCROLL(SB_LINEUP, 1); },
         range(1, 10), 2},
        {"middle, down arrow", 100, 40, 3, [](GridCore& g) { g.page().VSCROLL(SB_LINEDOWN, 1); },
         range(41, 50), 3},
        {"middle, up arrow", 100, 40, 3, [](GridCore& g) { g.page().VSCROLL(SB_LINEUP, 1); },
         range(39, 48), 3},
        {"middle, Down key", 100, 40, 3, [](GridCore& g) { g.keyDown(VK_DOWN, false, false); },
         range(40, 49), 4},
        {"last row, Down key", 100, 40, 10, [](GridCore& g) { g.keyDown(VK_DOWN, false, false); },
         range(41, 50), 10},
        {"first row, Up key", 100, 40, 1, [](GridCore& g) { g.keyDown(VK_UP, false, false); },
         range(39, 48), 1},
        {"end of table, down arrow", 100, 91, 3,
         [](GridCore& g) { g.page().VSCROLL(SB_LINEDOWN, 1); }, range(91, 100), 4},
        {"to the last record from row 1", 100, 40, 1, [](GridCore& g) { g.page().MOVEPTR(4); },
         range(91, 100), 10},
        {"to the last record from row 3", 100, 40, 3, [](GridCore& g) { g.page().MOVEPTR(4); },
         range(98, 100), 3},
        {"to the first record", 100, 40, 5, [](GridCore& g) { g.page().MOVEPTR(3); }, range(1, 10),
         1},
        {"Ctrl+End", 100, 40, 1, [](GridCore& g) { g.keyDown(VK_END, false, true); },
         range(91, 100), 10},
        {"page down near the end", 12, 1, 5, [](GridCore& g) { g.page().VSCROLL(SB_PAGEDOWN, 0); },
         range(11, 12), 2},
        {"page down twice", 12, 1, 5,
         [](GridCore& g) {
             g.page().VSCROLL(SB_PAGEDOWN, 0);
             // The second page down finds no further record and must leave both page and cursor
             // alone.
             g.page().VSCROLL(SB_PAGEDOWN, 0);
         },
         range(11, 12), 2},
        {"page down, page up", 12, 1, 5,
         [](GridCore& g) {
             g.page().VSCROLL(SB_PAGEDOWN, 0);
             // The cursor stays on row 2; its earlier row 5 is not remembered.
             g.page().VSCROLL(SB_PAGEUP, 0);
         },
         range(1, 10), 2},
        {"wheel down", 100, 40, 3, [](GridCore& g) { g.wheel(-120, false); }, range(40, 49), 4},
        {"Ctrl+wheel up", 100, 40, 3, [](GridCore& g) { g.wheel(120, true); }, range(30, 39), 3},
    };
    for (const MoveCase& c : cases) {
        makeGrid(c.records, c.startRecord);
        // Puts the page exactly at startRecord. The cursor is set afterwards, because READPAGE
        // places it as well and would undo the setting.
        ASSERT_TRUE(grid_->page().READPAGE(c.startRecord, 0)) << c.what;
        grid_->page().FILAACTUAL = c.cursor;
        c.move(*grid_);
        EXPECT_EQ(page(), c.page) << c.what;
        EXPECT_EQ(grid_->page().FILAACTUAL, c.cursorAfter) << c.what;
    }
}

// ------------------------------------------------------------------------------------------
// Scroll bar

struct ThumbCase {
    int keys;
    // Thumb position on the bar's own scale, which is the key number only up to 32000 keys.
    int drop;
    int64_t record;
};

// Above 32000 keys a position is scaled: 16000 * 50000 / 32000 = 25000. Both ends must be
// reachable, so 32000 gives the last key and 1 gives the first. With 500 keys a position is the
// key itself, and 0, which is below the range, goes to record 1.
TEST_F(PageTest, ScrollBarScalesAbove32000Keys) {
    const ThumbCase cases[] = {
        {50000, 16000, 25000}, {50000, 32000, 50000}, {50000, 1, 1}, {500, 0, 1}, {500, 250, 250},
    };
    for (const ThumbCase& c : cases) {
        makeGrid(c.keys);
        EXPECT_EQ(view_.range, (std::pair{1, std::min(c.keys, 32000)}));
        grid_->page().VSCROLL(SB_THUMBPOSITION, c.drop);
        EXPECT_EQ(grid_->page().GETCURREC(), c.record) << c.keys << " keys, drop at " << c.drop;
    }
    // The other direction: key 25000 of 50000 stands at 25000 * 32000 / 50000 = 16000.
    makeGrid(50000, 25000);
    ASSERT_EQ(grid_->page().GETCURREC(), 25000);
    grid_->page().AJUSTASCROLL(grid_->page().FILAACTUAL);
    EXPECT_EQ(view_.position, 16000);
}

TEST_F(PageTest, ThumbPositionAtTheEdgesOfTheTable) {
    makeGrid(500);
    grid_->page().AJUSTASCROLL(1);
    EXPECT_EQ(view_.position, 1);
    grid_->page().MOVEPTR(4);
    grid_->page().AJUSTASCROLL(grid_->page().FILAACTUAL);
    EXPECT_EQ(view_.position, 500);
    // One row up from the last record. The thumb moves by exactly one, so the known position of
    // the last key is counted back from.
    grid_->keyDown(VK_UP, false, false);
    grid_->page().AJUSTASCROLL(grid_->page().FILAACTUAL);
    EXPECT_EQ(view_.position, 499);
}

TEST_F(PageTest, KeyCountAndKeyNumberAskedOncePerPage) {
    makeGrid(1000, 500);
    grid_->page().READPAGE(500, 500);
    // Taken after the page read, so the limits below apply to the eight moves alone.
    const int counts = counting_->keyCounts, numbers = counting_->keyNos;
    for (int i = 0; i < 8; ++i) {
        grid_->keyDown(VK_DOWN, false, false);
        grid_->prepareRow(grid_->page().FILAACTUAL);  // what painting the current row does
    }
    // Record 500 is on row 1, and eight moves lead to row 9 of the same page, so 508 can be had by
    // counting rows from one known key number.
    EXPECT_EQ(view_.position, 508);
    EXPECT_LE(counting_->keyCounts - counts, 1);
    EXPECT_LE(counting_->keyNos - numbers, 1);
    grid_->keyDown(VK_NEXT, false, false);  // a new page asks again
    grid_->prepareRow(grid_->page().FILAACTUAL);
    // The page now starts at 510 and the cursor keeps row 9, which gives 518.
    EXPECT_EQ(view_.position, 518);
}

TEST_F(PageTest, SizingAndRowRectangles) {
    makeGrid(50);
    EXPECT_EQ(grid_->page().ROWCOUNT, 10);  // (200 - 18) / 18
    GridRect r;
    // Rows count from 1 to ROWCOUNT; 0 and 11 lie just outside and give no rectangle.
    EXPECT_FALSE(grid_->page().GETROWRECT(0, r));
    EXPECT_FALSE(grid_->page().GETROWRECT(11, r));
    EXPECT_TRUE(grid_->page().GETROWRECT(2, r));
    // Row 2 lies below the header and one row: 18 + 18 = 36, and it ends at 36 + 18 = 54.
    EXPECT_EQ(r, (GridRect{0, 36, 258, 54}));
    EXPECT_EQ(grid_->ANCHURA(), 258 + 3 + 16);
    // The 16 pixels belong to the scroll bar and go with it; the other 3 stay.
    grid_->SISCROLL = false;
    EXPECT_EQ(grid_->ANCHURA(), 258 + 3);
}

}  // namespace
}  // namespace windows::testing
