// The generator over real key files: it runs the script the job names with python3, passes its
// exit code on, and the shipped CSV export script writes the report's data.
#include <gtest/gtest.h>

#include "merge/xfusion.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "tests/merge/merge_test_support.h"

namespace merge::testing {
namespace {

// Runs generator jobs as real child processes inside a scratch installation. The fixture copies
// the built launcher and the shipped Python folders there, so a script finds its library beside
// it. Each job writes its key file with CREAFICHERO, GRABA and CIERRA, in that order, and LANZAW
// or LANZA then starts the generator on the closed file. The tests compare the returned flag, the
// exit code left in lastRun and the files the script wrote. The last test takes the plain fixture
// and runs the mergerun tool from the shell instead.
class GeneratorTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        fs::create_directories(native("exten/bin"));
        fs::copy_file(binaryFolder() / "exten/bin/ZadadiRudivu", native("exten/bin/ZadadiRudivu"));
        // Without options fs::copy takes the files directly in the folder but not its subfolders,
        // and it makes only the last level of the target, so exten must already exist from
        // create_directories.
        fs::copy(sourceFolder() / "exten/lib", native("exten/lib"));
        fs::copy(sourceFolder() / "exten/Report", native("exten/Report"));
    }
};

TEST_F(GeneratorTest, RunsTheScriptAndPassesItsExitCodeOn) {
    scratch.write("exten/Report/prueba.py",
                  "import os, sys\n"
                  "sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'lib'))\n"
                  "import suitejob\n"
                  "job = suitejob.job_from_arguments()\n"
                  "open(suitejob.native(job.parameter('DESTINO')), 'w').write(job.keys['NOMBRE'])\n"
                  "sys.exit(int(job.parameter('CODIGO')))\n");
    // The flag is what LANZAW must return, true for exit code 0 alone. Code 3 comes back
    // unchanged, while 150 is reported as 100.
    const std::pair<int, bool> cases[] = {{0, true}, {3, false}, {150, false}};
    for (const auto& [code, ok] : cases) {
        XFUSION job(nullptr, realProcesses());
        job.CREAFICHERO();
        job.GRABA("C", "ORIGEN", "C", rt::Value(windows("exten\\Report\\prueba.py")));
        job.GRABA("C", "DESTINO", "C", rt::Value(windows("salida.txt")));
        job.GRABA("C", "CODIGO", "N", rt::Value(code));
        job.GRABA("D", "NOMBRE", "C", rt::Value("Ana"));
        // A second record with the same name does not replace the first: the script's job.keys
        // still gives "Ana".
        job.GRABA("D", "NOMBRE", "C", rt::Value("Otra"));
        job.CIERRA();
        EXPECT_EQ(job.LANZAW(), ok) << code;
        EXPECT_EQ(job.lastRun.exitCode, code == 150 ? 100 : code);
        EXPECT_EQ(read(native("salida.txt")), "Ana");
    }
}

TEST_F(GeneratorTest, AJobWithoutAScriptFails) {
    XFUSION job(nullptr, realProcesses());
    job.CREAFICHERO();
    // The key file holds no records, so there is no ORIGEN to run; the job then ends with exit
    // code 1.
    job.CIERRA();
    EXPECT_FALSE(job.LANZAW());
    EXPECT_EQ(job.lastRun.exitCode, 1);
}

TEST_F(GeneratorTest, TheCsvScriptWritesTheReportData) {
    // C3 gets no CABECERA.3 below, and the export leaves that column out.
    dbf::WorkArea::create(native("tmp/datos.dbf"),
                          {{"C1", 'C', 20, 0}, {"C2", 'N', 12, 2}, {"C3", 'C', 5, 0}});
    {
        dbf::WorkArea t;
        t.open(native("tmp/datos.dbf"), false);
        // The literal is split after \xF1 because a hex escape takes every hex digit that follows,
        // and the "a" would become part of it.
        const std::pair<const char*, double> rows[] = {{"Ana Pe\xF1"
                                                        "a",
                                                        10.5},
                                                       {"Luis; y", -3}};
        for (const auto& [name, amount] : rows) {
            t.append();
            t.fieldPut("C1", rt::Value(name));
            t.fieldPut("C2", rt::Value(amount));
        }
        // Closed before the launch, because the script reads the table from another process.
        t.close();
    }
    XFUSION job(nullptr, realProcesses());
    job.CREAFICHERO();
    job.GRABA("C", "ORIGEN", "C", rt::Value(windows("exten\\Report\\csv.py")));
    job.GRABA("C", "DESTINO", "C", rt::Value(windows("informe.csv")));
    job.GRABA("C", "FDATOS", "C", rt::Value(windows("tmp\\datos.dbf")));
    job.GRABA("C", "CABECERA.1", "C", rt::Value("Nombre"));
    job.GRABA("C", "DECIMALES.1", "N", rt::Value(0));
    job.GRABA("C", "CABECERA.2", "C", rt::Value("Importe"));
    // Two decimals turn 10.5 into "10,50" and -3 into "-3,00". "Luis; y" is quoted in the output
    // because it contains the separator.
    job.GRABA("C", "DECIMALES.2", "N", rt::Value(2));
    job.CIERRA();
    EXPECT_TRUE(job.LANZA(windows("informe.csv")));
    EXPECT_EQ(read(native("informe.csv")),
              "Nombre;Importe\r\nAna Pe\xF1"
              "a;10,50\r\n\"Luis; y\";-3,00\r\n");
    // The export offers itself for "*.csv" files.
    EXPECT_EQ(read(native("exten/Report/csv.dat")).substr(0, 16), "EXTENSION\xB7*.csv\xB7");
}

TEST_F(MergeTest, MergerunMergesAKeyFileWithoutAWindow) {
    // [NOMBRE] is replaced and its "&" escaped for HTML. The question mark [?Pregunta] stays as
    // written, since nobody can be asked without a window.
    scratch.write("modelo.htm", "<b>[NOMBRE]</b> [?Pregunta]");
    XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABA("C", "TIPO", "C", rt::Value("HTM"));
    job.GRABA("C", "ORIGEN", "C", rt::Value(windows("modelo.htm")));
    job.GRABA("C", "DESTINO", "C", rt::Value(windows("carta.htm")));
    job.GRABA("D", "NOMBRE", "C", rt::Value("Ana & Luis"));
    job.CIERRA();
    // The single quotes keep the key file's path one shell argument even if it contains spaces.
    const std::string run = (binaryFolder() / "tools/mergerun").string() + " '" +
                            os::resolve(job.fichero()->CNOMBRE).string() + "'";
    EXPECT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(read(native("carta.htm")), "<b>Ana &amp; Luis</b> [?Pregunta]");
    // A file that is not a table must give a non-zero status; the tool's message is discarded to
    // keep the test output quiet.
    scratch.write("roto.dbf", "no es una tabla");
    EXPECT_NE(std::system(((binaryFolder() / "tools/mergerun").string() + " '" +
                           native("roto.dbf").string() + "' 2>/dev/null")
                              .c_str()),
              0);
}

}  // namespace
}  // namespace merge::testing
