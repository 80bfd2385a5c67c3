#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "data/table_def.h"
#include "platform/dbf/work_area.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace data {
namespace {

using dbf::testing::TableTest;

class ModelFiles : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        const auto result =
            dbf::testing::run("'" MKMODELS_PROGRAM "' '" + dir_.string() + "' 2>&1");
        ASSERT_EQ(result.status, 0) << result.output;
    }

    // The tables a fresh installation's model folder holds.
    static std::vector<const TableDef*> models() {
        std::vector<const TableDef*> result;
        for (int n = 1; n <= 47; ++n)
            result.push_back(findTableByNumber(n));
        result.push_back(findTableByClass("FREPFORM"));
        result.push_back(findTableByClass("FPARGEN"));
        return result;
    }
};

TEST_F(ModelFiles, EveryModelIsAnEmptyTableWithItsDefinedStructureAndOrders) {
    for (const TableDef* def : models()) {
        const std::string base(def->file);
        SCOPED_TRACE(base);
        dbf::WorkArea area;
        area.open(file(base + ".dbf"), false, true);
        EXPECT_EQ(area.lastRec(), 0u);
        const auto structure = area.dbStruct();
        ASSERT_EQ(structure.size(), def->fields.size());
        for (size_t i = 0; i < structure.size(); ++i) {
            EXPECT_EQ(structure[i].name, def->fields[i].name);
            EXPECT_EQ(structure[i].type, def->fields[i].type);
            EXPECT_EQ(structure[i].length, def->fields[i].length);
            EXPECT_EQ(structure[i].decimals, def->fields[i].decimals);
        }
        ASSERT_EQ(area.orderCount(), static_cast<int>(def->tags.size()));
        for (int i = 1; i <= area.orderCount(); ++i) {
            EXPECT_EQ(area.orderName(i), def->tags[i - 1].tag);
            EXPECT_EQ(area.orderKey(i), def->tags[i - 1].key);
        }
        area.close();
        EXPECT_EQ(std::filesystem::exists(file(base + ".fpt")), def->hasMemo());
        EXPECT_EQ(std::filesystem::exists(file(base + ".cdx")), !def->tags.empty());
    }
}

TEST_F(ModelFiles, AnotherReaderSeesTheDefinedFields) {
    std::string expected;
    std::string script = "import dbfread\n";
    for (const TableDef* def : models()) {
        script += "t = dbfread.DBF(r'" + file(std::string(def->file) + ".dbf").string() +
                  "', load=False)\n"
                  "print('" +
                  std::string(def->file) +
                  "', ' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count) "
                  "for f in t.fields), len(t))\n";
        expected += std::string(def->file);
        for (size_t i = 0; i < def->fields.size(); ++i) {
            const FieldDef& f = def->fields[i];
            expected += (i == 0 ? " " : " ") + std::string(f.name) + ":" + f.type + ":" +
                        std::to_string(f.length) + ":" + std::to_string(f.decimals);
        }
        expected += " 0\n";
    }
    const auto result = dbf::testing::python(dir_, script);
    EXPECT_EQ(result.output, expected);
}

// Key widths as the composition of each key gives them; a field of the wrong width or a
// mistyped piece of a key changes them.
TEST_F(ModelFiles, AnotherReaderSeesTheKeyWidthsAndConditions) {
    const std::string expected =
        "Diario FECHA 36 \n"
        "Diario NUMERO 12 \n"
        "Diario CUENTA 40 \n"
        "Diario TPASIENTO 9 TPASIENTO=\"A\".AND.EMPTY(CUENTA)\n"
        "Diatxt NUMERO 24 \n"
        "Tipoiva NUMERO 4 \n"
        "Tipoiva TEXTO 31 \n"
        "Tiporefa TPNUMERO 9 \n"
        "Analitica TNUMERO 25 \n"
        "Emi CNUMERO 14 \n"
        "F_albRec REPETIDA 33 \n"
        "Movbanco FECHA 14 \n";
    std::string script = "use XBase::Index;\n";
    std::istringstream lines(expected);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string table, tag;
        words >> table >> tag;
        script +=
            "{ my $i = XBase::Index->new('" + file(table + ".cdx").string() + "', tag => '" + tag +
            "', type => 'char') or die XBase::Index->errstr;\n"
            "  print '" +
            table + " " + tag + " ', $i->{key_length}, ' ', ($i->{for_string} // ''), \"\\n\"; }\n";
    }
    const auto result = dbf::testing::perl(dir_, script);
    EXPECT_EQ(result.output, expected);
}

}  // namespace
}  // namespace data
