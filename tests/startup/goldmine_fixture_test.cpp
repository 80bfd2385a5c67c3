// The contact files the import tests and the demo use must look to other readers like the ones
// the contact manager writes: dBASE IV with .dbt memos and a production .mdx.
#include <gtest/gtest.h>

#include "platform/dbf/work_area.h"
#include "platform/runtime/codepage.h"
#include "tests/fixtures/goldmine.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace {

using dbf::testing::TableTest;

class GoldMineFixture : public TableTest {};

TEST_F(GoldMineFixture, IndependentReadersSeeTheContactsMemosAndIndex) {
    const auto files = fixtures::writeGoldMine(dir_, fixtures::demoContacts());
    // dbfread reads a dBASE IV memo's stored length (which counts its 8-byte block header) as
    // the text length, so it returns the block padding after the text: cut at the first NUL.
    const std::string python =
        "/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1], encoding='cp1252');"
        " r=list(t); print(len(r), r[0]['COMPANY'], "
        "r[0]['NOTES'].split(chr(0))[0].splitlines()[1], r[4]['EXT4'],"
        " t.header.dbversion)\" ";
    auto out = dbf::testing::run(python + files.contact1.string());
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.output, "20 Panadería Muñoz S.L. Paga a 30 días. X 139\n");

    const std::string perl =
        "perl -MXBase::Index -e '$i = XBase::Index->new($ARGV[0], tag => \"ACCOUNTNO\");"
        " $i->prepare_select; my $n = 0; while (my @r = $i->fetch) { $n++; print \"$r[0]\\n\" if "
        "$n <= 2 }"
        " print \"$n\\n\"' ";
    out = dbf::testing::run(perl + (dir_ / "contact2.mdx").string());
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.output, "A0001               \nA0002               \n19\n");
}

TEST_F(GoldMineFixture, OurEngineOpensThemReadOnlyInAccountOrder) {
    const auto files = fixtures::writeGoldMine(dir_, fixtures::demoContacts());
    dbf::WorkArea companion;
    companion.open(files.contact2, true, true);
    EXPECT_EQ(companion.orderName(companion.indexOrd()), "ACCOUNTNO");
    EXPECT_TRUE(companion.seek(rt::Value("A0003")));
    EXPECT_EQ(companion.fieldGet("UCODIGOCLI").asString(), "4300050     ");
    EXPECT_FALSE(companion.seek(rt::Value("A0005")));

    dbf::WorkArea contacts;
    contacts.open(files.contact1, true, true);
    contacts.setFilter("EXT4='X'.or.EXT4='x'");
    contacts.goTop();
    EXPECT_EQ(contacts.count(), 16u);
    contacts.goTop();
    EXPECT_EQ(rt::cp::ansiToUtf8(contacts.fieldGet("NOTES").asString()),
              "Cliente desde 2019.\r\nPaga a 30 días.");
}

}  // namespace
