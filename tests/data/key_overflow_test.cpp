#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_test_support.h"
#include "platform/runtime/error.h"

namespace data::testing {
namespace {

constexpr int kJournal = 17;  // its tag FECHA holds ASIENTO (8 digits) as STR(ASIENTO,7)

class KeyOverflowTest : public DataTest {
  protected:
    void SetUp() override {
        DataTest::SetUp();
        makeCompanyTable(kJournal);
        journal_ = createTableClass("FDIARIO");
        for (int entry : {5, 40}) {
            ASSERT_TRUE(journal_->APPEND());
            journal_->put("ASIENTO", entry);
        }
        journal_->LW = false;
    }

    // Records in the order of tag FECHA.
    std::vector<int64_t> byDate() {
        journal_->SETORDER("FECHA");
        std::vector<int64_t> out;
        for (journal_->GOTOP(); !journal_->EOF_(); journal_->SKIP())
            out.push_back(journal_->RECNO());
        journal_->SETORDER(0);
        return out;
    }
    // The record tag FECHA finds for the blank date of the rows and an entry number, 0 when
    // none.
    int64_t foundByDate(const std::string& entry) {
        journal_->SETORDER("FECHA");
        const std::string key = std::string(8, ' ') + std::string(7 - entry.size(), ' ') + entry;
        const int64_t found = journal_->SEEK(rt::Value(key)) ? journal_->RECNO() : 0;
        journal_->SETORDER(0);
        return found;
    }

    std::unique_ptr<JTABLE> journal_;
};

TEST_F(KeyOverflowTest, PropertyWriteOfANumberTooWideForTheKeyIsRefused) {
    journal_->GOTO(1);
    EXPECT_THROW(journal_->put("ASIENTO", 12345678), rt::RuntimeError);
    EXPECT_EQ(journal_->get("ASIENTO").asNumber(), 5);
    EXPECT_FALSE(journal_->LW);
    EXPECT_EQ(byDate(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(foundByDate("5"), 1);

    journal_->GOTO(1);
    journal_->put("ASIENTO", 1234567);
    EXPECT_EQ(journal_->get("ASIENTO").asNumber(), 1234567);
    EXPECT_TRUE(journal_->LW);
    EXPECT_EQ(byDate(), (std::vector<int64_t>{2, 1}));
    EXPECT_EQ(foundByDate("1234567"), 1);
    EXPECT_EQ(foundByDate("5"), 0);
}

TEST_F(KeyOverflowTest, RawFieldWritesAreRefusedByNameAndPosition) {
    journal_->GOTO(1);
    const int pos = journal_->FIELDPOS("ASIENTO");
    EXPECT_THROW(journal_->FIELDPUT("ASIENTO", rt::Value(12345678)), rt::RuntimeError);
    EXPECT_THROW(journal_->FIELDPUT(pos, rt::Value(-1234567)), rt::RuntimeError);
    // STR rounds, so a fraction that rounds past seven digits overflows as well.
    EXPECT_THROW(journal_->FIELDPUT(pos, rt::Value(9999999.5)), rt::RuntimeError);
    journal_->COMMIT();
    EXPECT_EQ(journal_->FIELDGET(pos).asNumber(), 5);
    EXPECT_EQ(byDate(), (std::vector<int64_t>{1, 2}));

    journal_->GOTO(1);
    EXPECT_EQ(journal_->FIELDPUT(pos, rt::Value(7654321)).asNumber(), 7654321);
    EXPECT_EQ(journal_->FIELDGET(pos).asNumber(), 7654321);
    EXPECT_EQ(byDate(), (std::vector<int64_t>{2, 1}));
}

TEST_F(KeyOverflowTest, FieldsWhoseKeysHoldTheirWholeWidthTakeEveryNumber) {
    journal_->GOTO(1);
    journal_->put("NUMERO", 9999999999.0);
    EXPECT_EQ(journal_->get("NUMERO").asNumber(), 9999999999.0);
    // A plain server of the same file knows no definition and leaves the check to the caller.
    journal_->CLOSE();
    JSERVER raw("Diario");
    raw.GOTO(2);
    raw.FIELDPUT("ASIENTO", rt::Value(12345678));
    EXPECT_EQ(raw.FIELDGET("ASIENTO").asNumber(), 12345678);
}

}  // namespace
}  // namespace data::testing
