// The sorter of a tag being built gives every entry back in key order, then record order,
// whether its entries stayed in memory or were merged back from several sorted runs.
#include "platform/dbf/key_sorter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/index.h"

namespace dbf {
namespace {

struct SorterCase {
    const char* name;
    int keyLength;
    size_t memory;  // small enough for several runs, or the default for one
    size_t entries;
    int shared = 0;   // leading bytes every key has alike
    int letters = 4;  // choices for each of the three bytes after them
    // Keys end in a run of one byte of varied length, which may be one of the letters or the
    // shared bytes before it, rather than in blanks and a digit.
    bool runEnds = false;
    // Entries come in blocks of this many whose shared leading bytes differ from block to
    // block, so that each run shares more than all of them do.
    size_t block = 0;
};

class KeySorterTest : public ::testing::TestWithParam<SorterCase> {};

TEST_P(KeySorterTest, GivesEveryEntryInOrder) {
    const SorterCase& c = GetParam();
    std::mt19937 rng(11);
    KeySorter sorter(c.keyLength, c.memory);
    std::vector<std::pair<std::string, uint32_t>> expected;
    for (size_t i = 0; i < c.entries; ++i) {
        // Few distinct keys beyond their first bytes, so that ties go to the record numbers.
        std::string key(size_t(c.keyLength), ' ');
        std::fill_n(key.begin(), c.shared, c.block ? char('Z' - i / c.block % 20) : 'K');
        for (int b = c.shared; b < std::min(c.keyLength, c.shared + 3); ++b)
            key[size_t(b)] = char('A' + rng() % unsigned(c.letters));
        if (c.runEnds) {
            const char ends[] = {' ', '\0', 'K', 'A'};
            const size_t from = rng() % (size_t(c.keyLength) + 1);
            std::fill(key.begin() + std::ptrdiff_t(from), key.end(), ends[rng() % 4]);
        } else {
            key.back() = char('0' + rng() % 2);
        }
        const uint32_t rec = rng() % 100000;
        sorter.add(key, rec);
        expected.emplace_back(key, rec);
    }
    std::sort(expected.begin(), expected.end());
    const uint8_t* key;
    uint32_t rec;
    size_t i = 0;
    for (; sorter.next(key, rec); ++i) {
        ASSERT_LT(i, expected.size());
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(key), size_t(c.keyLength)),
                  expected[i].first);
        ASSERT_EQ(rec, expected[i].second);
    }
    EXPECT_EQ(i, expected.size());
    EXPECT_FALSE(sorter.next(key, rec));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeySorterTest,
    ::testing::Values(SorterCase{"InMemory", 20, KeySorter::kDefaultMemory, 30000},
                      SorterCase{"SeveralRunsLongKeys", 40, 1, 30000},
                      SorterCase{"SeveralRunsShortKeys", 6, 1, 20000}, SorterCase{"Empty", 8, 1, 0},
                      // Ties beyond the bytes compared as numbers.
                      SorterCase{"LongKeysSharedPrefix", 60, KeySorter::kDefaultMemory, 30000, 10},
                      // Groups too large for the sort items.
                      SorterCase{"AlmostOneKey", 12, KeySorter::kDefaultMemory, 200000, 0, 1},
                      // Runs written short: shared leading bytes, repeated last bytes.
                      SorterCase{"SeveralRunsSharedPrefix", 60, 1, 30000, 10},
                      SorterCase{"SeveralRunsShortTail", 12, 1, 20000, 10},
                      SorterCase{"SeveralRunsVariedEnds", 40, 1, 30000, 3, 4, true},
                      SorterCase{"SeveralRunsOneByteKeys", 1, 1, 20000, 0, 4, true},
                      SorterCase{"RunsOfTheirOwnPrefix", 30, 1, 30000, 12, 4, false, 4096}),
    [](const auto& info) { return std::string(info.param.name); });

// The file system refuses the sort's temporary file room (a file size limit, as a full disk
// would): the run that cannot be written is reported, the entries stay, and once there is room
// again every entry comes out, the one whose adding was refused too.
TEST(KeySorter, EntriesWhoseRunCannotBeWrittenAreKept) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    std::mt19937 rng(4);
    KeySorter sorter(12, 64 * 1024);
    std::vector<std::pair<std::string, uint32_t>> added;
    auto add = [&](uint32_t r) {
        std::string k = "430" + std::to_string(rng() % 1000000000);
        k.resize(12, ' ');
        added.emplace_back(k, r);
        sorter.add(k, r);
    };
    for (uint32_t r = 1; r <= 5000; ++r)
        add(r);  // a run written
    int refused = 0;
    rlimit tight = before;
    tight.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    for (uint32_t r = 5001; r <= 10000; ++r) {
        try {
            add(r);
        } catch (const IndexError&) {
            ++refused;
        }
    }
    EXPECT_THROW(sorter.finish(), IndexError);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_GT(refused, 0);
    for (uint32_t r = 10001; r <= 15000; ++r)
        add(r);
    std::sort(added.begin(), added.end());
    std::vector<std::pair<std::string, uint32_t>> got;
    const uint8_t* key;
    uint32_t rec;
    while (sorter.next(key, rec))
        got.emplace_back(std::string(reinterpret_cast<const char*>(key), 12), rec);
    EXPECT_EQ(got, added);
}

// A sort given less memory than its least buffer (4,096 entries) says, once it has written a
// run, that it holds that buffer, as it did while gathering it: what keys waiting to go into a
// tag take is counted against the index cache.
TEST(KeySorter, HoldsItsBufferOnceARunIsWritten) {
    constexpr int kLen = 30;
    KeySorter sorter(kLen, 1024);
    size_t gathered = 0;
    for (uint32_t r = 1; r <= 5000; ++r) {
        sorter.add(std::string(kLen, char('A' + r % 26)), r);
        if (r == 4000) gathered = sorter.memoryHeld();  // no run yet
    }
    EXPECT_GE(gathered, 4000u * kLen);
    EXPECT_GE(sorter.memoryHeld(), gathered);
}

TEST(KeySorter, RefusesAKeyOfAnotherLength) {
    KeySorter sorter(10);
    EXPECT_THROW(sorter.add("short", 1), IndexError);
}

}  // namespace
}  // namespace dbf
