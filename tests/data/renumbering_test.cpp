/*
 * Renumbers the rows of a table and makes the references in other tables follow. Rows go in
 * through the shared GSERVIDORES; PROCESA gives them new numbers and keeps a list pairing old with
 * new, and DEPENDIENTE or DEPENDIENTEMENOS then rewrites a field of another table from that list.
 * PROCESA therefore has to run first, on the same RECREARINTERNOS object. Results are read back
 * from the tables, and messages from the scripted dialogs.
 */
#include "data/renumbering.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/engine_failure.h"
#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "tests/common/fake_translator.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/installation_test.h"

namespace data {
namespace {

namespace fs = std::filesystem;

// Table numbers as findTableByNumber and GSERVIDORES->N take them.
constexpr int kBanks = 1;
constexpr int kIssued = 4;
constexpr int kBankMovements = 9;
constexpr int kAdjustments = 27;

using Row = std::map<std::string, rt::Value>;

// A company folder holding empty issued invoices, adjustment lines, banks and bank movements.
class Renumbering : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        translator_ = std::make_unique<FakeTranslator>();
        translator_->set("COMUN", "PROCESANDO", "Procesando %1");
        translator_->set("COMUN", "CORRIGIENDO", "Corrigiendo %1");
        // Each title carries its table number, so a dialog text shows which table was being worked
        // on.
        for (int n : {kBanks, kIssued, kBankMovements, kAdjustments})
            translator_->set("COMUN", std::string(findTableByNumber(n)->titleKey),
                             "Tabla " + std::to_string(n));
        fixtures::Company().tables({kBanks, kIssued, kBankMovements, kAdjustments}).makeCurrent();
        GSERVIDORES = std::make_unique<SERVIDORES>();
    }

    // Row is a sorted map, so fields are written in order of name, not as listed in the test. A
    // failed ASSERT leaves only this function, and the calling test goes on.
    void add(int table, const std::vector<Row>& rows) {
        JTABLE& t = GSERVIDORES->N(table);
        for (const Row& row : rows) {
            ASSERT_TRUE(t.APPEND());
            for (const auto& [field, value] : row)
                t.put(field, value);
        }
    }
    // A field of every live row, in record order.
    std::vector<int64_t> column(int table, const std::string& field) {
        JTABLE& t = GSERVIDORES->N(table);
        // Order 0 walks the records as they lie in the file, so results compare in the order the
        // rows were added. The table stays in that order and past its last row; a test that needs
        // a position must set it afterwards.
        t.SETORDER(0);
        std::vector<int64_t> out;
        for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
            out.push_back(t.FIELDGET(field).asInt());
        return out;
    }
    void addInvoices(const std::vector<int64_t>& numbers) {
        std::vector<Row> rows;
        for (int64_t n : numbers)
            rows.push_back({{"NUMERO", n}});
        add(kIssued, rows);
    }
    void addReferences(const std::vector<int64_t>& numbers) {
        std::vector<Row> rows;
        for (int64_t n : numbers)
            rows.push_back({{"TIPO", "E"}, {"NUMERO", n}});
        add(kAdjustments, rows);
    }

    std::unique_ptr<FakeTranslator> translator_;
    // Each test gets a new fixture, so the recorded texts start empty, but they pile up over the
    // cases of one test. That is why the loops look at back().
    gui::ScriptedDialogs dialogs_;
};

TEST_F(Renumbering, NumbersTheRowsInRecordOrder) {
    struct Case {
        std::vector<int64_t> before;
        std::vector<int64_t> after;
        bool changed;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, false},
        {{5, 9, 12}, {1, 2, 3}, true},
        {{5, 9, 9}, {1, 2, 3}, true},  // a repeated number splits
        {{}, {}, false},
    };
    // The table is emptied and the object built anew for each case, so no old numbers carry over.
    // A table already numbered from 1 without gaps reports no change, and neither does an empty
    // one.
    for (const Case& c : cases) {
        GSERVIDORES->ZAP(kIssued);
        addInvoices(c.before);
        RECREARINTERNOS r;
        EXPECT_EQ(r.PROCESA(kIssued), c.changed);
        EXPECT_EQ(column(kIssued, "NUMERO"), c.after);
        EXPECT_TRUE(r.refusal().empty());
    }
    EXPECT_EQ(dialogs_.texts("wait-heading").back(), "Procesando Tabla 4");
    // PROCESA names the table in the heading and leaves the text line blank; corrections write
    // their own message in the text line.
    EXPECT_EQ(dialogs_.texts("wait-text").back(), "");
}

TEST_F(Renumbering, ReferencesFollowTheirRows) {
    struct Case {
        std::vector<int64_t> invoices;
        // Chooses DEPENDIENTEMENOS, which matches references stored with the sign turned: when 9
        // becomes 2, -9 becomes -2 and the positive 9 and 12 stay.
        bool negated;
        std::vector<int64_t> after;  // references 9, -9, 0, 7 (no row had it) and 12
    } cases[] = {
        {{5, 9, 12}, false, {2, -9, 0, 7, 3}},
        {{5, 9, 12}, true, {9, -2, 0, 7, 12}},
        {{5, 9, 9}, false, {2, -9, 0, 7, 12}},  // the first row holding 9 in the list
    };
    for (const Case& c : cases) {
        GSERVIDORES->ZAP(kIssued);
        GSERVIDORES->ZAP(kAdjustments);
        addInvoices(c.invoices);
        addReferences({9, -9, 0, 7, 12});
        RECREARINTERNOS r;
        r.PROCESA(kIssued);
        if (c.negated)
            r.DEPENDIENTEMENOS(kAdjustments, "NUMERO");
        else
            r.DEPENDIENTE(kAdjustments, "NUMERO");
        r.FINAL();
        EXPECT_EQ(column(kAdjustments, "NUMERO"), c.after);
    }
    EXPECT_EQ(dialogs_.texts("wait-text").back(), "Corrigiendo Tabla 27");
}

TEST_F(Renumbering, DependentFilterAndFieldPosition) {
    addInvoices({5, 9});
    add(kAdjustments, {{{"TIPO", "E"}, {"NUMERO", 9}}, {{"TIPO", "R"}, {"NUMERO", 9}}});
    RECREARINTERNOS r;
    r.PROCESA(kIssued);
    // The field can be given by position, here 2 for NUMERO. The filter lets through only the E
    // row, so its 9 becomes 2 while the R row keeps 9.
    r.DEPENDIENTE(kAdjustments, 2, "TIPO='E'");
    EXPECT_EQ(column(kAdjustments, "NUMERO"), (std::vector<int64_t>{2, 9}));
    // An unknown field and a character field both throw, so a wrong call cannot pass for a
    // correction that found nothing.
    EXPECT_THROW(r.DEPENDIENTE(kAdjustments, "NOHAY"), rt::RuntimeError);
    EXPECT_THROW(r.DEPENDIENTE(kAdjustments, "TIPO"), rt::RuntimeError);
}

// Numbering the filtered rows from 1 would give them the numbers the other rows keep; they pass
// over those numbers instead.
TEST_F(Renumbering, FilteredRunGivesNoNumberTwice) {
    // The B rows keep 1 and 2, so the A rows take the next free numbers in record order: 5 becomes
    // 3, 9 becomes 4 and 4 becomes 5.
    add(kIssued, {{{"TIPONUM", "A"}, {"NUMERO", 5}},
                  {{"TIPONUM", "B"}, {"NUMERO", 1}},
                  {{"TIPONUM", "A"}, {"NUMERO", 9}},
                  {{"TIPONUM", "B"}, {"NUMERO", 2}},
                  {{"TIPONUM", "A"}, {"NUMERO", 4}}});
    addReferences({9, 1, 4});
    RECREARINTERNOS r;
    EXPECT_TRUE(r.PROCESA(kIssued, "TIPONUM='A'"));
    // Each reference is looked up once by its old number. The 9 that turns into 4 must not then be
    // taken for the old 4 and moved on to 5.
    r.DEPENDIENTE(kAdjustments, "NUMERO");
    EXPECT_EQ(column(kIssued, "NUMERO"), (std::vector<int64_t>{3, 1, 4, 2, 5}));
    EXPECT_EQ(column(kAdjustments, "NUMERO"), (std::vector<int64_t>{4, 1, 5}));
}

TEST_F(Renumbering, DeletedRowsKeepTheirNumbersAndReferences) {
    addInvoices({5, 7, 9});
    {
        JTABLE& t = GSERVIDORES->N(kIssued);
        // Record 2 holds 7. Once deleted it uses up no number, so 5 becomes 1 and 9 becomes 2.
        t.GOTO(2);
        t.DELETE();
    }
    addReferences({7, 9});
    RECREARINTERNOS r;
    r.PROCESA(kIssued);
    r.DEPENDIENTE(kAdjustments, "NUMERO");
    EXPECT_EQ(column(kIssued, "NUMERO"), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(column(kAdjustments, "NUMERO"), (std::vector<int64_t>{7, 2}));
    JTABLE& t = GSERVIDORES->N(kIssued);
    // Going by record number reaches the deleted row, which column passes over.
    t.GOTO(2);
    EXPECT_EQ(t.FIELDGET("NUMERO").asInt(), 7);
}

// Bank movements key the bank as STR(100+BANCO,3): bank 900 would enter the key as asterisks.
TEST_F(Renumbering, ReferenceThatAKeyCannotHoldIsRefusedWhole) {
    std::vector<int64_t> banks;
    for (int64_t n = 11; n <= 909; ++n)
        banks.push_back(n);
    banks.push_back(10);  // the last row becomes bank 900
    std::vector<Row> rows;
    for (int64_t n : banks)
        rows.push_back({{"NUMERO", n}});
    add(kBanks, rows);
    // The 899 banks from 11 to 909 become 1 to 899, and bank 10 becomes 900. The first movement
    // could go from 12 to 2, but the second needs 900, and 100+900 does not fit in three
    // characters, so neither is changed.
    add(kBankMovements, {{{"BANCO", 12}}, {{"BANCO", 10}}});
    RECREARINTERNOS r;
    // The banks themselves are renumbered, since 900 fits their own field; the refusal comes from
    // the dependent table.
    ASSERT_TRUE(r.PROCESA(kBanks));
    r.DEPENDIENTE(kBankMovements, "BANCO");
    EXPECT_EQ(column(kBankMovements, "BANCO"), (std::vector<int64_t>{12, 10}));
    EXPECT_NE(r.refusal().find("900"), std::string::npos) << r.refusal();
    // Stops here unless there is exactly one box, because front() on an empty list is undefined.
    ASSERT_EQ(dialogs_.boxTexts(gui::BoxKind::Error).size(), 1u);
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error).front(), r.refusal());
}

// Bank 900 written straight into a movement is refused before the key takes it as asterisks,
// and the person reads the refusal in Spanish as a datum its file cannot hold.
TEST_F(Renumbering, ABankItsMovementsKeyCannotHoldIsRefusedInSpanish) {
    translator_->set("FICHEROS", "MOTOR_DATO", "Un dato no cabe en su campo del fichero %1.");
    add(kBankMovements, {{{"BANCO", 12}}});
    JTABLE& t = GSERVIDORES->N(kBankMovements);
    t.GOTOP();
    try {
        t.FIELDPUT("BANCO", rt::Value(int64_t{900}));
        // Reached only if the write did not throw.
        ADD_FAILURE() << "bank 900 was written";
    } catch (const std::exception& e) {
        // One exception serves two readers: engineFailureText gives the translated sentence, while
        // what() keeps the rejected value.
        const std::string text = common::engineFailureText(e);
        EXPECT_EQ(text.rfind("Un dato no cabe en su campo del fichero ", 0), 0u) << text;
        EXPECT_NE(std::string(e.what()).find("900"), std::string::npos);  // for the log
    }
    // The row still holds 12, so the refusal came before anything was stored.
    EXPECT_EQ(column(kBankMovements, "BANCO"), (std::vector<int64_t>{12}));
}

// A bank number has three digits: a thousandth bank cannot be numbered 1000.
TEST_F(Renumbering, NumberThatTheFieldCannotHoldIsRefusedWhole) {
    add(kBanks, std::vector<Row>(1000, Row{{"NUMERO", 5}}));
    add(kBankMovements, {{{"BANCO", 5}}});
    RECREARINTERNOS r;
    // False also means that the numbers were already right; a text in refusal() tells the two
    // apart. Here all 1000 rows keep 5, even the 999 whose new number would have fitted.
    EXPECT_FALSE(r.PROCESA(kBanks));
    const std::string why = r.refusal();
    EXPECT_NE(why.find("1000"), std::string::npos) << why;
    r.DEPENDIENTE(kBankMovements, "BANCO");  // the list is empty: nothing to correct
    EXPECT_EQ(column(kBanks, "NUMERO"), std::vector<int64_t>(1000, 5));
    EXPECT_EQ(column(kBankMovements, "BANCO"), (std::vector<int64_t>{5}));
    // The box shown by PROCESA is the only one, so the correction with an empty list adds no
    // message.
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error), (std::vector<std::string>{why}));
}

}  // namespace
}  // namespace data
