// Journals and swap plans planted beside a table by whoever can write its folder: opening the
// table, read-only or for writing, changes nothing outside the table's own files, follows no
// link, writes no file past what a batch saved of it, removes no index, and reports what it left
// alone; a batch that really was cut short is undone by the next open, read-only as well where
// no other open holds it and the person may write its files, and otherwise refused.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dbf/journal.h"
#include "platform/dbf/work_area.h"
#include "platform/dbf/write_batch.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/another_user.h"
#include "tests/support/hang_guard.h"

namespace dbf {
namespace {

namespace fs = std::filesystem;

std::vector<rt::ErrorInfo>& logged() {
    static std::vector<rt::ErrorInfo> errors;
    return errors;
}

void capture(const rt::ErrorInfo& info) {
    logged().push_back(info);
}

std::string le(uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

uint32_t fnv(const std::string& s) {
    uint32_t h = 2166136261u;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// A journal in the engine's layout: each file with its first length, then one saved piece
// putting `piece` at offset `at` of every file.
std::string journalBytes(const std::string& mark,
                         const std::vector<std::pair<std::string, uint64_t>>& files,
                         const std::string& piece = "PLANTED", uint64_t at = 0) {
    std::string h = "DBFJRNL1" + le(mark.size(), 2) + mark + le(files.size(), 1);
    for (const auto& [name, length] : files)
        h += le(name.size(), 2) + name + le(length, 8);
    h += le(fnv(h), 4);
    for (size_t slot = 0; slot < files.size(); ++slot) {
        std::string rec = le(slot, 1) + le(at, 8) + le(piece.size(), 4) + piece;
        h += rec + le(fnv(rec), 4);
    }
    return h;
}

// Every entry under a folder, links not followed: its kind and its bytes or link target.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const fs::path p = e.path();
        const std::string name = p.lexically_relative(folder).string();
        if (fs::is_symlink(fs::symlink_status(p)))
            out[name] = "link to " + fs::read_symlink(p).string();
        else if (fs::is_regular_file(fs::symlink_status(p)))
            out[name] = testing::readBytes(p);
        else
            out[name] = "folder";
    }
    return out;
}

class RecoveryFilesTest : public testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        previous_ = rt::setErrorLogWriter(&capture);
        logged().clear();
        work_ = dir_ / "work";
        outside_ = dir_ / "outside";
        fs::create_directories(work_);
        fs::create_directories(outside_);
        for (const char* name : {"contact1.dbf", "contact2.dbf"}) {
            WorkArea::create(work_ / name, {{"NOMBRE", 'C', 20, 0}, {"NOTAS", 'M', 4, 0}});
            WorkArea w;
            w.open(work_ / name, false, false);
            w.createOrder("NOMBRE", "NOMBRE");
            for (int i = 1; i <= 5; ++i) {
                w.append();
                w.fieldPut("NOMBRE", std::string(name).substr(0, 8) + std::to_string(i));
                w.fieldPut("NOTAS", "nota " + std::to_string(i));
            }
            w.close();
        }
        testing::writeBytes(outside_ / "victim.txt", "lo que otro guarda fuera de la carpeta");
        testing::writeBytes(outside_ / "victim.jnl",
                            journalBytes("", {{"victim.dbf", 3}, {"victim.txt", 3}}));
        table_ = work_ / "contact1.dbf";
        before_ = testing::tableState(table_);
    }
    void TearDown() override {
        rt::setErrorLogWriter(previous_);
        TableTest::TearDown();
    }

    // Opens the table and reads it through; "" or the error's generic code and description.
    std::string openAndRead(bool readOnly) {
        try {
            WorkArea w;
            w.open(table_, false, readOnly);
            std::string names;
            for (w.goTop(); !w.eof(); w.skip())
                names += rt::asText(w.fieldGet("NOMBRE")) + rt::asText(w.fieldGet("NOTAS"));
            w.close();
            return names.empty() ? "empty" : "";
        } catch (const rt::RuntimeError& e) {
            return std::to_string(e.info().genCode) + " " + e.info().description;
        }
    }

    // One batch appending to both tables, with memos.
    void batchOverBoth() {
        WorkArea c, d;
        c.open(table_, false, false);
        d.open(work_ / "contact2.dbf", false, false);
        WriteBatch b({&c, &d});
        for (int i = 0; i < 40; ++i) {
            c.append();
            c.fieldPut("NOMBRE", "nuevo " + std::to_string(i));
            c.fieldPut("NOTAS", std::string(200, 'x'));
            d.append();
        }
        b.commit();
    }

    // A batch over both tables killed halfway through its writes, as a real process: the
    // journals and the half-written tables stay.
    void killBatchHalfway() {
        testing::FaultyDisk quiet;
        auto batch = [&] { batchOverBoth(); };
        const fs::path pristine = dir_ / "before-batch";
        fs::copy(work_, pristine, fs::copy_options::recursive);
        uint64_t changes = 0;
        {
            testing::FaultyDisk counting;
            batch();
            changes = counting.changes();
        }
        fs::remove_all(work_);
        fs::copy(pristine, work_, fs::copy_options::recursive);
        fs::remove_all(pristine);
        ASSERT_TRUE(testing::runKilledBefore(changes / 2, batch));
        ASSERT_TRUE(fs::exists(journalPath(table_)));
        ASSERT_NE(testing::readBytes(table_).size(), fs::file_size(work_ / "contact2.dbf"));
    }

    bool reported(const fs::path& file) const {
        for (const rt::ErrorInfo& e : logged())
            if (e.fileName == file.string()) return true;
        return false;
    }

    rt::ErrorLogWriter previous_ = nullptr;
    fs::path work_, outside_, table_;
    std::string before_;
};

// Each planted file beside contact1.dbf, opened read-only and for writing: nothing outside
// the table's folder changes, nor anything in it, the table reads as it was, and the planted
// file is left where it is and reported.
TEST_F(RecoveryFilesTest, PlantedRecoveryFilesSteerNothing) {
    struct Case {
        std::string what;
        std::function<void()> plant;
        fs::path reportedFile;
    };
    const fs::path journal = work_ / "contact1.jnl", plan = work_ / "contact1.swp";
    const std::string victim = (outside_ / "victim.txt").string();
    auto plantJournal = [&](const std::string& mark,
                            const std::vector<std::pair<std::string, uint64_t>>& files) {
        return [=] { testing::writeBytes(journal, journalBytes(mark, files)); };
    };
    auto plantPlan = [&](const std::string& text) {
        return [=] { testing::writeBytes(plan, text); };
    };
    const std::vector<Case> cases = {
        {"a journal whose commit mark is ../outside/victim.txt",
         plantJournal("../outside/victim.txt", {{"contact1.dbf", 3}}), journal},
        {"a journal whose commit mark is an absolute path",
         plantJournal(victim, {{"contact1.dbf", 3}}), journal},
        {"a journal naming ../outside/victim.txt", plantJournal("", {{"../outside/victim.txt", 3}}),
         journal},
        {"a journal naming an absolute path", plantJournal("", {{victim, 3}}), journal},
        {"a journal naming ..", plantJournal("", {{"..", 3}}), journal},
        {"a journal naming another table", plantJournal("", {{"contact2.dbf", 3}}), journal},
        {"a journal naming a file the batch made, outside",
         plantJournal("", {{"../outside/victim.txt", ~uint64_t{0}}}), journal},
        {"a journal that is a link to another folder's journal",
         [&] { fs::create_symlink(outside_ / "victim.jnl", journal); }, journal},
        {"a journal that is a link to an outside file",
         [&] { fs::create_symlink(outside_ / "victim.txt", journal); }, journal},
        {"a journal naming the table's memo, a link to an outside file",
         [&] {
             fs::rename(work_ / "contact1.fpt", outside_ / "contact1.fpt");
             fs::create_symlink(outside_ / "contact1.fpt", work_ / "contact1.fpt");
             plantJournal("", {{"contact1.dbf", 3000}, {"contact1.fpt", 3}})();
         },
         journal},
        {"a journal whose mark is a link to an outside file",
         [&] {
             plantJournal("~batch1-2.mrk", {{"contact1.dbf", 3}})();
             fs::create_symlink(outside_ / "victim.txt", work_ / "~batch1-2.mrk");
         },
         journal},
        {"a swap plan whose table is ../outside/victim.txt",
         plantPlan("../outside/victim.txt\t~contact1.dbf\t1\n"), plan},
        {"a swap plan moving an absolute path",
         plantPlan("contact1.dbf\t~contact1.dbf\t1\n" + victim + "\t~contact1.fpt\t1\n"), plan},
        {"a swap plan moving ..", plantPlan("contact1.dbf\t~contact1.dbf\t1\n..\t\t1\n"), plan},
        {"a swap plan moving another table",
         plantPlan("contact1.dbf\t~contact1.dbf\t1\ncontact2.dbf\t~contact2.dbf\t1\n"), plan},
        {"a swap plan bringing back a memo that is a link to an outside file",
         [&] {
             fs::rename(work_ / "contact1.fpt", dir_ / "contact1.fpt");
             fs::create_symlink(outside_ / "victim.txt", work_ / "contact1.fpt~");
             plantPlan("contact1.dbf\t~contact1.dbf\t1\ncontact1.fpt\t~contact1.fpt\t1\n")();
         },
         plan},
    };
    const fs::path pristine = dir_ / "pristine";
    fs::create_directories(pristine);
    fs::copy(work_, pristine / "work", fs::copy_options::recursive);
    fs::copy(outside_, pristine / "outside", fs::copy_options::recursive);
    for (const Case& c : cases) {
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE(c.what + (readOnly ? ", read-only" : ", for writing"));
            fs::remove_all(work_);
            fs::remove_all(outside_);
            fs::copy(pristine / "work", work_, fs::copy_options::recursive);
            fs::copy(pristine / "outside", outside_, fs::copy_options::recursive);
            c.plant();
            logged().clear();
            const auto outside = snapshot(outside_), folder = snapshot(work_);
            const std::string opened = openAndRead(readOnly);
            // The memo taken away leaves the table without its memo: refused as such.
            if (c.what.find("bringing back a memo") == std::string::npos) {
                EXPECT_EQ(opened, "");
            }
            EXPECT_EQ(snapshot(outside_), outside);
            EXPECT_EQ(snapshot(work_), folder);
            EXPECT_TRUE(reported(c.reportedFile)) << logged().size();
        }
    }
}

// A batch killed halfway: its writer gone and nobody else holding its tables, the next open
// undoes it, a read-only one as well (every program reads its parameters read-only first); a
// replacement killed with the old table aside is refused read-only, changing nothing, and
// undone by an open for writing.
TEST_F(RecoveryFilesTest, AWriteCutShortIsUndoneByTheNextOpenOrRefusedReadOnly) {
    testing::FaultyDisk quiet;
    auto batch = [&] { batchOverBoth(); };
    auto pack = [&] {
        WorkArea c;
        c.open(table_, false, false);
        c.pack();
    };
    {
        WorkArea c;
        c.open(table_, false, false);
        c.goTo(2);
        c.deleteRecord();
    }
    const std::string before = testing::tableState(table_);
    const fs::path pristine = dir_ / "pristine";
    fs::copy(work_, pristine, fs::copy_options::recursive);
    const std::string before2 = testing::tableState(work_ / "contact2.dbf");
    struct Case {
        std::string what;
        std::function<void()> job;
        std::string leftBehind;
        bool readOnlyUndoes;
    };
    for (const Case& c : std::vector<Case>{{"batch", batch, "contact1.jnl", true},
                                           {"pack", pack, "contact1.swp", false}}) {
        uint64_t changes = 0;
        {
            testing::FaultyDisk counting;
            c.job();
            changes = counting.changes();
        }
        // The last kill before which the table is found half-written.
        bool found = false;
        for (uint64_t n = changes; n > 0 && !found; --n) {
            fs::remove_all(work_);
            fs::copy(pristine, work_, fs::copy_options::recursive);
            ASSERT_TRUE(testing::runKilledBefore(n, c.job)) << c.what << " " << n;
            if (!fs::exists(work_ / c.leftBehind)) continue;
            const auto folder = snapshot(work_);
            // Changed, and its commit mark still there: the batch had not counted.
            const bool halfWritten =
                folder.count("contact1.dbf") &&
                folder.at("contact1.dbf") != testing::readBytes(pristine / "contact1.dbf") &&
                std::any_of(folder.begin(), folder.end(),
                            [](const auto& e) { return e.first.ends_with(".mrk"); });
            const std::string readOnly = openAndRead(true);
            if (c.readOnlyUndoes ? !halfWritten : readOnly.empty()) continue;
            found = true;
            SCOPED_TRACE(c.what + " killed before change " + std::to_string(n));
            if (c.readOnlyUndoes) {
                EXPECT_EQ(readOnly, "");
                EXPECT_FALSE(fs::exists(work_ / c.leftBehind));
                EXPECT_FALSE(fs::exists(work_ / "contact2.jnl"));
            } else {
                EXPECT_EQ(readOnly.substr(0, 3), std::to_string(kGenUnfinished) + " ");
                EXPECT_EQ(snapshot(work_), folder);
                EXPECT_EQ(openAndRead(false), "");
            }
            EXPECT_EQ(testing::tableState(table_), before);
            EXPECT_EQ(testing::tableState(work_ / "contact2.dbf"), before2);
            EXPECT_FALSE(fs::exists(work_ / c.leftBehind));
            EXPECT_EQ(testing::dbfcheckProblems(table_), "");
        }
        EXPECT_TRUE(found) << c.what;
        fs::remove_all(work_);
        fs::copy(pristine, work_, fs::copy_options::recursive);
    }
}

// A process of its own running `work`; `pause` in it tells this process and waits for its word
// to go on.
class Child {
  public:
    explicit Child(const std::function<void(const std::function<void()>& pause)>& work) {
        if (::pipe(ready_) != 0 || ::pipe(go_) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            auto pause = [this] {
                (void)!::write(ready_[1], "r", 1);
                char c;
                (void)!::read(go_[0], &c, 1);
            };
            try {
                work(pause);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
    }
    bool paused() {
        char c;
        return ::read(ready_[0], &c, 1) == 1;
    }
    // Lets it go on and waits for its end: its exit status.
    int finish() {
        (void)!::write(go_[1], "g", 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]})
            ::close(fd);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    int ready_[2] = {-1, -1}, go_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// A mark lists the journals of its batch: one it lists that names another mark, or that is no
// journal, is left alone and reported, and nothing outside the table's own files changes.
TEST_F(RecoveryFilesTest, AMarkUndoesOnlyTheJournalsOfItsOwnBatch) {
    const fs::path mark = work_ / "~batch1-2.mrk";
    // Its own journal saves nothing and keeps the table's length: undoing it changes nothing.
    testing::writeBytes(journalPath(table_),
                        journalBytes("~batch1-2.mrk", {{"contact1.dbf", fs::file_size(table_)}},
                                     testing::readBytes(table_).substr(0, 7)));
    testing::writeBytes(work_ / "contact2.jnl", journalBytes("", {{"contact2.dbf", 3}}));
    testing::writeBytes(mark,
                        "contact1.jnl\ncontact2.jnl\n../outside/victim.txt\n"
                        "../outside/victim.jnl\n");
    const auto outside = snapshot(outside_), folder = snapshot(work_);
    EXPECT_EQ(openAndRead(true), "");
    EXPECT_EQ(snapshot(outside_), outside);
    EXPECT_EQ(testing::tableState(table_), before_);
    EXPECT_EQ(testing::readBytes(work_ / "contact2.dbf"), folder.at("contact2.dbf"));
    EXPECT_EQ(testing::readBytes(work_ / "contact2.jnl"), folder.at("contact2.jnl"));
    EXPECT_FALSE(fs::exists(journalPath(table_)));
    EXPECT_TRUE(reported(work_ / "contact2.jnl"));
    EXPECT_TRUE(reported(outside_ / "victim.jnl"));
    EXPECT_TRUE(reported(mark));
}

// Another process's batch, still running on a table it opened shared, has the table to itself:
// a reader and a writer opening it are refused without touching its journal, and the batch
// commits whole.
TEST_F(RecoveryFilesTest, ALiveBatchOfAnotherProcessIsNotUndone) {
    Child writer([&](const std::function<void()>& pause) {
        WorkArea c;
        c.open(table_, true, false);
        WriteBatch b({&c});
        c.append();
        c.fieldPut("NOMBRE", "en curso");
        c.commit();
        pause();
        b.commit();
    });
    ASSERT_TRUE(writer.paused());
    const fs::path journal = journalPath(table_);
    ASSERT_TRUE(fs::exists(journal));
    const std::string running = testing::readBytes(journal);
    for (const bool readOnly : {true, false}) {
        WorkArea w;
        try {
            w.open(table_, true, readOnly);
            ADD_FAILURE() << "opened beside the batch, read-only: " << readOnly;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.info().osCode, rt::kOsSharingViolation) << e.what();
        }
        EXPECT_EQ(testing::readBytes(journal), running) << readOnly;
    }
    EXPECT_EQ(writer.finish(), 0);
    EXPECT_FALSE(fs::exists(journal));
    WorkArea w;
    w.open(table_, true, true);
    w.goTo(6);
    EXPECT_EQ(rt::asText(w.fieldGet("NOMBRE")).substr(0, 8), "en curso");
}

// A batch cut short while another process has the table open: undoing it would pull the
// files from under that open, so an open, read-only or for writing, refuses the table as held
// by another and changes nothing, and
// the process that has it open starts no batch over it; alone with it, an open for writing
// undoes the batch.
TEST_F(RecoveryFilesTest, ABatchCutShortIsNotUndoneUnderAnotherOpen) {
    Child other([&](const std::function<void()>& pause) {
        WorkArea w;
        w.open(table_, true, false);
        pause();
        try {
            WriteBatch b({&w});
        } catch (const rt::RuntimeError& e) {
            if (e.info().genCode == kGenUnfinished) return;
        }
        ::_exit(2);
    });
    ASSERT_TRUE(other.paused());
    const std::string whole = testing::readBytes(table_);
    const fs::path journal = journalPath(table_);
    testing::writeBytes(journal,
                        journalBytes("", {{"contact1.dbf", whole.size()}}, whole.substr(0, 7)));
    testing::writeBytes(table_, whole + std::string(100, 'x'));  // what the batch appended
    const auto folder = snapshot(work_);
    for (const bool readOnly : {true, false}) {
        try {
            WorkArea w;
            w.open(table_, true, readOnly);
            ADD_FAILURE() << "opened under the other open, read-only: " << readOnly;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.info().genCode, kGenUnfinished) << e.what();
            EXPECT_EQ(e.info().osCode, kOsLockViolation) << e.what();
        }
        EXPECT_EQ(snapshot(work_), folder) << readOnly;
    }
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(snapshot(work_), folder);
    EXPECT_EQ(openAndRead(false), "");
    EXPECT_EQ(testing::readBytes(table_), whole);
    EXPECT_FALSE(fs::exists(journal));
}

// A person other than the files' owner opens the table read-only after a batch was killed
// halfway. Where the folder and files are theirs to write, the open undoes the batch and reads
// the table as it was; where they are not, it is refused as a write cut short that this person
// may not undo, and nothing changes; the owner's next open then undoes it.
TEST_F(RecoveryFilesTest, AReadOnlyOpenOfAnotherPersonUndoesTheBatchOnlyWhereItMayWrite) {
    ::chmod(dir_.c_str(), 0755);
    for (const bool theirs : {false, true}) {
        SCOPED_TRACE(theirs ? "theirs to write" : "not theirs to write");
        killBatchHalfway();
        if (theirs) {
            ::chmod(work_.c_str(), 0777);
            for (const auto& e : fs::directory_iterator(work_))
                ::chmod(e.path().c_str(), 0666);
        }
        const auto folder = snapshot(work_);
        const int status = testsupport::runAsAnotherUser([&] {
            if (::getuid() == 0) return 126;
            try {
                WorkArea w;
                w.open(table_, true, true);
                return testing::tableState(table_) == before_ ? 0 : 1;
            } catch (const rt::RuntimeError& e) {
                return e.info().genCode == kGenUnfinished && e.info().osCode == rt::kOsAccessDenied
                           ? 2
                           : 3;
            }
        });
        ASSERT_NE(status, 126) << "the child could not become another person";
        if (theirs) {
            EXPECT_EQ(status, 0);
            EXPECT_FALSE(fs::exists(journalPath(table_)));
            EXPECT_FALSE(fs::exists(work_ / "contact2.jnl"));
        } else {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(snapshot(work_), folder);
        }
        EXPECT_EQ(testing::tableState(table_), before_);
        EXPECT_EQ(testing::dbfcheckProblems(table_), "");
        ::chmod(work_.c_str(), 0755);
    }
}

// Journals planted beside the table, each in the engine's own layout with its checksums right,
// that would write past what the table's files hold or remove one of them: every open, read-only
// or for writing, leaves the whole folder as it was (the table's files neither grown nor cut,
// the index there), reads the table as it was, and reports the journal.
TEST_F(RecoveryFilesTest, PlantedJournalsWriteOnlyWhereABatchWroteAndRemoveNoIndex) {
    const uint64_t size = fs::file_size(table_);
    struct Case {
        std::string what;
        std::vector<std::pair<std::string, uint64_t>> files;
        uint64_t at;
    };
    const std::vector<Case> cases = {
        {"a byte two terabytes into the table", {{"contact1.dbf", size}}, uint64_t{1} << 41},
        {"a first length of two terabytes",
         {{"contact1.dbf", uint64_t{1} << 41}},
         uint64_t{1} << 40},
        {"a piece whose end wraps past 2^64",
         {{"contact1.dbf", ~uint64_t{0} - 1}},
         ~uint64_t{0} - 2},
        {"a piece just past the table's end", {{"contact1.dbf", size + 7}}, size + 1},
        {"the index listed as a file the batch made", {{"contact1.cdx", ~uint64_t{0}}}, 0},
        {"the memo listed as a file the batch made",
         {{"contact1.dbf", size}, {"contact1.fpt", ~uint64_t{0}}},
         0},
    };
    const fs::path pristine = dir_ / "pristine";
    fs::copy(work_, pristine, fs::copy_options::recursive);
    for (const Case& c : cases) {
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE(c.what + (readOnly ? ", read-only" : ", for writing"));
            fs::remove_all(work_);
            fs::copy(pristine, work_, fs::copy_options::recursive);
            const std::string journal = journalBytes("", c.files, "PLANTED", c.at);
            testing::writeBytes(journalPath(table_), journal);
            logged().clear();
            const auto outside = snapshot(outside_), folder = snapshot(work_);
            EXPECT_EQ(openAndRead(readOnly), "");
            // Before the folder is read whole: a table grown by terabytes is not.
            ASSERT_LE(fs::file_size(table_), size);
            EXPECT_TRUE(fs::exists(work_ / "contact1.cdx"));
            EXPECT_EQ(snapshot(outside_), outside);
            EXPECT_EQ(snapshot(work_), folder);
            EXPECT_TRUE(reported(journalPath(table_)));
            EXPECT_EQ(testing::tableState(table_), before_);
        }
    }
    // A batch's mark listing a journal named after the index, which lists the index as a file
    // the batch made: the index stays, and that journal is reported.
    fs::remove_all(work_);
    fs::copy(pristine, work_, fs::copy_options::recursive);
    const std::string index = testing::readBytes(work_ / "contact1.cdx");
    testing::writeBytes(journalPath(table_), journalBytes("~batch1-2.mrk", {{"contact1.dbf", size}},
                                                          testing::readBytes(table_).substr(0, 7)));
    testing::writeBytes(work_ / "contact1.cdx.jnl",
                        journalBytes("~batch1-2.mrk", {{"contact1.cdx", ~uint64_t{0}}}, ""));
    testing::writeBytes(work_ / "~batch1-2.mrk", "contact1.jnl\ncontact1.cdx.jnl\n");
    EXPECT_EQ(openAndRead(false), "");
    EXPECT_EQ(testing::readBytes(work_ / "contact1.cdx"), index);
    EXPECT_TRUE(reported(work_ / "contact1.cdx.jnl"));
    EXPECT_EQ(testing::tableState(table_), before_);
}

// Makes every removal of a file in this process do nothing and say it was done: a link planted
// under a name is back the moment it is removed, as it is for someone who may write the folder
// and plants it again each time. False when the system refuses the filter.
bool removalsComeBack() {
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_unlink
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlink, 2, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlinkat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
    };
#ifndef __NR_unlink
    filter[1].jt = 1;
#endif
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// How a batch over `table` begun in a child process ends, after `prepare` (10 when that
// fails): 0 when it is refused as one whose journal cannot be made (kGenCreate, the journal
// named), 11 when it begins, 12 on another failure; -1 when the child did not end by itself.
int batchInAChild(const fs::path& table, bool (*prepare)() = nullptr) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (prepare && !prepare()) ::_exit(10);
        try {
            WorkArea w;
            w.open(table, false, false);
            WriteBatch b({&w});
            ::_exit(11);
        } catch (const rt::RuntimeError& e) {
            ::_exit(e.info().genCode == kGenCreate && e.info().fileName == journalPath(table) ? 0
                                                                                              : 12);
        }
    }
    int status = -1;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A link at the journal's name that is there again each time it goes: the batch gives up and
// fails, where it went on removing it for ever, and nothing it leads to is written.
TEST_F(RecoveryFilesTest, AJournalsNameThatKeepsBeingALinkEndsTheBatch) {
    fs::create_symlink(outside_ / "victim.txt", journalPath(table_));
    const auto outside = snapshot(outside_);
    testsupport::HangGuard guard(120);
    EXPECT_EQ(batchInAChild(table_, removalsComeBack), 0);
    EXPECT_EQ(snapshot(outside_), outside);
    EXPECT_TRUE(fs::is_symlink(journalPath(table_)));
    EXPECT_EQ(testing::tableState(table_), before_);
}

// A pipe planted at the journal's name: the batch is refused at once as one whose journal
// cannot be made, never waiting on the pipe, and the pipe and the table stay as they were.
TEST_F(RecoveryFilesTest, APipeAtTheJournalsNameEndsTheBatchWithoutWaiting) {
    ASSERT_EQ(::mkfifo(journalPath(table_).c_str(), 0666), 0);
    testsupport::HangGuard guard(120);
    EXPECT_EQ(batchInAChild(table_), 0);
    EXPECT_EQ(fs::symlink_status(journalPath(table_)).type(), fs::file_type::fifo);
    EXPECT_EQ(testing::tableState(table_), before_);
}

}  // namespace
}  // namespace dbf
