// The change of plan of a company: every account field, the contact notes, the closing plan,
// the parameters, the chart with its duplicates, the groups file and the report; and a change
// that stops halfway leaves every file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>

#include "admin/pgc.h"
#include "tests/admin/pgc_test_support.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/byte_files.h"

namespace admin::testing {
namespace {

// Runs a whole change of plan on a small company on disk and compares what is left with literal
// expected values. The fixture writes the demo plans, opens a company on PGC1990 and stores
// accounts in its tables, its closing plan and its parameters; the tests then convert them through
// CLPGC. Results are read back through the shared table server, through a fresh parameters object
// or as raw bytes, so memory and disk are both covered. Folder snapshots taken before and after
// show that a refused or interrupted change alters no file.
std::string readFile(const fs::path& p) {
    return testsupport::readBytes(p);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // Keyed by file name, so two snapshots compare equal whatever order the folder is listed in,
    // and a file added or lost counts as a difference just like a changed byte. Subfolders are not
    // entered.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().filename().string()] = readFile(e.path());
    return files;
}

// The data gives each demo rule (43,44;430,57;47,;4,600) an account to act on: 4300000 and 4300001
// fall under 430, 4310005 under 43, 4700001 and 4700002 under 47, which has no target, 4112345
// under 4, and 5720001 under none.
class PlanChangeTest : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        writeDemoPlans();
        openCompany("PGC1990");
        for (const auto& [code, text] :
             std::vector<std::pair<std::string, std::string>>{{"4300000", "Clientes"},
                                                              {"4300001", "Mueblesa"},
                                                              {"4310005", "Efectos"},
                                                              {"4700001", "Hacienda"},
                                                              {"4700002", "Hacienda IVA"},
                                                              {"5720001", "Banco"},
                                                              {"4112345", "Otros"}})
            append(3, {{"CUENTA", rt::Value(code)}, {"TEXTO", rt::Value(text)}});
        append(2,
               {{"NUMERO", 1},
                {"NOMBRE", "Mueblesa"},
                {"CUENTA", "4300001"},
                {"CONTACTOS", "I4300001\xB7Llamar el lunes\r\nN4300001\xB7nota\r\nI\xB7vac\xEDo"}});
        append(13, {{"NUMERO", 1}, {"NOMBRE", "Proveedor"}, {"CTAIRPF", "4700001"}});
        append(5, {{"CUENTA", "4300001"}, {"AYUDA", "vieja"}});
        append(5, {{"CUENTA", "4300000"}, {"AYUDA", "vieja"}});
        append(10, {{"TIPO", "C"}, {"NUMERO", 1}, {"CUENTA", "430"}});
        append(10, {{"TIPO", "E"}, {"NUMERO", 1}, {"CUENTA", "4310005"}});
        // Rule 43 would match this code, but the chart lacks it, so it shows that the codes to
        // convert are taken from the chart.
        append(17, {{"CUENTA", "4311111"}});
        data::GSERVIDORES->CERRAR();
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written before a test starts; binary mode keeps the line ends as given.
        std::ofstream(companyFile("plcierre.dat"), std::ios::binary)
            << "U 4300001\r\nC 4700001\r\nX sigue\r\n";
        startup::GPARAMETROS->PTEAPLIC = "4700002";
        startup::GPARAMETROS->CLVARIOS = "4300001";
        startup::GPARAMETROS->GRABAR(false);
    }

    std::vector<std::string> chart() {
        std::vector<std::string> rows;
        data::JTABLE& t = data::GSERVIDORES->N(3);
        // Order 0 walks the rows in record order, not by code, so the expected lists follow the
        // appends in SetUp.
        t.SETORDER(0);
        for (t.GOTOP(); !t.EOF_(); t.SKIP())
            rows.push_back(rt::rTrim(t.FIELDGET("CUENTA").asString()) + " " +
                           rt::rTrim(t.FIELDGET("TEXTO").asString()));
        return rows;
    }
    std::string field(int n, int64_t recno, const char* name) {
        data::JTABLE& t = data::GSERVIDORES->N(n);
        t.GOTO(recno);
        return rt::rTrim(t.FIELDGET(name).asString());
    }
};

// The longest matching source wins, so 4300001 takes 430 and not 43 or 4: the target 57 is filled
// to 570 and the rest, 0001, stays, giving 5700001. For 4112345 the target 600 is longer than its
// source 4 and covers the first three digits, giving 6002345. Both 47 accounts go to the pending
// account 5550000 and end as one row, so seven accounts become six.
TEST_F(PlanChangeTest, ConvertsEveryAccountTheCompanyStores) {
    CLPGC pgc;
    ASSERT_TRUE(pgc.CAMBIAPLAN(nullptr, "PGC1990", pgc.ALEELISTA()[1]));
    EXPECT_EQ(chart(), (std::vector<std::string>{"5700000 Caja, euros", "5700001 Mueblesa",
                                                 "4410005 Efectos",
                                                 "5550000 Partidas pendientes de aplicaci\xF3n",
                                                 "5720001 Banco", "6002345 Otros"}));
    EXPECT_EQ(field(2, 1, "CUENTA"), "5700001");
    EXPECT_EQ(field(2, 1, "CONTACTOS"),
              "I5700001\xB7Llamar el lunes\r\nN4300001\xB7nota\r\nI\xB7vac\xEDo");
    EXPECT_EQ(field(13, 1, "CTAIRPF"), "5550000");
    EXPECT_EQ(field(5, 1, "CUENTA"), "5700001");
    EXPECT_EQ(field(5, 1, "AYUDA"), "vieja");
    // Record 2 became 5700000, an account the target plan names, and its old help gives way;
    // record 1 became 5700001 and keeps its own.
    EXPECT_EQ(field(5, 2, "AYUDA"), "Caja, euros");
    // A shortened code is converted at its own length: 430 gives 570, not 5700000.
    EXPECT_EQ(field(10, 1, "CUENTA"), "570");
    EXPECT_EQ(field(10, 2, "CUENTA"), "4410005");
    // Not in the chart: only completed.
    EXPECT_EQ(field(17, 1, "CUENTA"), "4311111");
    // Converted lines come back with an equals sign where the blank was; the line without an
    // account is kept as it stood.
    EXPECT_EQ(readFile(companyFile("plcierre.dat")), "U=5700001\r\nC=5550000\r\nX sigue\r\n");
    // The literals are split because a hex escape takes in every hex digit after it, and the F and
    // A that follow would join it.
    EXPECT_EQ(readFile(companyFile("apcuentas.dat")),
              "1\xB7"
              "Financiaci\xF3n b\xE1sica\r\n4\xB7"
              "Acreedores y deudores\r\n");
    // A separate object reads the saved file, so values held only in GPARAMETROS cannot satisfy
    // these checks. PGC still names the old plan: CAMBIAPLAN converts the accounts but leaves that
    // parameter alone.
    startup::RPARAMETROS reread;
    reread.PATH = companyPath();
    reread.LEER();
    EXPECT_EQ(reread.PTEAPLIC, "5550000");
    EXPECT_EQ(reread.CLVARIOS, "5700001");
    EXPECT_EQ(reread.PGC, "PGC1990");
    // The wait window carries the target's title; the report was opened.
    EXPECT_EQ(dialogs_.texts("wait-open"), (std::vector<std::string>{"PGC_MENS_CAMBIANDO"}));
    ASSERT_EQ(dialogs_.calls("start").size(), 1u);
}

// The company's closing plan planted as a pipe (the company folder is everyone's): the change
// goes through without waiting for a writer, the pipe is left as it was and the accounts are
// converted all the same.
TEST_F(PlanChangeTest, AClosingPlanPlantedAsAPipeIsNotWaitedOn) {
    // The regular file from SetUp must go first, since mkfifo fails on a name that exists. Opening
    // a pipe to read normally blocks until a writer comes, so a regression would hang here instead
    // of failing.
    fs::remove(companyFile("plcierre.dat"));
    ASSERT_EQ(::mkfifo(companyFile("plcierre.dat").c_str(), 0666), 0);
    CLPGC pgc;
    ASSERT_TRUE(pgc.CAMBIAPLAN(nullptr, "PGC1990", pgc.ALEELISTA()[1]));
    EXPECT_EQ(field(2, 1, "CUENTA"), "5700001");
    EXPECT_EQ(fs::symlink_status(companyFile("plcierre.dat")).type(), fs::file_type::fifo);
}

TEST_F(PlanChangeTest, ChartReadBackByAnIndependentReader) {
    CLPGC pgc;
    ASSERT_TRUE(pgc.CAMBIAPLAN(nullptr, "PGC1990", pgc.ALEELISTA()[1]));
    // dbfread skips rows flagged as deleted, so six codes also mean that the merged second 5550000
    // is not left as a live record.
    const auto result = dbf::testing::python(root_,
                                             "from dbfread import DBF\n"
                                             "for r in DBF('" +
                                                 (root_ / "QUB001" / "Cuentas.dbf").string() +
                                                 "', encoding='cp1252'):\n"
                                                 "    print(r['CUENTA'].strip())\n");
    EXPECT_EQ(result.output, "5700000\n5700001\n4410005\n5550000\n5720001\n6002345\n");
}

TEST_F(PlanChangeTest, ReportListsOnlyChangedAccounts) {
    CLPGC pgc;
    ASSERT_TRUE(pgc.CAMBIAPLAN(nullptr, "PGC1990", pgc.ALEELISTA()[1]));
    const auto starts = dialogs_.calls("start");
    ASSERT_EQ(starts.size(), 1u);
    // The report is the newest htm of the temporary folder.
    std::string html;
    for (const auto& e : fs::directory_iterator(root_ / "tmp"))
        if (e.path().extension() == ".htm") html = readFile(e.path());
    EXPECT_NE(html.find("<td style=\"text-align: center;\">4300001</td>"), std::string::npos);
    EXPECT_NE(html.find("<td style=\"text-align: center;\">5700001</td>"), std::string::npos);
    // No rule matches 5720001, so it keeps its code and must be absent from the report.
    EXPECT_EQ(html.find("5720001"), std::string::npos);
    const fs::path out = testOutput();
    testsupport::writeBytes(out / "pgc_change_report.htm", html);
}

TEST_F(PlanChangeTest, NoRulesForTheSourceChangesNothing) {
    const auto before = snapshot(root_ / "QUB001");
    CLPGC pgc;
    // The target plan has no conversion entry for PGCPYMES, so the change is refused with an error
    // box before the wait window opens.
    EXPECT_FALSE(pgc.CAMBIAPLAN(nullptr, "PGCPYMES", pgc.ALEELISTA()[1]));
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>{"PGC_NO_CONVERSION"}));
    EXPECT_TRUE(dialogs_.calls("wait-open").empty());
    EXPECT_EQ(snapshot(root_ / "QUB001"), before);
}

TEST_F(PlanChangeTest, AnErrorHalfwayPutsEveryFileBack) {
    // Taken once, outside the loop, so each pass is compared with the original state and damage
    // from an earlier pass cannot become the new reference.
    const auto before = snapshot(root_ / "QUB001");
    for (int failing : {1, 12, 19, 21, 22}) {
        SCOPED_TRACE(failing);
        CLPGC pgc;
        // The hook runs before each numbered step, so throwing at n leaves the steps before it
        // done and to be undone. It belongs to this object; the last conversion uses a new one
        // without it.
        pgc.beforeStep = [failing](int n) {
            if (n == failing) throw std::runtime_error("disk full");
        };
        EXPECT_FALSE(pgc.CAMBIAPLAN(nullptr, "PGC1990", pgc.ALEELISTA()[1]));
        EXPECT_EQ(snapshot(root_ / "QUB001"), before);
        // The account in memory must go back too, not just the parameters file.
        EXPECT_EQ(startup::GPARAMETROS->PTEAPLIC, "4700002");
    }
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error).size(), 5u);
    EXPECT_EQ(dialogs_.calls("wait-close").size(), 5u);
    // And the company still converts afterwards.
    CLPGC pgc;
    EXPECT_TRUE(pgc.CAMBIAPLAN(nullptr, "PGC1990", pgc.ALEELISTA()[1]));
    EXPECT_EQ(chart().front(), "5700000 Caja, euros");
}

TEST_F(PlanChangeTest, ConversionOfRowsForOtherPrograms) {
    CLPGC pgc;
    std::vector<std::vector<std::string>> rows = {
        {"4300001", "x"}, {"5720001", "y"}, {"4300000", "z"}};
    const auto untouched = rows;
    // Three refusals, each leaving the rows alone: the same plan on both sides, no plan as the
    // source, and a direction for which the target has no rules.
    EXPECT_FALSE(pgc.CONVERSIONCUENTAS("PGC2007", "PGC2007", rows, 1, 2));
    EXPECT_FALSE(pgc.CONVERSIONCUENTAS("SINPLAN", "PGC2007", rows, 1, 2));
    EXPECT_FALSE(pgc.CONVERSIONCUENTAS("PGC2007", "PGC1990", rows, 1, 2));
    EXPECT_EQ(rows, untouched);
    // The last two arguments are the code and text columns, counted from 1. Only 4300000 gets a
    // new text, because its new code 5700000 has a title in the target plan.
    ASSERT_TRUE(pgc.CONVERSIONCUENTAS("PGC1990", "PGC2007", rows, 1, 2));
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"5700001", "x"}, {"5720001", "y"}, {"5700000", "Caja, euros"}}));

    data::JTABLE& accounts = data::GSERVIDORES->N(3);
    pgc.CONVERSIONDBF("PGC1990", "PGC2007", accounts, "CUENTA", "TEXTO");
    EXPECT_EQ(chart()[0], "5700000 Caja, euros");
    // Unlike CAMBIAPLAN, this conversion does not merge duplicates: 4700001 and 4700002 remain as
    // two rows with 5550000, at indexes 3 and 4.
    EXPECT_EQ(chart()[4], "5550000 Partidas pendientes de aplicaci\xF3n");
}

}  // namespace
}  // namespace admin::testing
