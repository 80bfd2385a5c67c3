// Orders of the work area over an in-memory index: creation from the records, navigation in
// key order with deleted records, filters and scopes, seeks, key positions, and the upkeep of
// every tag through appends, changes, deletions and pack.
#include <gtest/gtest.h>

#include "platform/dbf/key_sorter.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/memory_index.h"

namespace dbf {
namespace {

using testing::MemoryIndex;
using testing::MemoryTag;
using testing::TableTest;

// Runs the orders of one work area against an in-memory index, so that a test can compare the raw
// entries of a tag with what navigation returns. SetUp makes a table of five records appended out
// of key order and builds the order CUENTA over them; each test then changes records, filters,
// scopes or settings and checks the walk. The work area owns the index, and the plain pointer kept
// beside it serves only to look at the tags. walk and walkBack follow whichever order is in force,
// while expectTagMatchesRecords rebuilds the expected keys from the records themselves. A last
// test repeats the main paths over an index on disk.
class OrderTest : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        WorkArea::create(file("CUENTAS.DBF"),
                         {{"CUENTA", 'C', 12, 0}, {"TEXTO", 'C', 10, 0}, {"SALDO", 'N', 8, 2}});
        w.open(file("CUENTAS.DBF"));
        auto idx = std::make_unique<MemoryIndex>();
        // The pointer is taken before the move, since the unique_ptr is empty afterwards; it stays
        // good only while w holds the index.
        index = idx.get();
        w.attachIndex(std::move(idx));
        // Record numbers follow this list, so 4300003 is record 1 and 4000001 is record 5. Neither
        // the codes, the texts nor the balances are in ascending order here, so a walk in record
        // order can't pass for one in key order.
        for (auto [code, text, saldo] :
             std::vector<std::tuple<const char*, const char*, double>>{{"4300003", "gamma", 3},
                                                                       {"4300001", "alfa", 1},
                                                                       {"5720001", "banco", 9},
                                                                       {"4300002", "beta", 2},
                                                                       {"4000001", "prov", 5}}) {
            w.append();
            w.fieldPut("CUENTA", code);
            w.fieldPut("TEXTO", text);
            w.fieldPut("SALDO", saldo);
        }
        w.createOrder("CUENTA", "CUENTA");
    }
    // Goes through the order, filter and scope in force and gives the codes without their padding;
    // a blank record gives an empty string. It leaves the work area at its end.
    std::vector<std::string> walk() {
        std::vector<std::string> out;
        for (w.goTop(); !w.eof(); w.skip())
            out.push_back(rt::allTrim(w.fieldGet("CUENTA").asString()));
        return out;
    }
    std::vector<std::string> walkBack() {
        std::vector<std::string> out;
        // Stepping back from the first record sets bof, and that ends the loop.
        for (w.goBottom(); !w.bof(); w.skip(-1)) {
            out.push_back(rt::allTrim(w.fieldGet("CUENTA").asString()));
            if (w.bof()) break;
        }
        return out;
    }
    // The tag holds exactly the keys the records give.
    void expectTagMatchesRecords(const std::string& tag) {
        // orderPos counts from 1 and the tags from 0. The cast holds because the fixture attaches
        // a MemoryIndex.
        auto* t = static_cast<MemoryTag*>(index->tags()[static_cast<size_t>(w.orderPos(tag) - 1)]);
        std::vector<IndexEntry> expected;
        // Deleted records keep their keys in the tag, so they have to be visible while the
        // expected entries are gathered.
        rt::settings().deleted = false;
        // Record order keeps the tag under test out of the reading; otherwise a key missing from
        // it would be missing from both sides.
        w.setOrder(0);
        for (w.goTop(); !w.eof(); w.skip()) {
            // The key is CUENTA at its full width of 12, so this check fits only a tag on plain
            // CUENTA with no condition.
            expected.push_back({encodeCharKey(w.fieldGet("CUENTA").asString(), 12),
                                static_cast<uint32_t>(w.recNo())});
        }
        // Equal keys are ordered by record number, which makes the expected list unique even with
        // duplicates.
        std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) {
            return a.key != b.key ? a.key < b.key : a.recNo < b.recNo;
        });
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(t->entries().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(t->entries()[i].key, expected[i].key);
            EXPECT_EQ(t->entries()[i].recNo, expected[i].recNo);
        }
        // Leaves deleted records hidden and the checked tag in force, whatever was set before the
        // call; the walks that follow count on it.
        rt::settings().deleted = true;
        w.setOrder(tag);
    }

    WorkArea w;
    MemoryIndex* index = nullptr;
};

TEST_F(OrderTest, CreatedOrderWalksInKeyOrderBothWays) {
    // Creating an order also puts it in force.
    EXPECT_EQ(w.indexOrd(), 1);
    EXPECT_EQ(w.orderName(1), "CUENTA");
    const std::vector<std::string> sorted = {"4000001", "4300001", "4300002", "4300003", "5720001"};
    EXPECT_EQ(walk(), sorted);
    EXPECT_EQ(walkBack(), std::vector<std::string>(sorted.rbegin(), sorted.rend()));
    // Order 0 is record order, so the walk starts at the first record appended.
    w.setOrder(0);
    EXPECT_EQ(walk().front(), "4300003");
}

TEST_F(OrderTest, SeekFindsPartialKeysAndSoftSeekStopsOnTheNext) {
    // A shorter key matches by its beginning, and the seek stops on the lowest of the three codes
    // that start with 430.
    EXPECT_TRUE(w.seek(rt::Value("430")));
    EXPECT_TRUE(w.found());
    EXPECT_EQ(rt::allTrim(w.fieldGet("CUENTA").asString()), "4300001");
    w.skip();
    EXPECT_EQ(rt::allTrim(w.fieldGet("CUENTA").asString()), "4300002");

    // 45 falls between 4300003 and 5720001. A plain seek that misses goes to the end, where fields
    // read as blanks of their full width.
    EXPECT_FALSE(w.seek(rt::Value("45")));
    EXPECT_TRUE(w.eof());
    EXPECT_EQ(w.fieldGet("CUENTA").asString(), std::string(12, ' '));

    // A soft seek still answers false on a miss, but stands on the next higher key. Past the
    // highest key there is none, so 9 ends at eof.
    EXPECT_FALSE(w.seek(rt::Value("45"), true));
    EXPECT_FALSE(w.eof());
    EXPECT_EQ(rt::allTrim(w.fieldGet("CUENTA").asString()), "5720001");
    EXPECT_FALSE(w.seek(rt::Value("9"), true));
    EXPECT_TRUE(w.eof());
    // A number can't be sought in a character key, and without an order there is nothing to seek
    // in; both are errors, not misses.
    EXPECT_THROW(w.seek(rt::Value(430)), rt::RuntimeError);
    w.setOrder(0);
    EXPECT_THROW(w.seek(rt::Value("430")), rt::RuntimeError);
}

TEST_F(OrderTest, SeekSkipsDeletedAndFilteredKeys) {
    w.seek(rt::Value("4300001"));
    w.deleteRecord();
    EXPECT_TRUE(w.seek(rt::Value("430")));
    EXPECT_EQ(rt::allTrim(w.fieldGet("CUENTA").asString()), "4300002");
    // 4300002 has a balance of exactly 2 and fails the filter, so the seek goes on to 4300003 with
    // 3.
    w.setFilter("SALDO > 2");
    EXPECT_TRUE(w.seek(rt::Value("430")));
    EXPECT_EQ(rt::allTrim(w.fieldGet("CUENTA").asString()), "4300003");
    // With deleted records shown and no filter, 4300001 is found again, because its key never left
    // the tag.
    rt::settings().deleted = false;
    w.clearFilter();
    EXPECT_TRUE(w.seek(rt::Value("430")));
    EXPECT_TRUE(w.deleted());
}

TEST_F(OrderTest, ChangesKeepEveryTagRight) {
    w.createOrder("TEXTO", "TEXTO", "SALDO < 5");
    EXPECT_EQ(index->tags()[1]->keyCount(), 3u);  // alfa, beta, gamma: the FOR condition
    // createOrder left TEXTO in force; the seek below needs the codes.
    w.setOrder("CUENTA");
    w.seek(rt::Value("4300002"));
    // The key being changed belongs to the order in force, and the record moves from 4300002 to
    // 4100000 in it.
    w.fieldPut("CUENTA", "4100000");
    w.fieldPut("SALDO", 7);  // leaves the FOR condition of TEXTO
    w.append();
    w.fieldPut("CUENTA", "4300009");
    w.fieldPut("TEXTO", "nuevo");
    w.append();  // a blank record has a blank key
    w.goTop();
    // Blanks sort before digits, so the seventh record, with no code, comes first.
    EXPECT_EQ(w.recNo(), 7);
    w.skip();
    w.deleteRecord();  // a deleted record keeps its key
    w.commit();
    expectTagMatchesRecords("CUENTA");
    EXPECT_EQ(walk(), (std::vector<std::string>{"", "4100000", "4300001", "4300003", "4300009",
                                                "5720001"}));  // 4000001 was deleted
    // Order names are matched without regard to case.
    w.setOrder("texto");
    EXPECT_EQ(index->tags()[1]->keyCount(), 4u);  // alfa, gamma, nuevo and the blank one
}

// A key that is a field, alone or upper-cased, is made without the evaluator: its entries must be
// those of the same key made through it, when the tag is built and as records change.
TEST_F(OrderTest, PlainFieldKeysAreTheEvaluatorsKeys) {
    // Each pair holds a plain field key and the same key with an empty string or a zero added,
    // which changes no value but is no longer a plain field. The odd spacing and lower case of the
    // second must not matter.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"CUENTA", "CUENTA+''"}, {" upper( texto ) ", "UPPER(TEXTO)+''"}, {"SALDO", "SALDO+0"}};
    for (size_t i = 0; i < keys.size(); ++i) {
        w.createOrder("P" + std::to_string(i), keys[i].first);
        w.createOrder("E" + std::to_string(i), keys[i].second);
    }
    w.goTop();
    // The literal is split because the a would otherwise be read as another digit of the hex
    // escape. The bytes above 7F test upper-casing beyond ASCII.
    w.fieldPut("TEXTO",
               "pe\xF1"
               "a \xFC\xFF");
    w.append();
    w.fieldPut("CUENTA", "9");
    w.fieldPut("TEXTO", "\xE9l");
    // A negative number must sort below the positive ones in both forms of the key.
    w.fieldPut("SALDO", -4.5);
    w.append();  // a number never written: blanks
    w.fieldPut("CUENTA", "8");
    w.commit();
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].first);
        const auto entries = [&](const std::string& tag) {
            return static_cast<MemoryTag*>(index->tags()[size_t(w.orderPos(tag) - 1)])->entries();
        };
        const auto plain = entries("P" + std::to_string(i));
        const auto evaluated = entries("E" + std::to_string(i));
        // Five records from SetUp and two appended here, none of them left out by a condition.
        ASSERT_EQ(plain.size(), 7u);
        ASSERT_EQ(plain.size(), evaluated.size());
        for (size_t e = 0; e < plain.size(); ++e) {
            EXPECT_EQ(plain[e].key, evaluated[e].key);
            EXPECT_EQ(plain[e].recNo, evaluated[e].recNo);
        }
    }
}

// With little sort memory each tag takes a pass of its own over the records and sorts through a
// temporary file; the tags come out as they were kept, in their order.
TEST_F(OrderTest, ReindexInLittleSortMemoryGivesTheSameTags) {
    w.createOrder("TEXTO", "UPPER(TEXTO)");
    w.createOrder("SALDO", "SALDO", "SALDO > 3");
    for (int i = 0; i < 9000; ++i) {
        w.append();
        // 7919 and 10007 are primes, so the 9000 codes are all different and come in scattered
        // order: 0, 7919, 5831 and so on. TEXTO has only two values here, which leaves long runs
        // of equal keys to be ordered by record number.
        w.fieldPut("CUENTA", std::to_string(i * 7919 % 10007));
        w.fieldPut("TEXTO", i % 3 ? "Caja" : "banco");
        w.fieldPut("SALDO", i % 13);
    }
    w.commit();
    // Copies of the entries, so that the rebuild can't change what it is compared with.
    std::vector<std::vector<IndexEntry>> before;
    for (IndexTag* t : index->tags())
        before.push_back(static_cast<MemoryTag*>(t)->entries());
    // The limit outlives the test, and a failed ASSERT returns early; the destructor puts the
    // default back in either case.
    struct Restore {
        ~Restore() { setIndexSortLimit(KeySorter::kDefaultMemory); }
    } restore;
    setIndexSortLimit(1);
    w.reindex();
    ASSERT_EQ(index->tags().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(index->tags()[i]->info().name, w.orderName(int(i) + 1));
        const auto& after = static_cast<MemoryTag*>(index->tags()[i])->entries();
        ASSERT_EQ(after.size(), before[i].size());
        for (size_t e = 0; e < after.size(); ++e) {
            ASSERT_EQ(after[e].key, before[i][e].key);
            ASSERT_EQ(after[e].recNo, before[i][e].recNo);
        }
    }
    EXPECT_EQ(w.orderName(1), "CUENTA");
    EXPECT_EQ(w.orderName(3), "SALDO");
}

TEST_F(OrderTest, ScopesLimitTheWalkAndTheCount) {
    w.setScopeTop(rt::Value("430"));
    // The same partial key as top and bottom takes in every code that begins with 430.
    w.setScopeBottom(rt::Value("430"));
    EXPECT_EQ(walk(), (std::vector<std::string>{"4300001", "4300002", "4300003"}));
    EXPECT_EQ(walkBack(), (std::vector<std::string>{"4300003", "4300002", "4300001"}));
    EXPECT_EQ(w.keyCount(), 3u);
    // 5720001 exists, but lies outside the scope, so the seek misses it.
    EXPECT_FALSE(w.seek(rt::Value("572")));
    w.clearScope();
    EXPECT_EQ(w.keyCount(), 5u);
}

TEST_F(OrderTest, KeyNumbersFollowTheOrder) {
    rt::settings().deleted = false;
    w.seek(rt::Value("4300002"));
    // The codes before 4300002 are 4000001 and 4300001, which makes it the third.
    EXPECT_EQ(w.keyNo(), 3u);
    EXPECT_EQ(w.keyCount(), 5u);
    EXPECT_TRUE(w.gotoKeyNo(5));
    EXPECT_EQ(rt::allTrim(w.fieldGet("CUENTA").asString()), "5720001");
    rt::settings().deleted = true;
    w.seek(rt::Value("4000001"));
    w.deleteRecord();
    w.seek(rt::Value("4300002"));
    // With 4000001 deleted and hidden, positions are counted over the visible keys alone: 4300002
    // moves from 3 to 2, and position 1 is now 4300001.
    EXPECT_EQ(w.keyNo(), 2u);
    EXPECT_EQ(w.keyCount(), 4u);
    EXPECT_TRUE(w.gotoKeyNo(1));
    EXPECT_EQ(rt::allTrim(w.fieldGet("CUENTA").asString()), "4300001");
}

TEST_F(OrderTest, HiddenDeletedRecordsAreLeftOutOfTheKeyCount) {
    rt::settings().deleted = true;
    w.seek(rt::Value("4300001"));
    w.deleteRecord();  // still in the record buffer when counted
    EXPECT_EQ(w.keyCount(), 4u);
    w.append();
    w.fieldPut("CUENTA", "4300009");
    w.deleteRecord();
    // Six records less two deleted ones.
    EXPECT_EQ(w.keyCount(), 4u);
    // An order with a condition holds fewer keys: the records are walked.
    w.createOrder("CLIENTES", "CUENTA", "LEFT(CUENTA, 3) = '430'");
    // Four codes begin with 430, and 4300001 and 4300009 are deleted.
    EXPECT_EQ(w.keyCount(), 2u);
}

TEST_F(OrderTest, DescendingOrderWalksFromTheHighestKey) {
    w.createOrder("DESC", "CUENTA", "", true);
    EXPECT_EQ(walk(),
              (std::vector<std::string>{"5720001", "4300003", "4300002", "4300001", "4000001"}));
}

TEST_F(OrderTest, SetOrderByNameNumberOrNothing) {
    w.createOrder("TEXTO", "UPPER(TEXTO)");
    EXPECT_TRUE(w.setOrder("cuenta"));
    EXPECT_EQ(w.indexOrd(), 1);
    // A name or number that matches no order answers false and leaves the order in force as it
    // was.
    EXPECT_FALSE(w.setOrder("NOESTA"));
    EXPECT_EQ(w.indexOrd(), 1);
    EXPECT_FALSE(w.setOrder(3));
    EXPECT_TRUE(w.setOrder(2));
    EXPECT_EQ(walk().front(), "4300001");  // ALFA
    // The first expression is incomplete and the second adds a number to a string; both are
    // refused at creation.
    EXPECT_THROW(w.createOrder("MALO", "CUENTA +"), rt::RuntimeError);
    EXPECT_THROW(w.createOrder("MALO", "SALDO + CUENTA"), rt::RuntimeError);
}

TEST_F(OrderTest, PackRebuildsTheTags) {
    w.seek(rt::Value("4300001"));
    w.deleteRecord();
    w.pack();
    // Pack drops the deleted record and renumbers those after it, so the tag has to hold new
    // record numbers as well as one key less.
    EXPECT_EQ(w.lastRec(), 4u);
    expectTagMatchesRecords("CUENTA");
    w.setOrder("CUENTA");
    EXPECT_EQ(walk().size(), 4u);
    w.zap();
    // Zap empties the tag but keeps it in the index.
    EXPECT_EQ(index->tags()[0]->keyCount(), 0u);
}

}  // namespace
}  // namespace dbf

namespace dbf {
namespace {

// The same paths over the structural .cdx on disk: the order outlives the work area, the
// header marks the index, and maintenance reaches the file.
TEST_F(TableTest, StructuralIndexOnDiskIsOpenedWithTheTable) {
    auto p = file("CUENTAS.DBF");
    WorkArea::create(p, {{"CUENTA", 'C', 12, 0}, {"SALDO", 'N', 8, 2}, {"FECHA", 'D', 8, 0}});
    {
        // The block closes this work area before the file is read and opened again below.
        WorkArea w;
        w.open(p);
        for (int i : {5, 3, 9, 1}) {
            w.append();
            w.fieldPut("CUENTA", "430000" + std::to_string(i));
            w.fieldPut("SALDO", i * 1.5);
            w.fieldPut("FECHA", rt::Date::fromYmd(2024, 1, i));
        }
        w.createOrder("CUENTA", "CUENTA");
        w.createOrder("SALDO", "SALDO");
        w.createOrder("FECHA", "DTOS(FECHA)");
        // Record 2 was appended as 4300003, and its new key 4300007 has to move past 4300005 in
        // the file's tag.
        w.goTo(2);
        w.fieldPut("CUENTA", "4300007");  // maintenance after the tags exist
    }
    // Bit 0 of header byte 28 says that the table has a structural index.
    EXPECT_EQ(static_cast<uint8_t>(testing::readBytes(p)[28]) & 1, 1);
    WorkArea w;
    w.open(p, true, true);
    ASSERT_EQ(w.orderCount(), 3);
    // The first order is in force on opening, with no call to setOrder.
    EXPECT_EQ(w.indexOrd(), 1);
    std::vector<std::string> codes;
    for (w.goTop(); !w.eof(); w.skip())
        codes.push_back(rt::allTrim(w.fieldGet("CUENTA").asString()));
    EXPECT_EQ(codes, (std::vector<std::string>{"4300001", "4300005", "4300007", "4300009"}));
    EXPECT_TRUE(w.seek(rt::Value("4300007")));
    EXPECT_EQ(w.recNo(), 2);
    w.setOrder("SALDO");
    // 13.5 is 9 * 1.5, the balance of the third record appended.
    EXPECT_TRUE(w.seek(rt::Value(13.5)));
    EXPECT_EQ(w.recNo(), 3);
    w.setOrder("FECHA");
    // The key is the text that DTOS gives, so the date is sought as a string.
    EXPECT_TRUE(w.seek(rt::Value("20240105")));
    EXPECT_EQ(w.recNo(), 1);
}

}  // namespace
}  // namespace dbf
