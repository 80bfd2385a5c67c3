// The promises of the data-source interface, held by both of its implementations: a table on
// disk and a table in memory with the same three records must answer every move alike.
#include "data/table_protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/jserver.h"
#include "data/jtabla.h"
#include "data_test_support.h"
#include "platform/runtime/strings.h"

namespace data::testing {
namespace {

struct Landing {
    int64_t recNo;
    bool eof;
    bool bof;
    friend bool operator==(const Landing&, const Landing&) = default;
};

struct MoveCase {
    const char* name;
    std::function<bool(TableProtocol&)> move;
    bool answer;
    // Where the source stands afterwards; nullopt where the contract leaves it to each source.
    std::optional<Landing> landing;
};

class TableProtocolTest : public DataTest {
  protected:
    // NAME of three records "A", "B", "C" on disk and in memory.
    void SetUp() override {
        DataTest::SetUp();
        dbf::WorkArea::create(companyFile("Tres.dbf"), {{"NAME", 'C', 4, 0}});
        disk_ = std::make_unique<JSERVER>("Tres");
        rt::Value rows = rt::Value::array();
        for (const char* name : {"A", "B", "C"}) {
            disk_->APPEND();
            disk_->FIELDPUT(1, name);
            rows.add(rt::Value::array({name}));
        }
        disk_->COMMIT();
        memory_ = std::make_unique<JTABLA>(
            rt::Value::array({rt::Value::array({"NAME", "C", 4, 0})}), rows);
    }

    std::unique_ptr<JSERVER> disk_;
    std::unique_ptr<JTABLA> memory_;
};

TEST_F(TableProtocolTest, BothSourcesAnswerEveryMoveAlike) {
    const MoveCase cases[] = {
        {"GOTO a record", [](TableProtocol& t) { return t.GOTO(2); }, true,
         Landing{2, false, false}},
        {"GOTO one past the last", [](TableProtocol& t) { return t.GOTO(4); }, false,
         Landing{4, true, false}},
        {"GOTO far past the last", [](TableProtocol& t) { return t.GOTO(9); }, false,
         Landing{4, true, false}},
        {"GOTO 0", [](TableProtocol& t) { return t.GOTO(0); }, false, std::nullopt},
        {"SKIP forward", [](TableProtocol& t) { return t.GOTOP() && t.SKIP(2); }, true,
         Landing{3, false, false}},
        {"SKIP off the bottom", [](TableProtocol& t) { return t.GOBOTTOM() && t.SKIP(); }, false,
         Landing{4, true, false}},
        {"SKIP back", [](TableProtocol& t) { return t.GOBOTTOM() && t.SKIP(-2); }, true,
         Landing{1, false, false}},
        {"SKIP back off the top", [](TableProtocol& t) { return t.GOTOP() && t.SKIP(-1); }, false,
         Landing{1, false, true}},
        {"ORDERKEYGOTO a position", [](TableProtocol& t) { return t.ORDERKEYGOTO(3); }, true,
         Landing{3, false, false}},
        {"ORDERKEYGOTO past the count", [](TableProtocol& t) { return t.ORDERKEYGOTO(5); }, false,
         Landing{4, true, false}},
    };
    for (TableProtocol* source :
         {static_cast<TableProtocol*>(disk_.get()), static_cast<TableProtocol*>(memory_.get())}) {
        const char* kind = source == disk_.get() ? "on disk" : "in memory";
        for (const MoveCase& c : cases) {
            source->GOTO(2);
            EXPECT_EQ(c.move(*source), c.answer) << c.name << ", " << kind;
            if (c.landing) {
                EXPECT_EQ((Landing{source->RECNO(), source->EOF_(), source->BOF()}), *c.landing)
                    << c.name << ", " << kind;
            }
        }
        // With no order set the key position is the record's place, the count every record.
        source->GOTO(2);
        EXPECT_EQ(source->ORDERKEYNO(), 2) << kind;
        EXPECT_EQ(source->ORDERKEYCOUNT(), 3) << kind;
        EXPECT_EQ(source->LASTREC(), 3) << kind;
    }
}

// A loop that steps back until SKIP fails must end at the top of either source.
TEST_F(TableProtocolTest, SteppingBackUntilSkipFailsEndsAtTheTop) {
    for (TableProtocol* source :
         {static_cast<TableProtocol*>(disk_.get()), static_cast<TableProtocol*>(memory_.get())}) {
        source->GOBOTTOM();
        int steps = 0;
        while (source->SKIP(-1) && steps < 10)
            ++steps;
        EXPECT_EQ(steps, 2);
        EXPECT_TRUE(source->BOF());
        EXPECT_EQ(rt::rTrim(source->FIELDGET(1).asString()), "A");
    }
}

TEST_F(TableProtocolTest, AnEmptySourceHasNoRecordToGoTo) {
    JTABLA empty(rt::Value::array({rt::Value::array({"NAME", "C", 4, 0})}), rt::Value::array());
    dbf::WorkArea::create(companyFile("Nada.dbf"), {{"NAME", 'C', 4, 0}});
    JSERVER none("Nada");
    for (TableProtocol* source :
         {static_cast<TableProtocol*>(&none), static_cast<TableProtocol*>(&empty)}) {
        EXPECT_FALSE(source->GOTO(1));
        EXPECT_TRUE(source->GOTOP());
        EXPECT_TRUE(source->EOF_() && source->BOF());
        EXPECT_FALSE(source->ESTAENUNREGISTRO());
    }
}

// Only a table on disk is a table to the list windows, and only it keeps a position to put back.
TEST_F(TableProtocolTest, TheDiskTableKeepsItsPositionAndTheMemoryTableHasNone) {
    EXPECT_TRUE(disk_->isTable());
    EXPECT_FALSE(memory_->isTable());
    EXPECT_FALSE(memory_->keepPosition());

    disk_->GOTO(3);
    const std::function<void()> putBack = disk_->keepPosition();
    ASSERT_TRUE(putBack);
    disk_->GOTO(1);
    ASSERT_TRUE(disk_->SETFILTER("NAME = 'B'"));
    putBack();
    EXPECT_EQ(disk_->RECNO(), 3);
    EXPECT_EQ(disk_->FILTER(), "");
    disk_->CLOSE();
    putBack();  // a closed table is skipped
}

}  // namespace
}  // namespace data::testing
