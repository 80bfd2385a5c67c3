// The import killed at any change to the company's files, or out of disk space at any point:
// Clientes and Cuentas stay as they were (count, records, memos and every tag agreeing), and
// running the import again gives exactly what one uninterrupted run gives.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/dbf/work_area.h"
#include "platform/runtime/strings.h"
#include "tests/fixtures/goldmine.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/startup/company_fixture.h"
#include "tests/support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

// The control files (*.g) in a folder, sorted.
std::vector<std::string> controlFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".g") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Enough marked contacts, with contact memos, to split index leaves and grow the memo file.
std::vector<fixtures::Contact> manyContacts() {
    std::vector<fixtures::Contact> out;
    for (int i = 1; i <= 150; ++i) {
        fixtures::Contact c;
        c.accountNo = "ACC" + std::to_string(10000 + i);
        c.company = "Empresa " + std::to_string(i * 37 % 150);
        c.contact = i % 2 ? "Persona " + std::to_string(i) : "";
        c.phone1 = i % 3 ? "91 555 " + std::to_string(1000 + i) : "";
        c.ext4 = i % 4 ? "X" : " ";
        c.address1 = "Calle " + std::to_string(i);
        c.city = "Madrid";
        c.zip = "28001";
        if (i % 2)
            c.companion = fixtures::Companion{"B" + std::to_string(i),
                                              i % 5 ? "" : "43009" + std::to_string(10 + i)};
        out.push_back(std::move(c));
    }
    return out;
}

class CustomerImportFaults : public startup::testing::CompanyTest {
  protected:
    void SetUp() override {
        CompanyTest::SetUp();
        pristine_ = root_ / "pristine";
        for (int i = 1; i <= 30; ++i) {
            addAccount("43000" + std::to_string(10 + i), "Cuenta " + std::to_string(i));
            addCustomer(i, "Empresa " + std::to_string(i * 11 % 150),
                        "43000" + std::to_string(10 + i))
                .put("CONTACTOS", rt::Value("P" + std::to_string(i) + "\r\n"));
        }
        data::GSERVIDORES->CERRAR();
        contact1_ = fixtures::writeGoldMine(root_ / "GoldMine", manyContacts()).contact1;
        fs::copy(companyDir(), pristine_);
        before_ = state();
        ASSERT_TRUE(runImport());
        reference_ = state();
        ASSERT_NE(before_, reference_);
        reset();
    }

    void reset() {
        fs::remove_all(companyDir());
        fs::copy(pristine_, companyDir());
    }
    bool runImport() { return CompanyTest::runImport(contact1_).done; }
    std::string state() {
        return dbf::testing::tableState(companyDir() / "Clientes.dbf") +
               dbf::testing::tableState(companyDir() / "Cuentas.dbf");
    }
    // The tables as the interrupted run left them (and their next open made them): as before
    // the import, or as a whole run leaves them once it counted; every tag agrees with its
    // table; and the import run again gives what one whole run gives.
    void expectWholeThenComplete(const std::string& what, bool mayHaveCounted = false) {
        const std::string now = state();
        EXPECT_TRUE(now == before_ || (mayHaveCounted && now == reference_))
            << what << ": the tables are neither as before nor as after the import";
        EXPECT_EQ(dbf::testing::dbfcheckProblems(companyDir() / "Clientes.dbf"), "") << what;
        EXPECT_EQ(dbf::testing::dbfcheckProblems(companyDir() / "Cuentas.dbf"), "") << what;
        EXPECT_TRUE(runImport()) << what;
        EXPECT_TRUE(state() == reference_) << what << ": the rerun differs from one whole run";
    }

    // dbfread and Perl's XBase count the records this engine counts, and read the same names
    // (its open for writing first undoes what the kill left half-done).
    void expectOtherReadersAgree(const std::string& what) {
        const fs::path table = companyDir() / "Clientes.dbf";
        std::string names;
        {
            dbf::WorkArea w;
            w.open(table, true, false);
            w.setOrder(0);
            for (w.goTop(); !w.eof(); w.skip())
                names += rt::rTrim(w.fieldGet("NOMBRE").asString()) + "\n";
        }
        const auto py =
            dbf::testing::python(root_, "import dbfread\nfor r in dbfread.DBF('" + table.string() +
                                            "', encoding='cp850', ignore_missing_memofile=True):\n"
                                            "    print(r['NOMBRE'].rstrip())\n");
        EXPECT_EQ(py.output, names) << what << ": dbfread";
        const auto pl = dbf::testing::perl(
            root_, "use XBase; my $t = XBase->new('" + table.string() +
                       "') or die XBase->errstr; for my $i (0 .. $t->last_record) { my @r = "
                       "$t->get_record_as_hash($i) ; my %h = @r; next if $h{_DELETED}; my $n = "
                       "$h{NOMBRE}; $n =~ s/\\s+$//; print \"$n\\n\"; }\n");
        EXPECT_EQ(pl.output, names) << what << ": Perl XBase";
    }

    dbf::testing::FaultyDisk quiet_;  // counts nothing, spares the real disk its syncs
    fs::path pristine_;
    fs::path contact1_;
    std::string before_, reference_;
};

TEST_F(CustomerImportFaults, KilledAtAnyChangeTheTablesStayWholeAndARerunImportsEachContactOnce) {
    uint64_t n = 1;
    for (;; ++n) {
        reset();
        if (!dbf::testing::runKilledBefore(n, [&] {
                if (!runImport()) throw std::runtime_error("the import failed");
            }))
            break;
        if (n % 25 == 0) expectOtherReadersAgree("killed before change " + std::to_string(n));
        expectWholeThenComplete("killed before change " + std::to_string(n), true);
        if (HasFailure()) break;
    }
    EXPECT_GT(n, 20u);
}

TEST_F(CustomerImportFaults, DiskFullAtAnyPointTheTablesStayWholeAndARerunImportsEachContactOnce) {
    std::vector<uint64_t> steps;
    {
        dbf::testing::FaultyDisk counting;
        ASSERT_TRUE(runImport());
        steps = counting.growthSteps();
    }
    ASSERT_FALSE(steps.empty());
    // Every write that grows a file, or an even spread of them on a slow run.
    const size_t stride = std::max<size_t>(1, steps.size() / 40);
    for (size_t i = 0; i < steps.size(); i += stride) {
        const uint64_t from = i == 0 ? 0 : steps[i - 1];
        for (uint64_t room : {from, from + (steps[i] - from) / 2}) {
            reset();
            {
                dbf::testing::FaultyDisk full(0, room);
                EXPECT_FALSE(runImport()) << room;
            }
            expectWholeThenComplete("disk full after " + std::to_string(room) + " bytes");
            if (HasFailure()) return;
        }
    }
}

TEST_F(CustomerImportFaults, NoControlFileOutlivesAKilledOrRefusedImport) {
    ASSERT_TRUE(dbf::testing::runKilledBefore(10, [&] { runImport(); }));
    ASSERT_EQ(controlFiles(companyDir()), (std::vector<std::string>{"2.g", "3.g"}));
    // The next run, refused for a contact file that is not there, clears them all the same.
    const startup::ImportResult refused = startup::importCustomers(
        os::toWindows(root_ / "ninguno.dbf"), *data::GSERVIDORES, GDIGITOSCUENTA);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(controlFiles(companyDir()), std::vector<std::string>{});
    ASSERT_TRUE(
        startup::importCustomers(os::toWindows(contact1_), *data::GSERVIDORES, GDIGITOSCUENTA)
            .done);
    EXPECT_EQ(controlFiles(companyDir()), std::vector<std::string>{});
}

// Another program holds the customer table and the person answers "No" to "in use": the
// program ends with nothing of the company's marked as left open, the control file of the
// table that never opened included.
TEST_F(CustomerImportFaults, NoControlFileStaysWhenTheTableInUseIsGivenUp) {
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(release[1]);
        char byte = 1;
        try {
            dbf::WorkArea held;
            held.open(companyDir() / "Clientes.dbf", false, false);
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            if (::read(release[0], &byte, 1) < 0) ::_exit(1);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the other program could not hold the table: %s\n", e.what());
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    ASSERT_GT(holder, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    dialogs_.answerBox(gui::Button::No);
    const startup::ImportResult refused = CompanyTest::runImport(contact1_);
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_FALSE(refused.done);
    const std::vector<gui::ScriptedDialogs::Call>& calls = dialogs_.calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const auto& c) { return c.kind == "end" && c.number == 1; }));
    EXPECT_EQ(controlFiles(companyDir()), std::vector<std::string>{});
    EXPECT_EQ(state(), before_);
}

// Company tables moved to another folder and linked back, as a neighbour on the share could:
// the import refuses the folder as the company administration does, and the tables where the
// links lead stay byte for byte; with the tables back in place it imports as ever.
TEST_F(CustomerImportFaults, TablesLinkedFromAnotherFolderAreRefusedAndStayAsTheyWere) {
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    std::vector<fs::path> moved;
    for (const auto& e : fs::directory_iterator(companyDir())) {
        const std::string stem = e.path().stem().string();
        if (stem == "Clientes" || stem == "Cuentas") moved.push_back(e.path().filename());
    }
    ASSERT_GE(moved.size(), 4u);
    for (const fs::path& name : moved) {
        fs::rename(companyDir() / name, elsewhere / name);
        fs::create_symlink(elsewhere / name, companyDir() / name);
    }
    const auto outside = testsupport::treeSnapshot(elsewhere);
    const startup::ImportResult refused = CompanyTest::runImport(contact1_);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.imported, 0);
    EXPECT_EQ(refused.error, "CARPETA_AJENA");
    EXPECT_EQ(testsupport::treeSnapshot(elsewhere), outside);
    for (const fs::path& name : moved) {
        EXPECT_TRUE(fs::is_symlink(companyDir() / name)) << name;
        fs::remove(companyDir() / name);
        fs::rename(elsewhere / name, companyDir() / name);
    }
    EXPECT_TRUE(runImport());
    EXPECT_EQ(state(), reference_);
}

TEST_F(CustomerImportFaults, ARealFileSystemRunningOutOfSpace) {
    // A tmpfs just larger than the company's files: the import cannot finish on it.
    uint64_t used = 0;
    for (const auto& e : fs::directory_iterator(companyDir()))
        used += (fs::file_size(e.path()) + 4095) / 4096 * 4096;
    const fs::path out = root_ / "after";
    if (!dbf::testing::runOnSmallDisk(companyDir(), used + 16 * 1024, out, [&] { runImport(); }))
        GTEST_SKIP() << "this machine cannot mount a small file system";
    fs::remove_all(companyDir());
    fs::copy(out, companyDir());
    expectOtherReadersAgree("out of space on a tmpfs");
    expectWholeThenComplete("out of space on a tmpfs");
}

}  // namespace
