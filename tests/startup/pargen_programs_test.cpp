// The general parameters of the common folder as two programs of one installation save them,
// each a process of its own, read back by an outside reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "startup/pargen.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/byte_files.h"
#include "tests/support/installation_test.h"
#include "tests/support/stepped_child.h"

namespace startup {
namespace {

namespace fs = std::filesystem;
using testsupport::SteppedChild;
using testsupport::StopBeforeChangeTo;

// A program's change to the general parameters: read when the program starts, changed and
// saved after the test's step (when `stopInSave`, the save stops once more just before it
// writes the new table).
int changeParameters(const std::function<void(RPARGEN&)>& change, bool stopInSave,
                     const SteppedChild::Step& step) {
    RPARGEN pargen;
    pargen.LEER();
    step();
    change(pargen);
    std::optional<StopBeforeChangeTo> stop;
    if (stopInSave) stop.emplace("~Pargen.dbf", step);
    pargen.GRABAR();
    return 0;
}

// What the merge remembers of its last destination, and a second currency named by the
// parameters' window: two programs' changes to one table.
void remembersAFolder(RPARGEN& p) {
    p.ESCRIBIRCOMANDO("FUSION_DESTINO", "C:\\Cartas\\");
}
void namesTheCurrency(RPARGEN& p) {
    p.MONEDA2 = "Dolares";
}

class PargenPrograms : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        RPARGEN pargen;
        pargen.LEER();
        pargen.ESCRIBIRCOMANDO("DIRJUSTIFICANTES", "C:\\Justificantes\\");
        pargen.GRABAR();
        before_ = testsupport::readBytes(table());
    }
    fs::path table() const { return root_ / "Comun" / "Pargen.dbf"; }
    // The table as the set-up left it.
    void restore() const { testsupport::writeBytes(table(), before_); }
    // Each key's value as an outside reader finds it in the table, one "KEY=value" a line.
    std::string stored(const std::string& keys) const {
        const auto out = dbf::testing::run(
            "/usr/bin/python3 -c \"import dbfread,sys\n"
            "v={}\n"
            "for r in dbfread.DBF(sys.argv[1],encoding='cp1252'):\n"
            "  v[r['ETIQUETA']]=v.get(r['ETIQUETA'],'')+r['TEXTO']\n"
            "[print(k+'='+v.get(k,'')) for k in sys.argv[2].split()]\" '" +
            table().string() + "' '" + keys + "' 2>&1");
        EXPECT_EQ(out.status, 0) << out.output;
        return out.output;
    }
    void expectBothChanges() {
        EXPECT_EQ(stored("FUSION_DESTINO MONEDA2 DIRJUSTIFICANTES"),
                  "FUSION_DESTINO=C:\\Cartas\\\nMONEDA2=Dolares\nDIRJUSTIFICANTES=C:\\"
                  "Justificantes\\\n");
        EXPECT_EQ(dbf::testing::dbfcheckProblems(table()), "");
    }

    std::string before_;
};

// A program saving the general parameters keeps what another program saved since it read
// them: each wrote back every parameter as it had read them, so a program that only
// remembered a folder undid the currency another had named meanwhile, or the other way round.
TEST_F(PargenPrograms, ASaveKeepsWhatAnotherProgramSavedSinceItRead) {
    for (const bool folderFirst : {true, false}) {
        SCOPED_TRACE(folderFirst ? "the folder saved first" : "the currency saved first");
        // One after the other: the suite's programs open a table for themselves alone, and
        // one starting while another reads is asked to try again.
        SteppedChild first([&](const SteppedChild::Step& step) {
            return changeParameters(folderFirst ? remembersAFolder : namesTheCurrency, false, step);
        });
        ASSERT_TRUE(first.reached());
        SteppedChild second([&](const SteppedChild::Step& step) {
            return changeParameters(folderFirst ? namesTheCurrency : remembersAFolder, false, step);
        });
        ASSERT_TRUE(second.reached());
        first.letOn();
        EXPECT_EQ(first.end(), 0);
        second.letOn();
        EXPECT_EQ(second.end(), 0);
        expectBothChanges();
        restore();
    }
}

// Two programs saving at once, the second while the first writes its new table: both changes
// count and the table checks clean.
TEST_F(PargenPrograms, TwoSavesAtOnceBothCount) {
    SteppedChild first([](const SteppedChild::Step& step) {
        return changeParameters(remembersAFolder, true, step);
    });
    ASSERT_TRUE(first.reached());
    SteppedChild second([](const SteppedChild::Step& step) {
        return changeParameters(namesTheCurrency, false, step);
    });
    ASSERT_TRUE(second.reached());
    first.letOn();
    ASSERT_TRUE(first.reached());  // in its save, about to write the new table
    second.letOn();
    first.letOn();
    EXPECT_EQ(first.end(), 0);
    EXPECT_EQ(second.end(), 0);
    expectBothChanges();
}

}  // namespace
}  // namespace startup
