// dbfcheck compares a table's tags with their rebuild: silent agreement on a table the work
// area kept, the tag named when its index lost a key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "tests/platform/dbf/mdx_fixture.h"
#include "tests/support/byte_files.h"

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
    EXPECT_NE(ok.output.find("IMPORTE: 500 claves"), std::string::npos) << ok.output;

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
    EXPECT_NE(bad.output.find("IMPORTE: DIFIERE"), std::string::npos) << bad.output;
    EXPECT_EQ(bad.output.find("CUENTA: DIFIERE"), std::string::npos) << bad.output;
}

// A damaged tag directory (the index's own list of tags, a tag without a name) is named as such,
// in Spanish like every other damage the check reports.
TEST(DbfCheck, NamesADamagedTagDirectoryInSpanish) {
    testing::ScratchDir dir;
    const auto table = dir / "cuentas.dbf";
    WorkArea::create(table, {{"CUENTA", 'C', 12, 0}});
    {
        WorkArea w;
        w.open(table, false, false);
        w.createOrder("CUENTA", "CUENTA");
        w.close();
    }
    const auto index = dir / "cuentas.cdx";
    std::string bytes = testsupport::readBytes(index);
    // The header's first field points at the directory's root page; its node type goes wrong.
    const uint32_t root = uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]) << 16 |
                          uint32_t(uint8_t(bytes[3])) << 24;
    ASSERT_LT(root + 2, bytes.size());
    bytes[root] = char(0xFF);
    bytes[root + 1] = 0;
    testsupport::writeBytes(index, bytes);
    const ToolRun damaged = dbfcheck(table);
    EXPECT_EQ(damaged.status, 1) << damaged.output;
    EXPECT_NE(damaged.output.find("índice dañado: directorio de etiquetas, página " +
                                  std::to_string(root) + ": tipo de nodo erróneo"),
              std::string::npos)
        << damaged.output;
    EXPECT_EQ(damaged.output.find("tag ,"), std::string::npos) << damaged.output;
}

}  // namespace
}  // namespace dbf
