// Seeks in a shared table while another process renames, deletes or moves the record sought:
// the seeker runs in a process of its own, told each step over a pipe, and says what it found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dbf/work_area.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

using testing::exitStatus;
using testing::spawn;
using testing::TableTest;

constexpr uint32_t kRecord = 3;  // the record renamed; the others keep their names

class SharedSeekTest : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        table = file("SEEK.DBF");
        WorkArea::create(table, {{"NAME", 'C', 10, 0}, {"CODE", 'N', 4, 0}});
        WorkArea w;
        w.open(table, false);
        for (const char* name : {"ALFA", "BETA", "ANTES", "ZETA"}) {
            w.append();
            w.fieldPut("NAME", name);
        }
        w.createOrder("NAME", "NAME");
        w.close();
    }
    void TearDown() override {
        if (seeker_ != 0) {
            ask("Q");
            EXPECT_EQ(exitStatus(seeker_), 0);
            seeker_ = 0;
            close(asks_[1]);
            close(answers_[0]);
        }
        TableTest::TearDown();
    }

    // The seeker: one line asked, one line answered. "S<key>" seeks and answers 1 or 0 and the
    // record's number; "R" the record's name as read (deleted: with a star); "D<0|1>" sets
    // SET DELETED; "T<key>" scopes the order to the key, "T" clears the scope; "Q" ends it.
    void startSeeker() {
        ASSERT_EQ(pipe(asks_), 0);
        ASSERT_EQ(pipe(answers_), 0);
        seeker_ = spawn([this] {
            WorkArea r;
            r.open(table, true, true);
            r.setOrder("NAME");
            for (std::string line; (line = readLine(asks_[0])) != "Q";) {
                std::string said = "?";
                if (line[0] == 'S') {
                    const bool found = r.seek(rt::Value(line.substr(1)));
                    said = std::string(found ? "1|" : "0|") + std::to_string(r.recNo());
                } else if (line[0] == 'R') {
                    said = rt::rTrim(r.fieldGet("NAME").asString()) + (r.deleted() ? "*" : "");
                } else if (line[0] == 'D') {
                    rt::settings().deleted = line[1] == '1';
                    said = "ok";
                } else if (line[0] == 'T') {
                    if (line.size() > 1) {
                        r.setScopeTop(rt::Value(line.substr(1)));
                        r.setScopeBottom(rt::Value(line.substr(1)));
                    } else {
                        r.clearScope();
                    }
                    said = "ok";
                }
                said += '\n';
                if (write(answers_[1], said.data(), said.size()) != ssize_t(said.size())) _exit(3);
            }
        });
        // A seeker that died leaves its answers' pipe at its end.
        close(asks_[0]);
        close(answers_[1]);
    }
    std::string ask(const std::string& line) {
        const std::string l = line + "\n";
        if (write(asks_[1], l.data(), l.size()) != ssize_t(l.size())) return "no seeker";
        return readLine(answers_[0]);
    }
    static std::string readLine(int fd) {
        std::string line;
        for (char c; read(fd, &c, 1) == 1 && c != '\n';)
            line += c;
        return line;
    }

    // Another engine's change of a record is written before its keys: the bytes of the record
    // alone, as that engine puts them, the tags still giving the record its old key.
    void writeRecordAlone(uint32_t recNo, const std::string& name, char flag = ' ') {
        const std::string head = testing::readBytes(table).substr(0, 12);
        const auto u16 = [&](size_t at) {
            return size_t(uint8_t(head[at])) | size_t(uint8_t(head[at + 1])) << 8;
        };
        std::string bytes = std::string(1, flag) + name;
        bytes.resize(11, ' ');
        const int fd = ::open(table.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), off_t(u16(8) + (recNo - 1) * u16(10))),
                  ssize_t(bytes.size()));
        close(fd);
    }

    std::filesystem::path table;

  private:
    int asks_[2] = {-1, -1}, answers_[2] = {-1, -1};
    pid_t seeker_ = 0;
};

// What a seek found is read before the seek returns: nothing else here reads the record (no
// deleted records hidden, no filter), the seek reads the index under its lock (another moved a
// key since the seeker last read it), and another process renames the record a moment after.
TEST_F(SharedSeekTest, ARecordFoundIsReadAsFoundThoughAnotherRenamesItAfter) {
    startSeeker();
    EXPECT_EQ(ask("D0"), "ok");
    EXPECT_EQ(ask("SANTES"), "1|" + std::to_string(kRecord));
    const auto rename = [&](uint32_t recNo, const char* name) {
        WorkArea w;
        w.open(table, true);
        w.goTo(recNo);
        ASSERT_TRUE(w.rlock());
        w.fieldPut("NAME", name);
        w.unlock();
    };
    rename(2, "BETA2");
    EXPECT_EQ(ask("SANTES"), "1|" + std::to_string(kRecord));
    rename(kRecord, "OTRO");
    EXPECT_EQ(ask("R"), "ANTES") << "found by ANTES, the record was read as renamed since";
}

// Another engine writes a record before it takes the index's lock to move its keys. Meanwhile a
// seek must not stand on the record under the key it is leaving, whether the seek goes by the
// index pages it holds (read before and unchanged since) or reads them under the lock; nor when
// that writer's keys never come (its program stopped between the two). Once they come the
// record is found by its new key.
TEST_F(SharedSeekTest, ASeekNeverStandsOnARecordUnderTheKeyAnotherEngineIsTakingFromIt) {
    const struct Case {
        const char* what;
        bool pagesHeld;  // the seeker's index pages as the file has them
        const char* deleted;
        const char* scope;
    } cases[] = {
        {"pages held", true, "D0", ""},
        {"pages read under the lock", false, "D0", ""},
        {"deleted records hidden", false, "D1", ""},
        {"scoped to the old key", true, "D0", "TANTES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        startSeeker();
        EXPECT_EQ(ask(c.deleted), "ok");
        if (*c.scope) {
            EXPECT_EQ(ask(c.scope), "ok");
        }
        EXPECT_EQ(ask("SANTES"), "1|" + std::to_string(kRecord));
        WorkArea w;
        w.open(table, true);
        if (!c.pagesHeld) {
            w.goTo(2);
            ASSERT_TRUE(w.rlock());
            w.fieldPut("NAME", "BETA2");
            w.unlock();
        }
        w.goTo(kRecord);
        ASSERT_TRUE(w.rlock());
        EXPECT_EQ(rt::rTrim(w.fieldGet("NAME").asString()), "ANTES");
        writeRecordAlone(kRecord, "DESPUES");

        EXPECT_EQ(ask("SANTES").substr(0, 2), "0|");
        EXPECT_EQ(ask("R"), "") << "the seek stood on the renamed record";

        w.fieldPut("NAME", "DESPUES");
        w.unlock();
        EXPECT_EQ(ask("SANTES").substr(0, 2), "0|");
        if (*c.scope) {
            EXPECT_EQ(ask("T"), "ok");
        }
        EXPECT_EQ(ask("SDESPUES"), "1|" + std::to_string(kRecord));
        EXPECT_EQ(ask("R"), "DESPUES");
    }
}

}  // namespace
}  // namespace dbf
