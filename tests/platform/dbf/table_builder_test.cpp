// Replacing a table whole (pack, zap, a rewrite) with the process killed before any change to
// the files: the old table or the new one is there, each with its own memos and index.
#include "platform/dbf/table_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"

namespace dbf {
namespace {

namespace fs = std::filesystem;

class TableBuilderTest : public testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        table_ = file("Notas.dbf");
        WorkArea::create(table_, {{"NUMERO", 'N', 5, 0}, {"NOTAS", 'M', 4, 0}});
        WorkArea w;
        w.open(table_, false, false);
        w.createOrder("NUMERO", "NUMERO");
        w.createOrder("NOTAS", "LEFT(NOTAS,12)");
        for (int i = 1; i <= 60; ++i) {
            w.append();
            w.fieldPut("NUMERO", double(i));
            w.fieldPut("NOTAS", "nota " + std::to_string(i) + std::string(size_t(i * 3), '-'));
            if (i % 4 == 0) w.deleteRecord();
        }
        w.close();
        fs::create_directories(dir_ / "pristine");
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.is_regular_file()) fs::copy(e.path(), dir_ / "pristine" / e.path().filename());
        before_ = testing::tableState(table_);
    }
    void reset() {
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.is_regular_file()) fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(dir_ / "pristine"))
            fs::copy(e.path(), dir_ / e.path().filename());
    }
    void withTable(const std::function<void(WorkArea&)>& change) {
        WorkArea w;
        w.open(table_, false, false);
        change(w);
        w.close();
    }

    testing::FaultyDisk quiet_;  // counts nothing, spares the real disk its syncs
    fs::path table_;
    std::string before_;
};

// Writes new content with different memos through the builder of rewrites.
void rewrite(const fs::path& table) {
    rewriteTable(table, {}, [](WorkArea& w) {
        for (int i = 1; i <= 25; ++i) {
            w.append();
            w.fieldPut("NUMERO", double(100 - i));
            w.fieldPut("NOTAS", "reescrita " + std::to_string(i));
        }
    });
}

TEST_F(TableBuilderTest, KilledAtAnyStepTheOldOrTheNewTableIsThereWithItsMemos) {
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"pack", [&] { withTable([](WorkArea& w) { w.pack(); }); }},
        {"zap", [&] { withTable([](WorkArea& w) { w.zap(); }); }},
        {"rewrite", [&] { rewrite(table_); }},
    };
    for (const auto& [what, job] : cases) {
        reset();
        job();
        const std::string after = testing::tableState(table_);
        ASSERT_NE(after, before_) << what;
        EXPECT_EQ(testing::dbfcheckProblems(table_), "") << what;
        bool sawBefore = false, sawAfter = false;
        uint64_t n = 1;
        for (;; ++n) {
            reset();
            if (!testing::runKilledBefore(n, job)) break;
            const std::string now = testing::tableState(table_);
            sawBefore |= now == before_;
            sawAfter |= now == after;
            EXPECT_TRUE(now == before_ || now == after) << what << ", killed before change " << n;
            EXPECT_EQ(testing::dbfcheckProblems(table_), "") << what << " " << n;
            // Only new files of an unfinished build may stay; the next build removes them.
            for (const auto& e : fs::directory_iterator(dir_)) {
                const std::string name = e.path().filename().string();
                if (e.is_regular_file()) {
                    EXPECT_TRUE(name.starts_with("Notas.") || name.starts_with("~Notas."))
                        << what << " " << n << ": left " << name;
                }
            }
            if (HasFailure()) return;
        }
        EXPECT_TRUE(sawBefore && sawAfter) << what << " after " << n << " changes";
        // A build after a killed one works and leaves nothing beside the table.
        job();
        EXPECT_EQ(testing::tableState(table_), after) << what;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4)
            << what;  // the table, its memo, its index and the pristine folder
    }
}

// The disk full at every write that grows a file, from the first byte of the new table to the
// swap plan: the replacement fails, the old table stands, and nothing of the failed build stays
// beside it for the next run to clear (no new table under its "~" name, no swap plan).
TEST_F(TableBuilderTest, AFullDiskLeavesTheOldTableAndNothingBesideIt) {
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"pack", [&] { withTable([](WorkArea& w) { w.pack(); }); }},
        {"rewrite", [&] { rewrite(table_); }},
    };
    for (const auto& [what, job] : cases) {
        reset();
        std::vector<uint64_t> steps;
        {
            testing::FaultyDisk counting;
            job();
            steps = counting.peakSteps();
        }
        ASSERT_FALSE(steps.empty()) << what;
        for (size_t i = 0; i < steps.size(); ++i) {
            const uint64_t room = i == 0 ? 0 : steps[i - 1];
            reset();
            {
                testing::FaultyDisk full(0, room);
                EXPECT_THROW(job(), rt::RuntimeError) << what << " with room " << room;
            }
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir_))
                if (e.is_regular_file()) names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"Notas.cdx", "Notas.dbf", "Notas.fpt"}))
                << what << " with room " << room;
            EXPECT_EQ(testing::tableState(table_), before_) << what << " with room " << room;
            if (HasFailure()) return;
        }
    }
}

TEST_F(TableBuilderTest, ATableInUseIsNotReplaced) {
    WorkArea holder;
    holder.open(table_, true, true);
    try {
        rewrite(table_);
        ADD_FAILURE() << "replaced a table another had open";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().osCode, rt::kOsSharingViolation);
    }
    holder.close();
    EXPECT_EQ(testing::tableState(table_), before_);
    EXPECT_FALSE(fs::exists(file("~Notas.dbf")));
}

TEST_F(TableBuilderTest, PackKeepsTheHeaderOtherProgramsWrote) {
    // Byte 29 (code page mark) and the reserved bytes other programs use stay as they were.
    std::string bytes = testing::readBytes(table_);
    bytes[29] = '\x03';
    bytes[12] = 'Z';
    testing::writeBytes(table_, bytes);
    withTable([](WorkArea& w) { w.pack(); });
    const std::string packed = testing::readBytes(table_);
    EXPECT_EQ(packed[29], '\x03');
    EXPECT_EQ(packed[12], 'Z');
    EXPECT_EQ(testing::dbfcheckProblems(table_), "");
}

}  // namespace
}  // namespace dbf
