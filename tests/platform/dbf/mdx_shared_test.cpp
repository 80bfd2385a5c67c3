// A dBASE IV table with its production index, read shared and read-only while another process
// changes both, as a contact manager does while its contacts are imported: the reader goes by
// the index as the other process left it, never by pages it read before, never reads the index
// while the other holds dBASE's index lock to change it, and takes a record the other rewrites
// as it stood before the write or after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

#include "platform/dbf/file_io.h"
#include "platform/dbf/table_file.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/mdx_fixture.h"

namespace dbf {
namespace {

using testing::exitStatus;
using testing::readBytes;
using testing::spawn;

constexpr uint32_t kRecords = 600;  // a tree of two levels
constexpr off_t kIndexLockAt = 0xEFFFFFFE;

std::string account(uint32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "A%05u", n);
    return text;
}

std::string taxNumber(uint32_t n) {
    return "CIF" + std::to_string(n);
}

class MdxSharedTest : public testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        table = file("contact2.dbf");
        index = file("contact2.mdx");
        WorkArea::create(table, {{"ACCOUNTNO", 'C', 20, 0}, {"UCIF", 'C', 20, 0}});
        WorkArea w;
        w.open(table, false);
        for (uint32_t r = 1; r <= kRecords; ++r) {
            w.append();
            w.fieldPut("ACCOUNTNO", account(r));
            w.fieldPut("UCIF", taxNumber(r));
        }
        w.close();
        writeIndex([](uint32_t r) { return r; }, kRecords);
    }

    // The index of records 1..count, record r holding the account numbered accountOf(r).
    void writeIndex(const std::function<uint32_t(uint32_t)>& accountOf, uint32_t count) {
        testing::MdxTagSpec tag{"ACCOUNTNO", "ACCOUNTNO", 'C', {}, false, "", 20};
        for (uint32_t r = 1; r <= count; ++r)
            tag.entries.push_back({encodeCharKey(account(accountOf(r)), 20), r});
        testing::writeMdx(index, {tag}, table);
    }

    // The same under dBASE's index lock, as a writer of that scheme changes keys.
    void writeIndexLocked(const std::function<uint32_t(uint32_t)>& accountOf, uint32_t count) {
        const int fd = ::open(index.c_str(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kIndexLockAt;
        fl.l_len = 1;
        if (fd < 0 || fcntl(fd, F_SETLKW, &fl) != 0) throw std::runtime_error("no index lock");
        writeIndex(accountOf, count);
        ::close(fd);  // lets the lock go
    }

    // What a seek of the account numbered n stands on: its account and tax number, or why not.
    static std::string seekAccount(WorkArea& w, uint32_t n) {
        if (!w.seek(rt::Value(account(n)))) return "missing";
        return rt::rTrim(w.fieldGet("ACCOUNTNO").asString()) + " " +
               rt::rTrim(w.fieldGet("UCIF").asString());
    }
    static std::string expected(uint32_t n) { return account(n) + " " + taxNumber(n); }

    std::filesystem::path table, index;
};

// The other process gives every record another account (the records' order in the index turns
// round) and appends as many records again; the reader opened before, and had already read
// the index's pages, finds each account on its own record.
TEST_F(MdxSharedTest, AReaderGoesByTheIndexAnotherProcessChangedAfterItOpened) {
    WorkArea reader, walker;
    reader.open(table, true, true);
    ASSERT_EQ(seekAccount(reader, 5), expected(5));
    walker.open(table, true, true);
    walker.goTop();
    walker.skip(9);
    ASSERT_EQ(walker.recNo(), 10);

    const auto reversed = [](uint32_t r) { return r <= kRecords ? kRecords + 1 - r : r; };
    ASSERT_EQ(exitStatus(spawn([&] {
                  TableFile t(File(table, File::Mode::ReadWrite, "TEST"), true);
                  if (!t.lockAppend()) throw std::runtime_error("no append lock");
                  t.refreshCount();
                  std::string record(t.recordLength(), ' ');
                  auto fill = [&](uint32_t n) {
                      record.replace(1, 20, rt::padR(account(n), 20));
                      record.replace(21, 20, rt::padR(taxNumber(n), 20));
                  };
                  for (uint32_t r = 1; r <= kRecords; ++r) {
                      fill(reversed(r));
                      t.writeRecord(r, record.data());
                  }
                  for (uint32_t r = kRecords + 1; r <= 2 * kRecords; ++r) {
                      fill(r);
                      t.appendRecord(record.data());
                  }
                  t.flush();
                  t.unlockAppend();
                  writeIndexLocked(reversed, 2 * kRecords);
              })),
              0);

    for (uint32_t n : {5u, 1u, kRecords, kRecords + 1, 2 * kRecords, kRecords + 77})
        EXPECT_EQ(seekAccount(reader, n), expected(n)) << "account " << n;
    // A walk begun before goes on from where its record stood, in order: the record its account
    // went to comes after it (a higher number under the same key), and every later one follows.
    std::string last = account(9);
    uint32_t walked = 0;
    for (walker.skip(); !walker.eof(); walker.skip(), ++walked) {
        const std::string here = rt::rTrim(walker.fieldGet("ACCOUNTNO").asString());
        ASSERT_LT(last, here) << "after " << walked << " steps";
        last = here;
    }
    EXPECT_EQ(last, account(2 * kRecords));
    EXPECT_EQ(walked, 2 * kRecords - 9);
}

// The other process keeps writing the index anew under dBASE's index lock, half of the time
// with only the first half of the records; the reader seeks accounts of that half meanwhile and
// finds each on its own record, never an index half written.
TEST_F(MdxSharedTest, AReaderNeverReadsTheIndexWhileAWriterHoldsItsLock) {
    WorkArea reader;
    reader.open(table, true, true);
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t writer = spawn([&] {
        (void)!write(started[1], "s", 1);
        for (int i = 0; i < 400; ++i)
            writeIndexLocked([](uint32_t r) { return r; }, i % 2 ? kRecords : kRecords / 2);
    });
    char x;
    ASSERT_EQ(read(started[0], &x, 1), 1);
    int seeks = 0, wrong = 0, status = 0;
    std::string firstWrong;
    for (uint32_t n = 1; waitpid(writer, &status, WNOHANG) == 0; n = n % (kRecords / 2) + 1) {
        ++seeks;
        std::string got;
        try {
            got = seekAccount(reader, n);
        } catch (const std::exception& e) {
            got = e.what();
        }
        if (got != expected(n) && wrong++ == 0) firstWrong = account(n) + ": " + got;
    }
    close(started[0]);
    close(started[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(wrong, 0) << "of " << seeks << " seeks; the first: " << firstWrong;
}

// A read meets another process's rewrite of the record halfway: the system does not keep a
// read from meeting a write of the same bytes, so the first read here takes the start of the new
// version and the end of the old one. The other process then ends its write, and the record is
// taken as the write left it, never the mixed bytes.
TEST_F(MdxSharedTest, ARecordRewrittenWhileReadIsReadWholeOneVersionOrTheOther) {
    WorkArea reader;
    reader.open(table, true, true);
    const std::string old = rt::padR(account(7), 20) + rt::padR(taxNumber(7), 20);
    const std::string written(40, 'Y');
    const off_t at = off_t(readBytes(table).find(old));
    int ask[2], done[2];
    ASSERT_EQ(pipe(ask), 0);
    ASSERT_EQ(pipe(done), 0);
    // The other process writes the first half when asked 'h', the rest when asked 'r'.
    const pid_t writer = spawn([&] {
        close(ask[1]);
        const int fd = ::open(table.c_str(), O_RDWR);
        for (char part; read(ask[0], &part, 1) == 1;) {
            const size_t from = part == 'h' ? 0 : written.size() / 2;
            const size_t to = part == 'h' ? written.size() / 2 : written.size();
            if (pwrite(fd, written.data() + from, to - from, at + off_t(from)) != off_t(to - from))
                throw std::runtime_error("cannot write");
            (void)!write(done[1], "d", 1);
        }
    });
    auto askWriter = [&](char part) {
        char d;
        ASSERT_EQ(write(ask[1], &part, 1), 1);
        ASSERT_EQ(read(done[0], &d, 1), 1);
    };
    struct EndsAfterFirstRead : FaultLayer {
        std::filesystem::path table;
        off_t record = 0;
        int reads = 0;
        std::function<void()> endWrite;
        size_t before(FileChange, const std::filesystem::path&, uint64_t, size_t n,
                      uint64_t) override {
            return n;
        }
        void beforeSharedRead(const std::filesystem::path& f, uint64_t offset) override {
            if (f == table && offset + 1 == uint64_t(record) && ++reads == 2) endWrite();
        }
    } layer;
    layer.table = table;
    layer.record = at;
    layer.endWrite = [&] { askWriter('r'); };
    askWriter('h');
    FaultLayer* was = setFaultLayer(&layer);
    reader.goTo(7);
    const std::string read = reader.fieldText(1) + reader.fieldText(2);
    setFaultLayer(was);
    close(ask[1]);
    EXPECT_EQ(exitStatus(writer), 0);
    EXPECT_GE(layer.reads, 2);
    EXPECT_EQ(read, written);
    close(ask[0]);
    close(done[0]);
    close(done[1]);
}

}  // namespace
}  // namespace dbf
