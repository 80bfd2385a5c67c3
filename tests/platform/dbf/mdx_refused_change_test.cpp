// Changes a dBASE IV table's production index would have to follow, which this engine only reads:
// each is refused before anything of it reaches the table's files, so the folder is byte for
// byte as it was, and what was refused is not found later (a blank record, a memo block).
#include <gtest/gtest.h>

#include <functional>

#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/mdx_fixture.h"
#include "tests/support/tree_snapshot.h"

namespace dbf {
namespace {

constexpr uint32_t kRecords = 5;

std::string account(uint32_t n) {
    return "A" + std::to_string(n);
}

class MdxRefusedChangeTest : public testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        table = file("contact1.dbf");
        other = dir_ / "otros" / "origen.dbf";
        std::filesystem::create_directories(other.parent_path());
        WorkArea::create(table, {{"ACCOUNTNO", 'C', 20, 0},
                                 {"COMPANY", 'C', 20, 0},
                                 {"TOTAL", 'N', 8, 2},
                                 {"NOTES", 'M', 10, 0}});
        WorkArea::create(other, {{"ACCOUNTNO", 'C', 20, 0}, {"COMPANY", 'C', 20, 0}});
        for (const auto& path : {table, other}) {
            WorkArea w;
            w.open(path, false);
            for (uint32_t r = 1; r <= kRecords; ++r) {
                w.append();
                w.fieldPut("ACCOUNTNO", account(r));
                w.fieldPut("COMPANY", "Empresa " + std::to_string(r));
            }
            w.close();
        }
        testing::MdxTagSpec byAccount{"ACCOUNTNO", "ACCOUNTNO", 'C', {}, false, "", 20};
        testing::MdxTagSpec byTotal{"TOTAL", "TOTAL", 'N', {}, false, "", 12};
        for (uint32_t r = 1; r <= kRecords; ++r) {
            byAccount.entries.push_back({encodeCharKey(account(r), 20), r});
            byTotal.entries.push_back({encodeMdxNumber(0), r});
        }
        testing::writeMdx(file("contact1.mdx"), {byAccount, byTotal}, table);
    }

    std::filesystem::path table, other;
};

struct RefusedChange {
    const char* name;
    bool shared;
    std::function<void(WorkArea&, const std::filesystem::path& other)> change;
};

// Each change is refused as it is asked for; what the area does next (a commit, the close)
// writes nothing either.
TEST_F(MdxRefusedChangeTest, ARefusedChangeLeavesTheTablesFilesAsTheyWere) {
    const RefusedChange cases[] = {
        {"append, exclusive", false, [](WorkArea& w, auto&) { w.append(); }},
        {"append, shared", true, [](WorkArea& w, auto&) { w.append(); }},
        {"append from another table", false,
         [](WorkArea& w, const auto& from) { w.appendFrom(from); }},
        {"a key's field, exclusive", false,
         [](WorkArea& w, auto&) {
             w.goTo(3);
             w.fieldPut("ACCOUNTNO", rt::Value("B3"));
         }},
        {"a key's field, shared and locked", true,
         [](WorkArea& w, auto&) {
             w.goTo(3);
             ASSERT_TRUE(w.rlock(3));
             w.fieldPut("ACCOUNTNO", rt::Value("B3"));
         }},
        {"a number with its decimals", false,
         [](WorkArea& w, auto&) {
             w.goTo(2);
             w.fieldPut("TOTAL", 12.5, 2);
         }},
    };
    for (const RefusedChange& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = testsupport::treeSnapshot(dir_);
        WorkArea w;
        w.open(table, c.shared);
        const uint32_t count = w.lastRec();
        EXPECT_THROW(c.change(w, other), rt::RuntimeError);
        EXPECT_NO_THROW(w.commit());
        EXPECT_EQ(w.lastRec(), count);
        EXPECT_NO_THROW(w.close());
        EXPECT_TRUE(testsupport::treeSnapshot(dir_) == before) << "a file of the folder changed";
    }
}

// A memo put before a key's field was refused stays part of the change, and the commit writes
// it with its record: the record and its memo agree, and the key is the one the index holds.
TEST_F(MdxRefusedChangeTest, AMemoPutBeforeARefusedKeyIsCommittedWithItsRecord) {
    WorkArea w;
    w.open(table, false);
    w.goTo(4);
    w.fieldPut("NOTES", rt::Value("nota nueva"));
    EXPECT_THROW(w.fieldPut("ACCOUNTNO", rt::Value("B4")), rt::RuntimeError);
    w.commit();
    w.close();
    w.open(table, true, true);
    ASSERT_TRUE(w.seek(rt::Value(account(4))));
    EXPECT_EQ(w.recNo(), 4u);
    EXPECT_EQ(rt::rTrim(w.fieldGet("ACCOUNTNO").asString()), account(4));
    EXPECT_EQ(w.fieldGet("NOTES").asString(), "nota nueva");
}

}  // namespace
}  // namespace dbf
