// Indexes Harbour's DBFCDX wrote (tests/fixtures/harbour_cdx, made by make.prg there): Harbour
// keeps its header and page lengths and "RCHB" in bytes 16 to 23 of the index header, which
// FoxPro leaves reserved. Each opens read-only, shared and exclusive, walks every tag in key
// order, takes a change where it may write, keeps Harbour's bytes and checks clean.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dbf/work_area.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"

namespace dbf {
namespace {

using testing::readBytes;
using testing::TableTest;

enum class Mode { ReadOnly, Shared, Exclusive };

struct Made {
    const char* table;
    uint32_t records;
};

class HarbourIndexTest : public TableTest {
  protected:
    // The fixture's table and index, copied into the test's folder.
    std::filesystem::path copy(const std::string& table) {
        const char* source = std::getenv("SUITE_SOURCE_DIR");
        const std::filesystem::path from =
            std::filesystem::path(source ? source : ".") / "tests/fixtures/harbour_cdx";
        for (const char* ext : {".DBF", ".CDX"})
            std::filesystem::copy_file(from / (table + ext), file(table + ext));
        return file(table + ".DBF");
    }

    // Every tag walked from first to last: each record once, in the tag's order.
    static void walkEveryTag(WorkArea& w, uint32_t records) {
        ASSERT_EQ(w.lastRec(), records);
        ASSERT_GE(w.orderCount(), 2);
        for (int order = 1; order <= w.orderCount(); ++order) {
            SCOPED_TRACE(w.orderName(order));
            w.setOrder(order);
            uint32_t walked = 0;
            std::string before;
            for (w.goTop(); !w.eof(); w.skip()) {
                ++walked;
                if (w.orderName(order) != "NAME") continue;
                const std::string name = rt::rTrim(w.fieldGet("NAME").asString());
                EXPECT_LE(before, name);
                before = name;
            }
            EXPECT_EQ(walked, records);
        }
    }
};

TEST_F(HarbourIndexTest, EveryIndexHarbourWroteOpensInEveryModeWalksAndChecksClean) {
    const Made made[] = {{"CREATED", 8}, {"REINDEXED", 8}, {"PACKED", 6}, {"TAGADDED", 8}};
    for (const Made& m : made) {
        for (const Mode mode : {Mode::ReadOnly, Mode::Shared, Mode::Exclusive}) {
            SCOPED_TRACE(std::string(m.table) + " mode " + std::to_string(int(mode)));
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            const auto table = copy(m.table);
            const auto cdx = file(std::string(m.table) + ".CDX");
            const std::string harbours = readBytes(cdx).substr(16, 8);
            ASSERT_EQ(harbours.substr(4), "RCHB");
            {
                WorkArea w;
                w.open(table, mode != Mode::Exclusive, mode == Mode::ReadOnly);
                walkEveryTag(w, m.records);
                if (mode != Mode::ReadOnly) {
                    // A key moved: Harbour's bytes stay as they are.
                    w.setOrder("NAME");
                    w.goTop();
                    if (mode == Mode::Shared) {
                        ASSERT_TRUE(w.rlock());
                    }
                    w.fieldPut("NAME", "Zamora");
                    w.commit();
                    walkEveryTag(w, m.records);
                }
            }
            EXPECT_EQ(readBytes(cdx).substr(16, 8), harbours);
            EXPECT_EQ(testing::dbfcheckProblems(table), "");
        }
    }
}

}  // namespace
}  // namespace dbf
