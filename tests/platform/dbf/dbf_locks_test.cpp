// Share modes and record locks between two opens of one table, in this process and in another,
// and the errors of tables that are missing or damaged.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

using testing::readBytes;
using testing::TableTest;
using testing::writeBytes;

class LocksTest : public TableTest {
  protected:
    // Leaves three records with empty memos. The work area that writes them goes out of scope
    // here, so each test starts with no open of its own on the table.
    void SetUp() override {
        TableTest::SetUp();
        table = file("T.DBF");
        WorkArea::create(table, {{"NOMBRE", 'C', 10, 0}, {"NOTAS", 'M', 10, 0}});
        WorkArea w;
        w.open(table);
        for (const char* n : {"uno", "dos", "tres"}) {
            w.append();
            w.fieldPut("NOMBRE", n);
        }
    }
    // The osCode of the error that opening raises, 0 when it opens.
    int openError(WorkArea& w, std::optional<bool> shared, bool readOnly = false) {
        // On success w stays open, and the callers go on using it. A refused open must also name
        // the table and the operation, so each caller checks the whole error and not just its
        // code.
        try {
            w.open(table, shared, readOnly);
            return 0;
        } catch (const rt::RuntimeError& e) {
            EXPECT_NE(e.info().fileName.find("T.DBF"), std::string::npos);
            EXPECT_EQ(e.info().operation, "OPEN");
            return e.info().osCode;
        }
    }
    std::filesystem::path table;
};

TEST_F(LocksTest, ExclusiveUseExcludesEveryOtherOpen) {
    struct Case {
        std::optional<bool> first, second;
        int osCode;
    };
    // Only two shared opens can live together; the other three pairings give 32, the sharing
    // violation, whichever side asked for exclusive use.
    for (const Case& c : {Case{false, false, 32}, Case{false, true, 32}, Case{true, false, 32},
                          Case{true, true, 0}}) {
        WorkArea a, b;
        ASSERT_EQ(openError(a, c.first), 0);
        EXPECT_EQ(openError(b, c.second), c.osCode);
        a.close();
        // In the shared pair b already has the table open at this point, so this also covers
        // opening again on a work area that is in use.
        EXPECT_EQ(openError(b, c.second), 0) << "free again once the first one closed";
    }
}

TEST_F(LocksTest, ExclusiveSettingDecidesWhenNoShareModeIsGiven) {
    WorkArea a, b;
    // With no share mode given, the setting in force at the moment of the open decides, which is
    // why it is changed before each open of a. An explicit mode, as b passes, does not depend on
    // it.
    rt::settings().exclusive = true;
    ASSERT_EQ(openError(a, std::nullopt), 0);
    EXPECT_FALSE(a.shared());
    EXPECT_EQ(openError(b, true, true), 32);
    a.close();
    rt::settings().exclusive = false;
    ASSERT_EQ(openError(a, std::nullopt), 0);
    EXPECT_TRUE(a.shared());
    EXPECT_EQ(openError(b, true, true), 0);
}

TEST_F(LocksTest, AnotherProcessHoldingTheTableGivesSharingViolation) {
    // Two pipes keep the processes in step: the child writes to ready once it has the table, and
    // blocks reading hold, to which nobody writes.
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    pid_t child = fork();
    if (child == 0) {
        // Holds the table until killed, or until the test is gone and its end of the pipe
        // with it: however slow the machine, never for a fixed time.
        close(hold[1]);
        // Opened after the fork, so the hold on the table belongs to the child alone and the
        // parent has no share in it.
        WorkArea w;
        w.open(table, false);
        char c = 'x';
        (void)!write(ready[1], &c, 1);
        (void)!read(hold[0], &c, 1);
        // Ends the child at once, without running the exit handlers and test teardown it inherited
        // from the parent.
        _exit(0);
    }
    close(hold[0]);
    char c;
    // Blocks until the child reports the table open; trying earlier could find it still free.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    WorkArea w;
    EXPECT_EQ(openError(w, true, true), 32);
    kill(child, SIGKILL);
    // The signal alone does not mean the child is gone. Waiting for it ensures that the system has
    // closed its files, and dropped its locks, before the table is opened again.
    waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], hold[1]})
        close(fd);
    EXPECT_EQ(openError(w, true, true), 0);
}

TEST_F(LocksTest, MissingTableIsNotFound) {
    WorkArea w;
    try {
        w.open(file("NADA.DBF"));
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().osCode, rt::kOsFileNotFound);
        EXPECT_NE(e.info().fileName.find("NADA.DBF"), std::string::npos);
    }
}

TEST_F(LocksTest, RecordLocksExcludeOtherOpensUntilReleased) {
    WorkArea a, b;
    a.open(table, true);
    b.open(table, true);
    a.goTo(2);
    EXPECT_TRUE(a.rlock());
    EXPECT_TRUE(a.isLocked(2));
    EXPECT_FALSE(b.rlock(2));
    EXPECT_TRUE(b.rlock(3));
    // Optimistic writing locks only while it writes: a record another holds cannot be changed.
    b.goTo(2);
    // One field lives in the record and the other in the memo file, and the record's lock has to
    // protect both.
    for (const char* field : {"NOMBRE", "NOTAS"}) {
        try {
            b.fieldPut(field, "cambio");
            ADD_FAILURE() << field << ": changed a record locked by another";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.info().osCode, kOsLockViolation) << field;
        }
    }
    b.skip();
    // Moving by zero keeps a on record 2 while looking at it afresh; further down the same call
    // has to show the change b wrote.
    a.skip(0);
    EXPECT_EQ(a.fieldGet("NOMBRE").asString(), "dos       ");
    EXPECT_EQ(a.fieldGet("NOTAS").asString(), "");
    a.unlock();
    b.goTo(2);
    b.fieldPut("NOMBRE", "cambio");
    // Leaving the record ends the write, so the lock taken for it must be gone by the next check.
    b.skip();
    EXPECT_FALSE(b.isLocked(2)) << "the write lock is given back";
    a.skip(0);
    EXPECT_EQ(a.fieldGet("NOMBRE").asString(), "cambio    ");
}

TEST_F(LocksTest, StableConcurrencyKeepsTheCurrentRecordLocked) {
    WorkArea a, b;
    a.open(table, true);
    b.open(table, true);
    // From here on the lock follows the record pointer: going to 1 locks it, skipping to 2 frees 1
    // and locks 2, and returning to optimistic mode frees 2 without any move.
    a.setConcurrency(Concurrency::Stable);
    a.goTo(1);
    EXPECT_FALSE(b.rlock(1));
    a.skip();
    EXPECT_TRUE(b.rlock(1));
    EXPECT_FALSE(b.rlock(2));
    a.setConcurrency(Concurrency::Optimistic);
    EXPECT_TRUE(b.rlock(2));
}

TEST_F(LocksTest, SharedAppendsFromTwoOpensKeepEveryRecordAndMemo) {
    WorkArea a, b;
    a.open(table, true);
    b.open(table, true);
    // The opens take turns, so each append has to allow for a record and a memo block the other
    // has just added. Records 4, 5, 6 and 7 come out as a0, b0, a1 and b1 if none is lost.
    for (int i = 0; i < 5; ++i) {
        a.append();
        a.fieldPut("NOMBRE", "a" + std::to_string(i));
        a.fieldPut("NOTAS", "memo a" + std::to_string(i));
        b.append();
        b.fieldPut("NOMBRE", "b" + std::to_string(i));
        b.fieldPut("NOTAS", "memo b" + std::to_string(i));
    }
    a.close();
    b.close();
    WorkArea w;
    w.open(table, false);
    EXPECT_EQ(w.lastRec(), 13u);
    int seen = 0;
    for (w.goTo(4); !w.eof(); w.skip()) {
        std::string name = rt::allTrim(w.fieldGet("NOMBRE").asString());
        // Each memo repeats its record's name, so a pointer to a block that the other open wrote
        // would show up here.
        EXPECT_EQ(w.fieldGet("NOTAS").asString(), "memo " + name);
        ++seen;
    }
    EXPECT_EQ(seen, 10);
}

// Damaged files: each is refused with an error naming the file, or read within its bounds.
class DamagedTableTest : public LocksTest {};

TEST_F(DamagedTableTest, BrokenHeadersAreRefusedWithAClearError) {
    const std::string good = readBytes(table);
    // The cuts follow the layout: 32 bytes of header, then 32 for each field, with the header
    // length at bytes 8 and 9 and the record length at 10 and 11. The last case sets a record
    // length of 5 where the fields need 21.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty file", ""},
        {"cut inside the header", good.substr(0, 20)},
        {"cut inside the field list", good.substr(0, 40)},
        {"field list without end", good.substr(0, 64) + std::string(64, 'A')},
        {"header length zero", good.substr(0, 8) + std::string(2, '\0') + good.substr(10)},
        {"field wider than the record",
         good.substr(0, 10) + std::string("\x05\x00", 2) + good.substr(12)},
    };
    for (const auto& [what, bytes] : cases) {
        writeBytes(table, bytes);
        WorkArea w;
        try {
            w.open(table);
            ADD_FAILURE() << what << ": opened";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.info().genCode, kGenCorruption) << what;
            EXPECT_NE(e.info().description.find("T.DBF"), std::string::npos) << what;
        }
        EXPECT_EQ(readBytes(table), bytes) << what << ": the file was changed";
    }
}

TEST_F(DamagedTableTest, CountBeyondTheFileReadsTheRecordsThereAre) {
    std::string bytes = readBytes(table);
    bytes[4] = 100;                      // header says 100 records
    // One byte goes for the end mark and five from the last record, leaving it 16 of its 21 bytes.
    // Only whole records count, hence 2.
    bytes.resize(bytes.size() - 1 - 5);  // and the last record is cut short
    writeBytes(table, bytes);
    WorkArea w;
    w.open(table, true, true);
    EXPECT_EQ(w.lastRec(), 2u);
    w.goBottom();
    EXPECT_EQ(w.fieldGet("NOMBRE").asString(), "dos       ");
}

TEST_F(DamagedTableTest, BytesBeyondTheHeaderCountAreNeverRecords) {
    // An append cut off after its record but before the header: the count says 2. No index
    // holds the third record and every other reader stops at 2, so it is not a record.
    std::string bytes = readBytes(table);
    bytes[4] = 2;
    writeBytes(table, bytes);
    WorkArea w;
    w.open(table);
    EXPECT_EQ(w.lastRec(), 2u);
    w.goBottom();
    EXPECT_EQ(w.fieldGet("NOMBRE").asString(), "dos       ");
    w.append();
    w.fieldPut("NOMBRE", "nuevo");
    w.close();
    bytes = readBytes(table);
    EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 3);
    // The new record took the place of the uncounted one, and nothing follows it.
    auto le16 = [&bytes](size_t at) {
        return size_t{static_cast<uint8_t>(bytes[at])} | size_t{static_cast<uint8_t>(bytes[at + 1])}
                                                             << 8;
    };
    // Header, three records and the end mark: 97 + 3 * 21 + 1 = 161 bytes.
    EXPECT_EQ(bytes.size(), le16(8) + 3 * le16(10) + 1) << "file size";
    w.open(table);
    w.goBottom();
    EXPECT_EQ(w.fieldGet("NOMBRE").asString(), "nuevo     ");
}

TEST_F(DamagedTableTest, MemoPointersOutsideTheMemoFileReadEmpty) {
    WorkArea w;
    w.open(table);
    w.goTo(1);
    w.fieldPut("NOTAS", "bien");
    w.close();
    std::string bytes = readBytes(table);
    // Records start after the 32-byte header, two field entries of 32 and the byte that ends the
    // list, at 97. A record is the deletion mark and two fields of 10, so its memo pointer begins
    // 11 bytes in: at 129 for record 2 and 150 for record 3.
    const size_t rec = 32 + 64 + 1;
    const size_t len = 1 + 10 + 10;
    bytes.replace(rec + len + 11, 10, "  99999999");      // record 2 points far past the end
    bytes.replace(rec + 2 * len + 11, 10, "         3");  // record 3 into the header
    writeBytes(table, bytes);
    std::string fpt = readBytes(file("T.FPT"));
    fpt[8 * 64 + 7] = '\x7F';  // record 1's memo claims a huge length
    writeBytes(file("T.FPT"), fpt);
    w.open(table, true, true);
    w.goTo(1);
    // Only the first four bytes are compared, since the damaged length may let other bytes follow
    // the text.
    EXPECT_EQ(w.fieldGet("NOTAS").asString().substr(0, 4), "bien");
    w.goTo(2);
    EXPECT_EQ(w.fieldGet("NOTAS").asString(), "");
    w.goTo(3);
    EXPECT_EQ(w.fieldGet("NOTAS").asString(), "");
}

TEST_F(DamagedTableTest, MissingMemoFileIsNotFound) {
    std::filesystem::remove(file("T.FPT"));
    WorkArea w;
    // openError does not serve here, because it expects the error to name the table, while this
    // one must name the memo file.
    try {
        w.open(table);
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().osCode, rt::kOsFileNotFound);
        EXPECT_NE(e.info().fileName.find("T.FPT"), std::string::npos);
    }
}

}  // namespace
}  // namespace dbf
