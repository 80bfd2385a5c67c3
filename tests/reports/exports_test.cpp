// Exports of a report: the dBASE files of the data and of the totals, read back by an
// independent reader, the export menu with its scripts, and the script export's job keys.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "platform/runtime/date.h"
#include "reports/report_exports.h"
#include "tests/reports/reports_test_support.h"
#include "tests/support/command_output.h"
#include "tests/support/swapped_at_open.h"
#include "tests/support/tree_snapshot.h"

namespace reports {
namespace {

using testing::column;
using testing::Row;

// Every GRABA of a job, in order, and what else was asked of it.
struct RecordingJob : ReportJob {
    // The log belongs to the fixture and is held by reference, so it can still be read once the
    // export has destroyed its job. It has to outlive every job made by the factory.
    explicit RecordingJob(std::vector<std::string>& log) : log_(log) {}
    bool CREAFICHERO() override {
        log_.push_back("CREAFICHERO");
        return true;
    }
    // A value that is not a string is logged as its integer, so text and number keys compare as
    // plain lines such as "C DECIMALES=2". A fraction would not show in the log.
    void GRABA(const std::string& cClass, const std::string& cKey, const rt::Value& v) override {
        log_.push_back(cClass + " " + cKey + "=" +
                       (v.isString() ? v.asString() : std::to_string(v.asInt())));
    }
    void GRABACOMUNES() override { log_.push_back("GRABACOMUNES"); }
    void CIERRA() override { log_.push_back("CIERRA"); }
    // The launch is only logged, so no script runs and the tests need no program to open the
    // result.
    void LANZA(const std::string& d) override { log_.push_back("LANZA " + d); }
    std::vector<std::string>& log_;
};

class ReportExports : public testing::ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // Exports get their job from this factory, so each step and key lands in jobLog_ in the
        // order the export asks for it.
        setReportJobFactory([this] { return std::make_unique<RecordingJob>(jobLog_); });
    }
    // A report with a text, a summed amount with thousands separators and a date; a control
    // record between the two data records.
    ReportEngine& sales() {
        CLCOLREPORT amount = column("IMPORTE", "N", "Importe", 30, 2, true);
        amount.SIPUNTOS = true;
        CLCOLREPORT name = column("NOMBRE_DEL_CLIENTE", "C", "Nombre", 40);
        // This key and NOMBRE_DEL_CLIENTE share their first ten characters, the longest name a
        // dBASE field can have. The exports must tell them apart, and the second becomes
        // NOMBRE_DE1.
        CLCOLREPORT other = column("NOMBRE_DEL_CLIENTE_2", "C", "Otro", 10);
        // The first name is split into two literals because a hex escape takes every hex digit
        // after it, and the "a" would become part of \xF1. The "o" in the other name is no hex
        // digit, so that one needs no split.
        ReportEngine& e = engine({name, amount, column("FECHA", "F", "Fecha", 20), other},
                                 {Row(1, {"Pe\xF1"
                                          "a \x80",
                                          1234.5, rt::ctod("03/04/2024"), "x"}),
                                  Row(2, {}, "LI000"), Row(1, {"Mu\xF1oz", 10, rt::Date(), "y"})});
        // The dot is there for the offered file names, where it turns into an underscore:
        // Ventas_2024.
        e.CTITULOTRABAJO = "Ventas.2024";
        return e;
    }
    // The dialogs answer with Windows paths, while the tests check the same file through its path
    // under root_.
    std::string windowsPath(const std::string& name) const { return os::toWindows(root_ / name); }
    std::vector<std::string> jobLog_;
};

TEST_F(ReportExports, DataExportIsOemWithPrintedTextsAndNumbersAndNoControlRows) {
    ReportEngine& e = sales();
    dialogs_.answerFile(windowsPath("ventas.dbf"));
    // Choice 1 exports the data and 2 the totals; the scripts follow from 3.
    e.EXPORTAREXEC(1);
    const std::filesystem::path file = root_ / "ventas.dbf";
    ASSERT_TRUE(std::filesystem::exists(file));
    // Byte 29 of a dBASE header names the code page of the text, and 0x02 stands for 850. The
    // reader below is given cp850 outright, so the mark and the bytes are checked separately.
    EXPECT_EQ(static_cast<unsigned char>(readBytes(file)[29]), 0x02);
    const std::string out = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp850')\n"
        "print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])\n"
        "[print(list(r.values())) for r in t]\" " +
        file.string());
    // The amount is a real number without its printed separators, while the date is text as the
    // page prints it, empty for an empty date. The LI000 record between the two rows leaves no
    // trace.
    EXPECT_EQ(out,
              "[('NOMBRE_DEL', 'C', 23, 0), ('IMPORTE', 'N', 20, 2), ('FECHA', 'C', 12, 0), "
              "('NOMBRE_DE1', 'C', 6, 0)]\n"
              // The euro sign has no place in code page 850.
              "['Pe\xC3\xB1"
              "a ?', 1234.5, '" +
                  rt::dtoc(rt::ctod("03/04/2024")) +
                  "', 'x']\n"
                  "['Mu\xC3\xB1oz', 10.0, '', 'y']\n");
}

TEST_F(ReportExports, TotalsExportAndTheDefaultNames) {
    ReportEngine& e = sales();
    dialogs_.answerFile(windowsPath("totales.dbf"));
    e.EXPORTAREXEC(2);
    ASSERT_EQ(dialogs_.calls("file").size(), 1u);
    EXPECT_EQ(dialogs_.calls("file")[0].args.at(0), "Totales de Ventas_2024");
    const std::string out = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "[print(list(r.values())) for r in dbfread.DBF(sys.argv[1])]\" " +
        (root_ / "totales.dbf").string());
    // The file has one row per summed column, with its heading and its sum: 1234.5 + 10 = 1244.5.
    EXPECT_EQ(out, "['Importe', 1244.5]\n");
}

// The totals file's TOTAL is numeric, 14 wide at least and as wide as its widest total: a sum
// the usual 14 characters cannot hold is exported whole, never as the overflow mark that reads
// as no amount; one no numeric field holds is refused, and no file is written.
TEST_F(ReportExports, ATotalIsExportedWholeOrRefused) {
    // With two decimals, 99999999999.99 fills the usual 14 characters exactly. 5e11 needs 12
    // digits, the point and 2 decimals, 15 in all, so it is the first case that must widen the
    // field.
    const struct {
        double sum;
        const char* read;  // as dbfread gives it; "" for a refusal
    } cases[] = {
        {99999999999.99, "99999999999.99"},
        {-1234.5, "-1234.5"},
        {5e11, "500000000000.0"},
        {5e13, "50000000000000.0"},
        {-99999999999999.0, "-99999999999999.0"},
        {5e15, ""},  // past the running sum's own field: the page shows asterisks
    };
    texts_.set("FORM", "TOTAL_NO_CABE_DBF", "El total de %1 no cabe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sum);
        // The previous case's file is removed so that a refusal can be seen by its absence, and so
        // that no question about replacing it comes up.
        std::filesystem::remove(root_ / "totales.dbf");
        CLCOLREPORT amount = column("IMPORTE", "N", "Importe", 30, 2, true);
        amount.SIPUNTOS = true;
        ReportEngine& e = engine({amount}, {Row(1, {c.sum})});
        // The dialogs keep their calls from earlier cases, so each case compares with the counts
        // taken before its own export.
        const size_t files = dialogs_.calls("file").size();
        const size_t errors = dialogs_.boxTexts(gui::BoxKind::Error).size();
        dialogs_.answerFile(windowsPath("totales.dbf"));
        e.EXPORTAREXEC(2);
        const std::vector<std::string> shown = dialogs_.boxTexts(gui::BoxKind::Error);
        if (*c.read == '\0') {
            EXPECT_FALSE(std::filesystem::exists(root_ / "totales.dbf"));
            // An unchanged count shows that the total is refused before the person is asked for a
            // file; the queued answer is left unused.
            EXPECT_EQ(dialogs_.calls("file").size(), files);  // no file asked for
            ASSERT_EQ(shown.size(), errors + 1);
            EXPECT_NE(shown.back().find("Importe"), std::string::npos) << shown.back();
            continue;
        }
        EXPECT_EQ(shown.size(), errors);
        // repr prints enough digits to tell one number from another, so a rounded total would show
        // up here.
        const std::string out = testsupport::commandOutput(
            "/usr/bin/python3 -c \"import dbfread,sys\n"
            "[print(repr(r['TOTAL'])) for r in dbfread.DBF(sys.argv[1])]\" " +
            (root_ / "totales.dbf").string());
        EXPECT_EQ(out, std::string(c.read) + "\n");
    }
}

TEST_F(ReportExports, CancelledOrRefusedFileLeavesTheUsersFile) {
    ReportEngine& e = sales();
    writeBytes(root_ / "ventas.dbf", "mine");
    // No answer has been queued for the file dialog, which counts as cancelling it. The second
    // export chooses the existing file but answers No to replacing it.
    e.EXPORTAREXEC(1);  // no file chosen
    dialogs_.answerFile(windowsPath("ventas.dbf"));
    dialogs_.answerBox(gui::Button::No);
    e.EXPORTAREXEC(1);
    // The content is not a table at all, so any write by either export would change it.
    EXPECT_EQ(readBytes(root_ / "ventas.dbf"), "mine");
    EXPECT_EQ(dialogs_.calls("file")[0].args.at(0), "Ventas_2024");
}

// The chosen folder may be one others write: a file made there on the way to the export,
// swapped for a link to another user's file whenever it is opened by its name, leads nothing
// out. The person's file stays as it was, and the failure is told.
TEST_F(ReportExports, AFileBesideTheExportSwappedForALinkLeadsNothingOut) {
    const std::filesystem::path shared = root_ / "compartida", outside = root_ / "fuera";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(outside);
    writeBytes(shared / "ventas.dbf", "la de ayer");
    writeBytes(outside / "victim.txt", std::string(64, 'v'));
    const auto before = testsupport::treeSnapshot(outside);
    texts_.set("COMUN", "NO_SE_HA_PODIDO_CREAR", "No se ha podido crear el fichero %1.");
    ReportEngine& e = sales();
    dialogs_.answerFile(windowsPath("compartida/ventas.dbf"));
    dialogs_.answerBox(gui::Button::Yes);  // the file there is replaced
    // The lambda is the whole traced run: while it lasts, names opened in the shared folder are
    // replaced by links to victim.txt. The file and box answers queued above are the ones it uses.
    const testsupport::SwappedAtOpen run =
        testsupport::runWithNamesSwappedAtOpen(shared, outside / "victim.txt", [&] {
            e.EXPORTAREXEC(1);
            std::string told;
            for (const std::string& text : dialogs_.boxTexts(gui::BoxKind::Error))
                told += text + "\n";
            // The messages leave the run through a file, which is kept outside the shared folder
            // so that it is neither swapped nor counted in that folder's snapshot.
            writeBytes(root_ / "told.txt", told);
        });
    if (run.status < 0) GTEST_SKIP() << "the export cannot be traced here";
    EXPECT_EQ(run.status, 0);
    // Without at least one swapped name the run would have tried nothing, and the checks after
    // this one would pass without meaning.
    EXPECT_FALSE(run.swapped.empty());
    EXPECT_EQ(testsupport::treeSnapshot(outside), before);
    // The snapshot must hold yesterday's file alone: the failed export also has to clear away the
    // file it made beside it.
    EXPECT_EQ(testsupport::treeSnapshot(shared),
              (std::map<std::string, std::string>{{"ventas.dbf", "la de ayer"}}));
    EXPECT_EQ(readBytes(root_ / "told.txt"),
              "No se ha podido crear el fichero " +
                  os::displayPath(windowsPath("compartida/ventas.dbf")) + ".\n");
    // Left alone, the export is made.
    dialogs_.answerFile(windowsPath("compartida/ventas.dbf"));
    dialogs_.answerBox(gui::Button::Yes);
    e.EXPORTAREXEC(1);
    EXPECT_NE(readBytes(shared / "ventas.dbf"), "la de ayer");
    // The code page mark shows that a real table has now taken the place of the old text.
    EXPECT_EQ(static_cast<unsigned char>(readBytes(shared / "ventas.dbf")[29]), 0x02);
}

TEST_F(ReportExports, MenuOffersScriptsByTheirCompanionAndDisablesTotalsWithoutSums) {
    const std::filesystem::path dir = root_ / "exten" / "report";
    for (const char* f : {"a.py", "b.py", "c.py", "d.py"})
        writeBytes(dir / f, "");
    // Only the first line of a companion counts, so the window name on the second line does not
    // bring a.py into the menu. In c.ok the name is the second entry of the first line and does
    // count, while d.ok shows that a longer name is no match.
    writeBytes(dir / "a.ok", "OTRA\xB7VENTANA\r\nVCLIENTES\r\n");
    writeBytes(dir / "c.ok", "VFACTURAS\xB7VCLIENTES");
    writeBytes(dir / "d.ok", "VCLIENTESX");
    ReportEngine& e = engine({column("A", "C", "A", 20), column("B", "N", "B", 20, 2, false)}, {});
    e.CCONTEXTO = "VCLIENTES";
    texts_.set("FORM", "DATOS", "Datos");
    const rt::Value menu = e.exportMenu();
    ASSERT_EQ(menu.len(), 3u);
    // The leading # marks an entry that cannot be chosen; it goes away below once a column is
    // summed.
    EXPECT_EQ(menu[1][3].asString(), "#Totales");
    EXPECT_EQ(menu[2].asString(), "%b");
    EXPECT_EQ(menu[3].asString(), "%c");
    // Given a number, the function returns the file name of that script instead of the menu. The
    // number counts only the scripts offered: a.py is left out, so b.py is 1 and c.py is 2.
    EXPECT_EQ(MENUEXTENSIONES("report", rt::Value::array(), 2, "VCLIENTES").asString(), "c.py");
    // Without a window name, scripts with a companion are never offered.
    e.CCONTEXTO = "";
    // What remains is the data entry and b.py, the one script without a companion.
    EXPECT_EQ(e.exportMenu().len(), 2u);
    e.ACOLUMNAS[1].SISUMAR = true;
    EXPECT_EQ(e.exportMenu()[1][3].asString(), "Totales");
    // With no column chosen for printing there is nothing to export, and the menu is nil rather
    // than an empty array.
    e.ASELIMPRIMIR.clear();
    EXPECT_TRUE(e.exportMenu().isNil());
}

// A script's companion or destination file in the shared extensions folder planted as a pipe:
// the menu leaves the script out and the destination asks nothing, neither waiting for a writer;
// the pipes stay.
TEST_F(ReportExports, CompanionsPlantedAsPipesAreNotWaitedOn) {
    const std::filesystem::path dir = root_ / "exten" / "report";
    for (const char* f : {"a.py", "hoja.py"})
        writeBytes(dir / f, "");
    // Opening a pipe for reading normally blocks until a writer appears, so code that waited here
    // would hang the test instead of failing it.
    for (const char* f : {"a.ok", "hoja.dat"})
        ASSERT_EQ(::mkfifo((dir / f).c_str(), 0666), 0);
    const rt::Value menu = MENUEXTENSIONES("report", rt::Value::array(), 0, "VCLIENTES");
    // hoja.py has no .ok file and is offered; its .dat pipe matters only when the destination is
    // worked out. a.py is left out because its companion cannot be read as a list of windows.
    ASSERT_EQ(menu.len(), 1u);
    EXPECT_EQ(menu[1].asString(), "hoja");
    EXPECT_EQ(DESTINOEXTENSIONES(nullptr, GRAIZ + "exten\\report\\hoja.dat", "Ventas"),
              (std::pair<std::string, std::string>{}));
    EXPECT_TRUE(dialogs_.calls("file").empty());
    // symlink_status looks at the directory entry without opening it, so the check itself cannot
    // block on the pipe.
    for (const char* f : {"a.ok", "hoja.dat"})
        EXPECT_EQ(std::filesystem::symlink_status(dir / f).type(),
                  std::filesystem::file_type::fifo);
}

TEST_F(ReportExports, ScriptExportWritesTheDataFileAndTheKeysInOrder) {
    const std::filesystem::path dir = root_ / "exten" / "report";
    // The script and its .dat file differ in the case of their first letter and must still be
    // paired.
    writeBytes(dir / "Hoja.py", "");
    // The first line has an unknown key and is passed over. The second is accepted although its
    // key is in lower case, and leads to an offered name ending in .xls.
    writeBytes(dir / "hoja.dat", "NADA\xB7uno\r\nextension\xB7*.xls\xB7Libro\xB7XLS\r\n");
    ReportEngine& e = sales();
    dialogs_.answerFile(windowsPath("ventas.xls"));
    e.EXPORTAREXEC(3);
    ASSERT_EQ(dialogs_.calls("file").size(), 1u);
    EXPECT_EQ(dialogs_.calls("file")[0].args.at(0), "Ventas_2024.xls");
    // The fifth entry is read next, so a shorter log has to stop the test here.
    ASSERT_GE(jobLog_.size(), 5u);
    // The export picks the name of the data file itself, so it is taken from the log and put into
    // the expected list.
    const std::string dataFile = jobLog_[4].substr(std::string("C FDATOS=").size());
    // The order is part of the check: the data is created first, then come the general keys, seven
    // keys for each column in printing order, the common keys, the closing and the launch. The
    // columns are numbered from 1.
    const std::vector<std::string> expected = {"CREAFICHERO",
                                               "C ORIGEN=" + GRAIZ + "exten\\report\\Hoja.py",
                                               "C DESTINO=" + windowsPath("ventas.xls"),
                                               "C DECIMALES=2",
                                               "C FDATOS=" + dataFile,
                                               "C CABECERA.1=Nombre",
                                               "C ALINEACION.1=I",
                                               "C ANCHO.1=0",
                                               "C SUMAR.1=N",
                                               "C TIPO.1=C",
                                               "C PUNTOS.1=N",
                                               "C DECIMALES.1=0",
                                               "C CABECERA.2=Importe",
                                               "C ALINEACION.2=D",
                                               "C ANCHO.2=0",
                                               "C SUMAR.2=S",
                                               "C TIPO.2=N",
                                               "C PUNTOS.2=S",
                                               "C DECIMALES.2=2",
                                               "C CABECERA.3=Fecha",
                                               "C ALINEACION.3=I",
                                               "C ANCHO.3=0",
                                               "C SUMAR.3=N",
                                               "C TIPO.3=F",
                                               "C PUNTOS.3=N",
                                               "C DECIMALES.3=0",
                                               "C CABECERA.4=Otro",
                                               "C ALINEACION.4=I",
                                               "C ANCHO.4=0",
                                               "C SUMAR.4=N",
                                               "C TIPO.4=C",
                                               "C PUNTOS.4=N",
                                               "C DECIMALES.4=0",
                                               "GRABACOMUNES",
                                               "CIERRA",
                                               "LANZA " + windowsPath("ventas.xls")};
    EXPECT_EQ(jobLog_, expected);
    const std::string out = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "print([(f.name, f.type) for f in t.fields])\n"
        "[print(list(r.values())) for r in t]\" " +
        data::tablePath(dataFile).string());
    // Unlike the export for the person, this table keeps the date as a date field, with None for
    // an empty one, and the euro sign survives. No encoding is passed, so the reader relies on the
    // table's own mark. The date is day first: 03/04/2024 is 3 April.
    EXPECT_EQ(out,
              "[('NOMBRE_DEL', 'C'), ('IMPORTE', 'N'), ('FECHA', 'D'), ('NOMBRE_DE1', 'C')]\n"
              "['Pe\xC3\xB1"
              "a \xE2\x82\xAC', 1234.5, datetime.date(2024, 4, 3), 'x']\n"
              "['Mu\xC3\xB1oz', 10.0, None, 'y']\n");
}

TEST_F(ReportExports, ScriptExportEndsWhenTheDestinationIsNotChosen) {
    const std::filesystem::path dir = root_ / "exten" / "report";
    writeBytes(dir / "hoja.py", "");
    writeBytes(dir / "hoja.dat", "EXTENSION\xB7*.xls\xB7Libro\xB7XLS\r\n");
    ReportEngine& e = sales();
    // The .dat file calls for a destination and no answer is queued, so the dialog counts as
    // cancelled.
    e.EXPORTAREXEC(3);
    // Not even CREAFICHERO is logged, so the destination is settled before the job does any work.
    EXPECT_TRUE(jobLog_.empty());
}

}  // namespace
}  // namespace reports

namespace reports {
namespace {

TEST_F(ReportExports, WideAmountColumnsStillMakeATable) {
    ReportEngine& e =
        engine({testing::column("IMPORTE", "N", "Importe", 40, 2)}, {testing::Row(1, {12.5})});
    dialogs_.answerFile(windowsPath("ancho.dbf"));
    e.EXPORTAREXEC(1);
    const std::string out = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "print([(f.length, f.decimal_count) for f in t.fields], [list(r.values()) for r in t])\" " +
        (root_ / "ancho.dbf").string());
    // The numeric field is 20 long for a column 40 wide, the same as for the 30 of the sales
    // report, and the amount is read back unchanged.
    EXPECT_EQ(out, "[(20, 2)] [[12.5]]\n");
}

}  // namespace
}  // namespace reports
