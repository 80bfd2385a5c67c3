// The demo company exported through the generator and the shipped template into SQLite: every
// table with its rows, texts unchanged. The installation opens as the program opens it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "common/integrity.h"
#include "data/servidores.h"
#include "merge/access_export.h"
#include "platform/os/paths.h"
#include "startup/widgets/start.h"
#include "tests/merge/merge_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/byte_files.h"
#include "tests/support/command_output.h"
#include "tests/support/installation_test.h"

namespace merge::testing {
namespace {

// Each test works on its own demo installation under the scratch folder, opened as the current
// company with scripted dialogs. exportTo drives a whole export, and the results are read back by
// separate programs, Python or the sqlite3 command, so the exporter is not its own witness.
class DemoExportTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        root = scratch.path() / "demo";
        ASSERT_EQ(testsupport::makeDemoInstallation(root, true), "");
        fs::copy_file(sourceFolder() / "bin/mdb.pyt", root / "bin/mdb.pyt");
        // The control text is computed from the copied template, so the pair match here. Tests
        // that append to mdb.pyt afterwards leave mdb.con as it is, and that mismatch is what
        // makes the export refuse.
        std::ofstream(root / "bin/mdb.con", std::ios::binary)
            << controlText(read(root / "bin/mdb.pyt"));
        fs::create_directories(root / "exten/bin");
        fs::copy_file(binaryFolder() / "exten/bin/ZadadiRudivu", root / "exten/bin/ZadadiRudivu");
        common::installTranslator(nullptr);
        startup::openInstallation(os::toWindows(root) + "\\", 1, dialogs.get());
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at its assertion, before any installation was
        // opened, hence the null check.
        if (data::GSERVIDORES) data::GSERVIDORES->CERRAR();
        MergeTest::TearDown();
    }
    // The program is pasted between double quotes in a shell command and after other statements on
    // one line. A double quote in it must therefore reach the shell escaped, and loops have to be
    // written as comprehensions. The database arrives as sys.argv[1].
    std::string sqlite(const std::string& database, const std::string& program) {
        return testsupport::commandOutput(
            "/usr/bin/python3 -c \"import sqlite3, sys; db = "
            "sqlite3.connect(sys.argv[1]); " +
            program + "\" '" + database + "'");
    }
    // The whole export into `database` as the program runs it; true when it was made.
    bool exportTo(const fs::path& database) {
        CLACCESS exporter(realProcesses());
        const std::string dat = exporter.privateFile("dat");
        // The dump comes first, and the database is built only if the dump succeeded; a failure in
        // either gives false.
        return exporter.GENERADAT(nullptr, dat) &&
               exporter.CREAMDB(nullptr, os::toWindows(database), dat);
    }
    // Adds to table 2, which the tests read back as Clientes. The number is not checked for
    // uniqueness here, and the table is closed after the commit so that the export starts from a
    // closed one.
    void addCustomer(int number, const std::string& name, const std::string& notes) {
        data::JTABLE& customers = data::GSERVIDORES->N(2);
        customers.APPEND();
        customers.FIELDPUT("NUMERO", rt::Value(number));
        customers.FIELDPUT("NOMBRE", rt::Value(name));
        customers.FIELDPUT("NOTAS", rt::Value(notes));
        customers.COMMIT();
        data::GSERVIDORES->DBFCIERRA(2);
    }
    // Names are sorted because directory iteration has no fixed order, and the tests compare whole
    // lists. Only the folder's direct entries are listed, and a missing folder throws, so callers
    // create it first.
    static std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The SQL stands between double quotes in the shell, so its texts need single quotes. Errors
    // are folded into the output, where they make a comparison fail visibly.
    static std::string sqlite3(const fs::path& database, const std::string& sql) {
        return testsupport::commandOutput("sqlite3 -batch -separator '|' '" + database.string() +
                                          "' \"" + sql + "\" 2>&1");
    }
    fs::path root;
};

// Python stopped just before the nth line of the template it runs (counted as they run), as a
// kill -9 there would stop it, or with SUITE_KILL_GROUP its whole process group killed there;
// with no n, the count of lines a whole run takes is written out.
constexpr std::string_view kKillHook = R"(import atexit, os, sys
_at = int(os.environ.get("SUITE_KILL_AT_LINE", "0"))
_count = [0]
def _line(frame, event, arg):
    if event == "line":
        _count[0] += 1
        if _count[0] == _at:
            if os.environ.get("SUITE_KILL_GROUP"):
                os.killpg(0, 9)
            os._exit(77)
    return _line
def _call(frame, event, arg):
    if sys.argv and os.path.abspath(frame.f_code.co_filename) == os.path.abspath(sys.argv[0]):
        return _line(frame, event, arg)
    return None
def _report():
    with open(os.environ["SUITE_KILL_COUNT_FILE"], "w") as f:
        f.write(str(_count[0]))
if "SUITE_KILL_COUNT_FILE" in os.environ:
    sys.settrace(_call)
    atexit.register(_report)
)";

// The kill hook armed for every Python run while it lives, counting the template's lines; with
// `group` a kill takes the export's whole process group.
class ArmedKillHook {
  public:
    // The group variable is left without a value, not set to "0", when unwanted: the hook tests it
    // as a Python string, and "0" would count as true.
    ArmedKillHook(const fs::path& scratch, bool group)
        : folder_(installHook(scratch / "hook")),
          countFile_(scratch / "lines"),
          path_("PYTHONPATH", folder_.c_str()),
          count_("SUITE_KILL_COUNT_FILE", countFile_.c_str()),
          group_("SUITE_KILL_GROUP", group ? "1" : nullptr) {}
    // The lines the last whole run went through.
    int lines() const { return std::stoi(testsupport::readBytes(countFile_)); }

  private:
    // Python imports sitecustomize by itself at startup, so having this folder on PYTHONPATH is
    // enough to run the hook with the template unchanged.
    static fs::path installHook(const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / "sitecustomize.py") << kKillHook;
        return folder;
    }
    // Members are initialised in declaration order, and the guards below take their values from
    // these two paths, so the paths must stay declared first.
    fs::path folder_, countFile_;
    ostest::EnvGuard path_, count_, group_;
};

TEST_F(DemoExportTest, EveryTableReachesTheDatabaseWithItsRowsAndTextsUnchanged) {
    // Triple quotes, a backslash, CRLF pairs and a lone LF: a slip in quoting or a newline
    // conversion anywhere on the way changes these bytes and fails the last comparison.
    const std::string notes = "uno\r\n\"\"\"\r\n\\dos\nsolo LF\r\nfin";
    {
        data::JTABLE& customers = data::GSERVIDORES->N(2);
        customers.APPEND();
        customers.FIELDPUT("NUMERO", rt::Value(9001));
        customers.FIELDPUT("NOMBRE", rt::Value("\"\"\"Comillas Pe\xF1"
                                               "a"));
        customers.FIELDPUT("NOTAS", rt::Value(notes));
        customers.COMMIT();
        data::GSERVIDORES->DBFCIERRA(2);
    }
    CLACCESS exporter(realProcesses());
    const std::string dat = FICHTEMPORAL("dat");
    ASSERT_TRUE(exporter.GENERADAT(nullptr, dat));
    const fs::path database = scratch.path() / "QUB001.mdb";
    ASSERT_TRUE(exporter.CREAMDB(nullptr, os::toWindows(database), dat))
        << dialogs->boxTexts(gui::BoxKind::Error).front();

    std::string expected;
    data::SERVIDORES& registry = *data::GSERVIDORES;
    // The expected text has one "name=count" line per table in registry order. The query lists
    // tables by rowid in sqlite_master, so the comparison also catches a missing, extra, renamed
    // or reordered table.
    for (int n = 1; n <= registry.NUMDBFS(); ++n) {
        expected +=
            registry.NOMFICHERO(n) + "=" + std::to_string(registry.N(n).ORDERKEYCOUNT()) + "\n";
        registry.DBFCIERRA(n);
    }
    const std::string counts = sqlite(
        database.string(),
        "names = [l[3:].strip() for l in open(sys.argv[2] if len(sys.argv) > 2 else '/dev/null')]; "
        "[print(t + '=' + str(db.execute('SELECT COUNT(*) FROM \\\"' + t + '\\\"').fetchone()[0])) "
        "for t in [r[0] for r in db.execute('SELECT name FROM sqlite_master WHERE type = "
        "\\'table\\' ORDER BY rowid')]]");
    EXPECT_EQ(counts, expected);
    // The texts are written as raw CP1252 bytes, because print would add a newline and use the
    // console's encoding. The result can then be compared byte for byte with what was put into the
    // table.
    const std::string stored = sqlite(
        database.string(),
        "r = db.execute('SELECT NOMBRE, NOTAS FROM Clientes WHERE NUMERO = 9001').fetchone(); "
        "sys.stdout.buffer.write((r[0] + '|' + r[1]).encode('cp1252'))");
    EXPECT_EQ(stored,
              "\"\"\"Comillas Pe\xF1"
              "a|" +
                  notes);
}

TEST_F(DemoExportTest, AnAlteredTemplateRunsNothing) {
    // Even a harmless comment line counts as an alteration, since mdb.con was made from the
    // earlier content.
    std::ofstream(root / "bin/mdb.pyt", std::ios::app) << "# changed\n";
    CLACCESS exporter(scriptedProcesses());
    const std::string dat = FICHTEMPORAL("dat");
    ASSERT_TRUE(exporter.GENERADAT(nullptr, dat));
    // The first use of the company's tables made them from the models, with a box each.
    const size_t boxes = dialogs->boxTexts(gui::BoxKind::Error).size();
    EXPECT_FALSE(exporter.CREAMDB(nullptr, windows("x.mdb"), dat));
    // The scripted processes record what would be launched; an empty list shows that the refusal
    // came before Python was started.
    EXPECT_TRUE(started.empty());
    const auto after = dialogs->boxTexts(gui::BoxKind::Error);
    ASSERT_EQ(after.size(), boxes + 1);
    // The file is named as this system names it, as the import names its files.
    EXPECT_NE(after.back().find(os::displayPath(windows("x.mdb"))), std::string::npos)
        << after.back();
}

TEST_F(DemoExportTest, TheChosenDatabasesFolderIsRemembered) {
    // Only one file answer is queued. The first question consumes it, so the next ones behave as
    // if the user had cancelled: an empty name, and TRABAJA returning false.
    dialogs->answerFile(native("salida/QUB001.mdb").string());
    CLACCESS exporter(scriptedProcesses());
    EXPECT_EQ(exporter.FICHEROMDB(nullptr), windows("salida\\QUB001.mdb"));
    EXPECT_EQ(startup::GPARAMETROS->VALORCOMANDO("DIREXPACCESS"), windows("salida\\"));
    EXPECT_EQ(exporter.FICHEROMDB(nullptr), "");
    EXPECT_FALSE(exporter.TRABAJA(nullptr));
}

TEST_F(DemoExportTest, CancelStopsTheDump) {
    // The dump asks about cancelling at each table. The first answer lets it go on and the second
    // stops it, so the window shows positions 1 and 2 only and is still closed exactly once.
    dialogs->answerWaitCancelled(false);
    dialogs->answerWaitCancelled(true);
    CLACCESS exporter(scriptedProcesses());
    EXPECT_FALSE(exporter.GENERADAT(nullptr, FICHTEMPORAL("dat")));
    EXPECT_EQ(dialogs->numbers("wait-position"), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(dialogs->calls("wait-close").size(), 1u);
    EXPECT_EQ(CLACCESS::defaultName(), "QUB001.mdb");
}

TEST_F(DemoExportTest, TextsComeBackAsTextByteForByteThroughSqlite3) {
    // Each text would change if it were stored as a number: 00123 would become 123, 1.50 would
    // become 1.5, 1e3 would become 1000.0 and " 7" would lose its space. The numbers given to the
    // customers run from 9101 to 9104, which the query's filter picks out.
    const char* const texts[] = {"00123", "1.50", "1e3", " 7"};
    int number = 9100;
    for (const char* t : texts)
        addCustomer(++number, t, t);
    const fs::path database = scratch.path() / "QUB001.mdb";
    ASSERT_TRUE(exportTo(database));
    EXPECT_EQ(sqlite3(database,
                      "SELECT typeof(NOMBRE), NOMBRE, typeof(NOTAS), NOTAS FROM Clientes WHERE "
                      "NUMERO > 9100 ORDER BY NUMERO"),
              "text|00123|text|00123\n"
              "text|1.50|text|1.50\n"
              "text|1e3|text|1e3\n"
              "text| 7|text| 7\n");
}

TEST_F(DemoExportTest, TheTmpFolderKeepsNothingOfAnExportWhateverItsOutcome) {
    const fs::path tmp = os::resolve(GTMP);
    fs::create_directories(tmp);
    const std::vector<std::string> before = namesIn(tmp);
    EXPECT_TRUE(exportTo(scratch.path() / "QUB001.mdb"));
    EXPECT_EQ(namesIn(tmp), before) << "after an export";
    // From here the dump still succeeds and the build is refused, so the dump file already exists
    // and has to be removed on the failure path.
    std::ofstream(root / "bin/mdb.pyt", std::ios::app) << "# changed\n";
    EXPECT_FALSE(exportTo(scratch.path() / "QUB001.mdb"));
    EXPECT_EQ(namesIn(tmp), before) << "after a refused template";
    dialogs->answerWaitCancelled(true);
    // The temporary exporter is destroyed at the end of this statement, so the listing below sees
    // the folder after its cleanup.
    EXPECT_FALSE(CLACCESS(realProcesses()).GENERADAT(nullptr, FICHTEMPORAL("dat")));
    EXPECT_EQ(namesIn(tmp), before) << "after a cancelled dump";
}

TEST_F(DemoExportTest, AKillAnywhereInTheBuildLeavesTheOldDatabaseOrTheNewOne) {
    const fs::path database = scratch.path() / "salida" / "QUB001.mdb";
    fs::create_directories(database.parent_path());
    ASSERT_TRUE(exportTo(database));
    const std::string old = read(database);
    // The extra customer makes the new database differ from the old one, and its name is how a
    // complete replacement is recognised.
    addCustomer(9001, "Nuevo", "nuevo");
    const ArmedKillHook hook(scratch.path(), false);
    ASSERT_TRUE(exportTo(database));
    // A killed Python never reaches its exit handler, so the count file keeps the figure of the
    // last run that ended normally. A Python helper run while the hook is armed would write its
    // own count there, so the figure is taken right after the export.
    const int lines = hook.lines();
    ASSERT_GT(lines, 50);
    // An even spread over the run, and every one of its last lines: the replacement.
    std::set<int> points;
    // With 101 lines this gives 1, 6, 11 and so on up to 101. The next loop adds the last 13
    // lines, 89 to 101, and the set drops the duplicates. The check above for more than 50 lines
    // keeps every point positive.
    for (int i = 0; i <= 20; ++i)
        points.insert(1 + (lines - 1) * i / 20);
    for (int n = lines - 12; n <= lines; ++n)
        points.insert(n);
    for (int n : points) {
        const std::string what = "killed before line " + std::to_string(n);
        // Every kill starts from the same old bytes, whatever the previous round left in place.
        testsupport::writeBytes(database, old);
        ostest::EnvGuard at("SUITE_KILL_AT_LINE", std::to_string(n).c_str());
        // The result is ignored because a killed build may well report failure; only the state of
        // the file on disk is judged.
        exportTo(database);
        const std::string now = read(database);
        const bool asBefore = now == old;
        const bool complete =
            sqlite3(database,
                    "PRAGMA integrity_check; SELECT NOMBRE FROM Clientes WHERE NUMERO "
                    "= 9001") == "ok\nNuevo\n";
        EXPECT_TRUE(asBefore || complete) << what << ": " << now.size() << " bytes";
        EXPECT_FALSE(fs::exists(database.string() + "-journal")) << what;
        if (HasFailure()) break;
    }
    ostest::EnvGuard whole("SUITE_KILL_AT_LINE", nullptr);
    EXPECT_TRUE(exportTo(database));
    EXPECT_EQ(sqlite3(database, "SELECT NOMBRE FROM Clientes WHERE NUMERO = 9001"), "Nuevo\n");
}

// The wait window of the dump kills the export's process group when it comes to table `at`.
class KillingDialogs : public gui::ScriptedDialogs {
  public:
    // Table positions start at 1, so 0 means that the dump is never killed. The kill goes to the
    // caller's whole process group, so whoever uses this must first be in a group of its own.
    explicit KillingDialogs(int64_t at) : at_(at) {}
    void waitPosition(int64_t n) override {
        if (n == at_) ::kill(0, SIGKILL);
        ScriptedDialogs::waitPosition(n);
    }

  private:
    int64_t at_;
};

// Every file and folder under `folder` (relative paths), with those that a person other than
// the owner could read: a file readable by others in a folder others can enter all the way.
void walk(const fs::path& folder, std::set<std::string>& names, std::vector<std::string>& open,
          const fs::path& top) {
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().lexically_relative(top).string();
        names.insert(name);
        struct stat st {};
        // lstat looks at a link itself, so a link to a folder is not followed. An entry that
        // cannot be examined keeps its name in the list but is not judged.
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // A folder is entered only if group or others have some read or enter permission: 0750
            // leaves 0050 and is walked, 0700 leaves 0 and is not. Of a closed folder only its own
            // name is recorded, not its contents.
            if (st.st_mode & 0055) walk(e.path(), names, open, top);
            continue;
        }
        // Readable by group or others counts as open: 0640 leaves 0040 and is listed, 0600 leaves
        // 0 and is not.
        if (st.st_mode & 0044) open.push_back(name);
    }
}

TEST_F(DemoExportTest, AKilledExportLeavesNothingOfItOnceAnotherHasRunAndNoDumpOthersCanRead) {
    const fs::path tmp = os::resolve(GTMP);
    fs::create_directories(tmp);
    const fs::path database = scratch.path() / "salida" / "QUB001.mdb";
    fs::create_directories(database.parent_path());
    ASSERT_TRUE(exportTo(database));
    const std::vector<std::string> tmpBefore = namesIn(tmp);
    addCustomer(9001, "Nuevo", "nuevo");
    const ArmedKillHook hook(scratch.path(), true);
    ASSERT_TRUE(exportTo(database));
    const int lines = hook.lines();
    const int tables = data::GSERVIDORES->NUMDBFS();
    // Kills during the dump (at tables), then over the template's run (at its lines).
    std::vector<std::pair<int, int>> points;
    // Each point is a (table, line) pair with exactly one side non-zero. Three kills fall in the
    // dump and thirteen in the template's run, from its first line to its last.
    for (int t : {1, tables / 2, tables})
        points.push_back({t, 0});
    for (int i = 0; i <= 12; ++i)
        points.push_back({0, 1 + (lines - 1) * i / 12});
    // Counts the rounds in which a kill left something behind. Unless most of the 16 do, the
    // checks that the next export cleans up would prove little.
    int leftBehind = 0;
    for (const auto& [table, line] : points) {
        const std::string what = table ? "killed at table " + std::to_string(table)
                                       : "killed before line " + std::to_string(line);
        // The export runs in a child that moves to its own process group before anything can kill
        // it, so the group kill spares the test runner.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setpgid(0, 0);
            KillingDialogs killing(table);
            gui::setDialogs(&killing);
            // Set in the child alone, so the parent's export after the kill runs to its end.
            if (line) ::setenv("SUITE_KILL_AT_LINE", std::to_string(line).c_str(), 1);
            exportTo(database);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that was not killed leaves with status 0 and fails here, so a kill point that
        // was never reached does not pass unnoticed.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what;
        std::set<std::string> left;
        std::vector<std::string> readable;
        walk(tmp, left, readable, tmp);
        for (const std::string& name : readable)
            EXPECT_FALSE(name.ends_with(".dat")) << what << ": " << name << " readable by others";
        // The second walk adds the database folder's names to the same set. The readability check
        // has already been made, so it covers the tmp folder only.
        walk(database.parent_path(), left, readable, database.parent_path());
        left.erase("QUB001.mdb");
        for (const std::string& name : tmpBefore)
            left.erase(name);
        leftBehind += !left.empty();
        ASSERT_TRUE(exportTo(database)) << what;
        EXPECT_EQ(namesIn(tmp), tmpBefore) << what;
        EXPECT_EQ(namesIn(database.parent_path()), std::vector<std::string>{"QUB001.mdb"}) << what;
        if (HasFailure()) break;
    }
    // The kills did leave files, which the next export found and removed.
    EXPECT_GT(leftBehind, 10);
    EXPECT_EQ(sqlite3(database, "SELECT NOMBRE FROM Clientes WHERE NUMERO = 9001"), "Nuevo\n");
}

TEST_F(DemoExportTest, TheToolRefusesAFolderThatHoldsNoCompanyAndWritesNothing) {
    const fs::path tmp = os::resolve(GTMP);
    fs::create_directories(tmp);
    const std::vector<std::string> rootBefore = namesIn(root), tmpBefore = namesIn(tmp);
    // Besides absent, zero and malformed names, two of these catch a number that wraps round:
    // 4294967297 is 2^32 + 1 and 65537 is 2^16 + 1, so either would become company 1 in a narrower
    // integer.
    for (const char* name : {"QUB007", "QUB000", "QUB4294967297", "QUB65537", "QUB1000", "QUB01",
                             "QUB1abc", "Comun"}) {
        const fs::path database = scratch.path() / "rechazo.db";
        // The shell appends the exit status to the captured text, so a crash or a success is told
        // apart from a refusal with status 1.
        const std::string out = testsupport::commandOutput(
            "cd '" + scratch.path().string() + "' && '" +
            (binaryFolder() / "tools" / "mergerun").string() + "' --database '" +
            (root / name).string() + "' '" + database.string() + "' 2>&1; echo \"status $?\"");
        EXPECT_TRUE(out.ends_with("status 1\n")) << name << ": " << out;
        EXPECT_NE(out.find(" no "), std::string::npos) << name << ": " << out;
        EXPECT_FALSE(fs::exists(database)) << name;
        EXPECT_EQ(namesIn(root), rootBefore) << name;
        EXPECT_EQ(namesIn(tmp), tmpBefore) << name;
    }
}

// The company's own files are what the export reads: a database named like one of them is
// refused, whatever the case of the name, and the company stays whole for an outside reader.
TEST_F(DemoExportTest, ADatabaseNamedLikeAFileOfTheCompanyIsRefusedAndTheCompanyStays) {
    const fs::path company = root / "QUB001";
    const std::string table = read(company / "Clientes.dbf"),
                      index = read(company / "Clientes.cdx");
    // The second name differs from the real file only in case. On a case-sensitive disk it would
    // be a new file, so the refusal must come from comparing names and not from finding the file.
    for (const char* name : {"Clientes.dbf", "CLIENTES.CDX"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(exportTo(company / name));
        ASSERT_FALSE(dialogs->calls("box").empty());
        const std::string text = dialogs->calls("box").back().text;
        EXPECT_NE(text.find("es de la empresa"), std::string::npos) << text;
        // Compared inside EXPECT_TRUE, so a failure does not print two whole binary files.
        EXPECT_TRUE(read(company / "Clientes.dbf") == table);
        EXPECT_TRUE(read(company / "Clientes.cdx") == index);
    }
    EXPECT_EQ(
        testsupport::commandOutput("/usr/bin/python3 -c \"import dbfread,sys\n"
                                   "print(len(dbfread.DBF(sys.argv[1], encoding='cp1252')))\" '" +
                                   (company / "Clientes.dbf").string() + "'"),
        std::to_string(data::GSERVIDORES->N(2).LASTREC()) + "\n");
    data::GSERVIDORES->DBFCIERRA(2);
    // A new database may lie beside the company's tables.
    EXPECT_TRUE(exportTo(company / "copia.db"));
    EXPECT_EQ(sqlite3(company / "copia.db", "SELECT COUNT(*) > 0 FROM Clientes"), "1\n");
}

TEST_F(DemoExportTest, TwoLiveCustomersWithOneNumberBothReachTheDatabase) {
    addCustomer(9001, "Primero", "");
    addCustomer(9001, "Segundo", "");
    const fs::path database = scratch.path() / "QUB001.mdb";
    ASSERT_TRUE(exportTo(database));
    // Both rows must survive, so the export may not treat the number as a unique key. The total
    // below shows that no other row was lost either.
    EXPECT_EQ(sqlite3(database, "SELECT NOMBRE FROM Clientes WHERE NUMERO = 9001 ORDER BY NOMBRE"),
              "Primero\nSegundo\n");
    data::SERVIDORES& registry = *data::GSERVIDORES;
    const std::string rows = std::to_string(registry.N(2).ORDERKEYCOUNT());
    registry.DBFCIERRA(2);
    EXPECT_EQ(sqlite3(database, "SELECT COUNT(*) FROM Clientes"), rows + "\n");
}

TEST_F(DemoExportTest, AFullDiskLeavesTheOldDatabaseAndNoJournal) {
    const fs::path folder = scratch.path() / "salida";
    fs::create_directories(folder);
    const fs::path database = folder / "QUB001.mdb";
    // sqlite3 creates the file, which gives a small valid database unlike any export, so its
    // survival is easy to tell.
    sqlite3(database, "CREATE TABLE antes (x TEXT); INSERT INTO antes VALUES ('viejo');");
    const std::string old = read(database);
    ASSERT_FALSE(old.empty());
    CLACCESS exporter(realProcesses());
    const std::string dat = FICHTEMPORAL("dat");
    // The dump is made before the small disk comes into play, so lack of room can only strike
    // while the database is being built.
    ASSERT_TRUE(exporter.GENERADAT(nullptr, dat));
    // The room given below is the old size rounded up to whole 4096-byte pages plus one page: an
    // old file of 8192 bytes gets 12288.
    const fs::path after = scratch.path() / "after";
    // Room for one more page beside the old database: far from the whole company.
    if (!dbf::testing::runOnSmallDisk(folder, (old.size() + 4095) / 4096 * 4096 + 4096, after, [&] {
            exporter.CREAMDB(nullptr, os::toWindows(database), dat);
        }))
        GTEST_SKIP() << "this machine cannot mount a small file system";
    EXPECT_EQ(read(after / "QUB001.mdb"), old);
    EXPECT_EQ(namesIn(after), std::vector<std::string>{"QUB001.mdb"});
}

}  // namespace
}  // namespace merge::testing
