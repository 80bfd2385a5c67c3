// The work area over real files: structure and bytes of new tables, values and their blanks,
// widths, navigation with the phantom record, deleted records, filters, zap and pack.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <set>

#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/test_names.h"

namespace dbf {
namespace {

using testing::readBytes;
using testing::TableTest;
using testing::writeBytes;

// The six widths add up to 54, so with the deletion flag a record takes 55 bytes, and the header
// takes 32 + 32 * 6 + 1 = 225. Several tests below have 55, 45 and 6 written into their offsets,
// so changing a field here means changing them too. The memo field NOTAS is why a .FPT file
// appears beside the table.
const std::vector<FieldDef> kContacts = {
    {"NOMBRE", 'C', 20, 0}, {"IMPORTE", 'N', 10, 2}, {"NUMERO", 'N', 5, 0},
    {"FECHA", 'D', 8, 0},   {"ACTIVO", 'L', 1, 0},   {"NOTAS", 'M', 10, 0},
};

class WorkAreaTest : public TableTest {
  protected:
    std::filesystem::path makeTable(const std::vector<FieldDef>& st = kContacts) {
        auto p = file("CLIENTES.DBF");
        WorkArea::create(p, st);
        return p;
    }
    // Appends records named by the given texts; every second one is marked deleted.
    void fill(WorkArea& w, const std::vector<std::string>& names, bool deleteEven = false) {
        // The index counts from zero, so an odd i is an even record: five names with deleteEven
        // mark records 2 and 4. On a table that was empty, NUMERO ends up equal to the record
        // number.
        for (size_t i = 0; i < names.size(); ++i) {
            w.append();
            w.fieldPut("NOMBRE", names[i]);
            w.fieldPut("NUMERO", static_cast<int>(i + 1));
            if (deleteEven && i % 2 == 1) w.deleteRecord();
        }
        w.commit();
    }
    // Walks with goTop and skip, so it sees what the deleted setting and the filter let through at
    // that moment. Names are cut to two characters because the field comes back blank-filled to
    // 20. The work area is left at end of file.
    std::vector<std::string> visibleNames(WorkArea& w) {
        std::vector<std::string> out;
        for (w.goTop(); !w.eof(); w.skip())
            out.push_back(rt::Value(w.fieldGet("NOMBRE")).asString().substr(0, 2));
        return out;
    }
};

TEST_F(WorkAreaTest, NewTableHeaderIsFoxProWithMemoAndAnsiMark) {
    auto p = makeTable();
    std::string b = readBytes(p);
    const size_t headerLength = 32 + 32 * kContacts.size() + 1;
    // With no records yet, the header is followed by nothing but the 0x1A end mark: 225 + 1 bytes.
    ASSERT_EQ(b.size(), headerLength + 1);
    EXPECT_EQ(static_cast<uint8_t>(b[0]), 0xF5);
    EXPECT_EQ(b.substr(4, 4), std::string(4, '\0'));
    // The header length is stored low byte first: 225 sits whole in byte 8 and byte 9 is zero.
    EXPECT_EQ(static_cast<uint8_t>(b[8]) | static_cast<uint8_t>(b[9]) << 8, headerLength);
    // The leading 1 is the deletion flag, which counts in the record length though no field
    // describes it.
    EXPECT_EQ(static_cast<uint8_t>(b[10]), 1 + 20 + 10 + 5 + 8 + 1 + 10);
    EXPECT_EQ(static_cast<uint8_t>(b[29]), 0x03);
    // The length is given because the text holds a NUL, at which a plain literal would be cut to
    // six characters.
    EXPECT_EQ(b.substr(32, 7), std::string("NOMBRE\0", 7));
    EXPECT_EQ(b[32 + 11], 'C');
    EXPECT_EQ(static_cast<uint8_t>(b[64 + 16]), 10);  // IMPORTE width
    EXPECT_EQ(static_cast<uint8_t>(b[64 + 17]), 2);   // and decimals
    EXPECT_EQ(static_cast<uint8_t>(b[headerLength - 1]), 0x0D);
    EXPECT_EQ(static_cast<uint8_t>(b.back()), 0x1A);
    std::string fpt = readBytes(file("CLIENTES.FPT"));
    ASSERT_EQ(fpt.size(), 512u);
    // FPT numbers are stored high byte first: next free block 8, block size 0x40 = 64. Since 8 *
    // 64 = 512, the first memo goes right after the header.
    EXPECT_EQ(fpt.substr(0, 8), std::string("\0\0\0\x08\0\0\0\x40", 8));

    // Without a memo field the signature byte is the plain 0x03 and no memo file is made.
    WorkArea::create(file("plain.dbf"), {{"A", 'C', 3, 0}});
    EXPECT_EQ(static_cast<uint8_t>(readBytes(file("plain.dbf"))[0]), 0x03);
    EXPECT_FALSE(std::filesystem::exists(file("plain.fpt")));
}

TEST_F(WorkAreaTest, ValuesRoundTripThroughTheFile) {
    auto p = makeTable();
    {
        WorkArea w;
        w.open(p);
        w.append();
        // The literal is in pieces because a hex escape swallows every hex digit after it: \xF1
        // followed directly by an a would be read as one longer escape.
        w.fieldPut("nombre",
                   "Pe\xF1"
                   "a \x80");  // CP1252 bytes
        // Field positions count from 1, so 2 is IMPORTE. Its two decimals make 1234.567 come back
        // as 1234.57.
        w.fieldPut(2, 1234.567);
        w.fieldPut("NUMERO", -42);
        w.fieldPut("FECHA", rt::Date::fromYmd(2024, 2, 29));
        w.fieldPut("ACTIVO", true);
        w.fieldPut("NOTAS", "l\xEDnea 1\r\nl\xEDnea 2");
        w.close();
    }
    // A second work area, opened after the first is closed, makes the values come from the file
    // and not from memory.
    WorkArea w;
    w.open(p);
    EXPECT_EQ(w.lastRec(), 1u);
    EXPECT_EQ(w.fieldGet("NOMBRE").asString(),
              "Pe\xF1"
              "a \x80" +
                  std::string(14, ' '));
    EXPECT_DOUBLE_EQ(w.fieldGet("IMPORTE").asNumber(), 1234.57);
    EXPECT_EQ(w.fieldGet("NUMERO").asInt(), -42);
    EXPECT_EQ(rt::dtos(w.fieldGet("FECHA").asDate()), "20240229");
    EXPECT_TRUE(w.fieldGet("ACTIVO").asLogical());
    EXPECT_EQ(w.fieldGet("NOTAS").asString(), "l\xEDnea 1\r\nl\xEDnea 2");
    std::string b = readBytes(p);
    const size_t rec = 32 + 32 * 6 + 1;
    // The first 45 bytes of the record are the flag (blank, not deleted) and the five fields
    // before the memo: text filled on the right, numbers on the left, the date as YYYYMMDD.
    EXPECT_EQ(b.substr(rec, 1 + 20 + 10 + 5 + 8 + 1),
              " Pe\xF1"
              "a \x80" +
                  std::string(14, ' ') + "   1234.57  -4220240229T");
    // Offset 45 is where NOTAS starts. The table keeps the memo's block number there as
    // right-aligned text, and the text itself is in the .FPT.
    EXPECT_EQ(b.substr(rec + 45, 10), "         8");  // first memo block after the header
}

TEST_F(WorkAreaTest, AppendedRecordHoldsTheEnginesBlanks) {
    auto p = makeTable();
    WorkArea w;
    w.open(p);
    w.append();
    w.commit();
    const size_t rec = 32 + 32 * 6 + 1;
    // A blank record is spaces throughout, the number, date, logical and memo fields included. The
    // reads below show how those spaces come back as 0, an empty date, false and an empty text.
    EXPECT_EQ(readBytes(p).substr(rec, 55), std::string(55, ' '));
    EXPECT_EQ(w.fieldGet("NOMBRE").asString(), std::string(20, ' '));
    EXPECT_EQ(w.fieldGet("IMPORTE").asNumber(), 0);
    EXPECT_TRUE(w.fieldGet("FECHA").asDate().isEmpty());
    EXPECT_FALSE(w.fieldGet("ACTIVO").asLogical());
    EXPECT_EQ(w.fieldGet("NOTAS").asString(), "");
    // Putting an empty date and an empty value must write spaces again, not zeros, so the record's
    // bytes end up as they were after the append.
    w.fieldPut("FECHA", rt::Date());
    w.fieldPut("IMPORTE", rt::Value());
    w.commit();
    EXPECT_EQ(readBytes(p).substr(rec, 55), std::string(55, ' '));
}

// One value put into a field of the given type and width. The text in stored is exactly what the
// field must hold in the file, so it has to be as long as the field.
struct WidthCase {
    char type;
    int length, decimals;
    rt::Value value;
    std::string stored;
};

class WidthTest : public WorkAreaTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(WidthTest, StoresWithinTheFieldAndLeavesTheNeighbourAlone) {
    const WidthCase& c = GetParam();
    auto p = file("w.dbf");
    WorkArea::create(p, {{"A", 'C', 2, 0}, {"X", c.type, c.length, c.decimals}, {"B", 'C', 2, 0}});
    WorkArea w;
    w.open(p);
    w.append();
    // The neighbours are written first, so a write to X that ran over either edge would damage
    // bytes already there and show in the comparison.
    w.fieldPut("A", "aa");
    w.fieldPut("B", "bb");
    w.fieldPut("X", c.value);
    w.close();
    const size_t rec = 32 + 32 * 3 + 1;
    // The 5 stands for the flag and the two-character fields on both sides of X.
    EXPECT_EQ(readBytes(p).substr(rec, 5 + c.stored.size()), " aa" + c.stored + "bb");
}

// A number that does not fit fills its field with asterisks: 1234.5 with two decimals needs the
// seven characters of 1234.50 and has six, and -123 needs four and has three. Rounding comes
// before the sign, so -0.001 is stored as 0.00 with no minus. Text is cut or blank-filled instead.
INSTANTIATE_TEST_SUITE_P(Cases, WidthTest,
                         ::testing::Values(WidthCase{'N', 5, 0, rt::Value(123456), "*****"},
                                           WidthCase{'N', 5, 0, rt::Value(12345), "12345"},
                                           WidthCase{'N', 3, 0, rt::Value(-12), "-12"},
                                           WidthCase{'N', 3, 0, rt::Value(-123), "***"},
                                           WidthCase{'N', 6, 2, rt::Value(1234.5), "******"},
                                           WidthCase{'N', 6, 2, rt::Value(-0.001), "  0.00"},
                                           WidthCase{'N', 8, 3, rt::Value(2.0005), "   2.001"},
                                           WidthCase{'C', 4, 0, rt::Value("abcdefgh"), "abcd"},
                                           WidthCase{'C', 4, 0, rt::Value("ab"), "ab  "},
                                           WidthCase{'L', 1, 0, rt::Value(false), "F"}),
                         [](const auto& info) {
                             const WidthCase& c = info.param;
                             return testnames::caseName(
                                 info.index, c.type + std::to_string(c.length) + " " +
                                                 std::to_string(c.decimals) + " stores " +
                                                 c.stored);
                         });

TEST_F(WorkAreaTest, WrongValueTypeIsAnErrorAndWritesNothing) {
    auto p = makeTable();
    WorkArea w;
    w.open(p);
    w.append();
    w.fieldPut("NOMBRE", "uno");
    try {
        w.fieldPut("IMPORTE", "12");
        FAIL() << "a text went into a numeric field";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().genCode, kGenDataType);
        // The message must name the field, so that whoever reads it knows which one was wrong.
        EXPECT_NE(e.info().description.find("IMPORTE"), std::string::npos);
    }
    EXPECT_THROW(w.fieldPut(99, 1), rt::RuntimeError);
    // A name the table lacks is refused by each call that takes a name, naming the call.
    const std::pair<const char*, std::function<void()>> byName[] = {
        {"FIELDGET", [&] { w.fieldGet("NOEXISTE"); }},
        {"FIELDPUT", [&] { w.fieldPut("NOEXISTE", rt::Value(1.0)); }},
        {"FIELDPUT", [&] { w.fieldPut("NOEXISTE", 1.005, 2); }},
    };
    for (const auto& [operation, call] : byName) {
        try {
            call();
            // ADD_FAILURE lets the loop go on to the remaining calls, where FAIL would leave the
            // test.
            ADD_FAILURE() << operation << " took a field the table lacks";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.info().genCode, kGenArgument) << operation;
            EXPECT_EQ(e.info().operation, operation);
            EXPECT_NE(e.info().description.find("NOEXISTE"), std::string::npos) << operation;
        }
    }
    // The refused text left the number as blank as the append made it.
    EXPECT_EQ(w.fieldGet("IMPORTE").asNumber(), 0);
}

TEST_F(WorkAreaTest, PhantomRecordAtEndReadsBlankAndIgnoresWrites) {
    auto p = makeTable();
    WorkArea w;
    w.open(p);
    // An empty table is at both ends at once, and its phantom record is number lastRec + 1 = 1.
    EXPECT_TRUE(w.eof());
    EXPECT_TRUE(w.bof());
    EXPECT_EQ(w.recNo(), 1);
    fill(w, {"A1", "B2"});
    w.goBottom();
    w.skip();
    EXPECT_TRUE(w.eof());
    EXPECT_EQ(w.recNo(), 3);
    EXPECT_EQ(w.fieldGet("NOMBRE").asString(), std::string(20, ' '));
    EXPECT_EQ(w.fieldGet("NUMERO").asInt(), 0);
    EXPECT_TRUE(w.fieldGet("FECHA").asDate().isEmpty());
    EXPECT_EQ(w.fieldGet("NOTAS").asString(), "");
    // Writing on the phantom record is neither an error nor an append: lastRec is still 2
    // afterwards.
    w.fieldPut("NOMBRE", "nada");
    w.skip(-1);
    EXPECT_FALSE(w.eof());
    EXPECT_EQ(w.recNo(), 2);
    EXPECT_EQ(w.lastRec(), 2u);
    // A record number past the end returns false and leaves the work area on the phantom record.
    EXPECT_FALSE(w.goTo(7));
    EXPECT_TRUE(w.eof());
}

TEST_F(WorkAreaTest, SkipMovesAndStopsAtBothEnds) {
    auto p = makeTable();
    WorkArea w;
    w.open(p);
    fill(w, {"A1", "B2", "C3", "D4"});
    w.goTop();
    w.skip(2);
    EXPECT_EQ(w.recNo(), 3);
    w.skip(0);
    EXPECT_EQ(w.recNo(), 3);
    EXPECT_FALSE(w.bof());
    // From record 3 this would go to -2. The move stops on record 1 and turns bof on, since there
    // is no phantom record before the first one.
    w.skip(-5);
    EXPECT_TRUE(w.bof());
    EXPECT_EQ(w.recNo(), 1);
    w.skip(10);
    EXPECT_TRUE(w.eof());
    EXPECT_EQ(w.recNo(), 5);
    // The phantom record counts as a position when moving back: from 5, two steps reach 3.
    w.skip(-2);
    EXPECT_EQ(w.recNo(), 3);
}

TEST_F(WorkAreaTest, DeletedSettingHidesDeletedRecords) {
    auto p = makeTable();
    WorkArea w;
    w.open(p);
    fill(w, {"A1", "B2", "C3", "D4", "E5"}, true);
    // The setting is global and takes effect on a table already open: the same work area shows
    // three records here and five once it is off, with no reopening.
    rt::settings().deleted = true;
    EXPECT_EQ(visibleNames(w), (std::vector<std::string>{"A1", "C3", "E5"}));
    EXPECT_EQ(w.count(), 3u);
    w.goBottom();
    // From record 5 one step back passes over the deleted record 4 and lands on 3.
    w.skip(-1);
    EXPECT_EQ(w.recNo(), 3);
    EXPECT_TRUE(w.goTo(2));  // a record number reaches a hidden record all the same
    EXPECT_TRUE(w.deleted());
    w.recall();
    EXPECT_EQ(w.count(), 4u);
    rt::settings().deleted = false;
    EXPECT_EQ(w.count(), 5u);
    EXPECT_EQ(visibleNames(w).size(), 5u);
}

TEST_F(WorkAreaTest, FilterHidesRecordsAndCounts) {
    auto p = file("contact1.dbf");
    WorkArea::create(p, {{"EXT4", 'C', 1, 0}, {"NOMBRE", 'C', 20, 0}, {"NUMERO", 'N', 5, 0}});
    WorkArea w;
    w.open(p);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"X", "A1"}, {"", "B2"}, {"x", "C3"}, {"Y", "D4"}, {"X", "E5"}};
    for (auto& [mark, name] : rows) {
        w.append();
        w.fieldPut("EXT4", mark);
        w.fieldPut("NOMBRE", name);
    }
    w.setFilter("EXT4='X'.or.EXT4='x'");
    EXPECT_EQ(w.filter(), "EXT4='X'.or.EXT4='x'");
    EXPECT_EQ(visibleNames(w), (std::vector<std::string>{"A1", "C3", "E5"}));
    EXPECT_EQ(w.count(), 3u);
    w.goTop();
    w.skip();
    // keyNo gives the place among the records the filter shows: C3 is record 3 of the table but
    // the second visible one.
    EXPECT_EQ(w.keyNo(), 2u);
    w.clearFilter();
    EXPECT_EQ(w.count(), 5u);
    // A condition that does not parse is refused when it is set, not later during a walk.
    EXPECT_THROW(w.setFilter("EXT4 = = 'X'"), rt::RuntimeError);
}

TEST_F(WorkAreaTest, PackDropsDeletedRecordsAndTheirMemos) {
    auto p = makeTable();
    {
        WorkArea w;
        w.open(p);
        for (int i = 1; i <= 6; ++i) {
            w.append();
            w.fieldPut("NOMBRE", "N" + std::to_string(i));
            // Record i gets the letter i places after a, so records 1, 3 and 5, the ones that
            // stay, hold b, d and f.
            w.fieldPut("NOTAS", std::string(300, static_cast<char>('a' + i)));
            if (i % 2 == 0) w.deleteRecord();
        }
        w.commit();
        const auto memoBefore = std::filesystem::file_size(file("CLIENTES.FPT"));
        w.pack();
        EXPECT_LT(std::filesystem::file_size(file("CLIENTES.FPT")), memoBefore);
        EXPECT_EQ(w.lastRec(), 3u);
        w.close();
    }
    WorkArea w;
    w.open(p);
    // With deleted records visible, one that survived the pack would turn up in the walk instead
    // of being hidden by the setting.
    rt::settings().deleted = false;
    std::vector<std::string> memos;
    for (w.goTop(); !w.eof(); w.skip()) {
        EXPECT_FALSE(w.deleted());
        memos.push_back(w.fieldGet("NOTAS").asString());
    }
    EXPECT_EQ(memos, (std::vector<std::string>{std::string(300, 'b'), std::string(300, 'd'),
                                               std::string(300, 'f')}));
    // Header, three records of 55 bytes and the end mark: 225 + 165 + 1 = 391.
    EXPECT_EQ(std::filesystem::file_size(p), 32 + 32 * 6 + 1 + 3 * 55 + 1u);
    EXPECT_FALSE(std::filesystem::exists(file("CLIENTES.DBF.new~")));
}

TEST_F(WorkAreaTest, AMemoFileShorterThanItsHeaderSaysIsRefused) {
    auto p = makeTable();
    {
        WorkArea w;
        w.open(p);
        for (int i = 1; i <= 3; ++i) {
            w.append();
            w.fieldPut("NOTAS", std::string(300, static_cast<char>('a' + i)));
        }
        w.close();
    }
    const std::string whole = readBytes(file("CLIENTES.FPT"));
    struct Case {
        size_t keep;
        bool refused;
    };
    // 100 bytes: not even the header; one block short: the last memo is gone. The last block
    // is not padded by every writer, so a file ending inside it is whole.
    const Case cases[] = {{100, true}, {whole.size() - 320, true}, {whole.size() - 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        writeBytes(file("CLIENTES.FPT"), whole.substr(0, c.keep));
        WorkArea w;
        if (!c.refused) {
            EXPECT_NO_THROW(w.open(p));
            continue;
        }
        try {
            w.open(p);
            ADD_FAILURE() << "opened";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.info().genCode, kGenCorruption);
            EXPECT_NE(e.info().description.find("m\xE1s corto"), std::string::npos);
        }
        // A refused open must leave the damaged file as it found it, so that nothing more is lost.
        EXPECT_EQ(readBytes(file("CLIENTES.FPT")), whole.substr(0, c.keep));
    }
}

TEST_F(WorkAreaTest, ZapEmptiesTableAndMemo) {
    auto p = makeTable();
    WorkArea w;
    w.open(p);
    fill(w, {"A1", "B2"});
    w.goTop();
    w.fieldPut("NOTAS", "texto");
    w.zap();
    EXPECT_EQ(w.lastRec(), 0u);
    EXPECT_TRUE(w.eof());
    // What remains is the header and the end mark. The memo file likewise goes back to its
    // 512-byte header.
    EXPECT_EQ(std::filesystem::file_size(p), 32 + 32 * 6 + 1 + 1u);
    EXPECT_EQ(std::filesystem::file_size(file("CLIENTES.FPT")), 512u);
    w.append();
    w.fieldPut("NOTAS", "otra");
    w.close();
    w.open(p);
    // Opening leaves the work area on the first record, so the read needs no goTop.
    EXPECT_EQ(w.fieldGet("NOTAS").asString(), "otra");
}

TEST_F(WorkAreaTest, PackAndZapNeedExclusiveUse) {
    auto p = makeTable();
    WorkArea w;
    // The second argument opens the table shared, which is what makes both calls fail.
    w.open(p, true);
    try {
        w.zap();
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().genCode, kGenShared);
    }
    EXPECT_THROW(w.pack(), rt::RuntimeError);
}

// A commit puts the memo and the index on the disk with the table: a table synced alone could
// come back after a power cut pointing at memo blocks or keys that never got there. A file the
// commit wrote nothing to since it was last synced is left alone: each sync is a disk flush.
TEST_F(WorkAreaTest, CommitSyncsEveryFileItWroteTo) {
    struct SyncLog : FaultLayer {
        std::set<std::string> synced;
        size_t before(FileChange change, const std::filesystem::path& f, uint64_t, size_t n,
                      uint64_t) override {
            std::string ext = f.extension().string();
            // The table's extension is in capitals on disk, so case is evened out before the names
            // are compared.
            for (char& c : ext)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (change == FileChange::Sync) synced.insert(ext);
            return n;
        }
    };
    const auto p = makeTable();
    {
        WorkArea w;
        w.open(p, false);
        w.createOrder("NOMBRE", "NOMBRE");
    }
    WorkArea w;
    // Opened shared, so the changes below need record locks. The index was made beforehand, in an
    // exclusive open of its own.
    w.open(p, true);
    const struct {
        const char* change;
        std::function<void()> make;
        std::set<std::string> synced;
    } cases[] = {
        {"an append with a memo",
         [&] {
             w.append();
             w.fieldPut("NOMBRE", "Ana");
             w.fieldPut("NOTAS", "una nota");
         },
         {".cdx", ".dbf", ".fpt"}},
        {"a key moved", [&] { w.fieldPut("NOMBRE", "Berta"); }, {".cdx", ".dbf"}},
        {"a field no tag holds", [&] { w.fieldPut("NUMERO", 7); }, {".dbf"}},
        {"a memo", [&] { w.fieldPut("NOTAS", "otra nota"); }, {".dbf", ".fpt"}},
        {"nothing", [] {}, {}},
    };
    // The cases share one record and depend on their order: the first appends it and the later
    // ones change it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // In the first case the table is still empty, so there is no record to lock. The unlock
        // that ends each round is why the later ones must lock again.
        if (!w.eof()) {
            ASSERT_TRUE(w.rlock());  // the append locks its own record
        }
        c.make();
        // The log goes in after the change is made, so it catches the syncs of the commit and none
        // from the change itself.
        SyncLog log;
        FaultLayer* previous = setFaultLayer(&log);
        w.commit();
        // The log is local to this round: the previous layer must be back before it is destroyed,
        // or a dangling pointer would stay installed.
        setFaultLayer(previous);
        w.unlock();
        EXPECT_EQ(log.synced, c.synced);
    }
}

TEST_F(WorkAreaTest, MemoRewriteReusesBlocksWhenItFits) {
    auto p = makeTable();
    WorkArea w;
    w.open(p);
    w.append();
    w.fieldPut("NOTAS", std::string(100, 'x'));
    w.commit();
    const auto size = std::filesystem::file_size(file("CLIENTES.FPT"));
    // A shorter memo goes over the old one's blocks, so the file keeps its size.
    w.fieldPut("NOTAS", "corto");
    w.commit();
    EXPECT_EQ(std::filesystem::file_size(file("CLIENTES.FPT")), size);
    w.fieldPut("NOTAS", std::string(1000, 'y'));
    // No commit separates the two puts, so the long text must not come back from wherever it was
    // waiting to be written.
    w.fieldPut("NOTAS", "");
    w.skip(0);
    EXPECT_EQ(w.fieldGet("NOTAS").asString(), "");
    w.fieldPut("NOTAS", std::string(1000, 'z'));
    w.close();
    w.open(p);
    EXPECT_EQ(w.fieldGet("NOTAS").asString(), std::string(1000, 'z'));
}

// Memos waiting to be written together that meet a full disk are written once there is room
// again: every memo a record was given reads back, none empty.
class MemosOnAFullDisk : public WorkAreaTest {
  protected:
    // 400 memos of a little over 1000 characters come to some 400 KB, well above the 64 KB and the
    // 192 KB of room the two tests below give them. Fewer or shorter memos might never fill the
    // disk.
    static constexpr int kRecords = 400;
    static std::string memoOf(int r) {
        // The record number in front makes every memo different, so one written to the wrong
        // record would be noticed.
        return std::to_string(r) + std::string(1000, char('a' + r % 26));
    }
    // Appends records with memos; each one's mark tells whether its memo was taken ('1') or
    // refused ('0', so never the record's).
    static std::string appendMemos(WorkArea& w) {
        std::string taken;
        for (int r = 1; r <= kRecords; ++r) {
            // The append stays outside the try: a refused memo still leaves its record in the
            // table, so the mark at position r - 1 belongs to record r.
            w.append();
            try {
                w.fieldPut("NOTAS", memoOf(r));
                taken += '1';
            } catch (const rt::RuntimeError&) {
                taken += '0';
            }
        }
        return taken;
    }
    static void expectMemos(const std::filesystem::path& table, const std::string& taken) {
        // Without one refusal the disk never got full and the checks below would prove nothing.
        EXPECT_NE(taken.find('0'), std::string::npos) << "the disk never filled up";
        WorkArea w;
        w.open(table);
        ASSERT_EQ(w.lastRec(), uint32_t(kRecords));
        for (int r = 1; r <= kRecords; ++r) {
            w.goTo(r);
            // A refused memo must read as empty, not as part of the text.
            ASSERT_EQ(w.fieldGet("NOTAS").asString(), taken[size_t(r - 1)] == '1' ? memoOf(r) : "")
                << "record " << r;
        }
    }
};

TEST_F(MemosOnAFullDisk, AreWrittenOnceThereIsRoom) {
    auto p = makeTable();
    WorkArea w;
    w.open(p);
    std::string taken;
    {
        // The limit ends with this block while the work area lives on, so the commit after it
        // finds room for the memos still waiting.
        testing::FaultyDisk full(0, 64 * 1024);
        taken = appendMemos(w);
    }
    w.commit();
    w.close();
    expectMemos(p, taken);
}

// The same on a real file system: a tmpfs that a file fills up, removed once the memos have
// met the full disk.
TEST_F(MemosOnAFullDisk, OfARealFileSystemAreWrittenOnceThereIsRoom) {
    const std::filesystem::path disk = file("disco"), after = file("despues");
    std::filesystem::create_directory(disk);
    WorkArea::create(disk / "CLIENTES.DBF", kContacts);
    const bool mounted = testing::runOnSmallDisk(disk, 512 * 1024, after, [&] {
        // The stream is a temporary, closed at the end of the statement, so the filler is on the
        // disk before the table is opened. It leaves 512 - 320 = 192 KB.
        std::ofstream(disk / "RELLENO.BIN") << std::string(320 * 1024, 'x');
        WorkArea w;
        w.open(disk / "CLIENTES.DBF");
        const std::string taken = appendMemos(w);
        // The filler must go before the commit, which is what writes the memos that were left
        // waiting.
        std::filesystem::remove(disk / "RELLENO.BIN");
        w.commit();
        w.close();
        // The marks leave through a file, read back from the folder given as after. As it is
        // written last, finding all 400 marks in it shows that the work reached its end.
        std::ofstream(disk / "TOMADAS.TXT") << taken;
    });
    if (!mounted) GTEST_SKIP() << "this machine cannot mount a small file system";
    std::string taken;
    std::ifstream(after / "TOMADAS.TXT") >> taken;
    ASSERT_EQ(taken.size(), size_t(kRecords)) << "the work on the small disk did not end";
    expectMemos(after / "CLIENTES.DBF", taken);
}

TEST_F(WorkAreaTest, CopyToWritesVisibleRowsAndAppendFromReadsThemBack) {
    auto p = makeTable();
    WorkArea w;
    w.open(p);
    fill(w, {"A1", "B2", "C3", "D4"}, true);
    w.goTo(3);
    w.fieldPut("NOTAS", "memo de C3");
    w.copyTo(file("copia.dbf"));
    // Copying goes through the table but must leave it on the record where it was.
    EXPECT_EQ(w.recNo(), 3);
    // The zap also empties this table's memos, so the text checked below can only have come from
    // the copy's own memo file.
    w.zap();
    EXPECT_EQ(w.appendFrom(file("copia.dbf")), 2u);
    // Turned off so that a deleted record, had one been copied, would appear in the list.
    rt::settings().deleted = false;
    EXPECT_EQ(visibleNames(w), (std::vector<std::string>{"A1", "C3"}));
    w.goBottom();
    EXPECT_EQ(w.fieldGet("NOTAS").asString(), "memo de C3");
    // C3 is now record 2, but its NUMERO is still the 3 that was copied.
    EXPECT_EQ(w.fieldGet("NUMERO").asInt(), 3);
}

TEST_F(WorkAreaTest, ReadOnlyTableRefusesChanges) {
    auto p = makeTable();
    {
        WorkArea w;
        w.open(p);
        fill(w, {"A1"});
    }
    const std::string before = readBytes(p);
    WorkArea w;
    // The third argument opens the table read-only.
    w.open(p, true, true);
    EXPECT_TRUE(w.readOnly());
    EXPECT_THROW(w.fieldPut("NOMBRE", "B"), rt::RuntimeError);
    EXPECT_THROW(w.append(), rt::RuntimeError);
    EXPECT_THROW(w.deleteRecord(), rt::RuntimeError);
    w.close();
    EXPECT_EQ(readBytes(p), before);
}

TEST_F(WorkAreaTest, StructureAndNames) {
    auto p = makeTable();
    WorkArea w;
    w.open(file("CLIENTES"));  // no extension: .dbf in whatever case is there
    EXPECT_EQ(w.alias(), "CLIENTES");
    EXPECT_EQ(w.fCount(), 6);
    EXPECT_EQ(w.dbStruct(), kContacts);
    EXPECT_EQ(w.fieldPos("importe"), 2);
    // An alias in front of the name is accepted, and the line above shows that case does not
    // matter.
    EXPECT_EQ(w.fieldPos("CLIENTES->FECHA"), 4);
    EXPECT_EQ(w.fieldName(6), "NOTAS");
    EXPECT_TRUE(w.isAnsi());
}

TEST_F(WorkAreaTest, CreateRejectsBadStructures) {
    // In order: no fields, an empty name, a name of 12 characters, two names differing only in
    // case, a zero width, decimals that leave no digit before the point (5 - 4 - 1 = 0), an
    // unknown type and a name starting with a digit.
    const std::vector<std::vector<FieldDef>> bad = {
        {},
        {{"", 'C', 5, 0}},
        {{"NOMBRELARGO1", 'C', 5, 0}},
        {{"A", 'C', 5, 0}, {"a", 'C', 5, 0}},
        {{"A", 'C', 0, 0}},
        {{"A", 'N', 5, 4}},
        {{"A", 'X', 5, 0}},
        {{"1A", 'C', 5, 0}},
    };
    for (const auto& st : bad) {
        EXPECT_THROW(WorkArea::create(file("bad.dbf"), st), rt::RuntimeError);
    }
}

}  // namespace
}  // namespace dbf
