/*
 * Copies a record into an array and from there into another table, and saves a table's position to
 * bring it back later. The fixture adds a second file, Otros, built from the definition of table
 * 2, so a record taken from one fits the other field by field.
 */
#include "data/record_arrays.h"

#include <gtest/gtest.h>

#include "data_test_support.h"
#include "platform/runtime/strings.h"

namespace data::testing {
namespace {

class RecordArraysTest : public DataTest {
  protected:
    void SetUp() override {
        DataTest::SetUp();
        makeCompanyTable(2);
        createTableFile(*findTableByNumber(2), companyPath() + "Otros");
    }
};

TEST_F(RecordArraysTest, RoundTripToAnotherTableLeavesTheChangeFlag) {
    FCLIENTES from;
    from.APPEND();
    from.put("NUMERO", 12);
    from.put("NOMBRE", "ANA");
    from.put("CUENTA", "430000000012");
    from.put("CONTACTOS", "memo text");
    const rt::Value rec = ADBF2ARRAY(from);
    // The array has one slot more than the record has fields. rec[1] reads 1 while NUMERO is 12,
    // so that slot is not NUMERO.
    ASSERT_EQ(rec.len(), static_cast<size_t>(from.FCOUNT()) + 1);
    EXPECT_EQ(rec[1].asInt(), 1);

    JTABLE to(*findTableByNumber(2), "Otros");
    to.APPEND();
    ARRAY2DBF(to, rec);
    EXPECT_FALSE(to.LW);
    for (int i = 1; i <= from.FCOUNT(); ++i)
        EXPECT_TRUE(rt::exactlyEquals(to.FIELDGET(i), from.FIELDGET(i))) << from.FIELDNAME(i);
    EXPECT_EQ(to.FIELDGET("CUENTA").asString(), "430000000012") << "account fields go whole";

    to.APPEND();
    // A one-element array brings no NUMERO, so the new record keeps its blank value, read as 0.
    ARRAY2DBF(to, rt::Value::array({1}));
    EXPECT_EQ(to.FIELDGET("NUMERO").asInt(), 0);
}

TEST_F(RecordArraysTest, SnapshotRestoresOrderScopesFilterAndRecord) {
    FCLIENTES t;
    for (int i = 1; i <= 20; ++i) {
        t.APPEND();
        // NUMERO runs against record order: record 17 gets 4, which still passes the filter NUMERO
        // > 2.
        t.put("NUMERO", 21 - i);
        t.put("NOMBRE", "N" + rt::strZero(i, 2));
    }
    t.PONORDEN(2);
    t.SETFILTER("NUMERO > 2");
    t.ORDERSCOPE(0, rt::Value("N0"));
    t.GOTO(17);
    MARCAPOSICION m(&t);
    MARCAPOSICION untouched(&t);
    // Nothing has moved since this snapshot, so there is nothing to put back and the result is
    // false.
    EXPECT_FALSE(untouched.RECUPERA());

    t.SETORDER(1);
    t.CLEARFILTER();
    t.ORDERSCOPE(0, rt::Value());
    t.GOTO(3);
    EXPECT_TRUE(m.RECUPERA());
    EXPECT_EQ(t.INDEXORD(), 2);
    EXPECT_EQ(t.FILTER(), "NUMERO > 2");
    EXPECT_EQ(t.SCOPETOP().asString(), "N0");
    EXPECT_EQ(t.RECNO(), 17);
    EXPECT_FALSE(m.RECUPERA()) << "used once";
}

TEST_F(RecordArraysTest, ClosedOrGoneServersAreSkipped) {
    auto gone = std::make_unique<JTABLE>(*findTableByNumber(2), "Otros");
    FCLIENTES kept;
    kept.APPEND();
    kept.APPEND();
    MARCAPOSICION m;
    m.MARCA(nullptr);
    m.MARCA(gone.get());
    m.MARCA(&kept);
    // The snapshot still holds a mark for this table when it is destroyed. RECUPERA must pass over
    // it and the null one, and still bring kept back to record 2.
    gone.reset();
    kept.GOTO(1);
    EXPECT_TRUE(m.RECUPERA());
    EXPECT_EQ(kept.RECNO(), 2);

    kept.CLOSE();
    MARCAPOSICION closed(&kept);
    EXPECT_FALSE(closed.RECUPERA());
}

}  // namespace
}  // namespace data::testing
