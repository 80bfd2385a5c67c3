// Keys waiting to go into a tag are sorted into runs as they come and merged when they go in:
// whatever their form, they must come out in key and record order, each as often as it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/cdx_pending.h"

namespace dbf::cdx {
namespace {

using Entry = std::pair<std::string, uint32_t>;

struct PendingCase {
    const char* name;
    int keyLength;
    uint8_t filler;
    size_t count;
    uint32_t maxRec;
    // The key's bytes before the filler that pads it to keyLength.
    std::function<std::string(std::mt19937&)> key;
};

std::string letters(std::mt19937& rng, const std::string& from, int maxLength) {
    std::string s(size_t(rng() % uint32_t(maxLength + 1)), ' ');
    for (char& c : s)
        c = from[rng() % from.size()];
    return s;
}

class PendingKeysTest : public testing::TestWithParam<PendingCase> {};

TEST_P(PendingKeysTest, ComeOutInKeyAndRecordOrderEachAsOftenAsItCame) {
    const PendingCase& c = GetParam();
    std::mt19937 rng(3);
    PendingKeys keys(c.keyLength, c.filler);
    std::vector<Entry> expected;
    for (size_t i = 0; i < c.count; ++i) {
        std::string k = c.key(rng);
        k.resize(size_t(c.keyLength), char(c.filler));
        const uint32_t rec = uint32_t(rng() % uint64_t(c.maxRec) + 1);
        keys.add(reinterpret_cast<const uint8_t*>(k.data()), rec);
        expected.emplace_back(std::move(k), rec);
    }
    ASSERT_EQ(keys.count(), c.count);
    std::sort(expected.begin(), expected.end());
    PendingKeys::Merge merge = keys.merge();
    std::vector<Entry> got;
    uint8_t key[kMaxKeyLength];
    uint32_t rec;
    while (merge.next(key, rec))
        got.emplace_back(std::string(reinterpret_cast<const char*>(key), size_t(c.keyLength)), rec);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "at " << i;
}

const PendingCase kPendingCases[] = {
    // Names made from numbers written to a width, as a program's records give them: every
    // key ends at the same byte, several runs and loose keys.
    {"NamesOfOneWidth", 64, ' ', 100000, 4000000,
     [](std::mt19937& rng) {
         const std::string n = std::to_string(rng() % 4000000);
         return "CLIENTE " + std::string(10 - n.size(), ' ') + n;
     }},
    // Words of any length, blank ones and many alike, with small record numbers.
    {"WordsOfAnyLength", 20, ' ', 70000, 200,
     [](std::mt19937& rng) { return letters(rng, "ABCDEF", 12); }},
    // Bytes below the blank that pads the keys, inside them and at their end: "AB\1" comes
    // before "AB".
    {"BytesBelowTheFiller", 6, ' ', 40000, 70000,
     [](std::mt19937& rng) { return letters(rng, std::string("AB \x01\x1f", 5), 6); }},
    // Numbers padded with zeros, and record numbers of four bytes.
    {"ZeroFilledWithTheHighestRecords", 8, 0, 40000, UINT32_MAX,
     [](std::mt19937& rng) { return letters(rng, std::string("\x00\x01\x7f\x80\xff", 5), 8); }},
    // Keys that come in blocks of their own start, the later ones sorting first: runs begin
    // apart from one another.
    {"BlocksOfTheirOwnStart", 12, ' ', 131072, 131072,
     [n = 0](std::mt19937& rng) mutable {
         return std::string(1, "CA"[n++ / 65536 % 2]) + letters(rng, "0123456789", 8);
     }},
    // One key for every record: only the record numbers tell them apart.
    {"OneKey", 10, ' ', 40000, 1000000, [](std::mt19937&) { return std::string("MISMO"); }},
    // The longest keys, which differ only past a long shared start.
    {"LongestKeys", kMaxKeyLength, ' ', 40000, 100000,
     [](std::mt19937& rng) { return std::string(200, 'x') + letters(rng, "0123456789", 40); }},
};

INSTANTIATE_TEST_SUITE_P(Forms, PendingKeysTest, testing::ValuesIn(kPendingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sorted into runs, a name key among millions keeps about a tenth of its bytes, and its record
// number, close to those of the keys that came with it, two: the more keys wait in the room a
// tag gives them, the fewer times they pass through its leaves.
TEST(PendingKeysRoomTest, NamesWaitInAFewBytesEach) {
    std::mt19937 rng(9);
    PendingKeys keys(64, ' ');
    for (uint32_t rec = 1; rec <= 200000; ++rec) {
        const std::string n = std::to_string(rng() % 4000000);
        std::string k = "CLIENTE " + std::string(10 - n.size(), ' ') + n;
        k.resize(64, ' ');
        keys.add(reinterpret_cast<const uint8_t*>(k.data()), rec);
    }
    EXPECT_LT(keys.charge(), 200000u * 7);
}

}  // namespace
}  // namespace dbf::cdx
