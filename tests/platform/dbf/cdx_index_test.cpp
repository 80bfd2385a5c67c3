// Behaviour of our CDX index: encodings, bulk build, navigation, seeks, maintenance against a
// model, descending tags, tag replacement and reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/runtime/error.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/platform/dbf/mdx_fixture.h"

namespace dbf {
namespace {

using testing::ScratchDir;
using Entry = std::pair<std::string, uint32_t>;

std::vector<Entry> walk(IndexTag& tag) {
    std::vector<Entry> out;
    for (uint32_t r = tag.first(); r != 0; r = tag.next())
        out.emplace_back(tag.current().key, r);
    return out;
}

std::vector<Entry> walkBack(IndexTag& tag) {
    std::vector<Entry> out;
    for (uint32_t r = tag.last(); r != 0; r = tag.prev())
        out.emplace_back(tag.current().key, r);
    std::reverse(out.begin(), out.end());
    return out;
}

std::string randomWord(std::mt19937& rng, int maxLen) {
    std::uniform_int_distribution<int> len(0, maxLen), ch('A', 'F');
    std::string s(size_t(len(rng)), ' ');
    for (char& c : s)
        c = char(ch(rng));
    return s;
}

TagInfo charTag(const std::string& name, int len, bool descending = false) {
    TagInfo t;
    t.name = name;
    t.keyExpr = "UPPER(" + name + ")";
    t.keyLength = len;
    t.keyType = 'C';
    t.descending = descending;
    return t;
}

TEST(CdxKeys, NumberEncodingKeepsOrder) {
    const std::vector<double> values{-1e300, -12345.5, -1, -0.25, -1e-300, 0,
                                     1e-300, 0.25,     1,  2,     12345.5, 1e300};
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LT(encodeCdxNumber(values[i - 1]), encodeCdxNumber(values[i])) << values[i];
    EXPECT_EQ(encodeCdxNumber(-0.0), encodeCdxNumber(0.0));
    EXPECT_EQ(encodeCdxNumber(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
    EXPECT_EQ(encodeCdxNumber(-1.0), std::string("\x40\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));
    EXPECT_EQ(encodeCdxDate(2451545), encodeCdxNumber(2451545.0));
    EXPECT_EQ(encodeCharKey("AB", 4), "AB  ");
    EXPECT_EQ(encodeCharKey("ABCDEF", 4), "ABCD");
}

class CdxTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::filesystem::path table = dir / "clientes.dbf";

    void singleInsertsAndRemovalsMatchAModel() {
        std::mt19937 rng(11);
        std::set<Entry> model;
        std::vector<Entry> live;
        auto file = createStructuralIndex(table);
        file->createTag(charTag("NOMBRE", 20), {});
        const uint64_t emptySize = std::filesystem::file_size(file->path());
        for (int round = 0; round < 3; ++round) {
            IndexTag* tag = file->tags()[0];
            for (int op = 0; op < 15000; ++op) {
                if (live.empty() || rng() % 3 != 0) {
                    Entry e{encodeCharKey(randomWord(rng, 12), 20), uint32_t(rng() % 5000 + 1)};
                    tag->insert(e.first, e.second);
                    if (model.insert(e).second) live.push_back(e);
                } else {
                    size_t i = rng() % live.size();
                    tag->remove(live[i].first, live[i].second);
                    model.erase(live[i]);
                    live[i] = live.back();
                    live.pop_back();
                }
            }
            const std::vector<Entry> expected(model.begin(), model.end());
            ASSERT_EQ(walk(*tag), expected) << "round " << round;
            ASSERT_EQ(tag->keyCount(), expected.size());
            file->flush();
            file = openStructuralIndex(table, false, false);
            ASSERT_EQ(walk(*file->tags()[0]), expected) << "reopened, round " << round;
        }
        // Emptying the tag frees its pages; filling it again reuses them.
        IndexTag* tag = file->tags()[0];
        for (const Entry& e : live)
            tag->remove(e.first, e.second);
        EXPECT_EQ(tag->first(), 0u);
        EXPECT_EQ(tag->keyCount(), 0u);
        file->flush();
        const uint64_t fullSize = std::filesystem::file_size(file->path());
        for (const Entry& e : live)
            tag->insert(e.first, e.second);
        file->flush();
        // The shape of the new tree follows the order of the keys, so a page or two more may be
        // needed; without reuse the file would grow by the whole tree.
        EXPECT_LE(std::filesystem::file_size(file->path()), fullSize + fullSize / 20);
        EXPECT_GT(fullSize, emptySize);
    }
};

TEST_F(CdxTest, BulkBuildWalksInKeyThenRecordOrderAfterReopen) {
    std::mt19937 rng(7);
    std::vector<IndexEntry> entries;
    std::vector<Entry> model;
    for (uint32_t r = 1; r <= 20000; ++r) {
        std::string k = encodeCharKey(randomWord(rng, 6), 12);  // many duplicates and blanks
        entries.push_back({k, r});
        model.emplace_back(k, r);
    }
    std::sort(model.begin(), model.end());
    {
        auto file = createStructuralIndex(table);
        ASSERT_TRUE(file);
        file->createTag(charTag("NOMBRE", 12), entries);
    }
    auto file = openStructuralIndex(table, false, false);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->tags().size(), 1u);
    IndexTag& tag = *file->tags()[0];
    EXPECT_EQ(tag.info().name, "NOMBRE");
    EXPECT_EQ(tag.info().keyExpr, "UPPER(NOMBRE)");
    EXPECT_EQ(walk(tag), model);
    EXPECT_EQ(walkBack(tag), model);
    EXPECT_EQ(tag.keyCount(), model.size());
    for (uint64_t n : {1ull, 2ull, 777ull, 19999ull, 20000ull}) {
        ASSERT_EQ(tag.gotoKeyNo(n), model[n - 1].second);
        EXPECT_EQ(tag.keyNo(), n);
    }
    EXPECT_EQ(tag.gotoKeyNo(20001), 0u);
}

TEST_F(CdxTest, SeekFindsFirstKeyBeginningWithThePartialKey) {
    auto file = createStructuralIndex(table);
    std::vector<IndexEntry> entries;
    const std::vector<std::string> codes{"4300001", "4300003", "4290009", "4310000",
                                         "430",     "5720001", "4300003"};
    for (size_t i = 0; i < codes.size(); ++i)
        entries.push_back({encodeCharKey(codes[i], 12), uint32_t(i + 1)});
    IndexTag& tag = *file->createTag(charTag("CUENTA", 12), entries);
    EXPECT_EQ(tag.seek("430"), 5u);  // "430" alone sorts first
    EXPECT_EQ(tag.next(), 1u);
    EXPECT_EQ(tag.seek("4300003"), 2u);  // equal keys: lowest record first
    EXPECT_EQ(tag.next(), 7u);
    EXPECT_EQ(tag.seek(encodeCharKey("4300003", 12)), 2u);
    // Not found: soft position on the next key.
    EXPECT_EQ(tag.seek("4305"), 0u);
    EXPECT_EQ(tag.current().recNo, 4u);
    EXPECT_EQ(tag.seek("9"), 0u);
    EXPECT_EQ(tag.current().recNo, 0u);
    EXPECT_TRUE(tag.locate(encodeCharKey("4300003", 12), 7));
    EXPECT_FALSE(tag.locate(encodeCharKey("4300003", 12), 6));
}

// With the cache's default limit, and with one so small that nodes leave it at every change
// (the nodes kept at hand for each step down then point at pages that left or came back).
TEST_F(CdxTest, SingleInsertsAndRemovalsMatchAModel) {
    for (const size_t limit : {indexCacheLimit(), size_t(16 * 1024)}) {
        SCOPED_TRACE(limit);
        const size_t before = indexCacheLimit();
        setIndexCacheLimit(limit);
        singleInsertsAndRemovalsMatchAModel();
        setIndexCacheLimit(before);
        if (HasFatalFailure()) return;
    }
}

// Keys go into the tree together, some while the disk is full: the write that fails is
// reported, and once there is room again no key is missing and none is there twice. Keys in
// random order wait to go in together; keys in ascending order go in one by one.
TEST_F(CdxTest, KeysThatMeetAFullDiskGoInOnceThereIsRoom) {
    for (const bool ascending : {false, true}) {
        SCOPED_TRACE(ascending ? "ascending" : "random");
        const size_t before = indexCacheLimit();
        setIndexCacheLimit(32 * 1024);  // pages are written as the keys go in
        std::mt19937 rng(5);
        std::set<Entry> model;
        auto file = createStructuralIndex(table);
        IndexTag* tag = file->createTag(charTag("NOMBRE", 20), {});
        int failures = 0;
        {
            testing::FaultyDisk full(0, 20 * 1024);
            for (uint32_t r = 1; r <= 4000; ++r) {
                const std::string word = randomWord(rng, ascending ? 10 : 16);
                Entry e{encodeCharKey(ascending ? std::to_string(100000 + r) + word : word, 20), r};
                model.insert(e);
                try {
                    tag->insert(e.first, e.second);
                } catch (const rt::RuntimeError&) {
                    ++failures;
                }
            }
            EXPECT_ANY_THROW(file->flush());
        }
        setIndexCacheLimit(before);
        EXPECT_GT(failures, 0);
        file->flush();
        const std::vector<Entry> expected(model.begin(), model.end());
        EXPECT_EQ(walk(*tag), expected);
        file = openStructuralIndex(table, false, false);
        EXPECT_EQ(walk(*file->tags()[0]), expected);
    }
}

// A reopened index's nodes are decoded from their pages; every change to one, a separator of
// an interior node too, must reach the file and not be taken back from the page it came from.
TEST_F(CdxTest, ChangesToReopenedNodesReachTheFile) {
    std::vector<IndexEntry> entries;
    for (uint32_t r = 1; r <= 3000; ++r)
        entries.push_back({encodeCharKey("K" + std::to_string(100000 + r * 2), 12), r});
    createStructuralIndex(table)->createTag(charTag("CLAVE", 12), entries);
    {
        auto file = openStructuralIndex(table, false, false);
        IndexTag* tag = file->tags()[0];
        // Each goes last in some leaf, so the separators above it change.
        for (uint32_t r = 1; r <= 3000; r += 7)
            tag->insert(encodeCharKey("K" + std::to_string(100000 + r * 2 + 1), 12), 5000 + r);
    }
    auto file = openStructuralIndex(table, false, true);
    IndexTag* tag = file->tags()[0];
    for (uint32_t r = 1; r <= 3000; r += 7)
        ASSERT_EQ(tag->seek(encodeCharKey("K" + std::to_string(100000 + r * 2 + 1), 12)), 5000 + r);
    for (const IndexEntry& e : entries)
        ASSERT_EQ(tag->seek(e.key), e.recNo);
}

TEST_F(CdxTest, NumericTagOrdersNegativeNumbersFirst) {
    auto file = createStructuralIndex(table);
    TagInfo info;
    info.name = "IMPORTE";
    info.keyExpr = "IMPORTE";
    info.keyType = 'N';
    info.keyLength = 8;
    const std::vector<double> values{3.5, -2, 0, -1000.25, 1e6, -0.5, 2};
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < values.size(); ++i)
        entries.push_back({encodeCdxNumber(values[i]), uint32_t(i + 1)});
    IndexTag& tag = *file->createTag(info, entries);
    std::vector<uint32_t> order;
    for (uint32_t r = tag.first(); r; r = tag.next())
        order.push_back(r);
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 2, 6, 3, 7, 1, 5}));
    EXPECT_EQ(tag.seek(encodeCdxNumber(2)), 7u);
    tag.insert(encodeCdxNumber(-5), 8);
    EXPECT_EQ(tag.gotoKeyNo(2), 8u);
}

TEST_F(CdxTest, DescendingTagWalksFromTheHighestKey) {
    auto file = createStructuralIndex(table);
    std::vector<IndexEntry> entries;
    const std::vector<std::string> names{"B", "A", "C", "B", "D"};
    for (size_t i = 0; i < names.size(); ++i)
        entries.push_back({encodeCharKey(names[i], 4), uint32_t(i + 1)});
    IndexTag& tag = *file->createTag(charTag("CLIENTE", 4, true), entries);
    const std::vector<Entry> expected{
        {"D   ", 5}, {"C   ", 3}, {"B   ", 4}, {"B   ", 1}, {"A   ", 2}};
    EXPECT_EQ(walk(tag), expected);
    EXPECT_EQ(walkBack(tag), expected);
    EXPECT_EQ(tag.seek("B"), 4u);
    EXPECT_EQ(tag.keyNo(), 3u);
    EXPECT_EQ(tag.seek("BB"), 0u);  // soft: the next key in walk order
    EXPECT_EQ(tag.current().recNo, 4u);
    EXPECT_EQ(tag.gotoKeyNo(1), 5u);
    tag.insert(encodeCharKey("E", 4), 6);
    EXPECT_EQ(tag.first(), 6u);
    EXPECT_TRUE(file->tags()[0]->info().descending);
}

TEST_F(CdxTest, TagsKeepCreationOrderAndAReplacedTagTakesItsNewDefinition) {
    auto file = createStructuralIndex(table);
    for (const char* name : {"ZETA", "ALFA", "MEDIO"})
        file->createTag(charTag(name, 10), {{encodeCharKey(name, 10), 1}});
    TagInfo replaced = charTag("ALFA", 30);
    replaced.forExpr = "!DELETED()";
    file->createTag(replaced, {{encodeCharKey("X", 30), 9}});
    file->removeTag("medio");
    file.reset();
    auto reopened = openStructuralIndex(table, false, true);
    ASSERT_TRUE(reopened->readOnly());
    auto tags = reopened->tags();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->info().name, "ZETA");
    EXPECT_EQ(tags[1]->info().name, "ALFA");
    EXPECT_EQ(tags[1]->info().keyLength, 30);
    EXPECT_EQ(tags[1]->info().forExpr, "!DELETED()");
    EXPECT_EQ(tags[1]->first(), 9u);
    EXPECT_THROW(tags[0]->insert(encodeCharKey("Q", 10), 2), IndexError);
}

TEST_F(CdxTest, LongKeysSplitAndMergeAcrossManyPages) {
    for (int len : {133, 240}) {
        auto file = createStructuralIndex(table);
        IndexTag* tag = file->createTag(charTag("LARGO", len), {});
        std::set<Entry> model;
        std::mt19937 rng{uint32_t(len)};
        for (uint32_t r = 1; r <= 3000; ++r) {
            std::string k = encodeCharKey(
                randomWord(rng, 3) + std::string(size_t(len / 2), 'x') + randomWord(rng, 5), len);
            tag->insert(k, r);
            model.insert({k, r});
        }
        for (uint32_t r = 1; r <= 3000; r += 2) {
            auto it = std::find_if(model.begin(), model.end(),
                                   [r](const Entry& e) { return e.second == r; });
            tag->remove(it->first, it->second);
            model.erase(it);
        }
        file->flush();
        file = openStructuralIndex(table, false, false);
        EXPECT_EQ(walk(*file->tags()[0]), std::vector<Entry>(model.begin(), model.end())) << len;
    }
}

// Keys waiting to go in go in together in key order, most of them into the leaf the key before
// went to; a batch into a grown tree splits leaves and interior nodes on the way, and every key
// must still be found from the root and on the chain of leaves.
TEST_F(CdxTest, KeysGoingInTogetherSplitNodesAtEveryLevel) {
    for (int len : {20, 133}) {
        SCOPED_TRACE(len);
        auto file = createStructuralIndex(table);
        IndexTag* tag = file->createTag(charTag("NOMBRE", len), {});
        std::set<Entry> model;
        std::mt19937 rng{uint32_t(len)};
        uint32_t recNo = 0;
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 2000; ++i) {
                Entry e{encodeCharKey(randomWord(rng, 12), len), ++recNo};
                tag->insert(e.first, e.second);
                model.insert(e);
            }
            const std::vector<Entry> expected(model.begin(), model.end());
            ASSERT_EQ(walk(*tag), expected) << "round " << round;
            ASSERT_EQ(walkBack(*tag), expected) << "round " << round;
            for (const Entry& e : expected)
                ASSERT_TRUE(tag->locate(e.first, e.second)) << e.first << " " << e.second;
        }
        file->flush();
        file = openStructuralIndex(table, false, false);
        EXPECT_EQ(walk(*file->tags()[0]), std::vector<Entry>(model.begin(), model.end()));
    }
}

// An interior node of the longest keys holds two. Keys coming in one by one, each after the one
// before but before the tag's last, split such nodes where they came in; the nodes left behind
// must keep both entries, or they chain into a tree deeper than any search allows.
TEST_F(CdxTest, LongKeysComingInBeforeTheLastKeepTheTreeShallow) {
    auto file = createStructuralIndex(table);
    IndexTag* tag = file->createTag(charTag("LARGO", 240), {});
    std::set<Entry> model;
    auto put = [&](uint32_t value, uint32_t r) {
        Entry e{encodeCharKey(std::to_string(value) + std::string(120, 'x'), 240), r};
        tag->insert(e.first, e.second);
        model.insert(e);
        tag->keyCount();  // each key into the tree before the next
    };
    put(99999, 1);
    for (uint32_t r = 2; r <= 3000; ++r)
        put(10000 + r, r);
    const std::vector<Entry> expected(model.begin(), model.end());
    ASSERT_EQ(walk(*tag), expected);
    for (const Entry& e : expected)
        ASSERT_TRUE(tag->locate(e.first, e.second)) << e.second;
    file->flush();
    file = openStructuralIndex(table, false, false);
    EXPECT_EQ(walk(*file->tags()[0]), expected);
}

// A seek searches the leaf of the position and the next one before it descends from the root.
// Seeks stepping up, stepping down and striding through the keys, for keys absent and for
// keys whose records lie across two leaves, in both orders of a tag, with the leaves in the
// cache and read outside it, and with keys coming in between, land where the order says.
TEST_F(CdxTest, SeeksCloseTogetherLandWhereTheOrderSays) {
    auto code = [](int v) {
        char b[16];
        std::snprintf(b, sizeof b, "K%04d", v);
        return std::string(b);
    };
    std::vector<std::string> targets;
    for (int v = 0; v <= 3001; ++v)
        targets.push_back(code(v));
    for (int v = 3001; v >= 0; --v)
        targets.push_back(code(v));
    for (int i = 0; i <= 3001; ++i)
        targets.push_back(code(i * 37 % 3002));
    for (const char* p : {"J", "K", "K0", "K1", "K29", "K3", "L"})
        targets.push_back(p);
    for (const bool descending : {false, true}) {
        for (const size_t limit : {indexCacheLimit(), size_t(16 * 1024)}) {
            SCOPED_TRACE(std::string(descending ? "descending" : "ascending") + " tag, cache " +
                         std::to_string(limit));
            const size_t before = indexCacheLimit();
            setIndexCacheLimit(limit);
            std::set<Entry> model;
            std::vector<IndexEntry> entries;
            for (int v = 0; v < 3000; v += 2) {
                for (int copy = 0; copy < 3; ++copy) {
                    const Entry e{encodeCharKey(code(v), 12), uint32_t(model.size() + 1)};
                    model.insert(e);
                    entries.push_back({e.first, e.second});
                }
            }
            auto file = createStructuralIndex(table);
            IndexTag& tag = *file->createTag(charTag("CODIGO", 12, descending), entries);
            // The entry a seek lands on: the first in walk order not before the target.
            auto landing = [&](const std::string& p) -> const Entry* {
                auto notBefore = [&](const Entry& e) {
                    const int c = e.first.compare(0, p.size(), p);
                    return descending ? c <= 0 : c >= 0;
                };
                if (!descending) {
                    auto it = std::find_if(model.begin(), model.end(), notBefore);
                    return it == model.end() ? nullptr : &*it;
                }
                auto it = std::find_if(model.rbegin(), model.rend(), notBefore);
                return it == model.rend() ? nullptr : &*it;
            };
            for (size_t i = 0; i < targets.size(); ++i) {
                const std::string& p = targets[i];
                if (i % 500 == 250) {  // a new key just past the position
                    const Entry e{encodeCharKey(code(std::stoi(p.substr(1)) + 1), 12),
                                  uint32_t(model.size() + 1)};
                    tag.insert(e.first, e.second);
                    model.insert(e);
                }
                const Entry* at = landing(p);
                const bool found = at && at->first.compare(0, p.size(), p) == 0;
                ASSERT_EQ(tag.seek(p), found ? at->second : 0u) << p;
                ASSERT_EQ(tag.current().recNo, at ? at->second : 0u) << p;
            }
            setIndexCacheLimit(before);
        }
    }
}

// The leaf of a position may be emptied and its page given to another tag; a seek then must
// not search that page as the position's leaf.
TEST_F(CdxTest, ASeekAfterThePositionsLeafWentToAnotherTagDescends) {
    auto code = [](int v) { return encodeCharKey("K" + std::to_string(1000 + v), 12); };
    auto file = createStructuralIndex(table);
    std::vector<IndexEntry> entries;
    for (uint32_t v = 0; v < 3000; ++v)
        entries.push_back({code(int(v)), v + 1});
    IndexTag& tag = *file->createTag(charTag("CODIGO", 12), entries);
    IndexTag& other = *file->createTag(charTag("OTRO", 12), {});
    ASSERT_EQ(tag.seek(code(1500)), 1501u);
    for (uint32_t v = 1000; v < 2000; ++v)
        tag.remove(code(int(v)), v + 1);
    file->flush();  // the freed pages may be used again
    for (uint32_t v = 1000; v < 2000; ++v)
        other.insert(code(int(v)), 90000 + v);
    EXPECT_EQ(tag.seek(code(1501)), 0u);
    EXPECT_EQ(tag.current().recNo, 2001u);
}

TEST_F(CdxTest, WrongKeyLengthIsRefused) {
    auto file = createStructuralIndex(table);
    IndexTag* tag = file->createTag(charTag("NOMBRE", 10), {});
    EXPECT_THROW(tag->insert("short", 1), IndexError);
    EXPECT_THROW(file->createTag(charTag("OTRO", 10), {{"short", 1}}), IndexError);
    EXPECT_THROW(file->createTag(charTag("DEMASIADOLARGO", 10), {}), IndexError);
}

}  // namespace
}  // namespace dbf
