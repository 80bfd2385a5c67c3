// Key positions with deleted records hidden, under an order holding a key for every record:
// the key number, count and positioning taken from the order's entries and the deletion marks
// agree with walking the records one by one (what a filter still does), in a compact index of
// many leaves in either direction and in an index that only walks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dbf/work_area.h"
#include "platform/runtime/settings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/memory_index.h"

namespace dbf {
namespace {

struct Kind {
    const char* name;
    bool memoryIndex;
    bool descending;
};
void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}

class KeyPositionTest : public testing::TableTest, public ::testing::WithParamInterface<Kind> {
  protected:
    static constexpr uint32_t kRecords = 700;  // several leaves of 20-byte keys

    void SetUp() override {
        TableTest::SetUp();
        const auto table = file("MAYOR.DBF");
        WorkArea::create(table, {{"CUENTA", 'C', 20, 0}});
        w.open(table, false);
        if (GetParam().memoryIndex) w.attachIndex(std::make_unique<testing::MemoryIndex>());
        for (uint32_t i = 0; i < kRecords; ++i)
            append(i);
        w.commit();
        w.createOrder("CUENTA", "CUENTA", "", GetParam().descending);
        rt::settings().deleted = true;
    }
    // Keys out of record order, a few equal ones.
    void append(uint32_t i) {
        char key[21];
        std::snprintf(key, sizeof key, "43%06u", (i * 389) % 1000 / 3);
        w.append();
        w.fieldPut("CUENTA", std::string(key));
    }
    void deleteRecord(int64_t r) {
        w.goTo(static_cast<uint32_t>(r));
        w.deleteRecord();
    }
    // Records of the visible keys in the order, walked one by one.
    std::vector<int64_t> visible() {
        std::vector<int64_t> out;
        for (w.goTop(); !w.eof(); w.skip())
            out.push_back(w.recNo());
        return out;
    }
    struct Landing {
        bool ok;
        int64_t recNo;
        bool eof;
        uint64_t keyNo;
        bool operator==(const Landing&) const = default;
    };
    Landing gotoKey(uint64_t n) {
        const bool ok = w.gotoKeyNo(n);
        return {ok, w.recNo(), w.eof(), w.keyNo()};
    }
    // Every position asked of the fast way and of the walk a filter forces.
    void expectAgreesWithTheWalk() {
        const std::vector<int64_t> order = visible();
        const uint64_t count = order.size();
        std::vector<uint64_t> ns{0, 1, 2, count / 2, count - 1, count, count + 1, 1u << 31};
        for (uint64_t n = 1; n <= count; n += 37)
            ns.push_back(n);
        EXPECT_EQ(w.keyCount(), count);
        for (uint64_t n : ns) {
            SCOPED_TRACE("key " + std::to_string(n));
            const Landing fast = gotoKey(n);
            w.setFilter(".T.");
            const Landing walked = gotoKey(n);
            w.clearFilter();
            EXPECT_EQ(fast, walked);
            if (n >= 1 && n <= count) {
                EXPECT_EQ(fast.recNo, order[n - 1]);
                EXPECT_EQ(fast.keyNo, n);
            } else {
                EXPECT_TRUE(fast.eof);
            }
        }
        // A deleted record reached by number has no key position either way.
        for (uint32_t r = 1; r <= w.lastRec(); ++r) {
            w.goTo(r);
            if (!w.deleted()) continue;
            EXPECT_EQ(w.keyNo(), 0u) << r;
            w.setFilter(".T.");
            EXPECT_EQ(w.keyNo(), 0u) << r;
            w.clearFilter();
        }
    }

    WorkArea w;
};

TEST_P(KeyPositionTest, AgreesWithTheWalkWhateverIsDeleted) {
    // Nothing deleted.
    expectAgreesWithTheWalk();
    // The first and last keys of the order, and one record in seven.
    std::vector<int64_t> order = visible();
    deleteRecord(order.front());
    deleteRecord(order.back());
    for (uint32_t r = 3; r <= kRecords; r += 7)
        deleteRecord(r);
    w.commit();
    expectAgreesWithTheWalk();
    // Records appended and deleted that are not yet written.
    for (uint32_t i = 0; i < 3; ++i)
        append(kRecords + i);
    w.deleteRecord();
    expectAgreesWithTheWalk();
    // Everything deleted.
    for (uint32_t r = 1; r <= w.lastRec(); ++r)
        deleteRecord(r);
    expectAgreesWithTheWalk();
    EXPECT_EQ(w.keyCount(), 0u);
    EXPECT_FALSE(w.gotoKeyNo(1));
    EXPECT_TRUE(w.eof());
}

INSTANTIATE_TEST_SUITE_P(Orders, KeyPositionTest,
                         ::testing::Values(Kind{"Ascending", false, false},
                                           Kind{"Descending", false, true},
                                           Kind{"Walking", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dbf
