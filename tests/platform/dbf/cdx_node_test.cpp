// A leaf keeps its encoded size up to date as entries go in and out, so that whether it fits
// its page is known without encoding it: the kept size must always equal a recount. A page whose
// entries are out of order is refused when it is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/dbf/cdx_node.h"

namespace dbf::cdx {
namespace {

struct SizeCase {
    const char* name;
    int keyLength;
    uint8_t filler;
    DupRule rule;
};

class LeafSizeTest : public testing::TestWithParam<SizeCase> {};

// A leaf's entries as a walk steps through them on its page, each key over the one before;
// `error` takes what the page refuses.
std::vector<std::pair<std::string, uint32_t>> steppedEntries(const uint8_t* page, int len,
                                                             std::string* error = nullptr) {
    std::vector<std::pair<std::string, uint32_t>> out;
    LeafSteps steps;
    const char* err = steps.start(page, len, ' ');
    KeyBuffer key;
    uint32_t rec = 0;
    while (!err && steps.next() < steps.count()) {
        if (!(err = steps.step(key, rec)))
            out.emplace_back(std::string(reinterpret_cast<const char*>(key), size_t(len)), rec);
    }
    if (error) *error = err ? err : "";
    return out;
}

Node emptyLeaf(const SizeCase& c) {
    Node n;
    n.keyLength = uint8_t(c.keyLength);
    n.setFiller(c.filler);
    n.setDupRule(c.rule);
    n.bytes = 0;
    return n;
}

// `steps` changes to a leaf: `insert(step, erase)` puts an entry in and returns true, or
// returns false to have one erased at random (`erase` proposes it while the leaf holds over
// `most`, and one time in three); after each the kept size must equal a recount.
template <class Insert>
void expectSizeKeptThrough(Node& n, std::mt19937& rng, int steps, size_t most, Insert insert) {
    for (int step = 0; step < steps; ++step) {
        const bool erase = n.count() > 0 && (n.count() > most || rng() % 3 == 0);
        if (!insert(step, erase)) n.eraseAt(rng() % n.count());
        ASSERT_EQ(n.bytes, leafBytes(n, 0, n.count())) << "after step " << step;
    }
}

// Keys with shared prefixes and trailing filler, record numbers crossing the widths of an
// entry (a few bits, then more bytes), inserted and erased anywhere, the first and last too.
TEST_P(LeafSizeTest, KeptSizeEqualsARecountAfterEveryChange) {
    const SizeCase c = GetParam();
    std::mt19937 rng(42);
    Node n = emptyLeaf(c);
    const uint32_t recs[] = {1, 7, 300, 5000, 70000, 2000000, 300000000};
    expectSizeKeptThrough(n, rng, 3000, 60, [&](int, bool erase) {
        if (erase) return false;
        std::string k(size_t(c.keyLength), char(c.filler));
        const size_t used = rng() % (size_t(c.keyLength) + 1);
        for (size_t i = 0; i < used; ++i)
            k[i] = "AAB \0"[rng() % 5];
        n.insertAt(rng() % (n.count() + 1), reinterpret_cast<const uint8_t*>(k.data()),
                   recs[rng() % 7]);
        return true;
    });
}

// Keys that all begin with letters and then filler share that filler in the node's prefix; a
// key that ends there keeps no byte of its own, and all its filler counts as trailing.
TEST_P(LeafSizeTest, KeysEndingInsideTheSharedStartAreMeasuredWhole) {
    const SizeCase c = GetParam();
    std::mt19937 rng(9);
    Node n = emptyLeaf(c);
    // First keys that end at the shared start, then keys going past it, the last with filler
    // inside: it shares that filler with the key before, which ends there.
    const std::string gap(1, char(c.filler));
    const std::vector<std::string> first{"", "", "1", "1" + gap + "2"};
    expectSizeKeptThrough(n, rng, 2000, 40, [&](int step, bool erase) {
        const bool fixed = step < int(first.size());
        if (erase && !fixed) return false;
        std::string tail = fixed ? first[size_t(step)] : "";
        for (size_t i = 0, end = rng() % size_t(c.keyLength - 3); i < end && !fixed; ++i)
            tail += rng() % 3 ? "12"[rng() % 2] : char(c.filler);
        std::string k(size_t(c.keyLength), char(c.filler));
        k.replace(0, 2, "AB");
        k.replace(4, tail.size(), tail);
        n.insertAt(fixed ? n.count() : rng() % (n.count() + 1),
                   reinterpret_cast<const uint8_t*>(k.data()), uint32_t(1 + rng() % 1000));
        return true;
    });
}

// A node keeps only what its keys do not share, and must give every entry back whole whatever
// goes in where: keys that leave the shared prefix, reach past the kept width, fall on either
// end, or take the place of another key (an interior node's separator), record numbers that
// need more bits than the node's others, and halves moved to another node. Leaves and interior
// nodes (which also keep a child for each key) alike.
TEST_P(LeafSizeTest, EveryEntryComesBackWholeFromTheShortLayout) {
    const SizeCase c = GetParam();
    const size_t len = size_t(c.keyLength);
    struct Entry {
        std::string key;
        uint32_t rec;
        uint32_t child;
        bool operator<(const Entry& o) const { return std::tie(key, rec) < std::tie(o.key, o.rec); }
    };
    for (const bool leaf : {true, false}) {
        std::mt19937 rng(7);
        auto fresh = [&] {
            auto node = std::make_unique<Node>();
            node->keyLength = uint8_t(c.keyLength);
            node->setFiller(c.filler);
            node->setDupRule(c.rule);
            node->leaf = leaf;
            return node;
        };
        const std::unique_ptr<Node> n = fresh();
        std::vector<Entry> want;
        auto randomKey = [&] {
            std::string k(len, char(c.filler));
            const size_t used = rng() % (len + 1);
            for (size_t i = 0; i < used; ++i)
                k[i] = i < len / 2 && rng() % 4 ? 'K' : "AB \0Z"[rng() % 5];
            return k;
        };
        const uint32_t recs[] = {1, 999, 0xFFFFFF, 0x1000000, 300000000};
        auto check = [&](const Node& node, const std::vector<Entry>& expect, int step) {
            ASSERT_EQ(node.count(), expect.size()) << "step " << step;
            uint32_t top = 0;
            for (const Entry& x : expect)
                top = std::max(top, x.rec);
            ASSERT_GE(node.blockBytes(), size_t(node.prefixLength) +
                                             node.count() * size_t(node.width) +
                                             (node.count() * std::bit_width(top) + 7) / 8);
            KeyBuffer buf;
            for (size_t i = 0; i < node.count(); ++i) {
                const uint8_t* k = node.key(i, buf);
                ASSERT_EQ(std::string(reinterpret_cast<const char*>(k), len), expect[i].key)
                    << (leaf ? "leaf" : "interior") << " step " << step << " entry " << i;
                ASSERT_EQ(node.rec(i), expect[i].rec) << "step " << step << " entry " << i;
                if (!leaf) {
                    ASSERT_EQ(node.child(i), expect[i].child) << "step " << step;
                }
            }
        };
        for (int step = 0; step < 2000; ++step) {
            const Entry e{randomKey(), uint32_t(recs[rng() % 5] - rng() % 2), uint32_t(rng())};
            const auto at = std::lower_bound(want.begin(), want.end(), e);
            const size_t i = size_t(at - want.begin());
            if (!want.empty() && (want.size() > 50 || rng() % 3 == 0)) {
                const size_t gone = rng() % want.size();
                n->eraseAt(gone);
                want.erase(want.begin() + std::ptrdiff_t(gone));
            } else if (i < want.size() && rng() % 4 == 0) {
                // The entry at the new one's place takes its key and number: every entry
                // before it is below them and it was not, so the order holds.
                want[i].key = e.key;
                want[i].rec = e.rec;
                n->replaceKey(i, reinterpret_cast<const uint8_t*>(e.key.data()));
                n->setRec(i, e.rec);
            } else if (want.size() > 4 && rng() % 17 == 0) {
                // Half goes to a new node and comes back, each side laid out again.
                const std::unique_ptr<Node> other = fresh();
                const size_t from = want.size() / 2;
                n->moveTail(from, *other);
                n->tighten();
                other->tighten();
                check(*n, {want.begin(), want.begin() + std::ptrdiff_t(from)}, step);
                check(*other, {want.begin() + std::ptrdiff_t(from), want.end()}, step);
                other->moveTail(0, *n);
            } else {
                n->insertAt(i, reinterpret_cast<const uint8_t*>(e.key.data()), e.rec, e.child);
                want.insert(at, e);
            }
            check(*n, want, step);
        }
    }
}

// Record numbers take the bits the highest needs, until past 25 bits they take four bytes. One
// that needs more (a separator taking the number of a leaf's new last entry, a record appended
// to a large table) widens the node: every entry then keeps its number, key and child.
TEST(NodeLayoutTest, ANumberNeedingMoreBitsWidensEveryEntry) {
    for (const bool leaf : {true, false}) {
        Node n;
        n.keyLength = 12;
        n.leaf = leaf;
        std::vector<uint32_t> recs;
        for (uint32_t i = 0; i < 10; ++i) {
            const std::string k = "430" + std::to_string(100000000 + i);
            n.insertAt(i, reinterpret_cast<const uint8_t*>(k.data()), i + 1, 7 * i);
            recs.push_back(i + 1);
        }
        for (const uint32_t wider : {0xFFFFF0u, 0x1000003u, 300000000u, 0xFFFFFFFFu}) {
            const size_t at = wider % 10;
            n.setRec(at, wider);
            recs[at] = wider;
            KeyBuffer buf;
            for (uint32_t i = 0; i < 10; ++i) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(n.key(i, buf)), 12),
                          "430" + std::to_string(100000000 + i));
                EXPECT_EQ(n.rec(i), recs[i]) << (leaf ? "leaf " : "") << wider << " " << i;
                if (!leaf) {
                    EXPECT_EQ(n.child(i), 7 * i) << i;
                }
            }
        }
    }
}

// A node takes over the block of a larger one (a spare from the cache, a node that was built):
// holding only keys alike, it counts room there for tens of thousands of them, and a key that
// widens it then gets a block for the entries it holds, not for that count.
TEST(NodeLayoutTest, AKeyWideningANodeInABlockKeptFromALargerOneFitsIt) {
    Node n;
    n.keyLength = 64;
    n.leaf = true;
    n.setFiller(' ');
    const std::string whole(64, 'W');
    for (uint32_t i = 0; i < 4000; ++i)
        n.push(reinterpret_cast<const uint8_t*>(whole.data()), i + 1);
    n.clear();
    std::vector<std::string> keys;
    for (const char c : {'B', 'B', 'A'}) {
        std::string k(64, ' ');
        k[0] = c;
        if (keys.size() == 2) k = std::string(63, 'A') + "Z";  // wider than the others
        keys.push_back(k);
    }
    n.insertAt(0, reinterpret_cast<const uint8_t*>(keys[0].data()), 1);
    n.insertAt(1, reinterpret_cast<const uint8_t*>(keys[1].data()), 2);
    n.insertAt(0, reinterpret_cast<const uint8_t*>(keys[2].data()), 3);
    ASSERT_EQ(n.count(), 3u);
    KeyBuffer buf;
    for (const auto& [i, want] : std::vector<std::pair<size_t, size_t>>{{0, 2}, {1, 0}, {2, 1}}) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(n.key(i, buf)), 64), keys[want]);
        EXPECT_EQ(n.rec(i), want + 1);
    }
}

// What the short layout is for: keys that differ in a few bytes of many take about those bytes.
TEST(LeafLayoutTest, KeysSharingTheirStartTakeOnlyWhatTheyDoNotShare) {
    Node n;
    n.keyLength = 64;
    n.setFiller(' ');
    for (int i = 0; i < 60; ++i) {
        std::string k = "CLIENTE     " + std::to_string(100000 + i * 7);
        k.resize(64, ' ');
        n.insertAt(n.count(), reinterpret_cast<const uint8_t*>(k.data()), uint32_t(i + 1));
    }
    uint8_t page[kPageSize];
    encodeNode(n, page);
    Node back;
    ASSERT_EQ(decodeNode(page, 1024, 64, ' ', back), "");
    for (const Node* node : {&n, &back}) {
        EXPECT_EQ(node->prefixLength, 15);  // "CLIENTE     100"
        EXPECT_EQ(node->width, 3);
        // Each entry takes its 3 key bytes and the 6 bits of a record number up to 60 (room for
        // a few more entries aside), where whole keys alone would take 60 * 64 bytes.
        EXPECT_LE(node->blockBytes(), 15u + 64u * 3u + 64u * 6u / 8u + 8u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LeafSizeTest,
    testing::Values(SizeCase{"TextBeforeFiller", 12, ' ', DupRule::BeforeFiller},
                    SizeCase{"TextThroughFiller", 12, ' ', DupRule::ThroughFiller},
                    SizeCase{"NumbersThroughFiller", 8, 0, DupRule::ThroughFiller},
                    SizeCase{"LongTextBeforeFiller", 64, ' ', DupRule::BeforeFiller}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// What a leaf entry counts as shared with the key before: our writer stops before either key's
// trailing filler, other writers count on through the previous key's filler.
TEST(DuplicateCountTest, CountsAsEachRuleStoresIt) {
    struct Case {
        const char* prev;
        const char* key;
        int before, through;
    };
    const Case cases[] = {
        {"AB  ", "ABC ", 2, 2},  // they part before any filler
        {"A   ", "A  B", 1, 3},  // the key goes on past the previous key's filler
        {"AB  ", "AB  ", 2, 2},  // alike: neither counts a key's own filler
        {"ABC ", "AC  ", 1, 1},
    };
    for (const Case& c : cases) {
        const auto* prev = reinterpret_cast<const uint8_t*>(c.prev);
        const auto* key = reinterpret_cast<const uint8_t*>(c.key);
        const int tp = trailingCount(prev, 4, ' '), tk = trailingCount(key, 4, ' ');
        EXPECT_EQ(duplicateCount(prev, tp, key, tk, 4, DupRule::BeforeFiller), c.before) << c.key;
        EXPECT_EQ(duplicateCount(prev, tp, key, tk, 4, DupRule::ThroughFiller), c.through) << c.key;
    }
}

// A leaf read back holds the entries written: keys of every length whose parts are copied in
// steps of eight bytes and less, and a leaf of one key repeated, whose entries store no key
// bytes and run on to the last bytes of the page.
TEST(LeafPageTest, AFullLeafDecodesToTheEntriesEncoded) {
    std::mt19937 rng(7);
    // Keys that change anywhere, and long keys that change only in their last few bytes (a
    // leaf of names or codes one after another), which the reading rebuilds in another way.
    struct Case {
        int len;
        int changing;  // the trailing bytes a key may change in
    };
    for (const auto [len, changing] : {Case{1, 1}, Case{3, 3}, Case{8, 8}, Case{12, 12},
                                       Case{15, 15}, Case{64, 64}, Case{20, 6}, Case{64, 8}}) {
        for (const bool repeated : {false, true}) {
            Node n;
            n.keyLength = len;
            n.setFiller(' ');
            n.bytes = 0;
            std::string key(size_t(len), ' ');
            for (int i = 0; i < len - changing; ++i)
                key[size_t(i)] = char('A' + i % 26);
            for (uint32_t rec = 1;; ++rec) {
                // Each key goes up from the one before at a random place, with a random tail
                // of letters and filler; once no key follows, the leaf is full enough.
                if (!repeated) {
                    const size_t lowest = size_t(len - changing);
                    size_t at = lowest + rng() % size_t(changing);
                    while (at > lowest && key[at] >= 'Z')
                        --at;
                    if (key[at] >= 'Z') break;
                    key[at] = key[at] == ' ' ? 'A' : char(key[at] + 1);
                    for (size_t i = at + 1; i < size_t(len); ++i)
                        key[i] = rng() % 3 ? char('A' + rng() % 26) : ' ';
                }
                const auto* k = reinterpret_cast<const uint8_t*>(key.data());
                if (n.bytesWith(n.count(), k, rec) > kLeafSpace) break;
                n.insertAt(n.count(), k, rec);
            }
            ASSERT_GT(n.count(), 8u) << len;
            uint8_t page[kPageSize];
            encodeNode(n, page);
            Node back;
            ASSERT_EQ(decodeNode(page, 1024, len, ' ', back), "") << len;
            for (size_t i = 0; i < n.count(); ++i) {
                KeyBuffer a, b;
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.key(i, a)), size_t(len)),
                          std::string(reinterpret_cast<const char*>(n.key(i, b)), size_t(len)))
                    << len << (repeated ? " repeated" : "") << " entry " << i;
            }
            for (size_t i = 0; i < n.count(); ++i)
                EXPECT_EQ(back.rec(i), n.rec(i)) << len << (repeated ? " repeated" : "") << i;
            // A walk stepping through the page reads the same entries.
            const auto stepped = steppedEntries(page, len);
            ASSERT_EQ(stepped.size(), n.count()) << len;
            for (size_t i = 0; i < n.count(); ++i) {
                KeyBuffer k;
                EXPECT_EQ(stepped[i].first,
                          std::string(reinterpret_cast<const char*>(n.key(i, k)), size_t(len)))
                    << len << (repeated ? " repeated" : "") << " entry " << i;
                EXPECT_EQ(stepped[i].second, n.rec(i)) << len << " entry " << i;
            }
            // Its size in our layout is known from the reading, under either rule.
            EXPECT_EQ(back.bytes, n.bytes) << len;
            Node through;
            through.setDupRule(DupRule::ThroughFiller);
            ASSERT_EQ(decodeNode(page, 1024, len, ' ', through), "") << len;
            EXPECT_EQ(through.bytes, leafBytes(through, 0, through.count())) << len;
        }
    }
}

// Another writer may keep a key's last blanks among its stored bytes and count fewer as
// trailing: the key reads the same, and the leaf's size is what we would write.
TEST(LeafPageTest, BlanksStoredBeforeTheTrailingCountReadAsFiller) {
    Node n;
    n.keyLength = 6;
    n.setFiller(' ');
    n.bytes = 0;
    const std::string keys[] = {"AB    ", "AC    "};
    for (uint32_t i = 0; i < 2; ++i)
        n.insertAt(i, reinterpret_cast<const uint8_t*>(keys[i].data()), i + 1);
    uint8_t page[kPageSize];
    encodeNode(n, page);
    // Stored bytes run down from the page's end: "AB " then "C", one byte more than ours.
    std::memcpy(page + kPageSize - 4, "CAB ", 4);
    const int recBits = page[kLeafRecBits], countBits = page[kLeafDupBits];
    const int entryBytes = page[kLeafEntryBytes];
    auto putEntry = [&](int i, uint64_t rec, uint64_t dup, uint64_t trail) {
        const uint64_t v = rec | dup << recBits | trail << (recBits + countBits);
        for (int b = 0; b < entryBytes; ++b)
            page[kLeafEntries + i * entryBytes + b] = uint8_t(v >> (8 * b));
    };
    putEntry(0, 1, 0, 3);
    putEntry(1, 2, 1, 4);
    page[kLeafFree] = uint8_t(page[kLeafFree] - 1);
    Node back;
    ASSERT_EQ(decodeNode(page, 1024, 6, ' ', back), "");
    KeyBuffer k;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.key(0, k)), 6), keys[0]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.key(1, k)), 6), keys[1]);
    EXPECT_EQ(back.bytes, n.bytes);
    using Entries = std::vector<std::pair<std::string, uint32_t>>;
    EXPECT_EQ(steppedEntries(page, 6), (Entries{{keys[0], 1}, {keys[1], 2}}));
}

// Another writer may count fewer leading bytes as shared than two keys share (none at all,
// here): the leaf reads the same keys, and takes and gives up keys as any other.
TEST(LeafPageTest, KeysCountingNoSharedBytesReadAndChangeAsAnyOther) {
    constexpr int kLen = 12;
    auto keyOf = [](const std::string& s) {
        std::string k = s;
        k.resize(kLen, ' ');
        return k;
    };
    std::vector<std::string> keys;
    for (const char* s : {"4300001", "43000010", "430000101", "4300002", "43000020 5", "4300003"})
        keys.push_back(keyOf(s));
    Node n;
    n.keyLength = kLen;
    n.setFiller(' ');
    n.bytes = 0;
    // Record numbers of up to 29 bits: the node keeps them in four whole bytes.
    auto recOf = [](size_t i) { return uint32_t(1 + i * 90000000); };
    for (size_t i = 0; i < keys.size(); ++i)
        n.insertAt(i, reinterpret_cast<const uint8_t*>(keys[i].data()), recOf(i));
    uint8_t page[kPageSize];
    encodeNode(n, page);
    // Each key stored whole but for its trailing blanks, every duplicate count zero.
    const int recBits = page[kLeafRecBits], countBits = page[kLeafDupBits];
    const int entryBytes = page[kLeafEntryBytes];
    size_t end = kPageSize;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto* k = reinterpret_cast<const uint8_t*>(keys[i].data());
        const int trail = trailingCount(k, kLen, ' ');
        end -= size_t(kLen - trail);
        std::memcpy(page + end, k, size_t(kLen - trail));
        const uint64_t v = recOf(i) | uint64_t(trail) << (recBits + countBits);
        for (int b = 0; b < entryBytes; ++b)
            page[kLeafEntries + i * size_t(entryBytes) + size_t(b)] = uint8_t(v >> (8 * b));
    }
    const size_t free = end - kLeafEntries - keys.size() * size_t(entryBytes);
    page[kLeafFree] = uint8_t(free);
    page[kLeafFree + 1] = uint8_t(free >> 8);
    using Entries = std::vector<std::pair<std::string, uint32_t>>;
    auto expectEntries = [&](const Node& node, const Entries& want) {
        ASSERT_EQ(node.count(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            KeyBuffer k;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(node.key(i, k)), kLen),
                      want[i].first)
                << "entry " << i;
            EXPECT_EQ(node.rec(i), want[i].second) << "entry " << i;
        }
    };
    Entries entries;
    for (size_t i = 0; i < keys.size(); ++i)
        entries.emplace_back(keys[i], recOf(i));
    Node back;
    ASSERT_EQ(decodeNode(page, 1024, kLen, ' ', back), "");
    expectEntries(back, entries);
    EXPECT_EQ(back.bytes, n.bytes);
    EXPECT_EQ(steppedEntries(page, kLen), entries);
    const std::string added = keyOf("430000150");
    back.insertAt(3, reinterpret_cast<const uint8_t*>(added.data()), 7);
    back.eraseAt(0);
    entries.erase(entries.begin());
    entries.insert(entries.begin() + 2, {added, 7});
    expectEntries(back, entries);
    EXPECT_EQ(back.bytes, leafBytes(back, 0, back.count()));
    encodeNode(back, page);
    Node again;
    ASSERT_EQ(decodeNode(page, 1024, kLen, ' ', again), "");
    expectEntries(again, entries);
}

struct OrderCase {
    const char* name;
    bool leaf;
    std::vector<std::pair<std::string, uint32_t>> entries;
    bool refused;
};

class PageOrderTest : public testing::TestWithParam<OrderCase> {};

// A walk crosses from leaf to leaf only upwards, which stops a chain of leaves that loops; a
// page with entries out of order would let such a chain loop forever.
TEST_P(PageOrderTest, EntriesOutOfOrderAreRefused) {
    const OrderCase& c = GetParam();
    Node n;
    n.leaf = c.leaf;
    n.keyLength = 4;
    n.offset = 1024;
    for (const auto& [key, rec] : c.entries)
        n.insertAt(n.count(), reinterpret_cast<const uint8_t*>(key.data()), rec, 2048);
    uint8_t page[kPageSize];
    encodeNode(n, page);
    Node back;
    EXPECT_EQ(decodeNode(page, 1024, 4, ' ', back), c.refused ? "keys out of order" : "");
    if (c.leaf) {
        std::string error;
        steppedEntries(page, 4, &error);
        EXPECT_EQ(error, c.refused ? "keys out of order" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageOrderTest,
    testing::Values(OrderCase{"LeafInOrder", true, {{"AB  ", 1}, {"AB  ", 2}, {"B   ", 1}}, false},
                    OrderCase{"LeafKeysDown", true, {{"B   ", 1}, {"AB  ", 2}}, true},
                    OrderCase{"LeafEqualKeysRecordsDown", true, {{"AB  ", 5}, {"AB  ", 1}}, true},
                    OrderCase{"LeafSameEntryTwice", true, {{"AB  ", 5}, {"AB  ", 5}}, false},
                    OrderCase{"NodeInOrder", false, {{"AB  ", 3}, {"C   ", 1}}, false},
                    OrderCase{"NodeKeysDown", false, {{"C   ", 1}, {"AB  ", 3}}, true},
                    OrderCase{"NodeEqualKeysRecordsDown", false, {{"C   ", 9}, {"C   ", 2}}, true},
                    // The first and the last key are alike; the one between them is not, and
                    // must not be cut short to what they share.
                    OrderCase{"NodeMiddleKeyAboveItsEnds",
                              false,
                              {{"AA  ", 1}, {"AB  ", 2}, {"AA  ", 3}},
                              true}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dbf::cdx
