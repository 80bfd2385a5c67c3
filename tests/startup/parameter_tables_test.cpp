/*
 * Checks the parameter tables on disk: their format, how a save replaces the old file, and when a
 * save is refused. Entries are encoded into records, written through a ParamTable or PargenTable,
 * and read back by a fresh object or by an independent dBASE reader. A table object has to read
 * successfully before it may write, since a save replaces the whole content. The new content is
 * prepared as ~Param.dbf beside the old table, which stays valid until the replacement.
 */
#include "startup/parameter_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "data/jtable.h"
#include "data/tables/table_groups.h"
#include "parameter_test_support.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "tests/support/byte_files.h"

namespace startup {
namespace {

namespace fs = std::filesystem;
using parameter_records::Entry;

std::string readFile(const fs::path& file) {
    return testsupport::readBytes(file);
}

// What an independent reader sees in a table: its fields, then one line per record.
std::string dbfreadDump(const fs::path& table) {
    // Strict decoding makes a byte outside the code page an error, and 2>&1 brings Python's errors
    // into the output, so a failed dump shows up in the comparison.
    const std::string command =
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "t=dbfread.DBF(sys.argv[1],encoding='cp1252',char_decode_errors='strict')\n"
        "print(' '.join('%s:%s:%d'%(f.name,f.type,f.length) for f in t.fields))\n"
        "[print('%s|%s|%s'%(r['ETIQUETA'],r['TEXTO'],r['MAS'])) for r in t]\" '" +
        table.string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        // Appends by count, since a read may fill only part of the buffer; zero ends the loop.
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class ParameterTablesTest : public InstallationTest {
  protected:
    fs::path paramFile() const { return companyDir() / "Param.dbf"; }
    static std::shared_ptr<ParamTable> companyTable() {
        return std::make_shared<ParamTable>([] { return std::string(); });
    }
    // Stores the entries through a table that has been read, as a store does.
    void save(const std::vector<Entry>& entries) {
        auto table = companyTable();
        // Also unlocks the write that follows. In a helper, ASSERT_TRUE leaves only the helper, so
        // the calling test goes on.
        ASSERT_TRUE(table->readRecords());
        table->writeRecords(parameter_records::encodeAll(entries));
    }
    std::vector<Entry> load() {
        // An unreadable layout comes out as an empty list here, so tests that need the difference
        // call readRecords themselves.
        auto records = companyTable()->readRecords();
        return records ? parameter_records::decode(*records) : std::vector<Entry>{};
    }
};

TEST_F(ParameterTablesTest, WrittenTableReadsBackWithDbfread) {
    // The second value has 66 bytes, which puts the Ñ first in the continuation record.
    save({{"EN_EUROS", "E"}, {"GOLDMINECLIENTES", std::string(64, 'x') + "\xD1y"}});
    EXPECT_EQ(dbfreadDump(paramFile()),
              "ETIQUETA:C:20 TEXTO:C:64 MAS:L:1\n"
              "EN_EUROS|E|False\n"
              "GOLDMINECLIENTES|" +
                  std::string(64, 'x') +
                  "|True\n"
                  "GOLDMINECLIENTES|\xC3\x91y|False\n");  // dbfread prints the Ñ in UTF-8
}

TEST_F(ParameterTablesTest, MissingTableReadsEmptyAndIsCreatedOnSave) {
    // A missing table counts as read and empty, not as a failure, so the save after it is allowed.
    EXPECT_TRUE(load().empty());
    save({{"PGC", "2008"}});
    EXPECT_EQ(load(), (std::vector<Entry>{{"PGC", "2008"}}));
}

// A table whose save is cut off at a chosen moment.
class FailingParamTable : public ParamTable {
  public:
    // Throws from hooks that writeRecords calls on its way, which lets a test stop a save at a
    // known point.
    FailingParamTable(size_t failAfterRecord, bool failBeforeReplace)
        : ParamTable([] { return std::string(); }),
          failAfterRecord_(failAfterRecord),
          failBeforeReplace_(failBeforeReplace) {}

  protected:
    void recordWritten(size_t n) override {
        if (n == failAfterRecord_) throw std::runtime_error("disk full");
    }
    void beforeReplace() override {
        if (failBeforeReplace_) throw std::runtime_error("power cut");
    }

  private:
    size_t failAfterRecord_;
    bool failBeforeReplace_;
};

TEST_F(ParameterTablesTest, InterruptedSaveLeavesTheOldParameters) {
    struct Case {
        size_t failAfterRecord;
        bool failBeforeReplace;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{0, true}}) {
        const std::vector<Entry> old = {{"A", "uno"}, {"B", "dos"}, {"C", "tres"}};
        // Puts the old values back for each case. It also shows that an interrupted save does not
        // block the next one.
        save(old);
        FailingParamTable table(c.failAfterRecord, c.failBeforeReplace);
        ASSERT_TRUE(table.readRecords());
        EXPECT_THROW(table.writeRecords(parameter_records::encodeAll(
                         {{"A", "nuevo"}, {"B", "nuevo"}, {"C", "nuevo"}})),
                     std::runtime_error);
        // A new table object reads the file, so this is what the next program start would see.
        EXPECT_EQ(load(), old) << c.failAfterRecord;
        EXPECT_FALSE(fs::exists(companyDir() / "~Param.dbf")) << c.failAfterRecord;
    }
}

TEST_F(ParameterTablesTest, LeftoverOfACrashedSaveDoesNotStopTheNextOne) {
    save({{"A", "uno"}});
    // After a real crash no cleanup runs, so the next save must replace this file without trying
    // to read it.
    testsupport::writeBytes(companyDir() / "~Param.dbf", "half a table");
    save({{"A", "dos"}});
    EXPECT_EQ(load(), (std::vector<Entry>{{"A", "dos"}}));
}

TEST_F(ParameterTablesTest, SaveIsRefusedUnlessTheTableWasRead) {
    save({{"A", "uno"}});
    const std::string before = readFile(paramFile());

    auto unread = companyTable();
    // The table on disk is good, but this object has not read it. Writing its empty list would
    // erase the stored entry.
    EXPECT_THROW(unread->writeRecords({}), rt::RuntimeError);

    // A damaged table cannot be read: the store stays empty, and its save must not replace
    // what it could not see.
    testsupport::writeBytes(paramFile(), "not a table at all");
    const std::string damaged = readFile(paramFile());
    auto table = companyTable();
    // Damage raises an error, unlike an old layout, which returns no value.
    EXPECT_ANY_THROW(table->readRecords());
    EXPECT_THROW(table->writeRecords({}), rt::RuntimeError);
    EXPECT_EQ(readFile(paramFile()), damaged);
    // Makes sure the damage changed the file, or the check above would prove nothing.
    EXPECT_NE(before, damaged);
}

TEST_F(ParameterTablesTest, SaveKeepsTheTableStructureAndIndex) {
    std::vector<dbf::FieldDef> structure =
        data::engineStructure(data::tables::kParameterTableFields);
    // A field the parameter code does not know; a save that rebuilt the table from its own field
    // list would lose it.
    structure.push_back({"OTRO", 'C', 10, 0});
    dbf::WorkArea::create(paramFile(), structure);
    {
        dbf::WorkArea t;
        t.open(paramFile(), false, false);
        t.createOrder("ETIQUETA", "ETIQUETA");
        t.close();
    }
    // Deliberately not in key order, so index order (A, B) and record order (B, A) can be told
    // apart.
    save({{"B", "dos"}, {"A", "uno"}});

    dbf::WorkArea t;
    t.open(paramFile(), false, true);
    EXPECT_EQ(t.dbStruct(), structure);
    ASSERT_EQ(t.orderCount(), 1);
    EXPECT_EQ(t.orderName(1), "ETIQUETA");
    t.goTop();  // in key order
    // The field is padded to 20 characters, so only the first is compared.
    EXPECT_EQ(rt::asText(t.fieldGet("ETIQUETA")).substr(0, 1), "A");
    t.close();
    // Loading follows the record order, not the index, so saving does not reshuffle the entries.
    EXPECT_EQ(load(), (std::vector<Entry>{{"B", "dos"}, {"A", "uno"}}));
}

TEST_F(ParameterTablesTest, GeneralTableOfTheOldLayoutIsLeftForTheUpdateProgram) {
    const fs::path pargen = root_ / "Comun" / "Pargen.dbf";
    // The field names differ from ETIQUETA, TEXTO and MAS, which is what makes this an old layout.
    dbf::WorkArea::create(pargen, {{"CLAVE", 'C', 20, 0}, {"VALOR", 'C', 64, 0}});
    const std::string before = readFile(pargen);

    BASEPARAMETROS store(0, "_G", std::make_shared<PargenTable>());
    EXPECT_FALSE(store.LEERCOMANDOS());
    EXPECT_TRUE(store.ACOMANDOS().empty());
    // Reading is not free of side effects: on an old layout it leaves this file in the common
    // folder.
    EXPECT_EQ(readFile(root_ / "Comun" / "actualiza.dat"), "XX");
    store.ESCRIBIRCOMANDO("SIGLO", "S");
    EXPECT_FALSE(store.GRABARCOMANDOS());
    EXPECT_EQ(readFile(pargen), before);
}

TEST_F(ParameterTablesTest, GeneralTableIsFoundWhateverTheCaseOfItsName) {
    BASEPARAMETROS writer(0, "_G", std::make_shared<PargenTable>());
    // Needed although no table exists yet, because a save without a read is refused.
    ASSERT_TRUE(writer.LEERCOMANDOS());
    writer.ESCRIBIRCOMANDO("siglo", "S");
    ASSERT_TRUE(writer.GRABARCOMANDOS());
    // On a case-sensitive file system the old spelling no longer opens anything, so the name has
    // to be searched for in the folder.
    fs::rename(root_ / "Comun" / "Pargen.dbf", root_ / "Comun" / "PARGEN.DBF");

    // A new table object, so no path remembered from the writer can help.
    BASEPARAMETROS reader(0, "_G", std::make_shared<PargenTable>());
    ASSERT_TRUE(reader.LEERCOMANDOS());
    EXPECT_EQ(reader.VALORCOMANDO("SIGLO"), "S");
}

}  // namespace
}  // namespace startup
