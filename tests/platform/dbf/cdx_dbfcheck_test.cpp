// dbfcheck compares a table's tags with their rebuild: silent agreement on a table the work
// area kept, the tag named when its index lost a key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "tests/platform/dbf/mdx_fixture.h"

namespace dbf {
namespace {

struct ToolRun {
    int status;
    std::string output;
};

ToolRun dbfcheck(const std::filesystem::path& table) {
    const char* bin = std::getenv("SUITE_BINARY_DIR");
    const std::filesystem::path tool =
        std::filesystem::path(bin ? bin : ".") / "tools" / "dbfcheck";
    ToolRun r{-1, ""};
    FILE* p = ::popen((tool.string() + " " + table.string() + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int w = ::pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return r;
}

TEST(DbfCheck, AgreesWithTheWorkAreaAndNamesADamagedTag) {
    testing::ScratchDir dir;
    const auto table = dir / "cuentas.dbf";
    WorkArea::create(table, {{"CUENTA", 'C', 12, 0}, {"IMPORTE", 'N', 12, 2}});
    {
        WorkArea w;
        w.open(table, false, false);
        w.createOrder("CUENTA", "CUENTA");
        w.createOrder("IMPORTE", "IMPORTE", "", true);
        for (int i = 0; i < 500; ++i) {
            w.append();
            w.fieldPut("CUENTA", "430" + std::to_string(i * 37 % 500));
            w.fieldPut("IMPORTE", double(i % 50) - 20.5);
        }
        w.close();
    }
    ToolRun ok = dbfcheck(table);
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("IMPORTE: 500 keys"), std::string::npos) << ok.output;

    {
        auto index = openIndexFile(dir / "cuentas.cdx", false, [](const TagInfo& t) {
            return t.name == "IMPORTE" ? 'N' : 'C';
        });
        IndexTag* amount = index->tags()[1];
        const IndexEntry e = (amount->first(), amount->current());
        amount->remove(e.key, e.recNo);
    }
    ToolRun bad = dbfcheck(table);
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("IMPORTE: DIFFERS"), std::string::npos) << bad.output;
    EXPECT_EQ(bad.output.find("CUENTA: DIFFERS"), std::string::npos) << bad.output;
}

}  // namespace
}  // namespace dbf
