// Walks along a shared table's tag, one step at a time, while another process changes the
// records under it between the steps: gives them other keys, deletes, recalls and appends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

using testing::exitStatus;
using testing::spawn;
using testing::TableTest;

constexpr uint32_t kRecords = 240;

// Odd records keep their names for good, two by two alike; even ones are the other process's to
// change, to names that may be theirs too.
std::string nameOf(uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "%05u", n);
    return name;
}
std::string stableName(uint32_t rec) {
    return nameOf(rec / 4 * 40);
}

struct Lcg {
    uint64_t x;
    uint32_t next(uint32_t n) {
        x = (x * 1103515245 + 12345) % 2147483648u;
        return uint32_t(x % n);
    }
};

class SharedWalkTest : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        table = file("WALK.DBF");
        WorkArea::create(table, {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 10, 0}});
        WorkArea w;
        w.open(table, false);
        for (uint32_t r = 1; r <= kRecords; ++r) {
            w.append();
            w.fieldPut("NAME", stableName(r));
        }
        w.createOrder("NAME", "NAME");
        w.createOrder("NAMED", "NAME", "", true);
        w.close();
    }

    // Another process that makes `changes` changes to the records that are its own each time
    // it is asked, and says when they are written: a record locked by the walker is left alone.
    class Changer {
      public:
        Changer(const std::filesystem::path& table, int changes) {
            if (pipe(ask_) != 0 || pipe(done_) != 0) throw std::runtime_error("no pipe");
            pid_ = spawn([&] {
                close(ask_[1]);
                WorkArea w;
                w.open(table, true);
                Lcg rng{7};
                uint32_t under = 0;
                while (read(ask_[0], &under, sizeof under) == sizeof under) {
                    for (int i = 0; i < changes; ++i)
                        change(w, rng, i == 0 ? under : 0);
                    if (write(done_[1], "d", 1) != 1) break;
                }
            });
        }
        ~Changer() {
            close(ask_[1]);
            EXPECT_EQ(exitStatus(pid_), 0);
            for (int fd : {ask_[0], done_[0], done_[1]})
                close(fd);
        }
        Changer(const Changer&) = delete;
        Changer& operator=(const Changer&) = delete;
        // The first change goes to the record under the walk, when it is one of its own.
        void operator()(uint32_t under) {
            char c;
            if (write(ask_[1], &under, sizeof under) != sizeof under || read(done_[0], &c, 1) != 1)
                throw std::runtime_error("the other process is gone");
        }

      private:
        static void change(WorkArea& w, Lcg& rng, uint32_t under) {
            const uint32_t count = w.lastRec();
            if (under % 2 == 1 && under <= kRecords) under = 0;
            if (!under && rng.next(6) == 0) {
                w.append();
                w.fieldPut("NAME", nameOf(rng.next(kRecords + 2) * 10));
            } else {
                // An even record, or one appended.
                uint32_t r = 2 + 2 * rng.next(kRecords / 2);
                if (count > kRecords && rng.next(3) == 0)
                    r = kRecords + 1 + rng.next(count - kRecords);
                if (under) r = under;
                w.goTo(r);
                if (!w.rlock()) return;
                switch (rng.next(3)) {
                    case 0:
                        w.fieldPut("NAME", nameOf(rng.next(kRecords + 2) * 10));
                        break;
                    case 1:
                        w.deleteRecord();
                        break;
                    default:
                        w.recall();
                }
            }
            w.commit();
            w.unlock();
        }

        int ask_[2], done_[2];
        pid_t pid_ = 0;
    };

    std::filesystem::path table;
};

// Every record nobody touched during the walk is met once, in its place in the order, however
// the records around it and under the walk moved; none is skipped, and the walk ends.
TEST_F(SharedWalkTest, AWalkMeetsOnceEveryRecordNobodyTouchedWhileAnotherChangesTheRest) {
    struct Case {
        const char* what;
        const char* tag;  // NAMED: descending
        bool forward;
        bool deletedHidden;
        bool stable;    // opened to write, in stable concurrency: the record under it is locked
        bool byNumber;  // each record stood on again by its number, and read, before a change
    };
    const std::vector<Case> cases = {
        {"forward", "NAME", true, false, false, false},
        {"backward", "NAME", false, false, false, false},
        {"forward, deleted hidden", "NAME", true, true, false, false},
        {"descending, deleted hidden", "NAMED", true, true, false, false},
        {"descending, backward", "NAMED", false, false, false, false},
        {"forward, stable", "NAME", true, true, true, false},
        {"forward, by number", "NAME", true, false, false, true},
        {"descending, backward, by number, deleted hidden", "NAMED", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        rt::settings().deleted = c.deletedHidden;
        Changer changes(table, 3);
        WorkArea w;
        w.open(table, true, !c.stable);
        if (c.stable) w.setConcurrency(Concurrency::Stable);
        ASSERT_TRUE(w.setOrder(c.tag));
        std::vector<uint32_t> met;
        int steps = 0;
        for (c.forward ? w.goTop() : w.goBottom();
             !w.eof() && !w.bof() && steps < 4 * int(kRecords); w.skip(c.forward ? 1 : -1)) {
            ++steps;
            const auto rec = uint32_t(w.recNo());
            if (rec <= kRecords && rec % 2 == 1) {
                met.push_back(rec);
                EXPECT_EQ(rt::rTrim(w.fieldGet("NAME").asString()), stableName(rec));
            }
            if (c.deletedHidden) {
                EXPECT_FALSE(w.deleted()) << "record " << rec;
            }
            if (c.byNumber) {
                w.goTo(rec);
                w.fieldGet("NAME");
            }
            changes(rec);
        }
        // The walk's order: by name, then by number; a descending tag the other way round.
        std::vector<uint32_t> want;
        for (uint32_t r = 1; r <= kRecords; r += 2)
            want.push_back(r);
        if (c.forward == (std::string(c.tag) == "NAMED")) std::reverse(want.begin(), want.end());
        EXPECT_EQ(met, want);
    }
}

// Another process gives the record under the walk a key that puts it past where it stood, on the
// walk's way, just past or far: the walk's next step leaves it for the record that followed it.
TEST_F(SharedWalkTest, AStepLeavesTheRecordUnderItThatAnotherMovedAhead) {
    struct Case {
        const char* tag;  // NAMED: descending
        const char* seek;
        int stepsAfter;  // forward, after the seek, to the record under the walk
        bool reread;     // which is then read again (SKIP 0), as a lock in stable concurrency does
        uint32_t under;
        const char* newName;
        bool forward;
        uint32_t next;
    };
    // Records 1, 2 and 3 are named 00000; 4 to 7, 00040.
    const std::vector<Case> cases = {
        {"NAME", "00000", 2, false, 3, "00000A", true, 4},
        {"NAME", "00000", 2, true, 3, "00099", true, 4},
        {"NAME", "00040", 0, true, 4, "00001", false, 3},
        {"NAME", "00040", 0, false, 4, "00001", false, 3},
        {"NAMED", "00040", 3, true, 4, "00039", true, 3},
        {"NAMED", "00000", 0, false, 3, "00001", false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.newName);
        WorkArea w;
        w.open(table, true, true);
        ASSERT_TRUE(w.setOrder(c.tag));
        ASSERT_TRUE(w.seek(rt::Value(std::string(c.seek))));
        if (c.stepsAfter) w.skip(c.stepsAfter);
        if (c.reread) w.skip(0);
        ASSERT_EQ(w.recNo(), c.under);
        const pid_t other = spawn([&] {
            WorkArea o;
            o.open(table, true);
            o.goTo(c.under);
            if (!o.rlock()) throw std::runtime_error("locked");
            o.fieldPut("NAME", std::string(c.newName));
            o.unlock();
        });
        ASSERT_EQ(exitStatus(other), 0);
        w.skip(c.forward ? 1 : -1);
        EXPECT_EQ(w.recNo(), c.next);
        w.close();
        WorkArea back;
        back.open(table, true);
        back.goTo(c.under);
        ASSERT_TRUE(back.rlock());
        back.fieldPut("NAME", stableName(c.under));
    }
}

}  // namespace
}  // namespace dbf
