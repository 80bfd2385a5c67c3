// Names the engine creates for itself (a new table's files beside the old, the swap plan, the
// index built anew, the memo and index of a new table, the save of a shared change) planted as
// links to another folder or as pipes by whoever can write the table's: the work still gets done,
// nothing outside that folder is written, truncated or created, and the planted link never stands
// as one of the table's files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/tree_snapshot.h"

namespace dbf {
namespace {

namespace fs = std::filesystem;

enum class Planted {
    LinkToAFile,    // a link to a file outside the folder
    LinkToNothing,  // a link to a name outside the folder that is not there yet
    Pipe,           // a named pipe, which nobody ever writes
};

struct PlantedCase {
    const char* name;
    const char* planted;  // its name in the table's folder
    Planted kind;
    int records;  // what the table shows after the work through its index
    std::function<void(const fs::path& table)> work;
};

void exclusively(const fs::path& table, const std::function<void(WorkArea&)>& work) {
    WorkArea w;
    w.open(table, false, false);
    work(w);
    w.close();
}

// A shared change that moves a key saves its writes beside the index before it writes them.
void renameShared(const fs::path& table) {
    WorkArea w;
    w.open(table, true, false);
    w.goTo(2);
    ASSERT_TRUE(w.rlock());
    w.fieldPut("NOMBRE", std::string("otro nombre"));
    w.commit();
    w.close();
}

const PlantedCase kCases[] = {
    {"PackPlan", "contact.swp", Planted::LinkToAFile, 27,
     [](const fs::path& t) { exclusively(t, [](WorkArea& w) { w.pack(false); }); }},
    {"PackNewMemo", "~contact.fpt", Planted::LinkToNothing, 27,
     [](const fs::path& t) { exclusively(t, [](WorkArea& w) { w.pack(false); }); }},
    {"PackNewMemoOverAFile", "~contact.fpt", Planted::LinkToAFile, 27,
     [](const fs::path& t) { exclusively(t, [](WorkArea& w) { w.pack(false); }); }},
    {"ZapNewIndex", "~contact.cdx", Planted::LinkToNothing, 0,
     [](const fs::path& t) { exclusively(t, [](WorkArea& w) { w.zap(); }); }},
    {"ReindexNewIndex", "contact.cdx.new", Planted::LinkToAFile, 27,
     [](const fs::path& t) { exclusively(t, [](WorkArea& w) { w.reindex(); }); }},
    {"ReindexOverAPipe", "contact.cdx.new", Planted::Pipe, 27,
     [](const fs::path& t) { exclusively(t, [](WorkArea& w) { w.reindex(); }); }},
    {"PackPlanOverAPipe", "contact.swp", Planted::Pipe, 27,
     [](const fs::path& t) { exclusively(t, [](WorkArea& w) { w.pack(false); }); }},
    {"SharedChangeRedo", "contact.cdx.redo", Planted::LinkToAFile, 27, renameShared},
    {"SharedChangeRedoOverAPipe", "contact.cdx.redo", Planted::Pipe, 27, renameShared},
    {"NewTableMemo", "fresh.fpt", Planted::LinkToAFile, 27,
     [](const fs::path& t) {
         WorkArea::create(t.parent_path() / "fresh.dbf",
                          {{"NOMBRE", 'C', 20, 0}, {"NOTAS", 'M', 4, 0}});
         exclusively(t.parent_path() / "fresh.dbf", [](WorkArea& w) {
             w.append();
             w.fieldPut("NOTAS", std::string("una nota nueva"));
         });
     }},
    {"NewTableIndex", "fresh.cdx", Planted::LinkToNothing, 27,
     [](const fs::path& t) {
         WorkArea::create(t.parent_path() / "fresh.dbf", {{"NOMBRE", 'C', 20, 0}});
         exclusively(t.parent_path() / "fresh.dbf", [](WorkArea& w) {
             w.append();
             w.fieldPut("NOMBRE", std::string("uno"));
             w.createOrder("NOMBRE", "NOMBRE");
         });
     }},
};

class PlantedNamesTest : public testing::TableTest {
  protected:
    void check(const PlantedCase& c);
};

TEST_F(PlantedNamesTest, ALinkAtANameTheEngineMakesLeadsNothingOutOfTheFolder) {
    for (const PlantedCase& c : kCases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

void PlantedNamesTest::check(const PlantedCase& c) {
    const fs::path work = dir_ / c.name / "work", outside = dir_ / c.name / "outside";
    fs::create_directories(work);
    fs::create_directories(outside);
    const fs::path table = work / "contact.dbf";
    WorkArea::create(table, {{"NOMBRE", 'C', 20, 0}, {"NOTAS", 'M', 4, 0}});
    exclusively(table, [](WorkArea& w) {
        w.createOrder("NOMBRE", "NOMBRE");
        for (int i = 1; i <= 40; ++i) {
            w.append();
            w.fieldPut("NOMBRE", "cliente " + std::to_string(i));
            w.fieldPut("NOTAS", "nota " + std::to_string(i));
            if (i % 3 == 0) w.deleteRecord();
        }
    });
    testing::writeBytes(outside / "victim.txt", "lo que otro guarda fuera de la carpeta");
    if (c.kind == Planted::Pipe)
        ASSERT_EQ(::mkfifo((work / c.planted).c_str(), 0666), 0);
    else
        fs::create_symlink(outside / (c.kind == Planted::LinkToAFile ? "victim.txt" : "nuevo"),
                           work / c.planted);
    const auto before = testsupport::treeSnapshot(outside);

    EXPECT_NO_THROW(c.work(table));

    const auto after = testsupport::treeSnapshot(outside);
    EXPECT_EQ(after.size(), before.size()) << "a file was made outside the folder";
    EXPECT_TRUE(after == before) << "a file outside the folder was written";
    for (const auto& e : fs::directory_iterator(work))
        EXPECT_FALSE(fs::is_symlink(e.symlink_status()) && e.path().filename() != c.planted &&
                     fs::read_symlink(e.path()).parent_path() == outside)
            << e.path().filename() << " became a link out of the folder";
    // The work was done: the table reads whole through its index.
    WorkArea w;
    w.open(table, false, true);
    w.setOrder(1);
    int read = 0;
    for (w.goTop(); !w.eof(); w.skip())
        ++read;
    EXPECT_EQ(read, c.records);
}

// A table's own files planted as pipes in its folder (by anyone who can write there): opening
// the table, to read only or to share, is refused at once with the pipe's file named, never
// waiting for a writer; the pipe stays.
TEST_F(PlantedNamesTest, ATablesFilesPlantedAsPipesAreRefusedWithoutWaiting) {
    for (const char* planted : {"contact.dbf", "contact.fpt", "contact.cdx"}) {
        SCOPED_TRACE(planted);
        const fs::path work = dir_ / planted;
        fs::create_directories(work);
        const fs::path table = work / "contact.dbf";
        WorkArea::create(table, {{"NOMBRE", 'C', 20, 0}, {"NOTAS", 'M', 4, 0}});
        exclusively(table, [](WorkArea& w) {
            w.createOrder("NOMBRE", "NOMBRE");
            w.append();
            w.fieldPut("NOTAS", std::string("una nota"));
        });
        fs::remove(work / planted);
        ASSERT_EQ(::mkfifo((work / planted).c_str(), 0666), 0);
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE(readOnly ? "read only" : "shared");
            WorkArea w;
            try {
                w.open(table, true, readOnly);
                ADD_FAILURE() << "the table opened";
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(fs::path(e.info().fileName).filename(), planted) << e.what();
            }
        }
        EXPECT_EQ(fs::symlink_status(work / planted).type(), fs::file_type::fifo);
    }
}

}  // namespace
}  // namespace dbf
