// A table checked against its header and a tag against its table: sound tables of every kind
// of tag pass, and a tag naming a record the table does not have stops a walk.
#include <gtest/gtest.h>

#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

class TableCheckTest : public testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        table_ = file("Cuentas.dbf");
        WorkArea::create(table_, {{"CUENTA", 'C', 12, 0}, {"SALDO", 'N', 10, 2}});
        WorkArea w;
        w.open(table_, false, false);
        w.createOrder("CUENTA", "CUENTA");
        w.createOrder("SALDO", "SALDO", "", true);
        w.createOrder("DEUDORES", "UPPER(CUENTA)", "SALDO > 0");
        for (int i = 0; i < 300; ++i) {
            w.append();
            // 7 and 300 share no factor, so the 300 accounts are all distinct and reach the index
            // out of order: i = 1 gives 4307, i = 43 gives 4301.
            w.fieldPut("CUENTA", "430" + std::to_string(i * 7 % 300));
            // Balances run from -5 to 5 and repeat, so SALDO has duplicate keys; only i % 11 from
            // 6 to 10 passes the DEUDORES filter.
            w.fieldPut("SALDO", double(i % 11) - 5);
            if (i % 9 == 0) w.deleteRecord();
        }
        w.close();
    }
    std::filesystem::path table_;
};

TEST_F(TableCheckTest, SoundTagsOfEveryKindAgreeWithTheirTable) {
    WorkArea w;
    w.open(table_, false, true);
    // Order 0 checks the table itself against its header; the tags count from 1, hence the
    // inclusive bound.
    for (int order = 0; order <= w.orderCount(); ++order)
        EXPECT_EQ(w.damage(order), "") << w.orderName(order);
}

TEST_F(TableCheckTest, ATagNamingARecordBeyondTheTableStopsTheWalk) {
    {
        auto index = openIndexFile(file("Cuentas.cdx"), false);
        // Goes straight into the first tag, bypassing the table, which keeps its 300 records. The
        // key sorts after every real account, the highest being 43099, so goBottom lands on it.
        index->tags()[0]->insert(encodeCharKey("4309999", 12), 301);
        index->flush();
    }
    WorkArea w;
    w.open(table_, false, true);
    EXPECT_NE(w.damage(1).find("holds record 301, the table has 300"), std::string::npos);
    w.setOrder(1);
    try {
        w.goBottom();
        ADD_FAILURE() << "walked past a damaged tag";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().genCode, kGenCorruption);
        EXPECT_NE(e.info().description.find("Cuentas.cdx"), std::string::npos);
    }
}

TEST_F(TableCheckTest, ATableShorterThanItsHeaderSaysIsDamage) {
    std::string bytes = testing::readBytes(table_);
    // A record takes 23 bytes (deletion mark, 12 and 10), so the cut loses over four records while
    // the header still counts 300.
    bytes.resize(bytes.size() - 100);
    testing::writeBytes(table_, bytes);
    WorkArea w;
    w.open(table_, false, true);
    EXPECT_NE(w.damage(0).find("shorter than its header says"), std::string::npos);
}

}  // namespace
}  // namespace dbf
