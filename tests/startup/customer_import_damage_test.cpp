// Damaged or cut-off contact files, and a company index naming records the table does not
// have, are refused with a message naming the file, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/dbf/index.h"
#include "platform/gui/error_handler.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "tests/fixtures/goldmine.h"
#include "tests/platform/dbf/mdx_fixture.h"
#include "tests/startup/company_fixture.h"

namespace {

namespace fs = std::filesystem;

using Entries = std::vector<dbf::IndexEntry>;

// Each test starts from a company with three customers and a sound set of contact files, damages
// one side, runs the import and compares the company's files byte for byte.
class CustomerImportDamage : public startup::testing::CompanyTest {
  protected:
    void SetUp() override {
        CompanyTest::SetUp();
        for (int i = 1; i <= 3; ++i)
            addCustomer(i, "Cliente " + std::to_string(i), "");
        // The tables are closed so that the customers are in the files before a test reads or
        // damages them.
        data::GSERVIDORES->CERRAR();
        files_ = fixtures::writeGoldMine(root_ / "GoldMine", contacts_);
    }
    // Hides the base's version and passes the current contact1 path, taken from files_ at the
    // call, so it follows files written anew.
    startup::ImportResult runImport() { return CompanyTest::runImport(files_.contact1); }
    // Data, memo and index files are joined into one string, so a write to any of the five shows
    // in a single comparison.
    std::string companyBytes() {
        std::string all;
        for (const char* f :
             {"Clientes.dbf", "Clientes.fpt", "Clientes.cdx", "Cuentas.dbf", "Cuentas.cdx"})
            all += dbf::testing::readBytes(companyDir() / f);
        return all;
    }
    // The ACCOUNTNO entries of a contact file as the contact manager writes them.
    Entries accountEntries(bool companions) const {
        Entries out;
        uint32_t rec = 0;
        for (const fixtures::Contact& c : contacts_) {
            // Contacts without a companion are skipped before the number goes up, because contact2
            // numbers its own records without gaps: if the second contact has none, the third
            // one's companion is record 2.
            if (companions && !c.companion) continue;
            out.push_back({dbf::encodeCharKey(c.accountNo, 20), ++rec});
        }
        return out;
    }
    // Rewrites contact1.mdx with these ACCOUNTNO entries and COMPANY keys upper-cased by
    // `upper`.
    void writeContact1Index(const Entries& byAccount,
                            const std::function<std::string(const std::string&)>& upper) {
        // The ACCOUNTNO entries are used as given, damage included, while the COMPANY entries are
        // built here for all contacts. A test thus varies one thing and the other stays whole.
        Entries byCompany;
        uint32_t rec = 0;
        for (const fixtures::Contact& c : contacts_)
            byCompany.push_back({dbf::encodeCharKey(upper(c.company), 40), ++rec});
        // The lengths 20 and 40 must agree with those the keys were encoded with.
        dbf::testing::writeMdx(root_ / "GoldMine" / "contact1.mdx",
                               {{"ACCOUNTNO", "ACCOUNTNO", 'C', byAccount, false, "", 20},
                                {"COMPANY", "UPPER(COMPANY)", 'C', byCompany, false, "", 40}},
                               files_.contact1);
    }
    void writeContact2Index(const Entries& byAccount) {
        dbf::testing::writeMdx(root_ / "GoldMine" / "contact2.mdx",
                               {{"ACCOUNTNO", "ACCOUNTNO", 'C', byAccount, false, "", 20}},
                               files_.contact2);
    }
    // The header's record count, as another program may leave it after a failed write.
    static void countRecords(const fs::path& file, uint32_t count) {
        // A .dbf header keeps its record count in bytes 4 to 7, lowest byte first: 1000 is written
        // as E8 03 00 00. The records themselves are not touched.
        std::string bytes = dbf::testing::readBytes(file);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<char>(count >> (8 * i));
        dbf::testing::writeBytes(file, bytes);
    }
    static void cutInHalf(const fs::path& file) {
        std::string bytes = dbf::testing::readBytes(file);
        // The header stays and still counts the records cut off. The file must be longer than 200
        // bytes, or half plus 100 would make it grow.
        bytes.resize(bytes.size() / 2 + 100);
        dbf::testing::writeBytes(file, bytes);
    }

    const std::vector<fixtures::Contact> contacts_ = fixtures::demoContacts();
    fixtures::GoldMineFiles files_;
};

TEST_F(CustomerImportDamage, DamagedContactFilesAreRefusedNamingTheFileAndNothingIsWritten) {
    const auto upper = [](const std::string& s) { return rt::upper(s); };
    struct Case {
        std::string what;
        std::string file;  // the file the message names
        std::function<void()> damage;
    };
    // The damage runs later, inside the loop. The lambdas capture by reference, so they work on
    // the files written for their own case.
    const std::vector<Case> cases = {
        {"contact1.dbf cut in half", "contact1.dbf", [&] { cutInHalf(files_.contact1); }},
        {"the contact1.dbf header counts more records than the file holds", "contact1.dbf",
         [&] { countRecords(files_.contact1, 1000); }},
        {"contact2.dbf cut in half", "contact2.dbf", [&] { cutInHalf(files_.contact2); }},
        {"a contact1.mdx key names a record beyond the table", "contact1.dbf",
         [&] {
             // The table has 20 records, so record 500 cannot exist.
             Entries e = accountEntries(false);
             e[3].recNo = 500;
             writeContact1Index(e, upper);
         }},
        {"a contact1.mdx key does not match its record", "contact1.dbf",
         [&] {
             // Only the key changes: its record still exists but holds another account number.
             Entries e = accountEntries(false);
             e[2].key = dbf::encodeCharKey("A9999", 20);
             writeContact1Index(e, upper);
         }},
        {"contact1.mdx lacks a key", "contact1.dbf",
         [&] {
             // The index is sound in itself and merely has one entry fewer than the table has
             // records.
             Entries e = accountEntries(false);
             e.pop_back();
             writeContact1Index(e, upper);
         }},
        {"noise over a contact1.mdx leaf", "contact1.dbf",
         [&] {
             const fs::path mdx = root_ / "GoldMine" / "contact1.mdx";
             std::string bytes = dbf::testing::readBytes(mdx);
             // The leaf is found by a key known to be in it. The noise covers 20 bytes, from 6
             // before the key's text to 13 after its start, and is the same in each run.
             const size_t at = bytes.find("A0005");
             ASSERT_NE(at, std::string::npos);
             for (size_t i = at - 6; i < at + 14; ++i)
                 bytes[i] = static_cast<char>(i * 131 + 7);
             dbf::testing::writeBytes(mdx, bytes);
         }},
        {"a contact2.mdx key holds another record", "contact2.dbf",
         [&] {
             // Keys and record numbers are all still there, once each, so the damage shows only
             // when a key is compared with its own record.
             Entries e = accountEntries(true);
             std::swap(e[1].recNo, e[4].recNo);
             writeContact2Index(e);
         }},
        {"a contact2.mdx key twice", "contact2.dbf",
         [&] {
             // The first key is added again for the same record, so each entry matches its record
             // and only the repetition is wrong.
             Entries e = accountEntries(true);
             e.push_back(e.front());
             writeContact2Index(e);
         }},
    };
    // Taken once for all cases: the company's files are not rewritten between them, so the
    // comparison also holds from one case to the next.
    const std::string before = companyBytes();
    for (const Case& c : cases) {
        // The contact files are made anew for each case, or the damage would add up.
        fs::remove_all(root_ / "GoldMine");
        files_ = fixtures::writeGoldMine(root_ / "GoldMine", contacts_);
        c.damage();
        const startup::ImportResult result = runImport();
        EXPECT_FALSE(result.done) << c.what;
        EXPECT_NE(result.error.find(c.file), std::string::npos) << c.what << ": " << result.error;
        // Fragments of the engine's own wording, such as "shorter" and "records", which belong in
        // the log and not in the message shown.
        for (const char* english : {" holds ", " of ", "tag ", "key ", "records", "shorter"})
            EXPECT_EQ(result.error.find(english), std::string::npos)
                << c.what << ": the engine's English reaches the person: " << result.error;
        EXPECT_EQ(companyBytes(), before) << c.what;
    }
}

TEST_F(CustomerImportDamage, WhatTheCheckFoundGoesToTheErrorLogForTheDeveloper) {
    const fs::path log = root_ / "error.log";
    // The log is sent to the test's own folder and switched on before the import runs.
    gui::setErrorLogPath(log);
    rt::settings().errorLog = true;
    countRecords(files_.contact1, 1000);
    const startup::ImportResult result = runImport();
    EXPECT_FALSE(result.done);
    // The literal is split after \xF1 because the a that follows would be read as part of the
    // escape.
    EXPECT_NE(result.error.find("est\xE1 da\xF1"
                                "ado; no se ha importado ning\xFAn cliente."),
              std::string::npos)
        << result.error;
    const std::string logged = dbf::testing::readBytes(log);
    EXPECT_NE(logged.find("contact1.dbf is shorter than its header says: it holds 20 whole "
                          "records of 1000"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find(files_.contact1.string()), std::string::npos) << logged;
}

TEST_F(CustomerImportDamage, AnotherEnginesUpperCaseOfNamesIsNotDamage) {
    // Another engine upper-cases only ASCII letters in UPPER(COMPANY): "PANADERíA MUñOZ".
    writeContact1Index(accountEntries(false), [](const std::string& s) {
        // Bytes above ASCII, such as the accented letters, stay as they are, so these keys differ
        // from those rt::upper gives. The import must not take that for damage.
        std::string out = s;
        for (char& ch : out)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        return out;
    });
    const startup::ImportResult result = runImport();
    EXPECT_TRUE(result.done) << result.error;
    EXPECT_EQ(result.imported, 16);
}

TEST_F(CustomerImportDamage, AMemoFileCutShortIsRefusedAndNotWrittenInto) {
    std::string fpt = dbf::testing::readBytes(companyDir() / "Clientes.fpt");
    // An .fpt file begins with a 512-byte header, so 100 bytes do not even hold that.
    fpt.resize(100);
    dbf::testing::writeBytes(companyDir() / "Clientes.fpt", fpt);
    // Taken after the cut: the comparison shows that the import neither wrote to nor repaired the
    // short file.
    const std::string before = companyBytes();
    const startup::ImportResult result = runImport();
    EXPECT_FALSE(result.done);
    EXPECT_NE(result.error.find("Clientes.dbf"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("Clientes.fpt"), std::string::npos) << result.error;
    EXPECT_EQ(companyBytes(), before);
}

TEST_F(CustomerImportDamage, ACompanyIndexNamingRecordsBeyondTheTableIsRefused) {
    {
        // The index is opened apart from its table, so the type of each tag's keys has to be told.
        // The block closes it before companyBytes() reads the file.
        auto index = dbf::openIndexFile(
            companyDir() / "Clientes.cdx", false,
            [](const dbf::TagInfo& t) { return t.name == "NUMERO" ? 'N' : 'C'; });
        // The customers are numbered 1 to 3, so 2.5 keeps the keys in order between 2 and 3. Only
        // the record number 40 is wrong, as the table has three records.
        index->tags()[0]->insert(dbf::encodeCdxNumber(2.5), 40);
        index->flush();
    }
    const std::string before = companyBytes();
    const startup::ImportResult result = runImport();
    EXPECT_FALSE(result.done);
    EXPECT_NE(result.error.find("Clientes.cdx"), std::string::npos) << result.error;
    EXPECT_EQ(companyBytes(), before);
}

}  // namespace
