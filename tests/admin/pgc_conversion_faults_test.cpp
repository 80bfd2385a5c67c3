// The change of chart of accounts killed at changes spread over its run, or out of disk space:
// after the next start every table of the company and the company list check clean and hold
// either what they held before or what a whole change leaves, the text files with them; and a
// change run again after an interrupted one completes. A company folder copied by hand to another
// installation after a kill opens there as it was before the change.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "admin/pgc.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "tests/admin/pgc_test_support.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/byte_files.h"

namespace admin::testing {
namespace {

class PlanChangeFaults : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        writeDemoPlans();
        openCompany("PGC1990");
        {
            auto list = openCompanyList();
            list->APPEND();
            list->put("NUMERO", rt::Value(1));
            list->put("NOMBRE", rt::Value("Empresa uno"));
            // The parameters say euros: the change's save of them corrects the list.
            list->put("MONEDA", rt::Value("P"));
        }
        for (int i = 0; i < 40; ++i)
            append(3, {{"CUENTA", rt::Value("43" + std::to_string(10000 + i * 7))},
                       {"TEXTO", rt::Value("Cuenta " + std::to_string(i))}});
        append(3, {{"CUENTA", "4700001"}, {"TEXTO", "Hacienda"}});
        append(3, {{"CUENTA", "4700002"}, {"TEXTO", "Hacienda IVA"}});
        // Enough customers, with notes, to split index leaves and grow the memo file.
        for (int i = 1; i <= 250; ++i)
            append(2, {{"NUMERO", i},
                       {"NOMBRE", "Cliente " + std::to_string(i * 37 % 250)},
                       {"CUENTA", "43" + std::to_string(10000 + i % 40 * 7)},
                       {"CONTACTOS", i % 3 ? rt::Value("I43" + std::to_string(10000 + i % 40 * 7) +
                                                       "\xB7llamar\r\nNnota " + std::to_string(i))
                                           : rt::Value()}});
        for (int i = 1; i <= 20; ++i)
            append(13, {{"NUMERO", i}, {"NOMBRE", "Proveedor"}, {"CTAIRPF", "4700001"}});
        for (int i = 1; i <= 60; ++i)
            append(5, {{"CUENTA", "43" + std::to_string(10000 + i % 40 * 7)}, {"AYUDA", "vieja"}});
        append(10, {{"TIPO", "C"}, {"NUMERO", 1}, {"CUENTA", "430"}});
        data::GSERVIDORES->CERRAR();
        std::ofstream(companyFile("plcierre.dat"), std::ios::binary)
            << "U 4310007\r\nC 4700001\r\nX sigue\r\n";
        startup::GPARAMETROS->PTEAPLIC = "4700002";
        startup::GPARAMETROS->CLVARIOS = "4310007";
        startup::GPARAMETROS->GRABAR(false);

        pristine_ = root_ / "pristine";
        fs::create_directories(pristine_);
        fs::copy(root_ / "QUB001", pristine_ / "QUB001", fs::copy_options::recursive);
        fs::copy(root_ / "Comun", pristine_ / "Comun", fs::copy_options::recursive);
        before_ = state();
        ASSERT_TRUE(change());
        reference_ = state();
        ASSERT_NE(before_, reference_);
        ASSERT_NE(reference_.find("4410007"), std::string::npos);
        reset();
    }

    void reset() {
        data::GSERVIDORES->CERRAR();
        for (const char* folder : {"QUB001", "Comun"}) {
            fs::remove_all(root_ / folder);
            fs::copy(pristine_ / folder, root_ / folder, fs::copy_options::recursive);
        }
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(os::resolve(GTMP + "x").parent_path(), ec))
            if (rt::lower(e.path().extension().string()) == ".htm") fs::remove(e.path());
        startup::GPARAMETROS->LEER();
    }
    bool change() {
        CLPGC pgc;
        return pgc.CAMBIAPLAN(nullptr, "PGC1990", pgc.ALEELISTA()[1]);
    }
    fs::path companyList() const { return root_ / "Comun" / "Empresas.dbf"; }
    // The change reports in the temporary folder that end as a whole page ends.
    static size_t wholeReports() {
        size_t whole = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(os::resolve(GTMP + "x").parent_path(), ec))
            if (rt::lower(e.path().extension().string()) == ".htm" &&
                testsupport::readBytes(e.path()).find("</html>") != std::string::npos)
                ++whole;
        return whole;
    }
    static std::string text(const fs::path& p) {
        if (!fs::exists(p)) return "(none)\n";
        return testsupport::readBytes(p);
    }
    std::vector<fs::path> tables() const {
        std::vector<fs::path> out{companyList()};
        for (const auto& e : fs::directory_iterator(root_ / "QUB001"))
            if (e.path().extension() == ".dbf") out.push_back(e.path());
        std::sort(out.begin() + 1, out.end());
        return out;
    }
    // As the next start finds it: the start opens the company list first. The text files are
    // read after that open and before any of the company's tables is opened.
    std::string state() {
        {
            dbf::WorkArea list;
            list.open(companyList(), false, false);
        }
        std::string out = text(companyFile("plcierre.dat")) + text(companyFile("apcuentas.dat"));
        for (const fs::path& t : tables())
            out += t.filename().string() + "\n" + dbf::testing::tableState(t);
        return out;
    }
    // What a change leaves beside the files when it does not get to finish.
    std::vector<std::string> strays(bool journalsToo) const {
        std::vector<std::string> out;
        for (const char* folder : {"QUB001", "Comun"})
            for (const auto& e : fs::directory_iterator(root_ / folder)) {
                const std::string name = e.path().filename().string();
                if (name.starts_with("~") || name.ends_with(".mrk") || name.ends_with(".swp") ||
                    (journalsToo && name.ends_with(".jnl")))
                    out.push_back(name);
            }
        return out;
    }
    // Sound, as before or as after, and a change run again from "before" completes.
    void expectWholeThenComplete(const std::string& what) {
        const std::string now = state();
        EXPECT_TRUE(now == before_ || now == reference_)
            << what << ": the company is neither as before nor as after the change";
        for (const fs::path& t : tables())
            EXPECT_EQ(dbf::testing::dbfcheckProblems(t), "") << what << " " << t.filename();
        EXPECT_EQ(strays(false), std::vector<std::string>{}) << what;
        if (now != before_) return;
        EXPECT_TRUE(change()) << what;
        EXPECT_EQ(state(), reference_) << what << ": the rerun differs from one whole change";
        EXPECT_EQ(strays(true), std::vector<std::string>{}) << what;
    }

    // A company folder as the first program to open it there finds it: every table opened by
    // this engine (the first open finishes or undoes what a kill left), then the text files.
    static std::string companyState(const fs::path& folder) {
        std::vector<fs::path> tables;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".dbf") tables.push_back(e.path());
        std::sort(tables.begin(), tables.end());
        std::string out;
        for (const fs::path& t : tables)
            out += t.filename().string() + "\n" + dbf::testing::tableState(t);
        return out + text(folder / "plcierre.dat") + text(folder / "apcuentas.dat");
    }
    // The company's tables as Python's dbfread reads them, memos included.
    static std::string outsideRead(const fs::path& folder) {
        const auto r = dbf::testing::python(
            folder.parent_path(),
            "import glob, os\n"
            "from dbfread import DBF\n"
            "os.chdir('" +
                folder.string() +
                "')\n"
                "for f in sorted(glob.glob('*.dbf')):\n"
                "    print(f)\n"
                "    for r in DBF(f, encoding='cp1252', char_decode_errors='replace'):\n"
                "        print(repr(sorted(r.items())))\n");
        return r.output;
    }
    // The company folder copied, as a person copies it, into a fresh installation's root.
    fs::path copiedElsewhere() const {
        const fs::path elsewhere = root_ / "otra";
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere / "Comun");
        fs::copy(root_ / "QUB001", elsewhere / "QUB001", fs::copy_options::recursive);
        return elsewhere / "QUB001";
    }

    dbf::testing::FaultyDisk quiet_;  // counts nothing, spares the real disk its syncs
    fs::path pristine_;
    std::string before_, reference_;
};

TEST_F(PlanChangeFaults, KilledAtChangesSpreadOverTheRunTheCompanyIsBeforeOrAfterWhole) {
    uint64_t changes = 0;
    {
        dbf::testing::FaultyDisk counting;
        ASSERT_TRUE(change());
        changes = counting.changes();
    }
    ASSERT_GT(changes, 50u);
    // Some 20 points over the whole run, the first and the last change among them.
    const uint64_t stride = std::max<uint64_t>(1, (changes - 1) / 19);
    bool sawBefore = false, sawAfter = false;
    for (uint64_t n = 1; n <= changes;
         n = n == changes ? changes + 1 : std::min(n + stride, changes)) {
        reset();
        ASSERT_TRUE(dbf::testing::runKilledBefore(n, [&] {
            if (!change()) throw std::runtime_error("the change failed");
        })) << n;
        const std::string now = state();
        sawBefore |= now == before_;
        sawAfter |= now == reference_;
        // A change that counts has its report whole beside it: a rerun, finding the chart
        // converted, could not write it again.
        if (now == reference_) {
            EXPECT_EQ(wholeReports(), 1u) << "killed before change " << n;
        }
        expectWholeThenComplete("killed before change " + std::to_string(n));
        if (HasFailure()) break;
    }
    EXPECT_TRUE(sawBefore);
    EXPECT_TRUE(sawAfter);
}

TEST_F(PlanChangeFaults, KilledThenCopiedToAnotherInstallationTheCopyOpensAsBeforeOrAfter) {
    uint64_t changes = 0;
    {
        dbf::testing::FaultyDisk counting;
        ASSERT_TRUE(change());
        changes = counting.changes();
    }
    const fs::path whole = copiedElsewhere();
    const std::string after = companyState(whole), afterRead = outsideRead(whole);
    reset();
    const fs::path untouched = copiedElsewhere();
    const std::string before = companyState(untouched), beforeRead = outsideRead(untouched);
    ASSERT_NE(before, after);
    ASSERT_NE(afterRead.find("4410007"), std::string::npos) << afterRead;
    const uint64_t stride = std::max<uint64_t>(1, (changes - 1) / 11);
    int sawBefore = 0;
    for (uint64_t n = 1; n <= changes; n += stride) {
        reset();
        ASSERT_TRUE(dbf::testing::runKilledBefore(n, [&] {
            if (!change()) throw std::runtime_error("the change failed");
        })) << n;
        const fs::path copy = copiedElsewhere();
        const std::string what = "killed before change " + std::to_string(n);
        const std::string now = companyState(copy);
        EXPECT_TRUE(now == before || now == after) << what;
        sawBefore += now == before;
        for (const auto& e : fs::directory_iterator(copy)) {
            if (e.path().extension() != ".dbf") continue;
            EXPECT_EQ(dbf::testing::dbfcheckProblems(e.path()), "") << what << " " << e.path();
        }
        const std::string read = outsideRead(copy);
        EXPECT_TRUE(read == (now == before ? beforeRead : afterRead)) << what << "\n" << read;
        if (HasFailure()) break;
    }
    EXPECT_GT(sawBefore, 5);
}

TEST_F(PlanChangeFaults, DiskFullAtPointsSpreadOverTheRunChangesNothing) {
    std::vector<uint64_t> steps;
    {
        dbf::testing::FaultyDisk counting;
        ASSERT_TRUE(change());
        steps = counting.peakSteps();
    }
    ASSERT_FALSE(steps.empty());
    const size_t stride = std::max<size_t>(1, steps.size() / 8);
    for (size_t i = 0; i < steps.size(); i += stride) {
        const uint64_t room =
            (i == 0 ? 0 : steps[i - 1]) + (steps[i] - (i == 0 ? 0 : steps[i - 1])) / 2;
        reset();
        {
            dbf::testing::FaultyDisk full(0, room);
            EXPECT_FALSE(change()) << room;
        }
        EXPECT_EQ(state(), before_) << "disk full after " << room << " bytes";
        expectWholeThenComplete("disk full after " + std::to_string(room) + " bytes");
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace admin::testing
