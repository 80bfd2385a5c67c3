/*
 * Exercises JTABLA, which offers a file table's record moves, seeks and edits over an array of
 * rows, and JTABLANUM, a growing list of numbers. Two helpers build the column description and the
 * rows that most cases share. Positions run from 1 to one past the last row, and the end and
 * beginning flags are a state of their own beside the position. Edits work on the caller's array
 * itself, so a table and its source change together.
 */
#include "data/jtabla.h"

#include <gtest/gtest.h>

#include "platform/runtime/date.h"

namespace data {
namespace {

// Each column is name, type, length and decimals; the last two shape the text conversions, as
// QTY's 6 and 2 turn 3.5 into "  3.50".
rt::Value structure() {
    return rt::Value::array(
        {rt::Value::array({"NAME", "C", 4, 0}), rt::Value::array({"QTY", "N", 6, 2}),
         rt::Value::array({"WHEN", "D", 8, 0}), rt::Value::array({"OK", "L", 1, 0})});
}

rt::Value rows(std::initializer_list<std::pair<const char*, int>> values) {
    rt::Value a = rt::Value::array();
    for (const auto& [name, qty] : values)
        a.add(rt::Value::array({name, qty, rt::Date(), false}));
    return a;
}

TEST(JTabla, EmptyTableIgnoresMoves) {
    JTABLA none;
    EXPECT_TRUE(none.EOF_() && none.BOF());
    EXPECT_EQ(none.FIELDPOS("X"), 0);
    JTABLA t(structure(), rt::Value::array());
    // With no rows the resting place is 0 + 1 = 1, and moves leave it there.
    EXPECT_EQ(t.RECNO(), 1);
    t.GOBOTTOM();
    t.GOTO(5);
    EXPECT_FALSE(t.SKIP());
    EXPECT_EQ(t.RECNO(), 1);
    EXPECT_TRUE(t.EOF_() && t.BOF());
}

TEST(JTabla, NavigationFlagsOnThreeRows) {
    JTABLA t(structure(), rows({{"A", 1}, {"B", 2}, {"C", 3}}));
    // Targets out of range are clamped: 0 lands on row 1 with BOF up, 9 on 3 + 1 = 4 with EOF up.
    t.GOTO(0);
    EXPECT_EQ(t.RECNO(), 1);
    EXPECT_TRUE(t.BOF());
    t.GOTO(9);
    EXPECT_EQ(t.RECNO(), 4);
    EXPECT_TRUE(t.EOF_());
    t.GOTO(2);
    EXPECT_FALSE(t.EOF_() || t.BOF());
    t.GOTO(3);
    EXPECT_FALSE(t.SKIP());
    EXPECT_EQ(t.RECNO(), 4);
    EXPECT_TRUE(t.SKIP(-1));
    EXPECT_EQ(t.RECNO(), 3);
    t.GOTO(1);
    EXPECT_FALSE(t.SKIP(-1));  // could not move back
    EXPECT_TRUE(t.BOF());
    t.GOTO(9);
    // A move of 0 clears the end flag but not the position, which stays past the last row.
    t.SKIP(0);
    EXPECT_FALSE(t.EOF_());
    EXPECT_EQ(t.FIELDGET("NAME").asString(), "");  // still no row there
    EXPECT_FALSE(t.ESTAENUNREGISTRO() && t.RECNO() <= t.RECCOUNT());
}

TEST(JTabla, SeekByPrefixAndByTest) {
    JTABLA t(structure(), rows({{"XY", 1}, {"ABC", 2}, {"AB", 3}}));
    // Text matches as a prefix in row order, so "ABC" in row 2 wins over the exact "AB" in row 3.
    EXPECT_TRUE(t.SEEK("AB"));
    EXPECT_EQ(t.RECNO(), 2);
    EXPECT_FALSE(t.SEEK("ZZ"));
    EXPECT_EQ(t.RECNO(), 4);
    EXPECT_TRUE(t.EOF_());
    // The block receives the row, where element 2 is QTY. The search starts from the top, since
    // the failed seek had left the position at the end.
    EXPECT_TRUE(t.SEEK(rt::Value(rt::CodeBlock(
        [](std::span<const rt::Value> a) { return rt::Value(a[0][2].asInt() == 3); }))));
    EXPECT_EQ(t.RECNO(), 3);
}

TEST(JTabla, RowLimitAndRowEdits) {
    JTABLA t(structure());
    rt::Value many = rt::Value::array();
    // 65534 rows leave room for one: the first APPEND makes 65535 and further rows are refused.
    for (int i = 0; i < 65534; ++i)
        many.add(rt::Value::array({"", i, rt::Date(), false}));
    t.PONDATOS(many);
    EXPECT_TRUE(t.APPEND());
    EXPECT_FALSE(t.APPEND());
    EXPECT_FALSE(t.INSERT());

    rt::Value data = rows({{"A", 1}, {"B", 2}, {"C", 3}});
    t.PONDATOS(data);
    t.GOTO(2);
    ASSERT_TRUE(t.INSERT());
    EXPECT_EQ(t.RECCOUNT(), 4);
    EXPECT_EQ(t.RECNO(), 2);
    EXPECT_EQ(t.FIELDGET(1).asString(), "");
    EXPECT_EQ(data.len(), 4u) << "the caller's array is the table's";
    t.DELETE();
    t.GOTO(3);
    // Rows are A, B, C again; C changes places with B and the position follows it to row 2.
    EXPECT_TRUE(t.SUBIR());
    EXPECT_EQ(t.RECNO(), 2);
    EXPECT_EQ(t.FIELDGET("NAME").asString(), "C");
    t.GOTO(1);
    EXPECT_FALSE(t.SUBIR());
    t.GOTO(3);
    EXPECT_FALSE(t.BAJAR());
    // Deleting the last of three rows moves the position to the new last one.
    t.DELETE();
    EXPECT_EQ(t.RECNO(), 2);
    EXPECT_EQ(t.RECCOUNT(), 2);
    t.BORRADESDE(1);
    EXPECT_TRUE(t.EOF_() && t.BOF());
    EXPECT_EQ(t.RECCOUNT(), 0);
}

TEST(JTabla, SortIsStableOnEqualValues) {
    JTABLA t(structure(), rows({{"c", 2}, {"a", 1}, {"d", 2}, {"b", 1}, {"e", 2}}));
    // Rows with 1 are a, b and those with 2 are c, d, e, each in input order, which spells abcde.
    EXPECT_TRUE(t.SORT("QTY"));
    std::string order;
    for (t.GOTOP(); !t.EOF_(); t.SKIP())
        order += t.FIELDGET(1).asString();
    EXPECT_EQ(order, "abcde");
    EXPECT_TRUE(t.SORT("NOPE"));  // changes nothing, the position neither
    // The walk above ended at 5 + 1 = 6.
    EXPECT_EQ(t.RECNO(), 6);
}

TEST(JTabla, ColumnsAndTextConversions) {
    JTABLA t(structure(), rows({{"A", 1}}));
    // Trailing blanks in a name are ignored, but case is not.
    EXPECT_EQ(t.FIELDPOS("NAME  "), 1);
    EXPECT_EQ(t.FIELDPOS("name"), 0);
    EXPECT_EQ(t.FIELDPOS(rt::Value(rt::Symbol{"QTY"})), 2);
    EXPECT_EQ(t.DEFAULTVALUE(1).asString(), "");
    EXPECT_EQ(t.EMPTYROW()[1].asString(), "    ");
    EXPECT_TRUE(t.FIELDPUT("NOPE", 1).isNil());
    // The column number picks the conversion: 4 is logical, 2 numeric, 1 text padded to its width.
    EXPECT_TRUE(t.STRING2USUAL("t", 4).asLogical());
    EXPECT_FALSE(t.STRING2USUAL("S", 4).asLogical());
    EXPECT_DOUBLE_EQ(t.STRING2USUAL("12.50", 2).asNumber(), 12.5);
    EXPECT_EQ(t.STRING2USUAL("ab", 1).asString(), "ab  ");
    EXPECT_EQ(t.USUAL2STRING(true, 4).asString(), "T");
    EXPECT_EQ(t.USUAL2STRING(3.5, 2).asString(), "  3.50");
    EXPECT_EQ(t.USUAL2STRING(rt::stod("20240131"), 3).asString(), "20240131");
}

TEST(JTablaNum, GrowingListOfNumbers) {
    JTABLANUM n(10, 0);
    n.NUEVO(7).NUEVO(9);
    EXPECT_EQ(n.ELEMENTOS(), 2);
    EXPECT_EQ(n.NUMERO(2).asInt(), 9);
    // Reading past the two stored numbers gives 0.
    EXPECT_EQ(n.NUMERO(5).asInt(), 0);
}

}  // namespace
}  // namespace data
