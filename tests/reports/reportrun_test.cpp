// The report tool over a small table: the data export read by an independent reader, and the
// pages written as pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/dbf/work_area.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/reports/reports_test_support.h"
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
