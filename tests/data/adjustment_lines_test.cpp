/*
 * Checks the extra journal lines attached to an invoice: how they are built, stored, deleted,
 * copied and merged into a journal entry. The fixture makes a company folder current and then
 * creates GSERVIDORES, through which the tests fill the tables and read them back. A BASEAPUNTESER
 * serves one kind of invoice, "E" or "R". AGREGAR adds lines in memory, LEE loads an invoice's
 * lines with their record numbers, and GRABA uses those numbers to tell records to rewrite from
 * lines to append. The sums and withholding figures are worked out from the lines in memory.
 */
#include "data/adjustment_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/arrays.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/installation_test.h"

namespace data {
namespace {

namespace fs = std::filesystem;

// Table numbers, used both to create the files in the company folder and to reach them with
// GSERVIDORES->N().
constexpr int kAccounts = 3;
constexpr int kAdjustments = 27;

// Supplies the company's decimals to the code under test. The field can be changed after the
// object is installed, as the withholding test does between cases.
class Company : public common::CompanyParameters {
  public:
    int DECIMALES() const override { return decimals; }
    int decimals = 2;
};

// One stored adjustment row: TIPO, NUMERO, CUENTA, IMPORTE, CONTRA and the three flags as
// stored ("S", "N", "s", ...).
struct Stored {
    std::string kind;
    int invoice;
    std::string account;
    double amount;
    std::string counterpart;
    // The flags default to "N", so a row can stop at its counterpart letter. They are kept as text
    // so that values such as "s" can be stored too.
    std::string newEntry = "N";
    std::string affectsVat = "N";
    std::string thirdParties = "N";
};

// A company folder with an empty chart of accounts and no adjustment lines; subaccounts of 7
// digits.
class AdjustmentLines : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        GDIGITOSCUENTA = 7;
        common::installCompanyParameters(&company_);
        // The folder and its tables are made before SERVIDORES is created on the next line. The
        // path is kept for the export test, which adds a file there.
        path_ = fixtures::Company().tables({kAccounts, kAdjustments}).makeCurrent();
        GSERVIDORES = std::make_unique<SERVIDORES>();
    }

    void store(const std::vector<Stored>& rows) {
        JTABLE& t = GSERVIDORES->N(kAdjustments);
        for (const Stored& s : rows) {
            // APPEND leaves the table on the new record, so the puts that follow fill it. In an
            // empty table the rows get record numbers from 1 in the order given, which the tests
            // rely on.
            ASSERT_TRUE(t.APPEND());
            t.FIELDPUT("TIPO", s.kind);
            t.FIELDPUT("NUMERO", s.invoice);
            t.FIELDPUT("CUENTA", s.account);
            t.FIELDPUT("IMPORTE", s.amount);
            t.FIELDPUT("CONTRA", s.counterpart);
            t.FIELDPUT("CAMBIOAS", s.newEntry);
            t.FIELDPUT("AFECTAIVA", s.affectsVat);
            t.FIELDPUT("DECLTERC", s.thirdParties);
        }
    }
    void addAccount(const std::string& code, const std::string& text) {
        JTABLE& t = GSERVIDORES->N(kAccounts);
        ASSERT_TRUE(t.APPEND());
        t.put("CUENTA", code);
        t.put("TEXTO", text);
    }
    // The live rows of a table, one "field|field|..." text each, in record order.
    std::vector<std::string> rows(JSERVER& t) {
        // Order 0 walks the table by record number, whatever index was in use. The walk moves the
        // table's position and leaves it at the end.
        t.SETORDER(0);
        const rt::Value structure = t.DBSTRUCT();
        std::vector<std::string> out;
        for (t.GOTOP(); !t.EOF_(); t.SKIP(1)) {
            std::string line;
            for (int i = 1; i <= t.FCOUNT(); ++i) {
                const rt::Value v = t.FIELDGET(i);
                // Entry i of the structure describes field i, counted from 1, and its fourth
                // element is the number of decimals. An amount of 4.5 with two decimals comes out
                // as "4.50".
                const int decimals = static_cast<int>(structure[i][4].asInt());
                line += (i > 1 ? "|" : "") +
                        (v.isString() ? rt::rTrim(v.asString())
                                      : rt::allTrim(rt::str(v.asNumber(), 20, decimals)));
            }
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> stored() { return rows(GSERVIDORES->N(kAdjustments)); }

    Company company_;
    std::string path_;
};

// Three lines of issued invoice 5 between lines of other invoices.
const std::vector<Stored> kInvoice5 = {
    {"E", 4, "6000000", 1, "C"},
    {"E", 5, "4730000", 20, "I", "N", "S", "N"},
    {"E", 5, "4751000", 150, "C", "s", "N", "S"},
    {"R", 5, "4720000", 7, "G"},
    {"E", 5, "6260000", 3, "I", "S", "N", "N"},
    {"E", 6, "6290000", 9, "C"},
};

TEST_F(AdjustmentLines, LinesAreBuiltWithNormalisedAccountAndPairPosition) {
    struct Case {
        std::string kind, account, letter, storedAccount;
        int position;
    } cases[] = {
        {"E", "4751", "C", "4751000", 1},
        {"E", "4751  ", "I", "4751000", 2},
        {"E", "", "G", "", 0},
        {"E", "4751", "", "4751000", 0},
        {"R", "475100012345", "P", "4751000", 2},
        {"R", "4751", "C", "4751000", 0},
        {"R", "4751", "G", "4751000", 1},
    };
    for (const Case& c : cases) {
        BASEAPUNTESER a(c.kind);
        const AdjustmentLine line = a.AGREGAR(c.account, 10, c.letter, false, true, false);
        EXPECT_EQ(line.account, c.storedAccount) << c.kind << c.account;
        EXPECT_EQ(line.counterpartPos, c.position) << c.kind << c.letter;
        EXPECT_EQ(a.CUENTA(1), c.storedAccount);
    }
    BASEAPUNTESER a("E");
    a.AGREGAR("4751", 10, "C", false, false, false);
    // Lines count from 1, and a position without a line gives seven blanks, the width of an
    // account.
    EXPECT_EQ(a.CUENTA(0), "       ");
    EXPECT_EQ(a.CUENTA(2), "       ");
    // CAMBIOCUENTA returns the object, so calls can be chained, and fills up the account as
    // AGREGAR does. Position 2 has no line, so that call changes nothing and adds nothing.
    a.CAMBIOCUENTA(1, "472").CAMBIOCUENTA(2, "999");
    EXPECT_EQ(a.CUENTA(1), "4720000");
    EXPECT_EQ(a.NUMAPUNTES(), 1);
}

TEST_F(AdjustmentLines, ReadsTheInvoiceLinesOfItsKind) {
    store(kInvoice5);
    BASEAPUNTESER a("E");
    a.LEE(5, true);
    ASSERT_EQ(a.NUMAPUNTES(), 3);
    // Record 4 also belongs to a number 5, but of kind "R", so it is left out.
    EXPECT_EQ(a.records(), (std::vector<int64_t>{2, 3, 5}));
    const AdjustmentLine& second = a.lines()[1];
    EXPECT_EQ(second.account, "4751000");
    EXPECT_EQ(second.amount, 150);
    EXPECT_EQ(second.counterpartPos, 1);
    EXPECT_FALSE(second.newEntry);  // a lower-case "s" is not "S"
    EXPECT_TRUE(second.thirdParties);
    EXPECT_TRUE(a.lines()[0].affectsVat);
    EXPECT_TRUE(a.lines()[2].newEntry);
    // The count starts at 1 and a line marked newEntry opens another entry. Only the third line is
    // marked, which gives 2.
    EXPECT_EQ(a.NUMASIENTOS(), 2);

    BASEAPUNTESER none("R");
    none.LEE(6, true);
    EXPECT_EQ(none.NUMAPUNTES(), 0);
}

// Writing twice after adding a line must not store the line twice: the record it was written
// to joins the list.
TEST_F(AdjustmentLines, WritingAgainDoesNotRepeatAddedLines) {
    store(kInvoice5);
    BASEAPUNTESER a("E");
    a.LEE(5, true);
    a.AGREGAR("4770", 4.5, "I", false, true, true);
    a.GRABA(5);
    // The first call appended the added line as record 7 and noted that number, so this one
    // rewrites the record and the table stays at 6 + 1 rows.
    a.GRABA(5);
    const std::vector<std::string> after = stored();
    EXPECT_EQ(after.size(), kInvoice5.size() + 1);
    EXPECT_EQ(after.back(), "E|5|4770000|4.50|I|N|S|S");
    EXPECT_EQ(a.records().size(), 4u);

    BASEAPUNTESER again("E");
    again.LEE(5, true);
    EXPECT_EQ(again.NUMAPUNTES(), 4);
}

TEST_F(AdjustmentLines, RewritingUnchangedLinesWritesNothing) {
    store({{"E", 5, "4730000", 20, "I", "N", "S", "N"}, {"E", 5, "4751000", 150, "C", "S"}});
    const std::vector<std::string> before = stored();
    BASEAPUNTESER a("E");
    a.LEE(5);
    a.LEE(5);  // both lists doubled: every record written twice, alike
    EXPECT_EQ(a.NUMAPUNTES(), 4);
    a.GRABA(5);
    EXPECT_FALSE(GSERVIDORES->N(kAdjustments).LW);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(a.records(), (std::vector<int64_t>{1, 2, 1, 2}));
}

// Reading another invoice into the same object must not leave the first one's lines in front:
// writing would then put them over the first invoice's records.
TEST_F(AdjustmentLines, ReadingAnotherInvoiceStartsAfresh) {
    store(kInvoice5);
    BASEAPUNTESER a("E");
    a.LEE(5);
    // The change of invoice number is what empties the list; a second LEE(5) would have added to
    // it, as in the test above.
    a.LEE(6);
    ASSERT_EQ(a.NUMAPUNTES(), 1);
    EXPECT_EQ(a.CUENTA(1), "6290000");
    a.GRABA(6);
    BASEAPUNTESER check("E");
    EXPECT_EQ(check.LEE(5).NUMAPUNTES(), 3);
    EXPECT_EQ(check.LEE(6).NUMAPUNTES(), 1);
}

TEST_F(AdjustmentLines, DeletingBlanksTheRecordsAndForgetsThem) {
    store(kInvoice5);
    BASEAPUNTESER a("E");
    // BORRA finds the invoice's records by itself, without a LEE before it. The "R" invoice with
    // the same number keeps its line.
    a.BORRA(5);
    EXPECT_EQ(a.NUMAPUNTES(), 0);
    EXPECT_EQ(a.NUMASIENTOS(), 1);
    EXPECT_TRUE(a.records().empty());
    EXPECT_EQ(stored(),
              (std::vector<std::string>{"E|4|6000000|1.00|C|N|N|N", "R|5|4720000|7.00|G|N|N|N",
                                        "E|6|6290000|9.00|C|N|N|N"}));
    JTABLE& t = GSERVIDORES->N(kAdjustments);
    // A deleted record can still be reached by its number; it carries the deletion mark and its
    // TIPO has been blanked.
    t.GOTO(2);
    EXPECT_TRUE(t.DELETED());
    EXPECT_EQ(rt::rTrim(t.FIELDGET("TIPO").asString()), "");

    // A line added afterwards is stored, not written over a deleted record.
    a.AGREGAR("4730", 12, "I", false, false, false);
    a.GRABA(5);
    EXPECT_EQ(stored().back(), "E|5|4730000|12.00|I|N|N|N");
}

TEST_F(AdjustmentLines, JournalEntryTakesItsLinesAmountsFromTheBaseLines) {
    BASEAPUNTESER a("E");
    a.AGREGAR("4730", 10, "I", false, false, false);
    a.AGREGAR("4751", 20, "C", false, false, false);
    a.AGREGAR("6260", 30, "I", true, false, false);
    a.AGREGAR("6270", 40, "I", false, false, false);
    a.AGREGAR("6280", 50, "C", true, false, false);
    EXPECT_EQ(a.NUMASIENTOS(), 3);
    struct Case {
        int entry;
        std::vector<JournalLine> expected;
    } cases[] = {
        {1, {{"4300001", 980}, {"7000000", 990}, {"4730000", 10}, {"4751000", 20}}},
        {2, {{"4300001", 1000}, {"7000000", 930}, {"6260000", 30}, {"6270000", 40}}},
        {3, {{"4300001", 950}, {"7000000", 1000}, {"6280000", 50}}},
        {4, {{"4300001", 1000}, {"7000000", 1000}}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because CONTABILIDAD changes the vector it is given.
        std::vector<JournalLine> journal = {{"4300001", 1000}, {"7000000", 1000}};
        // The newEntry marks split the lines into 10 and 20, then 30 and 40, then 50. A "C" amount
        // comes off the first element and an "I" amount off the second: entry 1 leaves 1000 - 20 =
        // 980 and 1000 - 10 = 990, and entry 2 leaves 1000 - 30 - 40 = 930 in the second. Entry 4
        // has no lines, so the journal stays as it was.
        a.CONTABILIDAD(journal, c.entry);
        EXPECT_EQ(journal, c.expected) << "entry " << c.entry;
    }
}

// A letter of neither base line names no element to take the amount from.
TEST_F(AdjustmentLines, LineNamingNoBaseLineIsAddedWithoutTakingFromOne) {
    BASEAPUNTESER a("E");
    a.AGREGAR("4751", 20, "G", false, false, false);
    std::vector<JournalLine> journal = {{"4300001", 100}, {"7000000", 100}};
    a.CONTABILIDAD(journal, 1);
    EXPECT_EQ(journal,
              (std::vector<JournalLine>{{"4300001", 100}, {"7000000", 100}, {"4751000", 20}}));
}

TEST_F(AdjustmentLines, Sums) {
    BASEAPUNTESER a("R");
    a.AGREGAR("4720", 10, "G", false, true, false);
    a.AGREGAR("4751", -15, "P", false, false, true);
    a.AGREGAR("6260", 4, "G", true, true, true);
    EXPECT_EQ(a.SUMAAFECTAIVA(), 14);
    EXPECT_EQ(a.SUMATIPO("G"), 14);
    EXPECT_EQ(a.SUMATIPO("P"), -15);
    // An empty letter adds up the lines of both letters: 10 - 15 + 4 = -1. The flag sums ignore
    // the letter, so the next one is -15 + 4 = -11.
    EXPECT_EQ(a.SUMATIPO(""), -1);
    EXPECT_EQ(a.SUMADECLTERCEROS(), -11);
}

TEST_F(AdjustmentLines, WithholdingPercentageAndAmount) {
    struct Case {
        std::string kind;
        int decimals;
        double base, line, expected;
        IrpfResult result;
    } cases[] = {
        {"E", 2, 1000, 150, 15, {"15.00", 150}}, {"R", 2, 1000, -150, 15, {"15.00", 150}},
        {"E", 0, 1003, 150, 15, {"15.00", 150}},  // 150.45 rounds to the line's amount
        {"E", 2, 1003, 150, 15, {"14.96", 150}}, {"E", 0, 1003, 150, 0, {"14.96", 150}},
        {"E", 2, 0.001, 150, 15, {"", 0}},       {"E", 2, 1000, 0.0001, 15, {"", 0}},
        {"E", 2, 10, 150, 0, {"1500.00", 150}},
    };
    for (const Case& c : cases) {
        company_.decimals = c.decimals;
        BASEAPUNTESER a(c.kind);
        // A first line on another account, with the same letter, shows that the withholding line
        // is found by its account and not by position or letter.
        a.AGREGAR("6230", 99, c.kind == "E" ? "C" : "G", false, false, false);
        a.AGREGAR("4751", c.line, c.kind == "E" ? "C" : "P", false, false, false);
        // The expected percentage is kept when it gives the line's amount at the company's
        // decimals. 15% of 1003 is 150.45: that matches 150 with no decimals but not with two,
        // where 150 / 1003 gives 14.96 instead. With 0 expected the percentage is worked out as
        // well. A base of 0.001 or a line of 0.0001 gives an empty text and 0. For "R" the stored
        // -150 comes out as 150.
        EXPECT_EQ(a.IRPF(c.base, "4751", c.expected), c.result) << c.base << " " << c.expected;
        // Unlike IRPF, this returns the amount with the sign it has in the line.
        EXPECT_EQ(a.IRPFIMPORTE("4751"), c.line);
    }
    BASEAPUNTESER a("E");
    a.AGREGAR("6230", 99, "C", false, false, false);
    // With no line on the account the result is the default one, and the amount below is 0.
    EXPECT_EQ(a.IRPF(1000, "4751", 15), IrpfResult{});
    EXPECT_EQ(a.IRPFIMPORTE("4751"), 0);

    rt::settings().decimalSep = ',';
    a.AGREGAR("4751", 150, "C", false, false, false);
    EXPECT_EQ(a.IRPF(1000, "4751", 15).percentage, "15,00");
}

TEST_F(AdjustmentLines, WithholdingLineFoundByItsAccountText) {
    addAccount("6230000", "Servicios profesionales");
    addAccount("4751000", "H.P. acreedora I.R.P.F");
    addAccount("4752000", "retenciones i.r.p.f");
    struct Case {
        std::vector<std::string> accounts;
        std::string searched;
        int line;
    } cases[] = {
        {{"6230", "4751"}, "4730", 2},
        {{"6230", "4752"}, "4730", 0},          // lower case does not count
        {{"6230", "4751", "4730"}, "4730", 3},  // the account itself first
        {{"6230", "47510"}, "4730", 2},
    };
    for (const Case& c : cases) {
        BASEAPUNTESER a("E");
        for (const std::string& account : c.accounts)
            a.AGREGAR(account, 1, "C", false, false, false);
        // The account asked for wins, even behind a line that would match by text. Failing that,
        // the line is found by "I.R.P.F" in capitals in its account's text. The result counts from
        // 1, and 0 means none. "47510" is found because AGREGAR has already made it 4751000.
        EXPECT_EQ(a.IRPFBUSCACUENTA(c.searched), c.line) << c.accounts.back();
    }
}

TEST_F(AdjustmentLines, AccountRecordOrBlankRecord) {
    addAccount("4751000", "H.P. acreedora I.R.P.F");
    const rt::Value found = LEECUENTA("4751000");
    ASSERT_EQ(found.len(), 9u);
    // Element 1 is the record number and the fields follow it, so element 2 is the code, padded
    // with blanks to 12 characters.
    EXPECT_EQ(found[1].asInt(), 1);
    EXPECT_EQ(found[2].asString(), "4751000     ");
    EXPECT_EQ(rt::rTrim(LEECUENTA("4751000", 3).asString()), "H.P. acreedora I.R.P.F");
    EXPECT_TRUE(LEECUENTA("4751000", 10).isNil());

    // A short, empty, unknown or overlong code matches nothing, not even by its first digits. The
    // result still has nine elements, with record number 0 and empty values of the right types, so
    // it can be read like a found record.
    for (const char* code : {"475100", "", "4759000", "47510000"}) {
        const rt::Value blank = LEECUENTA(code);
        ASSERT_EQ(blank.len(), 9u) << code;
        EXPECT_EQ(blank[1].asInt(), 0);
        EXPECT_EQ(blank[2].asString(), "");
        EXPECT_EQ(blank[4].asNumber(), 0);
        EXPECT_TRUE(blank[7].isLogical());
        EXPECT_FALSE(blank[7].asLogical());
    }
}

TEST_F(AdjustmentLines, ExportCopiesTheRecordsOfTheList) {
    store(kInvoice5);
    const TableDef& def = *findTableByNumber(kAdjustments);
    createTableFile(def, path_ + "Copia");
    JSERVER copy("Copia");
    BASEAPUNTESER a("E");
    a.LEE(5, true);
    a.AGREGAR("4770", 1, "I", false, false, false);  // not stored yet: not copied
    // The copy is taken from the stored records, not from the lines in memory: the lower-case "s"
    // survives although the line read from it holds false.
    a.EXPORTA({}, copy);
    EXPECT_EQ(rows(copy),
              (std::vector<std::string>{"E|5|4730000|20.00|I|N|S|N", "E|5|4751000|150.00|C|s|N|S",
                                        "E|5|6260000|3.00|I|S|N|N"}));
}

}  // namespace
}  // namespace data
