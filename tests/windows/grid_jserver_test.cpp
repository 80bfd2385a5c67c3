// The grid over a real table under an index order, with deleted records hidden among the
// rows: pages, moves, the scroll bar and refreshes must all step over them; and the gridpage
// tool prints the same page.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "data/jtable.h"
#include "data/table_def.h"
#include "tests/data/data_test_support.h"
#include "tests/windows/grid_test_support.h"

namespace windows::testing {
namespace {

// Builds the table, its index order and the grid by hand, so that the rows come from the real
// server and not from a table in memory. The grid gets plain pointers to the table and the owner.
class GridTableTest : public data::testing::DataTest {
  public:
    void SetUp() override {
        DataTest::SetUp();
        makeCompanyTable(2);
        table_ = std::make_unique<data::JTABLE>(*data::findTableByNumber(2));
        // Names sort backwards against the record numbers.
        for (int i = 1; i <= 30; ++i) {
            ASSERT_TRUE(table_->APPEND());
            // Record i gets the name C(31 - i): record 1 is C30 and record 30 is C01. A page in
            // name order thus counts down in record numbers, and cannot be mistaken for one in
            // record order.
            table_->put("NUMERO", i);
            table_->put("NOMBRE", "C" + rt::strZero(31 - i, 2));
        }
        // Four of the thirty go, so 26 keys remain. Three of them are neighbours, which makes a
        // move step over a run of deleted records and not just one.
        for (int gone : {26, 25, 24, 15}) {
            table_->GOTO(gone);
            table_->DELETE();
        }
        table_->SETORDER(2);  // NOMBRE
        table_->GOTOP();
        grid_ = std::make_unique<GridCore>(view_);
        grid_->INIT();
        grid_->setOwner(&owner_);
        defs_ = rt::Value::array({rt::Value::array({rt::Symbol{"NUMERO"}, 3, 5, "N", 3}),
                                  rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 10, "Nombre", 0})});
        // SETUP ties the grid to the table and the columns; the page is there to read once
        // SETUPSIZE has followed.
        grid_->SETUP(table_.get(), defs_, rt::Value());
        grid_->SETUPSIZE();
    }
    // The grid goes first because it points to the table, and the table goes before the base class
    // clears up the data.
    void TearDown() override {
        grid_.reset();
        table_.reset();
        DataTest::TearDown();
    }
    std::vector<int64_t> page() const {
        std::vector<int64_t> out;
        for (int r = 1; r <= grid_->page().FILASPAGINA; ++r)
            out.push_back(grid_->page().RECNOFILA(r));
        return out;
    }

    FakeView view_;
    RecordingOwner owner_;
    std::unique_ptr<data::JTABLE> table_;
    std::unique_ptr<GridCore> grid_;
    rt::Value defs_;
};

// Row 5 is record 23, after 27, with the name C(31 - 23) = C08; the next page goes from 16 to 14.
// The last page is filled from the end backwards, so it repeats 10 to 7. Up from its last row
// reaches record 2, the 25th key of 26. Dropping the thumb on 5 counts shown keys only: 30, 29,
// 28, 27, 23.
TEST_F(GridTableTest, PagesStepOverDeletedRecords) {
    EXPECT_EQ(page(), (std::vector<int64_t>{30, 29, 28, 27, 23, 22, 21, 20, 19, 18}));
    EXPECT_EQ(grid_->page().BUFFERVALOR(5, 2).asString(), "C08");
    EXPECT_EQ(view_.range, (std::pair{1, 26}));
    grid_->keyDown(VK_NEXT, false, false);
    EXPECT_EQ(page(), (std::vector<int64_t>{17, 16, 14, 13, 12, 11, 10, 9, 8, 7}));
    grid_->page().MOVEPTR(4);
    EXPECT_EQ(page(), (std::vector<int64_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(grid_->page().FILAACTUAL, 10);
    grid_->keyDown(VK_UP, false, false);
    grid_->prepareRow(grid_->page().FILAACTUAL);
    EXPECT_EQ(view_.position, 25) << "key number of record 2 among the 26 shown";
    EXPECT_EQ(table_->RECNO(), 2);
    grid_->page().VSCROLL(SB_THUMBPOSITION, 5);
    EXPECT_EQ(grid_->page().GETCURREC(), 23) << "the fifth key";
}

// The thumb follows from what the grid knows of the page (first record, last record, keys
// skipped, key dropped on) instead of asking the server at every move: after any sequence of
// moves it must stand where the server's own key number puts it.
TEST_F(GridTableTest, ThumbStandsOnTheServersKeyNumberAfterAnyMoves) {
    // The wrapper counts what the grid asks of the server. The checks below go to table_ directly,
    // so their own key number requests are not counted.
    CountingTable counting(*table_);
    grid_->PONDB(&counting);
    grid_->REFRESH();
    // A fixed seed gives the same moves in each run, so a failing step can be repeated.
    std::mt19937 rng(3);
    // The thumb drops run from 0 to 27 while the keys run from 1 to 26, so both ends are overshot
    // now and then.
    const std::function<void()> moves[] = {
        [&] { grid_->keyDown(VK_DOWN, false, false); },
        [&] { grid_->keyDown(VK_UP, false, false); },
        [&] { grid_->keyDown(VK_NEXT, false, false); },
        [&] { grid_->keyDown(VK_PRIOR, false, false); },
        [&] { grid_->keyDown(VK_END, false, true); },
        [&] { grid_->keyDown(VK_HOME, false, true); },
        [&] { grid_->page().VSCROLL(SB_LINEDOWN, 1); },
        [&] { grid_->page().VSCROLL(SB_LINEUP, 1); },
        [&] { grid_->page().VSCROLL(SB_THUMBPOSITION, static_cast<int>(rng() % 28)); },
    };
    for (int step = 0; step < 300; ++step) {
        const size_t m = rng() % std::size(moves);
        moves[m]();
        // The thumb is placed when the current row is prepared, not by the move itself. The GOTO
        // that follows goes to the grid's own current record, so the check does not pull the table
        // away from under it.
        grid_->prepareRow(grid_->page().FILAACTUAL);
        table_->GOTO(grid_->page().GETCURREC());
        ASSERT_EQ(view_.position, table_->ORDERKEYNO()) << "step " << step << " move " << m;
    }
    EXPECT_LT(counting.keyNos, 30) << "key numbers are known from the moves, mostly";
    EXPECT_LE(counting.keyCounts, 1);
}

// The record that followed the deleted one in name order, 27, takes over both row 3 and the
// cursor. Record 17 fills the row freed at the bottom, and the range drops from 26 to 25.
TEST_F(GridTableTest, RefreshAfterTheCurrentRecordWasDeleted) {
    grid_->page().FILAACTUAL = 3;  // record 28
    table_->GOTO(28);
    table_->DELETE();
    grid_->REFRESH();
    EXPECT_EQ(page(), (std::vector<int64_t>{30, 29, 27, 23, 22, 21, 20, 19, 18, 17}));
    EXPECT_EQ(grid_->page().GETCURREC(), 27);
    EXPECT_EQ(view_.range, (std::pair{1, 25}));
}

TEST_F(GridTableTest, GridPageToolPrintsThePage) {
    const std::string file = companyFile("Clientes.dbf").string();
    // The tool is another process that opens the same file, so the grid and then the table are let
    // go before it runs.
    grid_.reset();
    table_.reset();
    const std::string tool = std::string(std::getenv("SUITE_BINARY_DIR")) + "/tools/gridpage";
    const auto result = dbf::testing::run(tool + " " + file + " --order NOMBRE --rows 3 --goto 22");
    ASSERT_EQ(result.status, 0) << result.output;
    // The mark > stands on the record asked for. Record 22 is C(31 - 22) = C09, and the next row
    // is 21, so the tool follows the name order too.
    EXPECT_NE(result.output.find(">    22 | 22 | C09 |"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("     21 | 21 | C10 |"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("    25 |"), std::string::npos) << "deleted records stay hidden";
    const auto bad = dbf::testing::run(tool + " " + file + " --rows 0");
    EXPECT_NE(bad.status, 0);
}

}  // namespace
}  // namespace windows::testing
