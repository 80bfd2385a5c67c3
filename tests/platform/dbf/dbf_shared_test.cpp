// One table shared by several processes, and by several opens of one process, at once: appends
// with memos, locked increments, name changes, deletes and recalls from each, one of them killed
// halfway; the table, its memos and its three tags read back by readers nobody here wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/dbf/cdx_file.h"
#include "platform/dbf/cdx_redo.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"

namespace dbf {
namespace {

using testing::exitStatus;
using testing::readBytes;
using testing::spawn;
using testing::TableTest;

constexpr int kProcesses = 3;
constexpr int kOpsPerCycle = 5;

// Whether the save beside the index is on its way: a writer stopped among its writes.
bool hotSave(const std::filesystem::path& cdx) {
    const std::string save = readBytes(cdx::redoPath(cdx)), header = readBytes(cdx);
    return save.size() >= cdx::kRedoStampEnd && header.size() >= 12 &&
           cdx::redoIsHot(reinterpret_cast<const uint8_t*>(save.data()),
                          reinterpret_cast<const uint8_t*>(header.data() + 4));
}

// One writer's share of the work: cycles of an append with its memo, a locked increment of the
// counter (record 1), then a name change, a delete and a recall of the record it appended.
// `beforeCommit` runs with every lock the step needs held and its change made, just before it
// is written.
class Writer {
  public:
    Writer(WorkArea& w, int proc, std::function<void(int)> beforeCommit = {})
        : w_(w), proc_(proc), beforeCommit_(std::move(beforeCommit)) {}

    void step() {
        const int cycle = op_ / kOpsPerCycle;
        const std::string name = "P" + std::to_string(proc_) + "-" + std::to_string(cycle);
        switch (op_ % kOpsPerCycle) {
            case 0:
                w_.append();
                own_ = static_cast<uint32_t>(w_.recNo());
                w_.fieldPut("NAME", name);
                w_.fieldPut("PROC", rt::Value(double(proc_)));
                w_.fieldPut("REC", rt::Value(double(own_)));
                w_.fieldPut("NOTES", memoOf(name, cycle));
                break;
            case 1:
                lock(1);
                w_.fieldPut("CNT", rt::Value(w_.fieldGet("CNT").asNumber() + 1));
                break;
            case 2:
                lock(own_);
                w_.fieldPut("NAME", name + "R");
                w_.fieldPut("NOTES", memoOf(name + "R", cycle + 7));
                break;
            case 3:
                lock(own_);
                w_.deleteRecord();
                break;
            case 4:
                lock(own_);
                w_.recall();
                break;
        }
        if (beforeCommit_) beforeCommit_(op_);
        w_.commit();
        w_.unlock();
        ++op_;
    }

    static std::string memoOf(const std::string& name, int length) {
        return "memo " + name + " " + std::string(size_t(length) * 37 % 300, '.');
    }

  private:
    // Another writer may hold the record a moment: the lock is asked again until it is had.
    void lock(uint32_t r) {
        w_.goTo(r);
        while (!w_.rlock()) {
        }
    }

    WorkArea& w_;
    int proc_;
    std::function<void(int)> beforeCommit_;
    int op_ = 0;
    uint32_t own_ = 0;
};

// What the writers leave, when every writer but one did all its steps and that one was
// stopped before writing step `stoppedAt` (-1: none was).
struct Expected {
    uint32_t records;
    double increments;
};

Expected expected(int cycles, int stoppedAt) {
    const int full = stoppedAt < 0 ? kProcesses : kProcesses - 1;
    Expected e{uint32_t(1 + full * cycles), double(full * cycles)};
    if (stoppedAt >= 0) {
        // Its append of the step it was stopped at stands, blank: others may have seen it.
        e.records += uint32_t(stoppedAt / kOpsPerCycle + 1);
        for (int op = 0; op < stoppedAt; ++op)
            if (op % kOpsPerCycle == 1) e.increments += 1;
    }
    return e;
}

struct Row {
    bool deleted = false;
    std::string name;
    int proc = 0;
    double cnt = 0;
    std::string notes;
};

class SharedTableTest : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        table = file("SHARED.DBF");
        WorkArea::create(table, {{"NAME", 'C', 20, 0},
                                 {"PROC", 'N', 3, 0},
                                 {"REC", 'N', 8, 0},
                                 {"CNT", 'N', 8, 0},
                                 {"NOTES", 'M', 10, 0}});
        WorkArea w;
        w.open(table, false);
        w.append();
        w.fieldPut("NAME", "COUNTER");
        w.fieldPut("REC", rt::Value(1.0));
        w.fieldPut("CNT", rt::Value(0.0));
        w.createOrder("NAME", "NAME");
        w.createOrder("CNT", "CNT");
        w.createOrder("PN", "STR(PROC,3)+NAME");
        w.close();
    }

    // dbfcheck finds the table sound and every tag holds every record, once the mends of
    // appends cut short have run.
    void expectEveryTagHoldsEveryRecord() {
        EXPECT_EQ(testing::dbfcheckProblems(table), "");
        WorkArea w;
        w.open(table, true, true);
        for (int order = 1; order <= w.orderCount(); ++order) {
            w.setOrder(order);
            EXPECT_EQ(w.keyCount(), w.lastRec()) << w.orderName(order);
        }
    }

    // Another program holding one byte of a file with a plain fcntl() lock, as the other
    // engines lock, from its making until release().
    class ForeignLock {
      public:
        ForeignLock(const std::filesystem::path& f, uint64_t at) {
            if (pipe(ready_) != 0 || pipe(done_) != 0) throw std::runtime_error("no pipe");
            holder_ = spawn([&] {
                const int fd = ::open(f.c_str(), O_RDWR);
                struct flock fl {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = off_t(at);
                fl.l_len = 1;
                if (fd < 0 || fcntl(fd, F_SETLK, &fl) != 0) throw std::runtime_error("no lock");
                (void)!write(ready_[1], "r", 1);
                char x;
                (void)!read(done_[0], &x, 1);
            });
            char x;
            if (read(ready_[0], &x, 1) != 1) throw std::runtime_error("the lock was not taken");
        }
        ~ForeignLock() { release(); }
        ForeignLock(const ForeignLock&) = delete;
        ForeignLock& operator=(const ForeignLock&) = delete;
        void release() {
            if (holder_ == 0) return;
            (void)!write(done_[1], "d", 1);
            EXPECT_EQ(exitStatus(holder_), 0);
            holder_ = 0;
            for (int fd : {ready_[0], ready_[1], done_[0], done_[1]})
                close(fd);
        }

      private:
        int ready_[2], done_[2];
        pid_t holder_ = 0;
    };

    // Every record as Python's dbfread reads it, by record number (its REC field; the one
    // record a stopped append left blank has none and takes the number left over).
    std::map<uint32_t, Row> rows() {
        const auto r = testing::python(
            dir_,
            "import dbfread\n"
            "t = dbfread.DBF('" +
                table.string() +
                "', encoding='cp1252')\n"
                "for flag in (b' ', b'*'):\n"
                "  for rec in t._iter_records(flag):\n"
                "    print('%s|%s|%s|%s|%s|%s' % (flag.decode(), rec['REC'] or 0, "
                "rec['NAME'], rec['PROC'] or 0, rec['CNT'] or 0, rec['NOTES'] or ''))\n");
        EXPECT_EQ(r.status, 0) << r.output;
        std::map<uint32_t, Row> out;
        std::vector<Row> unnumbered;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> f;
            std::istringstream parts(line);
            for (std::string p; std::getline(parts, p, '|');)
                f.push_back(p);
            f.resize(6);
            Row row{f[0] == "*", f[2], std::atoi(f[3].c_str()), std::atof(f[4].c_str()), f[5]};
            const auto rec = uint32_t(std::atol(f[1].c_str()));
            if (rec == 0)
                unnumbered.push_back(row);
            else
                EXPECT_TRUE(out.emplace(rec, row).second) << "two records numbered " << rec;
        }
        EXPECT_LE(unnumbered.size(), 1u);
        for (uint32_t r = 1; !unnumbered.empty(); ++r)
            if (!out.count(r)) {
                out.emplace(r, unnumbered.back());
                unnumbered.pop_back();
            }
        return out;
    }

    // The record numbers of a tag in its order, walked by this engine.
    std::vector<uint32_t> walk(const std::string& tag) {
        rt::settings().deleted = false;
        WorkArea w;
        w.open(table, true, true);
        EXPECT_TRUE(w.setOrder(tag));
        std::vector<uint32_t> out;
        for (w.goTop(); !w.eof(); w.skip())
            out.push_back(static_cast<uint32_t>(w.recNo()));
        return out;
    }

    // The files agree with what the writers did, as readers nobody here wrote see them.
    void checkTable(const Expected& e) {
        EXPECT_EQ(testing::dbfcheckProblems(table), "");
        const std::map<uint32_t, Row> all = rows();
        ASSERT_EQ(all.size(), e.records);
        EXPECT_EQ(all.rbegin()->first, e.records) << "records numbered past the count";
        EXPECT_EQ(all.at(1).cnt, e.increments) << "the counter";
        for (const auto& [rec, row] : all) {
            if (rec == 1) continue;
            if (row.name.empty())
                EXPECT_EQ(row.notes, "") << rec;
            else
                EXPECT_EQ(row.notes.rfind("memo " + row.name + " ", 0), 0u)
                    << rec << " " << row.name << ": " << row.notes;
        }
        // Each tag holds every record once, in the order of a sort of the records' keys.
        using Key = std::tuple<std::string, double, uint32_t>;
        const std::vector<std::pair<std::string, std::function<Key(uint32_t, const Row&)>>> tags = {
            {"NAME",
             [](uint32_t r, const Row& row) {
                 return Key{row.name, 0, r};
             }},
            {"CNT",
             [](uint32_t r, const Row& row) {
                 return Key{"", row.cnt, r};
             }},
            {"PN", [](uint32_t r, const Row& row) {
                 char proc[8];
                 std::snprintf(proc, sizeof proc, "%3d", row.proc);
                 std::string name = row.name;
                 name.resize(20, ' ');
                 return Key{proc + name, 0, r};
             }}};
        for (const auto& [tag, keyOf] : tags) {
            std::vector<Key> keys;
            for (const auto& [rec, row] : all)
                keys.push_back(keyOf(rec, row));
            std::sort(keys.begin(), keys.end());
            std::vector<uint32_t> sorted;
            for (const Key& k : keys)
                sorted.push_back(std::get<2>(k));
            EXPECT_EQ(walk(tag), sorted) << "tag " << tag;
        }
    }

    bool killUntilMarked(const std::function<void()>& beforeKill = {});
    // The counter's renamer killed with its save on its way, then another program, open since
    // before, commits a field no tag holds in that record (which takes no index lock). Its
    // NAME and CNT as that program found them; nullopt when no kill left the save.
    std::optional<std::pair<std::string, double>> commitAfterAStoppedWriter();

    // Runs `work` in a child killed just before its change n, for n = 1, 2, ... until it ends
    // unkilled, the files put back as they were before each time; `after` looks at what it left.
    void killAtEachWrite(const std::function<void()>& work,
                         const std::function<void(uint64_t n)>& after) {
        std::map<std::filesystem::path, std::string> pristine;
        for (const char* f : {"SHARED.DBF", "SHARED.FPT", "SHARED.CDX"})
            pristine[file(f)] = readBytes(file(f));
        bool killed = true;
        for (uint64_t n = 1; killed; ++n) {
            SCOPED_TRACE("killed before change " + std::to_string(n));
            for (const auto& [f, bytes] : pristine)
                testing::writeBytes(f, bytes);
            std::filesystem::remove(file("SHARED.CDX.redo"));
            killed = testing::runKilledBefore(n, work);
            after(n);
        }
    }

    std::filesystem::path table;
};

TEST_F(SharedTableTest, ProcessesWritingAtOnceLoseNothing) {
    constexpr int kCycles = 12;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p)
        children.push_back(spawn([&, p] {
            close(go[1]);
            WorkArea w;
            w.open(table, true);
            char c;
            (void)!read(go[0], &c, 1);  // all start together
            Writer writer(w, p);
            for (int i = 0; i < kCycles * kOpsPerCycle; ++i)
                writer.step();
        }));
    close(go[0]);
    close(go[1]);  // the start: every child reads the end of the pipe
    for (pid_t c : children)
        EXPECT_EQ(exitStatus(c), 0);
    checkTable(expected(kCycles, -1));
}

TEST_F(SharedTableTest, OpensOfOneProcessWritingInTurnLoseNothing) {
    constexpr int kCycles = 12;
    std::vector<std::unique_ptr<WorkArea>> areas;
    std::vector<Writer> writers;
    for (int p = 0; p < kProcesses; ++p) {
        areas.push_back(std::make_unique<WorkArea>());
        areas.back()->open(table, true);
    }
    for (int p = 0; p < kProcesses; ++p)
        writers.emplace_back(*areas[size_t(p)], p);
    for (int i = 0; i < kCycles * kOpsPerCycle; ++i)
        for (Writer& w : writers)
            w.step();
    areas.clear();
    checkTable(expected(kCycles, -1));
}

// The writer killed holds the locks of its step (the counter's, its record's, or the append's
// new record) with the change made and not yet written; the others go on to the end.
TEST_F(SharedTableTest, AWriterKilledHalfwayLeavesTheOthersGoingAndTheFilesSound) {
    constexpr int kCycles = 10;
    for (const int killAt : {0, 11, 27, 43}) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        TearDown();
        SetUp();
        int report[2], resume[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(resume), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p)
            children.push_back(spawn([&, p] {
                WorkArea w;
                w.open(table, true);
                std::function<void(int)> hold;
                if (p == 0)
                    hold = [&](int op) {
                        (void)!write(report[1], &op, sizeof op);
                        char c;
                        (void)!read(resume[0], &c, 1);
                    };
                Writer writer(w, p, hold);
                for (int i = 0; i < kCycles * kOpsPerCycle; ++i)
                    writer.step();
            }));
        for (int op = -1; op != killAt;) {
            ASSERT_EQ(read(report[0], &op, sizeof op), ssize_t(sizeof op));
            if (op != killAt) (void)!write(resume[1], "g", 1);
        }
        kill(children[0], SIGKILL);
        EXPECT_EQ(exitStatus(children[0]), -1);
        for (size_t i = 1; i < children.size(); ++i)
            EXPECT_EQ(exitStatus(children[i]), 0);
        for (int fd : {report[0], report[1], resume[0], resume[1]})
            close(fd);
        // An append cut short before its commit stands blank in no tag until an append after
        // it mends it, or, when the others appended nothing more, the next open to write.
        WorkArea next;
        next.open(table, true);
        next.close();
        checkTable(expected(kCycles, killAt));
    }
}

// An append whose program is killed before its commit leaves its record blank and in no tag:
// an append of another within reach after it, or the next open to write, gives it its keys. A
// read-only open writes nothing, and the record of a program still alive is left to that
// program's own commit, however many others append meanwhile.
TEST_F(SharedTableTest, AnAppendKilledBeforeItsCommitIsMendedLaterAndALiveOneIsLeftToItsOwner) {
    enum class Then { Append, Open, ReadOnlyOpen, Lives };
    const struct {
        const char* what;
        int later;  // appends of another between its append and its end
        Then then;
    } cases[] = {
        {"killed, 3 appends since, then another", 3, Then::Append},
        {"killed, 15 appends since (the last within reach), then another", 15, Then::Append},
        {"killed last, then an open to write", 0, Then::Open},
        {"killed, then a read-only open", 2, Then::ReadOnlyOpen},
        {"alive through 15 appends of another, then its commit", 15, Then::Lives},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        int appended[2], go[2];
        ASSERT_EQ(pipe(appended), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = spawn([&] {
            WorkArea w;
            w.open(table, true);
            w.append();
            (void)!write(appended[1], "a", 1);
            char x;
            (void)!read(go[0], &x, 1);
            w.fieldPut("NAME", "LIVE");
            w.commit();
            w.close();
        });
        char x;
        ASSERT_EQ(read(appended[0], &x, 1), 1);
        {
            WorkArea other;
            other.open(table, true);
            for (int i = 0; i < c.later; ++i) {
                other.append();
                other.fieldPut("NAME", "LATER " + std::to_string(i));
                other.commit();
                other.unlock();
            }
        }
        if (c.then == Then::Lives) {
            (void)!write(go[1], "g", 1);
            EXPECT_EQ(exitStatus(child), 0);
        } else {
            kill(child, SIGKILL);
            EXPECT_EQ(exitStatus(child), -1);
        }
        for (int fd : {appended[0], appended[1], go[0], go[1]})
            close(fd);
        const std::string index = readBytes(file("SHARED.CDX"));
        WorkArea w;
        w.open(table, true, c.then == Then::ReadOnlyOpen);
        if (c.then == Then::Append) {
            w.append();
            w.fieldPut("NAME", "NEXT");
            w.commit();
        }
        w.close();
        if (c.then == Then::ReadOnlyOpen) {
            EXPECT_EQ(readBytes(file("SHARED.CDX")), index);
            EXPECT_NE(testing::dbfcheckProblems(table), "");
            continue;
        }
        expectEveryTagHoldsEveryRecord();
    }
}

// A program appending in turn with one killed between its appends: its next append still looks
// behind it and mends the killed one, as it does after anyone else's append.
TEST_F(SharedTableTest, AnAppendKilledBetweenTwoOfAnothersIsMendedByTheSecond) {
    WorkArea w;
    w.open(table, true);
    for (const char* name : {"FIRST", "SECOND"}) {
        w.append();
        w.fieldPut("NAME", name);
        w.commit();
        w.unlock();
    }
    int appended[2];
    ASSERT_EQ(pipe(appended), 0);
    const pid_t child = spawn([&] {
        WorkArea killed;
        killed.open(table, true);
        killed.append();
        (void)!write(appended[1], "a", 1);
        pause();
    });
    char x;
    ASSERT_EQ(read(appended[0], &x, 1), 1);
    kill(child, SIGKILL);
    EXPECT_EQ(exitStatus(child), -1);
    close(appended[0]);
    close(appended[1]);
    w.append();
    w.fieldPut("NAME", "THIRD");
    w.commit();
    w.close();
    expectEveryTagHoldsEveryRecord();
}

// An append killed at any of its writes, its record written and its keys not all: the next
// append of another finds that record blank and nobody holding it, and gives it its keys, so
// that every record stands in every tag again, as dbfcheck finds.
TEST_F(SharedTableTest, AnAppendKilledBetweenItsRecordAndItsKeysIsMendedByTheNext) {
    bool killed = true;
    for (uint64_t n = 1; killed; ++n) {
        SCOPED_TRACE("killed before change " + std::to_string(n));
        TearDown();
        SetUp();
        killed = testing::runKilledBefore(n, [&] {
            WorkArea w;
            w.open(table, true);
            w.append();
        });
        WorkArea w;
        w.open(table, true);
        w.append();
        w.close();
        expectEveryTagHoldsEveryRecord();
    }
}

// A writer killed at any of its writes: renames that move keys across a tree of many leaves
// (splitting and joining them), and appends with memos. Until another program opens the table
// to write, a reader gets the table as it was before the change or is refused, naming the
// stop; never a tree cut halfway. Once another has written, the files are sound: the killed
// change is there whole or not at all, and every tag holds every record.
TEST_F(SharedTableTest, AWriterKilledAtAnyOfItsWritesLeavesTheFilesWholeForTheNext) {
    {
        WorkArea w;
        w.open(table, false);
        for (int i = 0; i < 500; ++i) {
            w.append();
            w.fieldPut("NAME", "N" + std::to_string((i * 7919) % 500 * 10 + 10000));
            w.fieldPut("CNT", rt::Value(double(i * 31 % 500)));
            w.fieldPut("NOTES", "nota " + std::to_string(i));
        }
    }
    const std::set<std::string> renamed = {"M10005", "M10135", "M10265", "M10395", "M10525"};
    int refused = 0;
    killAtEachWrite(
        [&] {
            WorkArea w;
            w.open(table, true);
            w.setOrder("NAME");
            for (int r = 0; r < 5; ++r) {
                w.goTo(uint32_t(10 + r * 97));
                if (!w.rlock()) throw std::runtime_error("not locked");
                w.fieldPut("NAME", "M" + std::to_string(10005 + r * 130));
                w.fieldPut("CNT", rt::Value(double(9000 + r)));
                w.commit();
                w.unlock();
            }
            for (int i = 0; i < 4; ++i) {
                w.append();
                w.fieldPut("NAME", "A" + std::to_string(i));
                w.fieldPut("NOTES", "nueva " + std::to_string(i));
                w.commit();
            }
        },
        [&](uint64_t n) {
            try {
                WorkArea r;
                r.open(table, true, true);
                for (int order = 1; order <= r.orderCount(); ++order) {
                    r.setOrder(order);
                    uint32_t walked = 0;
                    for (r.goTop(); !r.eof(); r.skip())
                        ++walked;
                    // An append killed before its keys leaves a blank record in no tag until
                    // mended.
                    EXPECT_GE(walked, 500u) << r.orderName(order);
                }
            } catch (const rt::RuntimeError& e) {
                // A change cut short, not a damaged index: nothing is to be rebuilt.
                EXPECT_EQ(e.info().genCode, kGenUnfinished) << e.what();
                ++refused;
            }
            {
                WorkArea w;
                w.open(table, n % 2 == 0);  // the next program shares the table, or has it alone
                w.append();
                w.fieldPut("NAME", "ZZ");
                w.commit();
            }
            expectEveryTagHoldsEveryRecord();
            WorkArea r;
            r.open(table, true, true);
            for (uint32_t rec = 10; rec < 10 + 5 * 97; rec += 97) {
                r.goTo(rec);
                const std::string name = rt::rTrim(r.fieldGet("NAME").asString());
                EXPECT_TRUE(name[0] == 'N' || renamed.count(name)) << rec << " " << name;
                EXPECT_EQ(name[0] == 'M', r.fieldGet("CNT").asNumber() >= 9000)
                    << rec << " " << name;
                EXPECT_EQ(rt::rTrim(r.fieldGet("NOTES").asString()),
                          "nota " + std::to_string(rec - 2));
            }
        });
    EXPECT_GT(refused, 0) << "no kill fell between a change's first write and its last";
}

// Programs renaming records are killed among their writes, again and again, while three others
// go on incrementing the counter and appending with memos: each kill's writes are finished by
// whichever of the others locks the index next, and none of them fails or loses a step.
TEST_F(SharedTableTest, WritersKilledAmongTheirWritesLeaveTheOthersGoingAndTheFilesSound) {
    constexpr int kVictims = 300, kSteps = 200;
    {
        WorkArea w;
        w.open(table, false);
        for (int i = 0; i < kVictims; ++i) {
            w.append();
            w.fieldPut("NAME", "V" + std::to_string(i * 7 % kVictims));
        }
    }
    std::vector<pid_t> writers;
    for (int p = 0; p < kProcesses; ++p)
        writers.push_back(spawn([&, p] {
            WorkArea w;
            w.open(table, true);
            for (int i = 0; i < kSteps; ++i) {
                w.goTo(1);
                while (!w.rlock()) {
                }
                w.fieldPut("CNT", rt::Value(w.fieldGet("CNT").asNumber() + 1));
                w.commit();
                w.unlock();
                w.append();
                w.fieldPut("NAME", "P" + std::to_string(p) + "-" + std::to_string(i));
                w.fieldPut("NOTES", Writer::memoOf("P" + std::to_string(p), i));
                w.commit();
            }
        }));
    int killed = 0;
    for (uint32_t k = 0; k < 60; ++k) {
        const uint32_t victim = 2 + k * 37 % kVictims;
        killed += testing::runKilledBefore(1 + k % 12, [&] {
            WorkArea w;
            w.open(table, true);
            w.goTo(victim);
            while (!w.rlock()) {
            }
            w.fieldPut("NAME", "K" + std::to_string(k));
            w.commit();
        });
    }
    for (pid_t c : writers)
        EXPECT_EQ(exitStatus(c), 0);
    EXPECT_GT(killed, 30);
    // The last kill may have come after every writer ended: the next open finishes it.
    WorkArea().open(table, true);
    expectEveryTagHoldsEveryRecord();
    WorkArea r;
    r.open(table, true, true);
    EXPECT_EQ(r.lastRec(), uint32_t(1 + kVictims + kProcesses * kSteps));
    r.goTo(1);
    EXPECT_EQ(r.fieldGet("CNT").asNumber(), kProcesses * kSteps);
}

// A program renaming the counter record is killed at each of its writes in turn, the files put
// back each time, until one kill leaves its writes half made: the save beside the index still
// on its way for the index's header (cdx/redo.h). `beforeKill` runs first each time. False when
// no kill did.
bool SharedTableTest::killUntilMarked(const std::function<void()>& beforeKill) {
    const auto cdx = file("SHARED.CDX");
    const std::string pristine = readBytes(cdx), pristineTable = readBytes(table);
    auto marked = [&] { return hotSave(cdx); };
    bool killed = true;
    for (uint64_t n = 1; killed && !marked(); ++n) {
        testing::writeBytes(cdx, pristine);
        testing::writeBytes(table, pristineTable);
        if (beforeKill) beforeKill();
        killed = testing::runKilledBefore(n, [&] {
            WorkArea w;
            w.open(table, true);
            w.goTo(1);
            if (!w.rlock()) throw std::runtime_error("not locked");
            w.fieldPut("NAME", "RENAMED");
            w.fieldPut("CNT", rt::Value(5.0));
            w.commit();
        });
    }
    return marked();
}

// Another engine's writer does not know what a writer of ours stopped halfway left marked in the
// index's header, and may change the index after it. What the stopped writer saved is then not
// written over that engine's change: the table and the index stay as they stand, the mark goes.
TEST_F(SharedTableTest, WhatAStoppedWriterSavedIsNotWrittenOverAnotherEnginesLaterChange) {
    const auto cdx = file("SHARED.CDX");
    ASSERT_TRUE(killUntilMarked()) << "no kill left the header marked";
    // What Harbour's DBFCDX writes as its write lock goes: the free list and the counter, moved on.
    std::string other = readBytes(cdx);
    other[11] = char(other[11] + 1);
    testing::writeBytes(cdx, other);
    const std::string tableBefore = readBytes(table);

    WorkArea w;
    w.open(table, true);
    w.close();
    EXPECT_FALSE(hotSave(cdx));
    EXPECT_TRUE(readBytes(cdx) == other)
        << "the stopped writer's pages were written over the other engine's change";
    EXPECT_TRUE(readBytes(table) == tableBefore) << "the stopped writer's record was written";
}

// The stopped writer renamed the counter record; another program, open since before, changes a
// field no tag holds in it (which takes no index lock) and commits. The next open finishes the
// stopped change without writing the record over that commit, and the tags take the keys of
// what the record holds.
std::optional<std::pair<std::string, double>> SharedTableTest::commitAfterAStoppedWriter() {
    std::unique_ptr<WorkArea> other;
    if (!killUntilMarked([&] {
            other = std::make_unique<WorkArea>();
            other->open(table, true);
        }))
        return std::nullopt;
    other->goTo(1);
    if (!other->rlock()) return std::nullopt;
    std::pair<std::string, double> found{other->fieldGet("NAME").asString(),
                                         other->fieldGet("CNT").asNumber()};
    other->fieldPut("REC", rt::Value(42.0));
    other->commit();
    return found;
}

TEST_F(SharedTableTest, AReplayLeavesARecordAnotherChangedSinceAndSetsItsKeysFromIt) {
    const auto found = commitAfterAStoppedWriter();
    ASSERT_TRUE(found) << "no kill left a save on its way";

    WorkArea w;
    w.open(table, true);
    w.goTo(1);
    EXPECT_EQ(w.fieldGet("REC").asNumber(), 42) << "a later commit was undone";
    EXPECT_EQ(w.fieldGet("NAME").asString(), found->first);
    EXPECT_EQ(w.fieldGet("CNT").asNumber(), found->second);
    w.close();
    expectEveryTagHoldsEveryRecord();
}

// The keys of that record go in through a save of their own, which a full disk refuses: the
// open that finishes the stopped change fails with the disk's error, and the program goes on.
TEST_F(SharedTableTest, ASettledRecordWhoseKeysTheDiskRefusesFailsTheOpenNotTheProgram) {
    ASSERT_TRUE(commitAfterAStoppedWriter()) << "no kill left a save on its way";
    struct SaveRefused : FaultLayer {
        size_t before(FileChange change, const std::filesystem::path& f, uint64_t, size_t n,
                      uint64_t) override {
            return change == FileChange::Write && f.extension() == ".redo" ? 0 : n;
        }
    } full;
    FaultLayer* const previous = setFaultLayer(&full);
    WorkArea w;
    try {
        w.open(table, true);
        ADD_FAILURE() << "the open went on without the record's keys";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().osCode, osCodeOf(ENOSPC)) << e.what();
    }
    setFaultLayer(previous);
}

// An open made before the kill, to write, which then only reads under the index's read lock
// (a count of keys): finding the mark, it takes the write lock for the while and finishes the
// stopped writer's change, which its seek then finds whole.
TEST_F(SharedTableTest, AnOpenFromBeforeTheKillFinishesTheStoppedWritersChangeUnderItsReadLock) {
    std::unique_ptr<WorkArea> before;
    ASSERT_TRUE(killUntilMarked([&] {
        before = std::make_unique<WorkArea>();
        before->open(table, true);
        before->setOrder("NAME");
    })) << "no kill left the header marked";
    EXPECT_EQ(before->keyCount(), 1u);
    EXPECT_FALSE(hotSave(file("SHARED.CDX")));
    EXPECT_TRUE(before->seek(rt::Value("RENAMED")));
    EXPECT_EQ(before->recNo(), 1u);
    EXPECT_EQ(before->fieldGet("CNT").asNumber(), 5);
    before.reset();
    expectEveryTagHoldsEveryRecord();
}

// A change refused halfway (a damaged tag) leaves nothing of it to be written later: another
// program commits a change of its own meanwhile, and the refused change's open, closed after,
// writes nothing over it. Nor can anything write a shared index's page outside a change's save.
TEST_F(SharedTableTest, ARefusedChangeIsDroppedAndNothingWritesASharedIndexOutsideItsSave) {
    {
        WorkArea w;
        w.open(table, false);
        for (int i = 0; i < 20; ++i) {
            w.append();
            w.fieldPut("NAME", "R" + std::to_string(10 + i));
            w.fieldPut("CNT", rt::Value(double(100 + i)));
        }
    }
    // The CNT tag's root leaf (the tag is small) counts more keys than a page holds.
    const auto cdx = file("SHARED.CDX");
    std::string bytes = readBytes(cdx);
    uint32_t header = 0;
    for (cdx::Tag* t : [&] {
             std::vector<cdx::Tag*> out;
             static std::unique_ptr<cdx::File> f;
             f = cdx::File::open(cdx, true, {});
             for (IndexTag* t : f->tags())
                 out.push_back(static_cast<cdx::Tag*>(t));
             return out;
         }())
        if (t->info().name == "CNT") header = t->headerOffset();
    ASSERT_NE(header, 0u);
    const uint32_t root = uint32_t(uint8_t(bytes[header])) | uint32_t(uint8_t(bytes[header + 1]))
                                                                 << 8;
    bytes[root + 2] = bytes[root + 3] = char(0xFF);
    testing::writeBytes(cdx, bytes);

    WorkArea refused;
    refused.open(table, true);
    refused.setOrder("NAME");
    refused.goTo(5);
    ASSERT_TRUE(refused.rlock());
    refused.fieldPut("NAME", "ACHANGED");
    refused.fieldPut("CNT", rt::Value(999.0));
    EXPECT_ANY_THROW(refused.commit());
    refused.unlock();
    const pid_t other = spawn([&] {
        WorkArea w;
        w.open(table, true);
        w.goTo(7);
        if (!w.rlock()) throw std::runtime_error("record 7 locked");
        w.fieldPut("NAME", "BCHANGED");
        w.commit();
    });
    ASSERT_EQ(exitStatus(other), 0);
    refused.close();

    WorkArea r;
    r.open(table, true, true);
    r.setOrder("NAME");
    std::vector<std::string> names;
    for (r.goTop(); !r.eof(); r.skip())
        names.push_back(rt::rTrim(r.fieldGet("NAME").asString()));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.size(), size_t(r.lastRec()));
    EXPECT_TRUE(r.seek(rt::Value("BCHANGED")) && r.recNo() == 7) << "the other's key was lost";
    EXPECT_FALSE(r.seek(rt::Value("ACHANGED"))) << "the refused change's key was written";

    // The one write path refuses a page written outside a save while shared.
    auto f = cdx::File::open(cdx, false, {});
    f->setShared(true);
    const std::string before = readBytes(cdx);
    const uint8_t page[cdx::kPageSize] = {};
    EXPECT_THROW(f->writePages(root, page, sizeof page), IndexError);
    f.reset();
    EXPECT_TRUE(readBytes(cdx) == before);
}

// Changes under a cache's limit so small that they would make room by writing pages back: a
// kill at any of their writes leaves no page of a change in the index before its save, so the
// next open to write finds each change whole or not made.
TEST_F(SharedTableTest, AChangeLargerThanTheCacheWritesNoPageBeforeItsSave) {
    {
        WorkArea w;
        w.open(table, false);
        for (int i = 0; i < 3000; ++i) {
            w.append();
            w.fieldPut("NAME", "N" + std::to_string((i * 7919) % 3000 + 10000));
            w.fieldPut("CNT", rt::Value(double(i * 31 % 3000)));
        }
    }
    killAtEachWrite(
        [&] {
            setIndexCacheLimit(16 * cdx::kPageSize);
            WorkArea w;
            w.open(table, true);
            w.setOrder("NAME");
            // Every leaf of the tag read, then changes that move keys in every tag.
            for (w.goTop(); !w.eof(); w.skip()) {
            }
            for (uint32_t r = 2; r < 3000; r += 1400) {
                w.goTo(r);
                if (!w.rlock()) throw std::runtime_error("not locked");
                w.fieldPut("NAME", "M" + std::to_string(r));
                w.fieldPut("CNT", rt::Value(double(9000 + r)));
                w.commit();
                w.unlock();
            }
        },
        [&](uint64_t) {
            WorkArea().open(table, true);
            expectEveryTagHoldsEveryRecord();
        });
}

// Where a tag lies in an index, and how its leaves' keys are cut.
struct TagAt {
    std::string name;
    uint32_t header;
    int keyLength;
    uint8_t filler;
};

// The pages each tag reaches in the index's bytes `index`, read as another engine reads them, with
// no save played back: from the tag's header down its tree and along its leaves' links. Each
// page met must lie within the file and decode; `faults` says where one does not.
std::set<uint32_t> pagesReached(const std::string& index, const std::vector<TagAt>& tags,
                                std::vector<std::string>& faults) {
    const auto* page0 = reinterpret_cast<const uint8_t*>(index.data());
    std::set<uint32_t> reached;
    for (const TagAt& t : tags) {
        std::vector<uint32_t> todo{bytes::le32(page0 + t.header + cdx::kHdrRoot)};
        while (!todo.empty()) {
            const uint32_t at = todo.back();
            todo.pop_back();
            if (at == cdx::kNoPage || !reached.insert(at).second) continue;
            cdx::Node n;
            const std::string fault =
                uint64_t(at) + cdx::kPageSize > index.size()
                    ? "past the file's end"
                    : cdx::decodeNode(page0 + at, at, t.keyLength, t.filler, n);
            if (!fault.empty()) {
                faults.push_back(t.name + " reaches page " + std::to_string(at) + ": " + fault);
                continue;
            }
            todo.push_back(n.left);
            todo.push_back(n.right);
            for (size_t i = 0; !n.leaf && i < n.count(); ++i)
                todo.push_back(n.child(i));
        }
    }
    return reached;
}

// A change that splits leaves writes the pages it takes, from past the index's end or off its
// free list, before the pages the index held, which come to point to them: killed at any of its
// writes, shared or with the table alone, it leaves no page another engine would follow, not
// knowing the change's save or journal, to one not yet written.
TEST_F(SharedTableTest, AChangeKilledAtAnyOfItsWritesLeavesNoPagePointingToOneNotWritten) {
    {
        WorkArea w;
        w.open(table, false);
        for (int i = 0; i < 600; ++i) {
            w.append();
            w.fieldPut("NAME", "N" + std::to_string(10000 + i * 7 % 600 * 10));
            w.fieldPut("CNT", rt::Value(double(i)));
        }
        w.reindex();  // leaves packed full: a key going in splits one
    }
    const auto cdx = file("SHARED.CDX");
    std::vector<TagAt> tags;
    {
        // The filler a leaf's keys are cut of is the tag's key type's.
        auto f = cdx::File::open(cdx, true,
                                 [](const TagInfo& t) { return t.name == "CNT" ? 'N' : 'C'; });
        for (IndexTag* t : f->tags()) {
            const auto& tag = static_cast<const cdx::Tag&>(*t);
            tags.push_back(
                {tag.info().name, tag.headerOffset(), tag.info().keyLength, tag.filler()});
        }
    }
    ASSERT_EQ(tags.size(), 3u);
    // The change: an append whose keys go into full leaves of every tag.
    auto split = [&](const char* name, double cnt, bool shared) {
        killAtEachWrite(
            [&] {
                WorkArea w;
                w.open(table, shared);
                w.append();
                w.fieldPut("NAME", name);
                w.fieldPut("CNT", rt::Value(cnt));
                w.commit();
            },
            [&](uint64_t) {
                std::vector<std::string> faults;
                pagesReached(readBytes(cdx), tags, faults);
                EXPECT_TRUE(faults.empty()) << faults.front();
            });
    };
    // Pages the change took, as the index holds them once the change is whole, from `before`.
    auto taken = [&](const std::string& before) {
        std::vector<std::string> faults;
        const std::set<uint32_t> was = pagesReached(before, tags, faults);
        const std::set<uint32_t> now = pagesReached(readBytes(cdx), tags, faults);
        EXPECT_TRUE(faults.empty());
        std::set<uint32_t> out;
        std::set_difference(now.begin(), now.end(), was.begin(), was.end(),
                            std::inserter(out, out.end()));
        return out;
    };

    std::string before = readBytes(cdx);
    split("N13005", 300.5, true);
    const std::set<uint32_t> grown = taken(before);
    EXPECT_FALSE(grown.empty()) << "no leaf split";
    for (uint32_t page : grown)
        EXPECT_GE(page, before.size()) << "a page not from past the end";
    before = readBytes(cdx);
    split("N11005", 100.5, false);
    EXPECT_FALSE(taken(before).empty()) << "no leaf split";

    // Keys moved from the first leaves of PN, the tag the file holds last, to its end leave those
    // leaves free, past the pages of the other tags that are to point to them.
    {
        WorkArea w;
        w.open(table, false);
        for (uint32_t r = 2; r <= w.lastRec(); ++r) {
            w.goTo(r);
            if (rt::rTrim(w.fieldGet("NAME").asString()) < "N14000")
                w.fieldPut("PROC", rt::Value(999.0));
        }
        w.commit();
    }
    before = readBytes(cdx);
    split("N15005", 450.5, true);
    const std::set<uint32_t> reused = taken(before);
    EXPECT_TRUE(std::any_of(reused.begin(), reused.end(), [&](uint32_t page) {
        return page < before.size();
    })) << "no page came off the free list";
}

// The header and the free list are read under the index's read lock: opens beside a writer
// that keeps freeing and taking pages never read them halfway changed.
TEST_F(SharedTableTest, OpensBesideAWriterNeverReadAFreeListHalfwayChanged) {
    {
        WorkArea w;
        w.open(table, false);
        for (int i = 0; i < 400; ++i) {
            w.append();
            w.fieldPut("NAME", "A" + std::to_string(10000 + i));
        }
    }
    int started[2], stop[2];
    ASSERT_EQ(pipe(started), 0);
    ASSERT_EQ(pipe(stop), 0);
    const pid_t writer = spawn([&] {
        close(stop[1]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        WorkArea w;
        w.open(table, true);
        char c = 's';
        // Keys move from one end of the tags to the other and back: leaves empty and fill.
        for (uint32_t i = 0;; ++i) {
            w.goTo(2 + i % 400);
            if (!w.rlock()) continue;
            w.fieldPut("NAME",
                       std::string(i / 400 % 2 ? "A" : "Z") + std::to_string(10000 + i % 400));
            w.fieldPut("CNT", rt::Value(double(i)));
            w.commit();
            w.unlock();
            if (i == 0 && write(started[1], &c, 1) != 1) _exit(2);
            if (read(stop[0], &c, 1) == 1) return;
        }
    });
    close(stop[0]);
    char c;
    ASSERT_EQ(read(started[0], &c, 1), 1);
    int failed = 0;
    std::string first;
    for (int i = 0; i < 1000; ++i) {
        try {
            WorkArea r;
            r.open(table, true, i % 2 == 0);
        } catch (const std::exception& e) {
            if (failed++ == 0) first = e.what();
        }
    }
    (void)!write(stop[1], "x", 1);
    close(stop[1]);
    EXPECT_EQ(exitStatus(writer), 0);
    EXPECT_EQ(failed, 0) << first;
    expectEveryTagHoldsEveryRecord();
}

// A save planted beside the index, stamped as the header stands, whose writes reach past the
// files: the open to write refuses it, and no file grows or changes.
TEST_F(SharedTableTest, APlantedSaveWritesNothingPastTheFiles) {
    struct Planted {
        const char* what;
        cdx::RedoWrite::Target target;
        uint64_t offset;
        size_t length;
    };
    const Planted planted[] = {
        {"a page near the index's largest offset", cdx::RedoWrite::Index, 0xFFFFFC00u, 512},
        {"an offset that wraps past 2^64", cdx::RedoWrite::Index, ~uint64_t(0) - 15, 512},
        {"a record past the table's end", cdx::RedoWrite::Table, 1u << 30, 16},
    };
    const auto cdx = file("SHARED.CDX");
    std::map<std::filesystem::path, std::string> before;
    for (const char* f : {"SHARED.DBF", "SHARED.FPT", "SHARED.CDX"})
        before[file(f)] = readBytes(file(f));
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        cdx::Redo redo;
        std::memcpy(redo.stamp, before[cdx].data() + 4, sizeof redo.stamp);
        redo.writes.push_back({cdx::RedoWrite::Index, 0, before[cdx].substr(0, 1024), {}});
        redo.writes.push_back(
            {p.target, p.offset, std::string(p.length, 'X'),
             p.target == cdx::RedoWrite::Table ? std::string(p.length, 'Y') : ""});
        testing::writeBytes(cdx::redoPath(cdx), cdx::encodeRedo(redo));
        ASSERT_TRUE(hotSave(cdx));
        WorkArea w;
        EXPECT_THROW(w.open(table, true), rt::RuntimeError);
        for (const auto& [f, bytes] : before)
            EXPECT_TRUE(readBytes(f) == bytes) << f;
    }
}

TEST_F(SharedTableTest, AReaderOpenedSharedSeesAKeyAnotherProcessAdded) {
    WorkArea reader;
    reader.open(table, true, true);
    ASSERT_TRUE(reader.setOrder("NAME"));
    EXPECT_TRUE(reader.seek(rt::Value("COUNTER")));
    EXPECT_FALSE(reader.seek(rt::Value("NUEVO")));
    const pid_t writer = spawn([&] {
        WorkArea w;
        w.open(table, true);
        w.append();
        w.fieldPut("NAME", "NUEVO");
        w.fieldPut("NOTES", "memo NUEVO ");
        w.commit();
    });
    ASSERT_EQ(exitStatus(writer), 0);
    EXPECT_TRUE(reader.seek(rt::Value("NUEVO")));
    EXPECT_EQ(reader.recNo(), 2);
    EXPECT_EQ(reader.fieldGet("NOTES").asString(), "memo NUEVO ");
    EXPECT_TRUE(reader.seek(rt::Value("COUNTER")));
}

// A change of a field no tag holds (REC) goes in while another program holds the index's lock
// for as long as it likes; one that moves a key (CNT) waits for it.
TEST_F(SharedTableTest, AChangeThatMovesNoKeyDoesNotWaitForTheIndex) {
    // A changer opens the table first (opening reads the tags), then changes on the word.
    struct Changer {
        pid_t pid;
        int go;
    };
    const auto changer = [&](const char* field) {
        int opened[2], go[2];
        if (pipe(opened) != 0 || pipe(go) != 0) throw std::runtime_error("no pipe");
        const pid_t pid = spawn([&] {
            WorkArea w;
            w.open(table, true);
            w.goTo(1);
            char c = 'o';
            if (write(opened[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
            if (!w.rlock()) throw std::runtime_error("record 1 locked");
            w.fieldPut(field, rt::Value(7.0));
            w.unlock();
        });
        char c;
        if (read(opened[0], &c, 1) != 1) throw std::runtime_error("the changer did not open");
        for (int fd : {opened[0], opened[1], go[0]})
            close(fd);
        return Changer{pid, go[1]};
    };
    const auto start = [](const Changer& c) {
        (void)!write(c.go, "g", 1);
        close(c.go);
    };
    // Ended by itself (its status), or still running after `ms` (-2).
    const auto endsWithin = [](pid_t child, int ms) {
        for (int waited = 0; waited < ms; waited += 10) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            usleep(10000);
        }
        return -2;
    };
    // Blocked in the system waiting for a lock (fcntl's F_OFD_SETLKW), as /proc shows it: true;
    // false when the child ended first.
    const auto waitsForALock = [](pid_t child) {
        const std::string syscall = "/proc/" + std::to_string(child) + "/syscall";
        for (;;) {
            std::ifstream in(syscall);
            long number = -1;
            std::string fd, command;
            if (in >> number >> fd >> command && number == SYS_fcntl &&
                std::stoul(command, nullptr, 16) == F_OFD_SETLKW)
                return true;
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) return false;
            sched_yield();
        }
    };
    const Changer plain = changer("REC"), moving = changer("CNT");

    ForeignLock index(file("SHARED.CDX"), 0x7FFFFFFE);
    start(plain);
    EXPECT_EQ(endsWithin(plain.pid, 60000), 0) << "waited for the index's lock";
    start(moving);
    const bool waited = waitsForALock(moving.pid);
    EXPECT_TRUE(waited) << "moved a key without the index's lock";
    index.release();
    if (waited) {
        EXPECT_EQ(exitStatus(moving.pid), 0);
    }
    WorkArea w;
    w.open(table, true);
    w.goTo(1);
    EXPECT_EQ(w.fieldGet("REC").asNumber(), 7);
    EXPECT_EQ(w.fieldGet("CNT").asNumber(), 7);
    EXPECT_EQ(w.damage(2), "");
}

// Another process's appends grow the tag past its root: the reader, which read the tag's header
// before, takes the new root from the file.
TEST_F(SharedTableTest, AReaderFindsKeysPastARootAnotherProcessSplit) {
    WorkArea reader;
    reader.open(table, true, true);
    ASSERT_TRUE(reader.setOrder("NAME"));
    EXPECT_TRUE(reader.seek(rt::Value("COUNTER")));
    constexpr int kAppends = 600;  // leaves of 20-character names hold some 30 to 60 keys
    const pid_t writer = spawn([&] {
        WorkArea w;
        w.open(table, true);
        for (int i = 0; i < kAppends; ++i) {
            w.append();
            w.fieldPut("NAME", "NUEVO " + std::to_string(100000 + i));
            w.commit();
        }
        w.unlock();
    });
    ASSERT_EQ(exitStatus(writer), 0);
    for (int i : {0, kAppends / 2, kAppends - 1}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(reader.seek(rt::Value("NUEVO " + std::to_string(100000 + i))));
        EXPECT_EQ(reader.recNo(), 2 + i);
    }
    EXPECT_TRUE(reader.seek(rt::Value("COUNTER")));
    EXPECT_EQ(reader.damage(1), "");
}

// Another process grows the index at one end while this one changes keys at the other,
// through pages that were there before: a split of its own takes pages past the other's, not
// the ones the other already uses.
TEST_F(SharedTableTest, ASplitTakesPagesPastThoseAnotherAddedToTheIndex) {
    constexpr int kRecords = 150;  // leaves of 20-character names hold some 30 to 60 keys
    const auto appendNamed = [](WorkArea& to, const std::string& prefix) {
        for (int i = 0; i < kRecords; ++i) {
            to.append();
            to.fieldPut("NAME", prefix + std::to_string(100000 + i));
            to.commit();
        }
        to.unlock();
    };
    {
        WorkArea w;
        w.open(table, false);
        appendNamed(w, "R ");
    }
    WorkArea w;
    w.open(table, true);
    ASSERT_TRUE(w.setOrder("NAME"));
    ASSERT_TRUE(w.seek(rt::Value("COUNTER")));
    const pid_t writer = spawn([&] {
        WorkArea other;
        other.open(table, true);
        appendNamed(other, "Z ");
    });
    ASSERT_EQ(exitStatus(writer), 0);
    for (int i = 0; i < kRecords; ++i) {
        w.goTo(2 + i);
        ASSERT_TRUE(w.rlock());
        w.fieldPut("NAME", "A " + std::to_string(100000 + i));
        w.commit();
        w.unlock();
    }
    EXPECT_EQ(w.keyCount(), 1u + 2 * kRecords);
    w.close();
    EXPECT_EQ(testing::dbfcheckProblems(table), "");
}

// Another open of a shared table writes the tags it read as it opened: a tag made beside it, or
// an index where it found none, would miss its records, and tags rebuilt under it would stop it
// at its next seek. So both wait for the table alone: refused while another has the table open,
// the files as they were, and the other goes on; done once it is alone.
TEST_F(SharedTableTest, ANewTagOrAReindexWaitsForTheTableAlone) {
    WorkArea::create(file("PLAIN.DBF"), {{"NAME", 'C', 20, 0}, {"PROC", 'N', 3, 0}});
    const struct {
        const char* what;
        std::filesystem::path table;
        std::function<void(WorkArea&)> work;
        const char* tag;
        const char* key;
    } cases[] = {
        {"a new tag", table, [](WorkArea& w) { w.createOrder("NEW", "UPPER(NAME)"); }, "NEW",
         "DESPUES"},
        {"a new tag and index", file("PLAIN.DBF"),
         [](WorkArea& w) { w.createOrder("NEW", "UPPER(NAME)"); }, "NEW", "DESPUES"},
        {"a reindex", table, [](WorkArea& w) { w.reindex(); }, "NAME", "despues"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path& t = c.table;
        const auto aloneWork = [&] {
            return spawn([&] {
                WorkArea w;
                w.open(t, true);
                try {
                    c.work(w);
                } catch (const rt::RuntimeError& e) {
                    if (e.info().osCode == rt::kOsSharingViolation) _exit(3);
                    throw;
                }
            });
        };
        const auto files = [&] {
            std::string bytes;
            for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
                std::filesystem::path f = t;
                if (std::filesystem::exists(f.replace_extension(ext))) bytes += readBytes(f) + "|";
            }
            return bytes;
        };
        WorkArea mine;
        mine.open(t, true);
        const std::string before = files();
        EXPECT_EQ(exitStatus(aloneWork()), 3) << "done beside another open";
        EXPECT_TRUE(files() == before) << "the refused work changed the files";
        mine.append();
        mine.fieldPut("NAME", "despues");
        mine.commit();
        if (mine.orderCount() > 0) {
            EXPECT_TRUE(mine.seek(rt::Value(std::string("despues"))));
        }
        mine.close();
        EXPECT_EQ(exitStatus(aloneWork()), 0);
        WorkArea w;
        w.open(t, true, true);
        ASSERT_TRUE(w.setOrder(c.tag));
        EXPECT_TRUE(w.seek(rt::Value(std::string(c.key))));
        w.close();
        EXPECT_EQ(testing::dbfcheckProblems(t), "");
    }
}

// A table made anew under the name of one another program has open would be cut to nothing
// under that program: refused while the other holds it, the files as they were; made once it
// has let go.
TEST_F(SharedTableTest, ATableIsNotMadeAnewUnderAnotherOpen) {
    const auto files = [&] {
        return readBytes(table) + "|" + readBytes(file("SHARED.FPT")) + "|" +
               readBytes(file("SHARED.CDX"));
    };
    const auto makeAnew = [&] {
        return spawn([&] {
            try {
                WorkArea::create(table, {{"OTHER", 'C', 5, 0}});
            } catch (const rt::RuntimeError& e) {
                if (e.info().osCode == rt::kOsSharingViolation) _exit(3);
                throw;
            }
        });
    };
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "open shared" : "open exclusive");
        WorkArea mine;
        mine.open(table, shared);
        const std::string before = files();
        EXPECT_EQ(exitStatus(makeAnew()), 3) << "made anew under another open";
        EXPECT_TRUE(files() == before) << "the refused table changed the files";
        EXPECT_EQ(mine.lastRec(), 1u);
        mine.close();
        EXPECT_EQ(testing::dbfcheckProblems(table), "");
    }
    EXPECT_EQ(exitStatus(makeAnew()), 0);
    EXPECT_NE(readBytes(table).find("OTHER"), std::string::npos);
}

// While another holds the file lock an append is refused, and the table, its memos and its
// tags stay byte for byte as they were; once it lets go, the append goes in.
TEST_F(SharedTableTest, AnAppendRefusedByTheFileLockLeavesTheTableAsItWas) {
    const std::vector<std::filesystem::path> files = {table, file("SHARED.FPT"),
                                                      file("SHARED.CDX")};
    for (const bool otherProcess : {true, false}) {
        SCOPED_TRACE(otherProcess ? "another process" : "another open of this process");
        int held[2], done[2];
        ASSERT_EQ(pipe(held), 0);
        ASSERT_EQ(pipe(done), 0);
        WorkArea holder;
        pid_t child = -1;
        if (otherProcess) {
            child = spawn([&] {
                WorkArea w;
                w.open(table, true);
                if (!w.flock()) throw std::runtime_error("no file lock");
                (void)!write(held[1], "h", 1);
                char c;
                (void)!read(done[0], &c, 1);
            });
            char c;
            ASSERT_EQ(read(held[0], &c, 1), 1);
        } else {
            holder.open(table, true);
            ASSERT_TRUE(holder.flock());
        }
        std::vector<std::string> before;
        for (const auto& f : files)
            before.push_back(readBytes(f));
        WorkArea w;
        w.open(table, true);
        const uint32_t count = w.lastRec();
        try {
            w.append();
            ADD_FAILURE() << "appended under another's file lock";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.info().genCode, kGenLock);
            EXPECT_EQ(e.info().osCode, kOsLockViolation);
        }
        EXPECT_EQ(w.lastRec(), count);
        EXPECT_FALSE(w.rlock(1)) << "the file lock holds every record";
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(readBytes(files[i]), before[i]) << files[i].filename();
        if (otherProcess) {
            (void)!write(done[1], "d", 1);
            EXPECT_EQ(exitStatus(child), 0);
        } else {
            holder.close();
        }
        w.append();
        w.fieldPut("NAME", "TRAS");
        w.commit();
        EXPECT_EQ(w.lastRec(), count + 1);
        w.close();
        for (int fd : {held[0], held[1], done[0], done[1]})
            close(fd);
    }
    EXPECT_EQ(testing::dbfcheckProblems(table), "");
}

// Every lock sits where FoxPro's scheme puts it, so that this engine and the other programs
// using that scheme on the same files exclude one another: held there by another, each refuses
// what needs it. Tables with a structural index count down from 0x7FFFFFFE; tables without
// lock at 0x40000000 plus the record's offset; the memo file at its byte 0, the index at its
// byte 0x7FFFFFFE.
TEST_F(SharedTableTest, LocksSitWhereFoxProsSchemePutsThem) {
    const auto refusedWith = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::RuntimeError& e) {
            return e.info().genCode == kGenLock;
        }
        return false;
    };
    using Refused = std::function<bool(WorkArea&)>;
    const Refused rlock3 = [](WorkArea& w) { return !w.rlock(3); };
    const Refused flock = [](WorkArea& w) { return !w.flock(); };
    const Refused append = [&](WorkArea& w) { return refusedWith([&] { w.append(); }); };
    // A seek may go by the index pages it keeps, without the lock: a key that moves takes it.
    const Refused rename = [&](WorkArea& w) {
        return refusedWith([&] {
            w.goTo(1);
            w.fieldPut("NAME", "OTRO");
            w.commit();
        });
    };
    const Refused memo = [&](WorkArea& w) {
        return refusedWith([&] {
            w.goTo(1);
            w.fieldGet("NOTES");
        });
    };
    // Five records in each table; in the one without an index, record n's lock is at
    // 0x40000000 plus its offset (a header of 32 + 2 * 32 + 1 bytes, records of 31).
    const auto plainRecord = [](uint64_t n) { return 0x40000000 + 97 + (n - 1) * 31; };
    struct Case {
        const char* what;
        bool indexed;
        const char* held;  // the file the other holds a byte of
        uint64_t at;
        Refused refused;
        bool waits;  // what needs it waits for another program holding it
    };
    const std::vector<Case> cases = {
        {"record 3", true, "DBF", 0x7FFFFFFE - 3, rlock3, false},
        {"record 5 against the file lock", true, "DBF", 0x7FFFFFFE - 5, flock, false},
        {"the file lock's lowest byte", true, "DBF", 0x7FFFFFFE - 0x07FFFFFF, flock, false},
        {"the append lock", true, "DBF", 0x7FFFFFFE, append, true},
        {"the new record", true, "DBF", 0x7FFFFFFE - 6, append, false},
        {"the index", true, "CDX", 0x7FFFFFFE, rename, true},
        {"the memo file", true, "FPT", 0, memo, true},
        {"record 3 without an index", false, "DBF", plainRecord(3), rlock3, false},
        {"record 5 without an index, against the file lock", false, "DBF", plainRecord(5), flock,
         false},
        {"the file lock's highest byte without an index", false, "DBF", 0x7FFFFFFD, flock, false},
        {"the append lock without an index", false, "DBF", 0x40000000, append, true},
        {"the new record without an index", false, "DBF", plainRecord(6), append, false},
        {"the memo file without an index", false, "FPT", 0, memo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::filesystem::path plain = file("PLAIN.DBF");
        WorkArea::create(plain, {{"NAME", 'C', 20, 0}, {"NOTES", 'M', 10, 0}});
        for (const auto& t : {table, plain}) {
            WorkArea w;
            w.open(t, false);
            while (w.lastRec() < 5)
                w.append();
            w.goTo(1);
            w.fieldPut("NOTES", "nota");
        }
        const std::filesystem::path t = c.indexed ? table : plain;
        std::filesystem::path held = t;
        held.replace_extension(c.held);
        WorkArea w;
        w.open(t, true);
        {
            // Another open of this process holding it.
            const File other(held, File::Mode::ReadWrite, "TEST");
            ASSERT_TRUE(other.lockRange(c.at, 1));
            EXPECT_TRUE(c.refused(w));
        }
        if (!c.waits) {
            // Another program holding it with a plain fcntl() lock, as the other engines do.
            ForeignLock other(held, c.at);
            EXPECT_TRUE(c.refused(w)) << "another program's lock";
        }
        EXPECT_FALSE(c.refused(w)) << "once nobody holds it";
    }
}

// The usual "stand on the record, lock, replace": the lock reads what another wrote meanwhile.
TEST_F(SharedTableTest, ALockReadsTheRecordAgain) {
    WorkArea a, b;
    a.open(table, true);
    b.open(table, true);
    a.goTo(1);
    EXPECT_EQ(a.fieldGet("CNT").asNumber(), 0);
    b.goTo(1);
    ASSERT_TRUE(b.rlock());
    b.fieldPut("CNT", rt::Value(1.0));
    b.commit();
    b.unlock();
    ASSERT_TRUE(a.rlock());
    a.fieldPut("CNT", rt::Value(a.fieldGet("CNT").asNumber() + 1));
    a.commit();
    b.skip(0);
    EXPECT_EQ(b.fieldGet("CNT").asNumber(), 2);
}

// A reader whose index pages are those of the file as it stands seeks without the index lock.
// Another process changing a key has then written its record and not yet the index: the reader
// must not stand on that record under the key it no longer has, but wait for the change.
TEST_F(SharedTableTest, AReaderNeverTakesARecordUnderTheKeyAWriterIsTakingFromIt) {
    {
        WorkArea w;
        w.open(table, false);
        w.append();
        w.fieldPut("NAME", "ANTES");
    }
    int ready[2], go[2], answer[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(answer), 0);
    const pid_t reader = spawn([&] {
        WorkArea r;
        r.open(table, true, true);
        r.setOrder("NAME");
        // Twice: the second seek already goes by the pages the first read.
        if (!r.seek(rt::Value("ANTES")) || !r.seek(rt::Value("ANTES"))) _exit(2);
        char c = 'r';
        if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(3);
        const bool found = r.seek(rt::Value("ANTES"));
        const std::string said = (found ? "1|" : "0|") + rt::rTrim(r.fieldGet("NAME").asString());
        if (write(answer[1], said.data(), said.size()) != ssize_t(said.size())) _exit(4);
    });
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    // The reader waits on the index lock: /proc/locks lists it under the index's inode.
    struct stat st {};
    ASSERT_EQ(::stat(file("SHARED.CDX").c_str(), &st), 0);
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    auto readerWaits = [&] {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos)
                return true;
        return false;
    };
    auto answered = [&] {
        pollfd p{answer[0], POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    };
    // Between the record and the index's pages: the record says DESPUES, the index still ANTES.
    struct Between : FaultLayer {
        std::function<void()> atIndex;
        std::filesystem::path table, index;
        bool recordWritten = false;
        size_t before(FileChange, const std::filesystem::path& f, uint64_t, size_t n,
                      uint64_t) override {
            if (f == table) recordWritten = true;
            if (f == index && recordWritten && atIndex) std::exchange(atIndex, nullptr)();
            return n;
        }
    } between;
    between.table = table;
    between.index = file("SHARED.CDX");
    between.atIndex = [&] {
        ASSERT_EQ(write(go[1], "g", 1), 1);
        for (int i = 0; i < 30000 && !answered() && !readerWaits(); ++i)
            usleep(1000);
    };
    WorkArea w;
    w.open(table, true);
    w.setOrder("NAME");
    ASSERT_TRUE(w.seek(rt::Value("ANTES")));
    ASSERT_TRUE(w.rlock());
    w.fieldPut("NAME", "DESPUES");
    FaultLayer* was = setFaultLayer(&between);
    w.unlock();
    setFaultLayer(was);
    EXPECT_EQ(between.atIndex, nullptr) << "the change wrote nothing to the index";

    char said[64] = {};
    ASSERT_GT(read(answer[0], said, sizeof said - 1), 0);
    EXPECT_EQ(exitStatus(reader), 0);
    EXPECT_STREQ(said, "0|") << "the reader stood on the record the writer was renaming";
    for (int fd : {ready[0], ready[1], go[0], go[1], answer[0], answer[1]})
        close(fd);
}

// Another engine replacing a memo may give the old one's blocks to another record's memo at once
// (Harbour keeps FlexFile's list of free blocks), and writes the record only after the memo. A
// reader that read the record a moment before must still get that record's memo, whole: never
// the text now in its old blocks, never a block marked free, never the middle of a text; and a
// record left naming blocks let go, by a writer stopped halfway, is refused with its number.
TEST_F(SharedTableTest, AReaderGetsItsRecordsMemoWhileAnotherEngineGivesItsOldBlocksOn) {
    // When A's record is made to name its new memo: before the reader reads it, once the reader
    // has found its old blocks let go, or never.
    enum class Rewritten { AtOnce, Later, Never };
    struct Case {
        const char* what;
        bool fromTheBlockBefore;  // the other record's new text starts a block before A's old
        bool markedFree;          // A's old blocks marked free, as FlexFile's list marks them
        Rewritten record;
    };
    const std::vector<Case> cases = {
        {"its blocks given to another record", false, false, Rewritten::AtOnce},
        {"its blocks marked free, the record not yet rewritten", false, true, Rewritten::Later},
        {"another record's text over its blocks, the record not yet rewritten", true, false,
         Rewritten::Later},
        {"its blocks marked free by a writer stopped halfway", false, true, Rewritten::Never},
    };
    const std::string textA = "texto de A " + std::string(100, 'a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        {
            WorkArea w;
            w.open(table, false);
            for (const std::string& memo : {std::string("c"), textA, std::string("texto de B")}) {
                w.append();
                w.fieldPut("NOTES", memo);
            }
        }
        const std::filesystem::path fpt = file("SHARED.FPT");
        const std::string dbfBytes = readBytes(table);
        const auto le16 = [&](size_t at) {
            return uint32_t(uint8_t(dbfBytes[at])) | uint32_t(uint8_t(dbfBytes[at + 1])) << 8;
        };
        // NOTES follows NAME, PROC, REC and CNT (20 + 3 + 8 + 8 bytes and the deletion flag).
        const auto notesAt = [&](uint32_t rec) { return le16(8) + (rec - 1) * le16(10) + 40; };
        const auto blockOf = [&](uint32_t rec) {
            return uint32_t(std::stoul(dbfBytes.substr(notesAt(rec), 10)));
        };
        const uint32_t a = 3, b = 4, oldA = blockOf(a);
        ASSERT_EQ(blockOf(2) + 1, oldA);
        const std::string fptHeader = readBytes(fpt).substr(0, 8);
        const auto be32 = [](const std::string& bytes, size_t at) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i)
                v = v << 8 | uint8_t(bytes[at + i]);
            return v;
        };
        const uint32_t blockSize = be32(fptHeader, 4) & 0xFFFF, newA = be32(fptHeader, 0);

        WorkArea r;
        r.open(table, true, true);
        r.goTo(a);
        ASSERT_EQ(r.fieldGet("REC").asNumber(), 0);  // the record is read, its memo not yet

        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t other = spawn([&] {
            const int dbf = ::open(table.c_str(), O_RDWR), memo = ::open(fpt.c_str(), O_RDWR);
            const auto put = [](int fd, uint64_t at, const std::string& bytes) {
                if (pwrite(fd, bytes.data(), bytes.size(), off_t(at)) != ssize_t(bytes.size()))
                    throw std::runtime_error("short write");
            };
            const auto name = [&](uint32_t rec, uint32_t block) {
                const std::string digits = std::to_string(block);
                put(dbf, notesAt(rec), std::string(10 - digits.size(), ' ') + digits);
            };
            const auto be = [](uint32_t v) {
                return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            };
            const auto block = [&](uint32_t at, uint32_t kind, const std::string& text) {
                put(memo, uint64_t(at) * blockSize, be(kind) + be(uint32_t(text.size())) + text);
            };
            // The memo file's lock, as FoxPro's scheme has it, while the memo blocks change.
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_len = 1;
            if (fcntl(memo, F_SETLKW, &fl) != 0) throw std::runtime_error("no memo lock");
            block(newA, 1, "nuevo A");
            put(memo, 0, be(newA + 1));
            if (c.markedFree) block(oldA, 1001, std::string(2 * blockSize - 8, '\0'));
            const uint32_t newB = c.fromTheBlockBefore ? oldA - 1 : oldA;
            if (!c.markedFree) block(newB, 1, "texto de B " + std::string(blockSize, 'b'));
            if (c.record == Rewritten::AtOnce) name(a, newA);
            fl.l_type = F_UNLCK;
            fcntl(memo, F_SETLK, &fl);
            if (!c.markedFree) name(b, newB);
            (void)!write(ready[1], "r", 1);
            if (c.record == Rewritten::Later) {
                // Once the reader has found A's blocks let go and waits to try again (asleep,
                // as /proc shows it), A's record names its new memo.
                const std::string syscall = "/proc/" + std::to_string(getppid()) + "/syscall";
                for (long number = -1; number != SYS_clock_nanosleep && number != SYS_nanosleep;
                     sched_yield()) {
                    std::ifstream in(syscall);
                    if (!(in >> number)) number = -1;
                }
                name(a, newA);
            }
        });
        char x = 0;
        ASSERT_EQ(read(ready[0], &x, 1), 1);
        if (c.record != Rewritten::Never) {
            EXPECT_EQ(r.fieldGet("NOTES").asString(), "nuevo A");
        } else {
            try {
                r.fieldGet("NOTES");
                ADD_FAILURE() << "a memo read from blocks let go";
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.info().genCode, kGenRead);
                EXPECT_NE(e.info().description.find("record 3 of SHARED.DBF"), std::string::npos)
                    << e.info().description;
            }
        }
        EXPECT_EQ(exitStatus(other), 0);
        close(ready[0]);
        close(ready[1]);
    }
}

}  // namespace
}  // namespace dbf
