// Write batches under a dying process and a full disk: two tables with memos and compound
// indexes come out either as they were before the batch or as it left them, never between.
#include "platform/dbf/write_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/dbf/journal.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/byte_files.h"

namespace dbf {
namespace {

namespace fs = std::filesystem;

class WriteBatchTest : public testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        pristine_ = dir_ / "pristine";
        work_ = dir_ / "work";
        fs::create_directories(pristine_);
        WorkArea::create(pristine_ / "Clientes.dbf",
                         {{"NUMERO", 'N', 5, 0}, {"NOMBRE", 'C', 40, 0}, {"NOTAS", 'M', 4, 0}});
        WorkArea::create(pristine_ / "Cuentas.dbf",
                         {{"CUENTA", 'C', 12, 0}, {"TEXTO", 'C', 30, 0}});
        WorkArea c, a;
        c.open(pristine_ / "Clientes.dbf", false, false);
        c.createOrder("NUMERO", "NUMERO");
        c.createOrder("NOMBRE", "UPPER(NOMBRE)+STR(NUMERO,5)");
        a.open(pristine_ / "Cuentas.dbf", false, false);
        a.createOrder("CUENTA", "CUENTA");
        for (int i = 1; i <= 40; ++i) {
            c.append();
            c.fieldPut("NUMERO", double(i));
            c.fieldPut("NOMBRE", "cliente " + std::to_string(i * 7 % 40));
            c.fieldPut("NOTAS", "nota " + std::to_string(i) + std::string(size_t(i * 5), 'n'));
            a.append();
            a.fieldPut("CUENTA", "430" + std::to_string(1000 + i));
        }
        c.close();
        a.close();
        reset();
        before_ = state();
        work();
        after_ = state();
        ASSERT_NE(before_, after_);
        EXPECT_EQ(testing::dbfcheckProblems(work_ / "Clientes.dbf"), "");
        EXPECT_EQ(testing::dbfcheckProblems(work_ / "Cuentas.dbf"), "");
    }

    void reset() {
        fs::remove_all(work_);
        fs::copy(pristine_, work_);
    }

    // Appends enough to split leaves and grow the memo, changes a record and its memo in
    // place, deletes one, all in one batch over both tables.
    void work() {
        WorkArea c, a;
        openBoth(c, a);
        WriteBatch batch({&c, &a});
        for (int i = 41; i <= 300; ++i) {
            c.append();
            c.fieldPut("NUMERO", double(i));
            c.fieldPut("NOMBRE", "nuevo " + std::to_string(i * 13 % 300));
            if (i % 3 == 0) c.fieldPut("NOTAS", "memo del cliente " + std::to_string(i));
            a.append();
            a.fieldPut("CUENTA", "430" + std::to_string(5000 + i));
        }
        c.goTo(3);
        c.fieldPut("NOMBRE", "cambiado");
        c.fieldPut("NOTAS", "corta");
        c.goTo(5);
        c.deleteRecord();
        batch.commit();
        c.close();
        a.close();
    }

    void openBoth(WorkArea& c, WorkArea& a, bool shared = false) {
        c.open(work_ / "Clientes.dbf", shared, false);
        a.open(work_ / "Cuentas.dbf", shared, false);
    }
    // One customer with a memo, its account written after `between` ran.
    static void addOne(WorkArea& c, WorkArea& a, const std::string& memo,
                       const std::function<void()>& between = {}) {
        c.append();
        c.fieldPut("NUMERO", 999.0);
        c.fieldPut("NOTAS", memo);
        if (between) between();
        a.append();
        a.fieldPut("CUENTA", "4309999");
    }

    std::string state() {
        return testing::tableState(work_ / "Clientes.dbf") +
               testing::tableState(work_ / "Cuentas.dbf");
    }

    // Both tables as before the batch or both as after it, and nothing left beside them.
    void expectBeforeOrAfter(const std::string& what) {
        const std::string now = state();
        EXPECT_TRUE(now == before_ || now == after_) << what << "\n" << now;
        for (const auto& e : fs::directory_iterator(work_)) {
            const std::string ext = e.path().extension().string();
            EXPECT_TRUE(ext == ".dbf" || ext == ".fpt" || ext == ".cdx")
                << what << ": left " << e.path().filename();
        }
    }

    testing::FaultyDisk quiet_;  // counts nothing, spares the real disk its syncs
    fs::path pristine_, work_;
    std::string before_, after_;
};

TEST_F(WriteBatchTest, KilledAtAnyChangeLeavesBothTablesBeforeOrAfter) {
    uint64_t n = 1;
    bool sawBefore = false, sawAfter = false;
    for (;; ++n) {
        reset();
        const bool killed = testing::runKilledBefore(n, [&] { work(); });
        if (!killed) break;
        const std::string now = state();
        sawBefore |= now == before_;
        sawAfter |= now == after_;
        expectBeforeOrAfter("killed before change " + std::to_string(n));
        if (HasFailure()) break;
    }
    EXPECT_GT(n, 20u) << "the batch made too few changes to test";
    EXPECT_TRUE(sawBefore);
    EXPECT_TRUE(sawAfter);
}

TEST_F(WriteBatchTest, DiskFullAtAnyPointRollsBackAndTheBatchRunsAgain) {
    uint64_t needed = 0;
    std::vector<uint64_t> steps;
    {
        reset();
        testing::FaultyDisk counting;
        work();
        needed = counting.grown();
        steps = counting.growthSteps();
    }
    std::vector<uint64_t> rooms{0};
    for (size_t i = 0; i < steps.size(); ++i) {
        const uint64_t from = i == 0 ? 0 : steps[i - 1];
        rooms.push_back(from + (steps[i] - from) / 2);  // in the middle of a write
        rooms.push_back(steps[i] - 1);
    }
    for (uint64_t room : rooms) {
        if (room >= needed) continue;
        reset();
        {
            testing::FaultyDisk full(0, room);
            EXPECT_THROW(work(), rt::RuntimeError) << room;
        }
        expectBeforeOrAfter("disk full after " + std::to_string(room) + " bytes");
        EXPECT_EQ(state(), before_) << room;
        // With room again, the same batch gives what it gives on a roomy disk.
        work();
        EXPECT_EQ(state(), after_) << room;
        if (HasFailure()) break;
    }
}

TEST_F(WriteBatchTest, RollbackPutsTheTablesBackAndTheyStayUsable) {
    for (const bool shared : {false, true}) {
        reset();
        WorkArea c, a;
        openBoth(c, a, shared);
        {
            WriteBatch batch({&c, &a});
            addOne(c, a, "no se queda");
            // Leaving the scope without commit rolls back.
        }
        EXPECT_EQ(c.lastRec(), 40u) << shared;
        c.setOrder("NUMERO");
        EXPECT_FALSE(c.seek(rt::Value(999.0))) << shared;
        c.append();
        c.fieldPut("NUMERO", 41.0);
        c.close();
        a.close();
        EXPECT_EQ(testing::dbfcheckProblems(work_ / "Clientes.dbf"), "") << shared;
        EXPECT_EQ(testing::dbfcheckProblems(work_ / "Cuentas.dbf"), "") << shared;
        EXPECT_FALSE(fs::exists(journalPath(work_ / "Clientes.dbf"))) << shared;
    }
}

TEST_F(WriteBatchTest, ATableClosedDuringTheBatchGoesWithIt) {
    for (const bool commit : {false, true}) {
        reset();
        {
            WorkArea c, a;
            openBoth(c, a);
            WriteBatch batch({&c, &a});
            addOne(c, a, "cerrada antes", [&c] { c.close(); });
            if (commit) batch.commit();
        }
        const std::string now = state();
        EXPECT_EQ(now == before_, !commit) << commit;
        EXPECT_EQ(now.find("cerrada antes") != std::string::npos, commit) << commit;
        EXPECT_EQ(testing::dbfcheckProblems(work_ / "Clientes.dbf"), "") << commit;
    }
}

TEST_F(WriteBatchTest, AJournalOfAFinishedBatchIsOnlyRemoved) {
    // The batch committed (its mark is gone) but the process died before removing the
    // journal: opening the table must not undo the committed work.
    const fs::path journal = journalPath(work_ / "Clientes.dbf");
    {
        WorkArea c, a;
        openBoth(c, a);
        WriteBatch batch({&c, &a});
        c.goTo(1);
        c.fieldPut("NOMBRE", "hecho");
        c.commit();
        fs::copy_file(journal, dir_ / "journal.copy");
        batch.commit();
    }
    // A read-only open reads the committed work and leaves the journal; an open for writing
    // removes it.
    for (const bool readOnly : {true, false}) {
        fs::copy_file(dir_ / "journal.copy", journal, fs::copy_options::overwrite_existing);
        WorkArea c;
        c.open(work_ / "Clientes.dbf", false, readOnly);
        c.goTo(1);
        EXPECT_EQ(rt::asText(c.fieldGet("NOMBRE")).substr(0, 5), "hecho") << readOnly;
        c.close();
        EXPECT_EQ(fs::exists(journal), readOnly);
    }
}

// A batch on a shared table undoes its work by putting back the bytes it overwrote and the
// lengths its files had: another program's change meanwhile (a memo past the batch's blocks, a
// key in a page the batch wrote) would go with it. So the batch has the table to itself: it is
// refused while another has the table open, and no other open gets in until it ends, or, when
// its program is killed, until the next open has undone it.
class SharedBatchTest : public WriteBatchTest {
  protected:
    void TearDown() override {
        for (int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]})
            close(fd);
        WriteBatchTest::TearDown();
    }
    // The other program: opens the customers shared and runs `body` with them.
    pid_t other(const std::function<void(WorkArea&)>& body) {
        if (toParent_[0] < 0) {
            EXPECT_EQ(pipe(toParent_), 0);
            EXPECT_EQ(pipe(toChild_), 0);
        }
        return testing::spawn([&] {
            WorkArea c;
            c.open(work_ / "Clientes.dbf", true, false);
            body(c);
        });
    }
    void tell(int fd) { (void)!write(fd, "x", 1); }
    bool heard(int fd) {
        char x;
        return read(fd, &x, 1) == 1;
    }
    static bool refusedInUse(const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::RuntimeError& e) {
            return e.info().osCode == rt::kOsSharingViolation;
        }
        return false;
    }
    // Record 1 renamed with a memo long enough to take blocks past the batch's.
    static void changeFirst(WorkArea& c) {
        c.goTo(1);
        ASSERT_TRUE(c.rlock());
        c.fieldPut("NOMBRE", "cambiado por otro");
        c.fieldPut("NOTAS", std::string(3000, 'o'));
        c.commit();
        c.unlock();
    }
    static void expectFirstChanged(const fs::path& table) {
        WorkArea c;
        c.open(table, true, true);
        c.setOrder("NOMBRE");
        ASSERT_TRUE(c.seek(rt::Value("CAMBIADO POR OTRO")));
        EXPECT_EQ(c.recNo(), 1u);
        EXPECT_EQ(c.fieldGet("NOTAS").asString(), std::string(3000, 'o'));
    }

    int toParent_[2] = {-1, -1}, toChild_[2] = {-1, -1};
};

TEST_F(SharedBatchTest, AnotherProgramsChangeIsNotUndoneByABatchRolledBack) {
    reset();
    WorkArea mine;
    mine.open(work_ / "Clientes.dbf", true, false);
    const pid_t child = other([&](WorkArea& c) {
        // Refused: the table is open here too. Begun all the same, it would wait for the
        // change below and then roll back over it.
        if (refusedInUse([&] {
                WriteBatch batch({&c});
                for (int i = 0; i < 60; ++i) {
                    c.append();
                    c.fieldPut("NUMERO", 500.0 + i);
                    c.fieldPut("NOMBRE", "del lote " + std::to_string(i));
                    c.fieldPut("NOTAS", std::string(200, 'l'));
                }
                c.commit();
                tell(toParent_[1]);
                heard(toChild_[0]);
            })) {
            tell(toParent_[1]);
            _exit(3);
        }
    });
    ASSERT_TRUE(heard(toParent_[0]));
    changeFirst(mine);
    tell(toChild_[1]);
    EXPECT_EQ(testing::exitStatus(child), 3) << "the batch began beside another open";
    mine.close();
    expectFirstChanged(work_ / "Clientes.dbf");
    EXPECT_EQ(testing::dbfcheckProblems(work_ / "Clientes.dbf"), "");
}

TEST_F(SharedBatchTest, ABatchEndedLeavesTheTableToOthersAgain) {
    for (const bool commit : {false, true}) {
        reset();
        WorkArea mine;
        mine.open(work_ / "Clientes.dbf", true, false);
        {
            WriteBatch batch({&mine});
            mine.append();
            mine.fieldPut("NUMERO", 500.0);
            mine.commit();
            if (commit) batch.commit();
        }
        const pid_t child = other([&](WorkArea& c) {
            alarm(10);  // a lock the batch kept would hold this append for good
            c.append();
            c.fieldPut("NUMERO", 600.0);
            c.commit();
        });
        EXPECT_EQ(testing::exitStatus(child), 0) << commit;
        mine.append();
        mine.fieldPut("NUMERO", 700.0);
        mine.commit();
        EXPECT_EQ(mine.lastRec(), commit ? 43u : 42u) << commit;
        mine.close();
        EXPECT_EQ(testing::dbfcheckProblems(work_ / "Clientes.dbf"), "") << commit;
    }
}

TEST_F(SharedBatchTest, ATableClosedDuringItsBatchIsKeptFromOthersUntilTheBatchEnds) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        reset();
        const auto appendElsewhere = [&] {
            return testing::spawn([&] {
                WorkArea w;
                if (refusedInUse([&] { w.open(work_ / "Clientes.dbf", true, false); })) _exit(3);
                w.append();
                w.fieldPut("NUMERO", 777.0);
                w.commit();
            });
        };
        WorkArea c, a;
        openBoth(c, a, shared);
        {
            WriteBatch batch({&c, &a});
            addOne(c, a, "cerrada antes", [&c] { c.close(); });
            // Let in now, its record would go with the rollback below.
            EXPECT_EQ(testing::exitStatus(appendElsewhere()), 3);
        }
        a.close();
        EXPECT_EQ(state(), before_);
        EXPECT_EQ(testing::exitStatus(appendElsewhere()), 0);
        EXPECT_EQ(testing::dbfcheckProblems(work_ / "Clientes.dbf"), "");
    }
}

TEST_F(SharedBatchTest, NoOtherOpenGetsInWhileABatchRunsNorAfterItsProgramIsKilled) {
    reset();
    const std::string before = testing::tableState(work_ / "Clientes.dbf");
    const pid_t child = other([&](WorkArea& c) {
        WriteBatch batch({&c});
        c.append();
        c.fieldPut("NUMERO", 500.0);
        c.fieldPut("NOMBRE", "del lote");
        c.fieldPut("NOTAS", std::string(2000, 'l'));
        c.commit();
        tell(toParent_[1]);
        heard(toChild_[0]);  // killed here
    });
    ASSERT_TRUE(heard(toParent_[0]));
    WorkArea mine;
    EXPECT_TRUE(refusedInUse([&] { mine.open(work_ / "Clientes.dbf", true, false); }));
    kill(child, SIGKILL);
    EXPECT_EQ(testing::exitStatus(child), -1);
    // The first open after the kill undoes the batch before anything else is written.
    mine.open(work_ / "Clientes.dbf", true, false);
    EXPECT_EQ(mine.lastRec(), 40u);
    changeFirst(mine);
    mine.close();
    expectFirstChanged(work_ / "Clientes.dbf");
    EXPECT_EQ(testing::dbfcheckProblems(work_ / "Clientes.dbf"), "");
    EXPECT_FALSE(fs::exists(journalPath(work_ / "Clientes.dbf")));
    EXPECT_NE(testing::tableState(work_ / "Clientes.dbf"), before);
}

// A batch over a table of a company folder, one of the common folder and two plain files of
// the company folder (one there before, one the batch creates), packing and zapping in place.
class SpanningBatchTest : public testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        pristine_ = dir_ / "pristine";
        work_ = dir_ / "work";
        fs::create_directories(pristine_ / "QUB001");
        fs::create_directories(pristine_ / "Comun");
        WorkArea::create(pristine_ / "QUB001" / "Cuentas.dbf",
                         {{"CUENTA", 'C', 12, 0}, {"TEXTO", 'C', 30, 0}});
        WorkArea::create(pristine_ / "Comun" / "Empresas.dbf",
                         {{"NUMERO", 'N', 3, 0}, {"NOMBRE", 'C', 30, 0}});
        WorkArea a, e;
        a.open(pristine_ / "QUB001" / "Cuentas.dbf", false, false);
        a.createOrder("CUENTA", "CUENTA");
        for (int i = 1; i <= 60; ++i) {
            a.append();
            a.fieldPut("CUENTA", "430" + std::to_string(1000 + i * 37 % 60));
        }
        e.open(pristine_ / "Comun" / "Empresas.dbf", false, false);
        e.createOrder("NUMERO", "NUMERO");
        for (int i = 1; i <= 3; ++i) {
            e.append();
            e.fieldPut("NUMERO", double(i));
        }
        a.close();
        e.close();
        writeText(pristine_ / "QUB001" / "plcierre.dat", "U 4300001\r\n");
        reset();
        before_ = state();
        work();
        after_ = state();
        ASSERT_NE(before_, after_);
    }
    void reset() {
        fs::remove_all(work_);
        fs::copy(pristine_, work_, fs::copy_options::recursive);
    }
    static void writeText(const fs::path& p, const std::string& text) {
        testsupport::writeBytes(p, text);
    }
    fs::path chart() const { return work_ / "QUB001" / "Cuentas.dbf"; }
    fs::path list() const { return work_ / "Comun" / "Empresas.dbf"; }
    fs::path closing() const { return work_ / "QUB001" / "plcierre.dat"; }
    fs::path groups() const { return work_ / "QUB001" / "apcuentas.dat"; }

    void work() {
        WorkArea a, e;
        a.open(chart(), false, false);
        e.open(list(), false, false);
        WriteBatch batch({&a, &e}, {closing(), groups()});
        a.setOrder(0);
        for (a.goTop(); !a.eof(); a.skip()) {
            a.fieldPut("CUENTA", "570" + rt::asText(a.fieldGet("CUENTA")).substr(3));
            if (a.recNo() % 3 == 0) a.deleteRecord();
        }
        a.pack();
        e.zap();
        e.append();
        e.fieldPut("NUMERO", 7.0);
        batch.writeFile(closing(), "U=5700001\r\n");
        batch.writeFile(groups(),
                        "1\xB7"
                        "Financiaci\xF3n\r\n");
        batch.commit();
    }
    static std::string text(const fs::path& p) {
        if (!fs::exists(p)) return "(none)";
        return testsupport::readBytes(p);
    }
    // The plain files first: reading them must not be what puts them back.
    std::string state() {
        const std::string files = text(closing()) + text(groups());
        return files + testing::tableState(chart()) + testing::tableState(list());
    }
    // Whatever the batch leaves beside the tables: journals, marks, new tables.
    std::vector<std::string> leftovers() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(work_)) {
            const std::string name = e.path().filename().string();
            if (name.ends_with(".jnl") || name.ends_with(".mrk") || name.starts_with("~"))
                out.push_back(name);
        }
        return out;
    }

    testing::FaultyDisk quiet_;
    fs::path pristine_, work_;
    std::string before_, after_;
};

TEST_F(SpanningBatchTest, KilledAtAnyChangeTheOpenOfOneTableOfTheOtherFolderPutsAllBack) {
    uint64_t changes = 0;
    {
        reset();
        testing::FaultyDisk counting;
        work();
        changes = counting.changes();
    }
    ASSERT_GT(changes, 20u);
    // Some 80 points spread over the whole run, the last change among them.
    const uint64_t stride = std::max<uint64_t>(1, changes / 80);
    bool sawBefore = false, sawAfter = false;
    for (uint64_t n = changes % stride + 1; n <= changes; n += stride) {
        reset();
        ASSERT_TRUE(testing::runKilledBefore(n, [&] { work(); })) << n;
        const std::string what = "killed before change " + std::to_string(n);
        {
            WorkArea e;  // the common folder's table alone
            e.open(list(), false, false);
        }
        const std::string files = text(closing()) + text(groups());
        const std::string now = state();
        EXPECT_TRUE(now == before_ || now == after_) << what << "\n" << now;
        EXPECT_EQ(files, now.substr(0, files.size())) << what;
        sawBefore |= now == before_;
        sawAfter |= now == after_;
        EXPECT_EQ(testing::dbfcheckProblems(chart()), "") << what;
        EXPECT_EQ(testing::dbfcheckProblems(list()), "") << what;
        if (now == before_) {
            work();
            EXPECT_EQ(state(), after_) << what << ": the rerun";
            EXPECT_EQ(leftovers(), std::vector<std::string>{}) << what;
        }
        if (HasFailure()) break;
    }
    EXPECT_TRUE(sawBefore);
    EXPECT_TRUE(sawAfter);
}

TEST_F(SpanningBatchTest, DiskFullRollsEveryFolderAndFileBack) {
    std::vector<uint64_t> steps;
    {
        reset();
        testing::FaultyDisk counting;
        work();
        // The pack and the zap cut files before others grow: their room is counted off.
        steps = counting.peakSteps();
    }
    ASSERT_FALSE(steps.empty());
    for (size_t i = 0; i < steps.size(); ++i) {
        const uint64_t room = i == 0 ? steps[0] / 2 : steps[i - 1] + (steps[i] - steps[i - 1]) / 2;
        reset();
        {
            testing::FaultyDisk full(0, room);
            EXPECT_THROW(work(), rt::RuntimeError) << room;
        }
        EXPECT_EQ(state(), before_) << room;
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << room;
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace dbf
