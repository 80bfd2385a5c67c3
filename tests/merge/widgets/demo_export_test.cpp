// The demo company exported through the generator and the shipped template into SQLite: every
// table with its rows, texts unchanged. The installation opens as the program opens it.
#include <gtest/gtest.h>

#include "common/integrity.h"
#include "data/servidores.h"
#include "merge/access_export.h"
#include "platform/os/paths.h"
#include "startup/start.h"
#include "tests/merge/merge_test_support.h"
#include "tests/support/command_output.h"

namespace merge::testing {
namespace {

class DemoExportTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        root = scratch.path() / "demo";
        ASSERT_EQ(std::system(((binaryFolder() / "tests/fixtures/make_demo_installation").string() +
                               " " + root.string() + " >/dev/null")
                                  .c_str()),
                  0);
        ASSERT_EQ(std::system(((binaryFolder() / "tools/mkmodels").string() + " " +
                               (root / "Modelos").string() + " >/dev/null")
                                  .c_str()),
                  0);
        fs::copy_file(sourceFolder() / "resources/trad.trd", root / "bin/trad.trd");
        fs::copy_file(sourceFolder() / "bin/mdb.pyt", root / "bin/mdb.pyt");
        std::ofstream(root / "bin/mdb.con", std::ios::binary)
            << controlText(read(root / "bin/mdb.pyt"));
        fs::create_directories(root / "exten/bin");
        fs::copy_file(binaryFolder() / "exten/bin/ZadadiRudivu", root / "exten/bin/ZadadiRudivu");
        common::installTranslator(nullptr);
        startup::openInstallation(os::toWindows(root) + "\\", 1, dialogs.get());
    }
    void TearDown() override {
        if (data::GSERVIDORES) data::GSERVIDORES->CERRAR();
        data::GSERVIDORES.reset();
        MergeTest::TearDown();
    }
    std::string sqlite(const std::string& database, const std::string& program) {
        return testsupport::commandOutput(
            "/usr/bin/python3 -c \"import sqlite3, sys; db = "
            "sqlite3.connect(sys.argv[1]); " +
            program + "\" '" + database + "'");
    }
    fs::path root;
};

TEST_F(DemoExportTest, EveryTableReachesTheDatabaseWithItsRowsAndTextsUnchanged) {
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
    std::ofstream(root / "bin/mdb.pyt", std::ios::app) << "# changed\n";
    CLACCESS exporter(scriptedProcesses());
    const std::string dat = FICHTEMPORAL("dat");
    ASSERT_TRUE(exporter.GENERADAT(nullptr, dat));
    // The first use of the company's tables made them from the models, with a box each.
    const size_t boxes = dialogs->boxTexts(gui::BoxKind::Error).size();
    EXPECT_FALSE(exporter.CREAMDB(nullptr, windows("x.mdb"), dat));
    EXPECT_TRUE(started.empty());
    const auto after = dialogs->boxTexts(gui::BoxKind::Error);
    ASSERT_EQ(after.size(), boxes + 1);
    // The file is named as this system names it, as the import names its files.
    EXPECT_NE(after.back().find(os::displayPath(windows("x.mdb"))), std::string::npos)
        << after.back();
}

TEST_F(DemoExportTest, TheChosenDatabasesFolderIsRemembered) {
    dialogs->answerFile(native("salida/QUB001.mdb").string());
    CLACCESS exporter(scriptedProcesses());
    EXPECT_EQ(exporter.FICHEROMDB(nullptr), windows("salida\\QUB001.mdb"));
    EXPECT_EQ(startup::GPARAMETROS->VALORCOMANDO("DIREXPACCESS"), windows("salida\\"));
    EXPECT_EQ(exporter.FICHEROMDB(nullptr), "");
    EXPECT_FALSE(exporter.TRABAJA(nullptr));
}

TEST_F(DemoExportTest, CancelStopsTheDump) {
    dialogs->answerWaitCancelled(false);
    dialogs->answerWaitCancelled(true);
    CLACCESS exporter(scriptedProcesses());
    EXPECT_FALSE(exporter.GENERADAT(nullptr, FICHTEMPORAL("dat")));
    EXPECT_EQ(dialogs->numbers("wait-position"), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(dialogs->calls("wait-close").size(), 1u);
    EXPECT_EQ(CLACCESS::defaultName(), "QUB001.mdb");
}

}  // namespace
}  // namespace merge::testing
