// The report tool over a small table: the data export read by an independent reader, and the
// pages written as pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/dbf/work_area.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/reports/reports_test_support.h"
#include "tests/support/another_user.h"
#include "tests/support/command_output.h"

namespace reports {
namespace {

class ReportRun : public testing::ReportsTest {
  protected:
    // Three customers with their amounts, indexed on the name.
    std::filesystem::path customers() {
        const std::filesystem::path table = root_ / "CLIENTES.DBF";
        dbf::WorkArea::create(table, {{"NOMBRE", 'C', 20, 0}, {"IMPORTE", 'N', 12, 2}});
        dbf::WorkArea w;
        w.open(table, false);
        const std::pair<const char*, double> rows[] = {{"Ana", 12.5},
                                                       {"Luis", 1000.25},
                                                       {"Pe\xF1"
                                                        "a",
                                                        3}};
        for (const auto& [name, amount] : rows) {
            w.append();
            w.fieldPut(1, rt::Value(name));
            w.fieldPut(2, rt::Value(amount));
        }
        w.createOrder("NOMBRE", "NOMBRE");
        w.close();
        return table;
    }
    // A table of `structure` holding `rows`, each the values of its fields in order.
    static void writeTable(const std::filesystem::path& table,
                           const std::vector<dbf::FieldDef>& structure,
                           const std::vector<std::vector<rt::Value>>& rows) {
        dbf::WorkArea::create(table, structure);
        dbf::WorkArea w;
        w.open(table, false);
        for (const std::vector<rt::Value>& row : rows) {
            w.append();
            for (size_t i = 0; i < row.size(); ++i)
                w.fieldPut(static_cast<int>(i + 1), row[i]);
        }
        w.close();
    }
};

TEST_F(ReportRun, ExportsTheDataAndTheTotalsAndDrawsThePages) {
    const std::filesystem::path table = customers();
    const std::filesystem::path out = root_ / "out";
    const std::string command = std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                                "' NOMBRE,IMPORTE:30:S --export-dbf '" +
                                (root_ / "datos.dbf").string() + "' --totals-dbf '" +
                                (root_ / "totales.dbf").string() + "' --png '" + out.string() +
                                "' 2>/dev/null";
    EXPECT_EQ(testsupport::commandOutput(command), (out / "page-1.png").string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(out / "page-1.png"));
    const std::string read = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "print([list(r.values()) for r in dbfread.DBF(sys.argv[1], encoding='cp850')])\n"
        "print([list(r.values()) for r in dbfread.DBF(sys.argv[2])])\" '" +
        (root_ / "datos.dbf").string() + "' '" + (root_ / "totales.dbf").string() + "'");
    EXPECT_EQ(read,
              "[['Ana', 12.5], ['Luis', 1000.25], ['Pe\xC3\xB1"
              "a', 3.0]]\n[['IMPORTE', 1015.75]]\n");
}

// Amounts at every thousands position, negative, zero, the largest an N(12,2) field holds: the
// exports hold each record's amount and their sum, with the default width and with a column too
// narrow to print some of them.
TEST_F(ReportRun, ExportsHoldTheRecordsAmountsWhateverTheColumnsWidth) {
#ifndef REPORTRUN_PROGRAM
    GTEST_SKIP() << "reportrun is not built";
#else
    const std::filesystem::path table = root_ / "IMPORTES.DBF";
    dbf::WorkArea::create(table, {{"NUMERO", 'N', 3, 0}, {"IMPORTE", 'N', 12, 2}});
    const std::vector<double> amounts = {-1.5,         -12.5,      -123.45,     -1234.5,
                                         -12345.67,    -123456.78, -1234567.89, -12345678.9,
                                         -99999999.99, 0,          999999999.99};
    {
        dbf::WorkArea w;
        w.open(table, false);
        for (size_t i = 0; i < amounts.size(); ++i) {
            w.append();
            w.fieldPut(1, rt::Value(static_cast<int64_t>(i + 1)));
            w.fieldPut(2, rt::Value(amounts[i]));
        }
        w.close();
    }
    const std::string records =
        "[-1.5, -12.5, -123.45, -1234.5, -12345.67, -123456.78, -1234567.89, -12345678.9, "
        "-99999999.99, 0.0, 999999999.99]\n[886282578.81]\n";
    for (const std::string columns : {"NUMERO,IMPORTE:S", "NUMERO,IMPORTE:15:S"}) {
        SCOPED_TRACE(columns);
        const std::filesystem::path data = root_ / "datos.dbf", totals = root_ / "totales.dbf";
        const dbf::testing::CommandResult r = dbf::testing::run(
            std::string(REPORTRUN_PROGRAM) + " '" + table.string() + "' " + columns +
            " --export-dbf '" + data.string() + "' --totals-dbf '" + totals.string() + "' 2>&1");
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
        EXPECT_EQ(
            testsupport::commandOutput("/usr/bin/python3 -c \"import dbfread,sys\n"
                                       "print([r['IMPORTE'] for r in dbfread.DBF(sys.argv[1])])\n"
                                       "print([r['TOTAL'] for r in dbfread.DBF(sys.argv[2])])\" '" +
                                       data.string() + "' '" + totals.string() + "'"),
            records);
    }
#endif
}

// Amounts as wide as their fields hold, at two and four decimals: the table and the report's
// data export hold the texts they were given, each last decimal as it was, as dbfread reads
// them.
TEST_F(ReportRun, WideAmountsKeepTheirLastDecimalInTheTableAndTheExport) {
#ifndef REPORTRUN_PROGRAM
    GTEST_SKIP() << "reportrun is not built";
#else
    const std::filesystem::path table = root_ / "ANCHOS.DBF";
    dbf::WorkArea::create(table, {{"PRECIO", 'N', 16, 4}, {"IMPORTE", 'N', 16, 2}});
    const std::pair<const char*, const char*> rows[] = {{"5000000000.0000", "500000000000.00"},
                                                        {"-9999999999.9999", "-99999999999.99"},
                                                        {"3518437208.8832", "351843720888.32"},
                                                        {"0.0001", "-0.01"}};
    std::string texts;
    {
        dbf::WorkArea w;
        w.open(table, false);
        for (const auto& [price, amount] : rows) {
            w.append();
            w.fieldPut(1, rt::Value(rt::val(price)));
            w.fieldPut(2, rt::Value(rt::val(amount)));
            texts += std::string(price) + " " + amount + "\n";
        }
        w.close();
    }
    const std::filesystem::path data = root_ / "datos.dbf";
    const dbf::testing::CommandResult r =
        dbf::testing::run(std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                          "' PRECIO,IMPORTE --export-dbf '" + data.string() + "' 2>&1");
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    for (const std::filesystem::path& file : {table, data}) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(
            testsupport::commandOutput("/usr/bin/python3 -c \"import dbfread,sys\n"
                                       "for r in dbfread.DBF(sys.argv[1], raw=True):\n"
                                       "    print(*(v.decode().strip() for v in r.values()))\" '" +
                                       file.string() + "'"),
            texts);
    }
#endif
}

// Totals as an accounting company's reach them: one large amount and tens of thousands of small
// ones, three-decimal amounts, a total wider than fourteen characters. The totals export holds
// each total as dbfread reads it, equal as a decimal to the sum of the rows the table holds as
// dbfread reads them, with the column's decimals.
TEST_F(ReportRun, TotalsAreTheExactSumOfTheRowsAndTheirExportHoldsThem) {
#ifndef REPORTRUN_PROGRAM
    GTEST_SKIP() << "reportrun is not built";
#else
    struct Case {
        int width, decimals;
        std::vector<std::pair<const char*, int>> rows;  // amount, how many times
        const char* total;                              // as dbfread reads the export
    };
    const Case cases[] = {
        {13, 2, {{"1234567890.12", 1}, {"1.11", 50000}}, "1234623390.12"},
        {13, 2, {{"9999999999.99", 1}, {"0.03", 10000}}, "10000000299.99"},
        {10, 3, {{"1.002", 1}, {"2.005", 1}}, "3.007"},
        {10, 3, {{"901237.001", 1}, {"0.745", 1}}, "901237.746"},
        {15, 2, {{"99999999999.99", 1}, {"99999999999.98", 1}}, "199999999999.97"},
        {17, 2, {{"12345678901234.56", 1}, {"-0.01", 3}}, "12345678901234.53"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const std::filesystem::path table = root_ / "SUMAS.DBF", totals = root_ / "totales.dbf";
        std::filesystem::remove(totals);
        std::vector<std::vector<rt::Value>> rows;
        for (const auto& [amount, times] : c.rows)
            rows.insert(rows.end(), static_cast<size_t>(times), {rt::Value(rt::val(amount))});
        writeTable(table, {{"IMPORTE", 'N', c.width, c.decimals}}, rows);
        const dbf::testing::CommandResult r =
            dbf::testing::run(std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                              "' IMPORTE:S --totals-dbf '" + totals.string() + "' 2>&1");
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
        EXPECT_EQ(testsupport::commandOutput(
                      "/usr/bin/python3 -c \"import dbfread,sys,decimal\n"
                      "rows=sum(decimal.Decimal(r['IMPORTE'].decode()) "
                      "for r in dbfread.DBF(sys.argv[1], raw=True))\n"
                      "t=dbfread.DBF(sys.argv[2], raw=True)\n"
                      "total=decimal.Decimal(list(t)[0]['TOTAL'].decode())\n"
                      "print(total == rows, total, t.fields[1].decimal_count)\" '" +
                      table.string() + "' '" + totals.string() + "'"),
                  std::string("True ") + c.total + " " +
                      std::to_string(c.decimals < 2 ? 2 : c.decimals) + "\n");
    }
#endif
}

// A total no numeric field of a table can hold is refused in Spanish with status 1, and no
// totals file is written.
TEST_F(ReportRun, ATotalNoFieldCanHoldIsRefused) {
#ifndef REPORTRUN_PROGRAM
    GTEST_SKIP() << "reportrun is not built";
#else
    const std::filesystem::path table = root_ / "ENORME.DBF", totals = root_ / "totales.dbf";
    writeTable(table, {{"IMPORTE", 'N', 18, 0}}, {{rt::Value(9e17)}, {rt::Value(9e17)}});
    const dbf::testing::CommandResult r =
        dbf::testing::run(std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                          "' IMPORTE:S --totals-dbf '" + totals.string() + "' 2>&1");
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.output;
    EXPECT_NE(r.output.find("reportrun: El total de IMPORTE"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("no cabe en ning\xC3\xBAn campo num\xC3\xA9rico"), std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(totals));
#endif
}

// Amounts wider than twelve digits before the point, in columns as wide as their fields: the
// page text holds them whole, so the data and totals exports read them back, never as nothing.
TEST_F(ReportRun, AmountsWiderThanTwelveDigitsPrintAndExportWhole) {
#ifndef REPORTRUN_PROGRAM
    GTEST_SKIP() << "reportrun is not built";
#else
    const std::filesystem::path table = root_ / "GRANDES.DBF";
    writeTable(table, {{"UNIDADES", 'N', 15, 0}, {"IMPORTE", 'N', 17, 2}},
               {{rt::Value(1e12), rt::Value(12345678901234.56)},
                {rt::Value(-99999999999999.0), rt::Value(-1234567890123.45)}});
    const std::filesystem::path data = root_ / "datos.dbf", totals = root_ / "totales.dbf";
    const dbf::testing::CommandResult r =
        dbf::testing::run(std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                          "' UNIDADES:S,IMPORTE:S --export-dbf '" + data.string() +
                          "' --totals-dbf '" + totals.string() + "' 2>&1");
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    EXPECT_EQ(
        testsupport::commandOutput("/usr/bin/python3 -c \"import dbfread,sys\n"
                                   "for f in sys.argv[1:]:\n"
                                   "    for r in dbfread.DBF(f, raw=True):\n"
                                   "        print(*(v.decode().strip() for v in r.values()))\" '" +
                                   data.string() + "' '" + totals.string() + "'"),
        "1000000000000 12345678901234.56\n"
        "-99999999999999 -1234567890123.45\n"
        "UNIDADES -98999999999999.00\n"
        "IMPORTE 11111111011111.11\n");
#endif
}

// Columns wider than the page are left out of it: the person reads which, and the status says
// the work was not done as asked.
TEST_F(ReportRun, ColumnsPastThePageAreToldAndTheStatusIsOne) {
#ifndef REPORTRUN_PROGRAM
    GTEST_SKIP() << "reportrun is not built";
#else
    const std::filesystem::path table = customers();
    const std::filesystem::path out = root_ / "out";
    const dbf::testing::CommandResult past =
        dbf::testing::run(std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                          "' NOMBRE:190,IMPORTE:30:S --png '" + out.string() + "' 2>&1 >/dev/null");
    EXPECT_EQ(WEXITSTATUS(past.status), 1) << past.output;
    EXPECT_NE(past.output.find("reportrun: la columna IMPORTE no cabe en el ancho de la "
                               "p\xC3\xA1gina: el listado la deja fuera o cortada\n"),
              std::string::npos)
        << past.output;
    const dbf::testing::CommandResult fits =
        dbf::testing::run(std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                          "' NOMBRE:90,IMPORTE:60:S --png '" + out.string() + "' 2>&1 >/dev/null");
    EXPECT_EQ(WEXITSTATUS(fits.status), 0) << fits.output;
    EXPECT_EQ(fits.output.find("reportrun:"), std::string::npos) << fits.output;
#endif
}

// A person who may read the table but not write it, nor its folder: the report and its export
// are made all the same, and the table's own check runs too, the table byte for byte as it was.
TEST_F(ReportRun, ATableThePersonMayOnlyReadIsReportedAndChecked) {
#ifndef REPORTRUN_PROGRAM
    GTEST_SKIP() << "reportrun is not built";
#else
    namespace fs = std::filesystem;
    const fs::path table = customers();
    const fs::path index = root_ / "CLIENTES.CDX";
    const fs::path out = root_ / "salida";
    fs::create_directories(out);
    for (fs::path p = root_; p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(out, fs::perms::all, fs::perm_options::add);
    for (const fs::path& f : {table, index})
        fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
    const std::string before = readBytes(table), indexBefore = readBytes(index);
    const fs::path err = out / "err.txt";
    EXPECT_EQ(testsupport::runAsAnotherUser(std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                                            "' NOMBRE,IMPORTE:30:S --export-dbf '" +
                                            (out / "datos.dbf").string() + "' 2>'" + err.string() +
                                            "' >/dev/null"),
              0)
        << readBytes(err);
    EXPECT_EQ(
        testsupport::commandOutput("/usr/bin/python3 -c \"import dbfread,sys\n"
                                   "print([r['IMPORTE'] for r in dbfread.DBF(sys.argv[1])])\" '" +
                                   (out / "datos.dbf").string() + "'"),
        "[12.5, 1000.25, 3.0]\n");
    EXPECT_EQ(testsupport::runAsAnotherUser(std::string(DBFCHECK_PROGRAM) + " '" + table.string() +
                                            "' >'" + err.string() + "' 2>&1"),
              0)
        << readBytes(err);
    EXPECT_EQ(readBytes(err), "NOMBRE: 3 claves, como al reconstruirla\n");
    EXPECT_TRUE(readBytes(table) == before);
    EXPECT_TRUE(readBytes(index) == indexBefore);
#endif
}

// The table a report reads is in use while it runs: an export onto it, or onto its index, is
// refused as in use and both stay as they were, so the table still checks clean.
TEST_F(ReportRun, AnExportOntoTheTableItReadsIsRefusedAndTheTableStays) {
    const std::filesystem::path table = customers();
    const std::filesystem::path index = root_ / "CLIENTES.cdx";
    const std::string before = readBytes(table), indexBefore = readBytes(index);
    for (const std::string option : {"--export-dbf", "--totals-dbf"}) {
        for (const std::filesystem::path& target : {table, index}) {
            SCOPED_TRACE(option + " " + target.filename().string());
            const dbf::testing::CommandResult r = dbf::testing::run(
                std::string(REPORTRUN_PROGRAM) + " '" + table.string() + "' NOMBRE,IMPORTE:30:S " +
                option + " '" + target.string() + "' 2>&1");
            EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.output;
            EXPECT_NE(r.output.find("est\xC3\xA1 en uso"), std::string::npos) << r.output;
            EXPECT_TRUE(readBytes(table) == before);
            EXPECT_TRUE(readBytes(index) == indexBefore);
        }
    }
    const std::string check = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "print([list(r.values()) for r in dbfread.DBF(sys.argv[1], encoding='cp1252')])\" '" +
        table.string() + "'");
    EXPECT_EQ(check,
              "[['Ana', 12.5], ['Luis', 1000.25], ['Pe\xC3\xB1"
              "a', 3.0]]\n");
}

}  // namespace
}  // namespace reports
