// An index whose decoded pages exceed the cache's limit writes its changes and lets its leaves
// go between operations: the memory stays near the limit and the index stays right.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/dbf/cdx_file.h"
#include "platform/dbf/work_area.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

class CdxCacheTest : public testing::TableTest {
  protected:
    void TearDown() override {
        setIndexCacheLimit(size_t(64) << 20);
        TableTest::TearDown();
    }
};

TEST_F(CdxCacheTest, StaysNearItsLimitAndKeepsTheIndexRight) {
    constexpr size_t kLimit = 64 * 1024;
    setIndexCacheLimit(kLimit);
    const auto table = file("cuentas.dbf");
    WorkArea::create(table, {{"CUENTA", 'C', 30, 0}, {"SALDO", 'N', 10, 2}});
    std::mt19937 rng(7);
    std::set<std::string> accounts;
    WorkArea w;
    w.open(table, false);
    w.createOrder("SALDO", "SALDO");
    w.createOrder("CUENTA", "CUENTA");
    auto* cdx = dynamic_cast<cdx::File*>(w.indexFile());
    ASSERT_NE(cdx, nullptr);
    size_t most = 0;
    for (int i = 0; i < 6000; ++i) {
        std::string account = "430" + std::to_string(rng() % 10000000);
        if (!accounts.insert(account).second) continue;
        w.append();
        w.fieldPut("CUENTA", account);
        w.fieldPut("SALDO", double(rng() % 100000) / 100);
        if (i % 500 == 0) w.commit();
        most = std::max(most, cdx->cachedBytes());
    }
    // A few pages over the limit between two trims; interior nodes stay.
    EXPECT_LT(most, kLimit + 64 * 1024);
    for (const std::string& a : accounts) {
        ASSERT_TRUE(w.seek(rt::Value(a))) << a;
        ASSERT_EQ(w.fieldGet("CUENTA").asString().substr(0, a.size()), a);
    }
    w.close();
    const char* bin = std::getenv("SUITE_BINARY_DIR");
    const auto tool = std::filesystem::path(bin ? bin : ".") / "tools" / "dbfcheck";
    const testing::CommandResult r = testing::run(tool.string() + " " + table.string() + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
}  // namespace dbf
