// Our files read by readers nobody here wrote (Python dbfread, Perl XBase), and their files
// read and changed by us: FoxPro tables with .fpt, dBASE III and dBASE IV tables with .dbt.
#include <gtest/gtest.h>

#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

using testing::perl;
using testing::python;
using testing::readBytes;
using testing::TableTest;
using testing::writeBytes;

// Checks the table and memo formats against independent readers, in both directions. For our own
// files, ourTable writes one table of awkward values, and dbfread, Perl XBase and the dump tool
// each print it for comparison with exact text. For foreign files, a Perl script or hand-placed
// bytes make the table, a work area reads and changes it, and an outside reader then checks the
// result. The work area has to be closed before another program reads, which is why it lives in a
// block of its own or is closed by hand.
class PeerTest : public TableTest {
  protected:
    // Perl XBase's reading of every record of a table: `get` are the arguments after the
    // record number, `show` what to print of the record's values @r, one line each.
    std::string perlRecords(const std::filesystem::path& p, const std::string& get,
                            const std::string& show) {
        // last_record is the number of the last record counted from 0, so the loop includes it.
        // The get text goes straight after $i and must therefore start with a comma, or be empty
        // for all fields. Value 0 of @r is the deletion flag, and the fields start at 1. Only the
        // output is returned, so a script that fails shows up as a text that doesn't match.
        return perl(dir_, "use XBase;\nmy $t = XBase->new('" + p.string() +
                              "') or die XBase->errstr;\n"
                              "for my $i (0 .. $t->last_record) {\n"
                              "  my @r = $t->get_record($i" +
                              get +
                              ");\n"
                              "  print " +
                              show + ", \"\\n\";\n}\n")
            .output;
    }

    // A table of ours with one record of every kind of value, a blank one and a deleted one.
    std::filesystem::path ourTable() {
        auto p = file("OURS.DBF");
        WorkArea::create(p, {{"NOMBRE", 'C', 12, 0},
                             {"IMPORTE", 'N', 9, 2},
                             {"NUM", 'N', 3, 0},
                             {"FECHA", 'D', 8, 0},
                             {"OK", 'L', 1, 0},
                             {"NOTAS", 'M', 10, 0}});
        WorkArea w;
        w.open(p);
        w.append();
        // Split so that the a isn't taken as part of the hex escape; the byte F1 is ñ in code page
        // 1252.
        w.fieldPut("NOMBRE",
                   "Pe\xF1"
                   "a");
        w.fieldPut("IMPORTE", -12.5);
        w.fieldPut("NUM", 1000);  // overflows: asterisks
        w.fieldPut("FECHA", rt::Date::fromYmd(2023, 12, 31));
        w.fieldPut("OK", true);
        // The line break and the byte 80, the euro sign in code page 1252, must come through the
        // memo unchanged.
        w.fieldPut("NOTAS", "linea 1\r\nlinea \x80");
        // Nothing is put in this record, so readers see each field as blank.
        w.append();
        w.append();
        w.fieldPut("NOMBRE", "borrado");
        w.fieldPut("NOTAS", std::string(200, 'm'));
        // The deleted record keeps its name and memo, and readers can still show them.
        w.deleteRecord();
        // Closed before the path is handed out, so that the other programs find the finished
        // files.
        w.close();
        return p;
    }
};

TEST_F(PeerTest, DbfreadReadsOurTable) {
    auto p = ourTable();
    // Strict decoding makes dbfread fail on a byte outside the code page instead of passing over
    // it. Deleted records aren't in the plain loop and are asked for apart.
    auto r =
        python(dir_,
               "import dbfread\n"
               "t = dbfread.DBF('" +
                   p.string() +
                   "', encoding='cp1252', char_decode_errors='strict')\n"
                   "print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])\n"
                   "for rec in t: print(list(rec.values()))\n"
                   "for rec in t.deleted: print('deleted', rec['NOMBRE'], len(rec['NOTAS']))\n");
    // The overflowed NUM reads as None, just like a blank number. Names arrive without padding,
    // and the ñ and euro are UTF-8 here because Python decoded them.
    EXPECT_EQ(r.output,
              "[('NOMBRE', 'C', 12, 0), ('IMPORTE', 'N', 9, 2), ('NUM', 'N', 3, 0), "
              "('FECHA', 'D', 8, 0), ('OK', 'L', 1, 0), ('NOTAS', 'M', 10, 0)]\n"
              "['Peña', -12.5, None, datetime.date(2023, 12, 31), True, 'linea 1\\r\\nlinea €']\n"
              "['', None, None, None, None, None]\n"
              "deleted borrado 200\n");
}

TEST_F(PeerTest, PerlXBaseReadsOurTable) {
    auto p = ourTable();
    // F5 is the version byte of a FoxPro table with a memo file.
    EXPECT_EQ(static_cast<uint8_t>(readBytes(p)[0]), 0xF5);
    // The first column is the deletion flag and U marks an undefined value. XBase doesn't decode
    // text, so the bytes here are the ones in the table. A blank name is an empty string, whereas
    // blanks of the other types are undefined.
    EXPECT_EQ(perlRecords(p, "", "join('|', map { defined $_ ? $_ : 'U' } @r)"),
              "0|Pe\xF1"
              "a|-12.5|U|20231231|1|linea 1\r\nlinea \x80\n"
              "0||U|U|U|U|U\n"
              "1|borrado|U|U|U|U|" +
                  std::string(200, 'm') + "\n");
}

TEST_F(PeerTest, WeReadAndChangeFoxProTablesPerlWrote) {
    auto p = file("perlfox.dbf");
    auto r = perl(dir_,
                  "use XBase;\n"
                  "my $t = XBase->create(name => '" +
                      p.string() +
                      "',\n"
                      "  field_names => ['NAME', 'AMOUNT', 'DAY', 'NOTE'],\n"
                      "  field_types => ['C', 'N', 'D', 'M'], field_lengths => [8, 7, 8, 10],\n"
                      "  field_decimals => [0, 2, 0, 0],\n"
                      "  memofile => '" +
                      file("perlfox.fpt").string() +
                      "') or die XBase->errstr;\n"
                      "$t->set_record(0, 'first', 3.25, '20200229', 'a memo');\n"
                      "$t->set_record(1, 'second', -1, '', 'x' x 150);\n"
                      "$t->close;\n");
    // Without the table the rest means nothing, so a failed script stops the test and shows what
    // it printed.
    ASSERT_EQ(r.status, 0) << r.output;
    {
        WorkArea w;
        w.open(p);
        ASSERT_EQ(w.lastRec(), 2u);
        // Character fields come back padded to their width, here 8.
        EXPECT_EQ(w.fieldGet("NAME").asString(), "first   ");
        EXPECT_DOUBLE_EQ(w.fieldGet("AMOUNT").asNumber(), 3.25);
        EXPECT_EQ(rt::dtos(w.fieldGet("DAY").asDate()), "20200229");
        EXPECT_EQ(w.fieldGet("NOTE").asString(), "a memo");
        w.skip();
        // A date written as an empty string reads as an empty date, not as an error.
        EXPECT_TRUE(w.fieldGet("DAY").asDate().isEmpty());
        EXPECT_EQ(w.fieldGet("NOTE").asString(), std::string(150, 'x'));
        // Twice the length of the memo it replaces, so the old room is not simply enough for the
        // same text.
        w.fieldPut("NOTE", std::string(300, 'y'));
        w.append();
        w.fieldPut("NAME", "third");
        w.fieldPut("NOTE", "ours");
    }
    // NAME and NOTE are asked for by name, so they are values 1 and 2. The lengths prove that the
    // untouched memo, the grown one and the one of the appended record are all whole.
    EXPECT_EQ(perlRecords(p, ", 'NAME', 'NOTE'", "$r[1], ' ', length($r[2])"),
              "first 6\nsecond 300\nthird 4\n");
}

TEST_F(PeerTest, WeReadAndChangeDbase3TablesWithDbt) {
    auto p = file("perl3.dbf");
    auto r = perl(dir_,
                  "use XBase;\n"
                  "my $t = XBase->create(name => '" +
                      p.string() +
                      "', version => 3,\n"
                      "  field_names => ['NAME', 'NOTE'], field_types => ['C', 'M'],\n"
                      "  field_lengths => [8, 10], field_decimals => [0, 0],\n"
                      "  memofile => '" +
                      file("perl3.dbt").string() +
                      "') or die XBase->errstr;\n"
                      "$t->set_record(0, 'one', 'short memo');\n"
                      "$t->set_record(1, 'two', 'z' x 700);\n"
                      "$t->close;\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // 83 marks a dBASE III table with a memo file; with any other byte the test would be trying a
    // different format.
    ASSERT_EQ(static_cast<uint8_t>(readBytes(p)[0]), 0x83);
    {
        WorkArea w;
        w.open(p);
        EXPECT_EQ(w.fieldGet("NOTE").asString(), "short memo");
        w.skip();
        // 700 characters don't fit in one 512-byte block, so the text has to be read across a
        // block boundary.
        EXPECT_EQ(w.fieldGet("NOTE").asString(), std::string(700, 'z'));
        // Grows from two blocks to three: 1200 characters are more than 1024.
        w.fieldPut("NOTE", std::string(1200, 'q'));
        w.goTop();
        // Shorter than the text it replaces, so a missing end mark would let the rest of the old
        // memo show; the length of 3 below rules that out.
        w.fieldPut("NOTE", "new");
    }
    r = python(dir_,
               "import dbfread\n"
               "for rec in dbfread.DBF('" +
                   p.string() +
                   "'):\n"
                   "  print(rec['NAME'], rec['NOTE'][:5], len(rec['NOTE']))\n");
    EXPECT_EQ(r.output, "one new 3\ntwo qqqqq 1200\n");
}

TEST_F(PeerTest, WeReadAndWriteDbase4TablesWithDbt) {
    // A dBASE IV table: our FoxPro layout with the dBASE IV version byte, and a .dbt whose
    // blocks open with FF FF 08 00 and the length including those 8 bytes.
    auto p = file("CONTACT1.DBF");
    WorkArea::create(p, {{"ACCOUNTNO", 'C', 20, 0}, {"NOTES", 'M', 10, 0}});
    // create made a .FPT for the memo field; it goes, so that the .DBT written below is the
    // table's only memo file.
    std::filesystem::remove(file("CONTACT1.FPT"));
    std::string dbfBytes = readBytes(p);
    dbfBytes[0] = static_cast<char>(0x8B);
    // The low byte of the record count in the header, for the one record inserted next.
    dbfBytes[4] = 1;
    // The record goes in before the final byte, the end-of-file mark. It is 31 bytes long: the
    // deletion flag, 20 for ACCOUNTNO and 10 for the memo's block number, right-aligned, which is
    // 1.
    dbfBytes.insert(dbfBytes.size() - 1, " A0001" + std::string(15, ' ') + "         1");
    writeBytes(p, dbfBytes);
    std::string dbt(512, '\0');
    // The next free block: block 0 is this header and block 1 the memo.
    dbt[0] = 2;
    dbt[20] = 0;
    dbt[21] = 2;  // 512-byte blocks
    // The lengths are given because the literals contain zero bytes, which would otherwise end
    // them. 0D is 13, the 8 bytes of the block's head and the 5 of hello.
    std::string block =
        std::string("\xFF\xFF\x08\x00", 4) + std::string("\x0D\x00\x00\x00", 4) + "hello";
    block.resize(512, '\0');
    writeBytes(file("CONTACT1.DBT"), dbt + block);

    {
        WorkArea w;
        w.open(p);
        EXPECT_EQ(w.fieldGet("NOTES").asString(), "hello");
        w.append();
        w.fieldPut("ACCOUNTNO", "A0002");
        // With its 8-byte head this memo takes 608 bytes, so it spans two blocks.
        w.fieldPut("NOTES", std::string(600, 'n'));
    }
    EXPECT_EQ(perlRecords(p, ", 'NOTES'", "substr($r[1], 0, 5), ' ', length($r[1])"),
              "hello 5\nnnnnn 600\n");
}

TEST_F(PeerTest, DbfdumpPrintsStructureAndRecords) {
    const std::filesystem::path tool = DBFDUMP_PROGRAM;
    auto p = ourTable();
    auto r = testing::run("'" + tool.string() + "' '" + p.string() + "'");
    // The fields come first, then one line per record. A star goes before a deleted record, the
    // overflowed number keeps its asterisks, and a line break in a memo is printed as \n so that
    // each record stays on one line.
    EXPECT_EQ(r.output,
              "NOMBRE C 12 0\nIMPORTE N 9 2\nNUM N 3 0\nFECHA D 8 0\nOK L 1 0\nNOTAS M 10 0\n"
              "Peña        |   -12.50|***|20231231|T|linea 1\\nlinea €\n"
              "            |         |   |        | |\n"
              "*borrado     |         |   |        | |" +
                  std::string(200, 'm') + "\n");
    // An unknown option must end in a failure status; its message is thrown away to keep the
    // test's output short.
    EXPECT_NE(testing::run("'" + tool.string() + "' --nada 2>/dev/null").status, 0);
}

}  // namespace
}  // namespace dbf
