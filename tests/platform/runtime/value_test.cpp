/*
 * Pins the behaviour of Value: arrays shared by reference and indexed from 1, deep clones, typed
 * reads, comparisons, blanks and code blocks. Copying a Value that holds an array copies a handle
 * to the same storage; clone() is what separates them. equals and lessThan obey the shared
 * settings().exact, while exactlyEquals gives the same answer under either setting, so the fixture
 * restores the settings after each test.
 */
#include "platform/runtime/value.h"

#include <gtest/gtest.h>

#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"

namespace rt {
namespace {

class ValueTest : public ::testing::Test {
  protected:
    // Two tests end with exact switched on, and Ordering expects to start with it off.
    void TearDown() override { resetSettings(); }
};

TEST_F(ValueTest, ArrayCopiesShareOneStorage) {
    Value a = Value::array({1, 2});
    Value b = a;
    b[1] = "changed";
    b.add(3);
    EXPECT_EQ(a[1].asString(), "changed");
    ASSERT_EQ(a.len(), 3u);
    EXPECT_EQ(a[3].asInt(), 3);
    // Shrinking through one handle shows in the other, just as growing did: resizing must not give
    // a handle storage of its own.
    a.resize(1);
    EXPECT_EQ(b.len(), 1u);
    EXPECT_TRUE(a.sameReference(b));
    // Arrays are equal by identity, not by contents; two separate empty arrays are unequal in the
    // table further down.
    EXPECT_TRUE(equals(a, b));
}

TEST_F(ValueTest, NestedArraysAreSharedThroughEveryHolder) {
    Value inner = Value::array({"x"});
    Value outer = Value::array({inner, 5});
    // Indexing yields another handle to the nested array, so this add reaches inner and outer[1]
    // together.
    Value alias = outer[1];
    alias.add("y");
    EXPECT_EQ(inner.len(), 2u);
    EXPECT_EQ(outer[1][2].asString(), "y");
    outer[1][1] = 7;
    EXPECT_EQ(inner[1].asInt(), 7);
}

TEST_F(ValueTest, CloneIsDeepAndIndependent) {
    Value inner = Value::array({1, 2});
    Value a = Value::array({inner, "t", Value::array()});
    Value c = a.clone();
    EXPECT_FALSE(c.sameReference(a));
    EXPECT_FALSE(c[1].sameReference(inner));
    c[1][1] = 99;
    // The empty nested array must have been copied too, or a[3] would grow with it.
    c[3].add(1);
    c.add("more");
    EXPECT_EQ(inner[1].asInt(), 1);
    EXPECT_EQ(a[3].len(), 0u);
    EXPECT_EQ(a.len(), 3u);
    EXPECT_EQ(c[2].asString(), "t");
}

TEST_F(ValueTest, CloneKeepsSharingAndCyclesInsideTheCopy) {
    Value shared = Value::array({1});
    Value a = Value::array({shared, shared});
    a.add(a);  // a holds itself
    // The copy has to remember which arrays it has already cloned. Plain recursion would give c[1]
    // and c[2] separate storage and would never end on the element that is the array itself.
    Value c = a.clone();
    EXPECT_TRUE(c[1].sameReference(c[2]));
    EXPECT_FALSE(c[1].sameReference(shared));
    EXPECT_TRUE(c[3].sameReference(c));
}

TEST_F(ValueTest, OutOfRangeElementIsABoundError) {
    // A number makes that many nil elements, so 2 is the last valid index and 3 is one past it.
    Value a = Value::array(2);
    EXPECT_TRUE(a[2].isNil());
    // Caught by hand because EXPECT_THROW would not show the error code.
    try {
        (void)a[3];
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.info().genCode, 1132);
    }
    // Index 0 is out of range as well, since counting starts at 1.
    EXPECT_THROW((void)a[0], RuntimeError);
    EXPECT_THROW(Value(5).add(1), RuntimeError);
}

TEST_F(ValueTest, TypedReadsOfAnotherTypeGiveBlanks) {
    // Typed reads do not convert: the text "12" is 0 as a number. A symbol does read as text, and
    // asInt cuts toward zero, so -2.9 gives -2.
    const Value s("12");
    EXPECT_EQ(s.asNumber(), 0.0);
    EXPECT_FALSE(s.asLogical());
    EXPECT_TRUE(s.asDate().isEmpty());
    EXPECT_EQ(Value(3).asString(), "");
    EXPECT_EQ(Value(Symbol{"NOMBRE"}).asString(), "NOMBRE");
    EXPECT_EQ(Value(-2.9).asInt(), -2);
    EXPECT_EQ(Value(2.9).asInt(), 2);
    EXPECT_EQ(Value(7).asNumber(), 7.0);
    EXPECT_EQ(Value("abc").len(), 3u);
    EXPECT_EQ(Value(5).len(), 0u);
    EXPECT_EQ(Value(std::string("abcd").size()).asInt(), 4);  // a size is an integer value
    EXPECT_TRUE(Value(size_t{4}).isInteger());
}

TEST_F(ValueTest, TypeLetters) {
    // Integers and doubles share N, and a symbol reports C like a text, so the letter alone cannot
    // tell them apart.
    const std::pair<Value, char> cases[] = {
        {Value(), 'U'},
        {Value(true), 'L'},
        {Value(1), 'N'},
        {Value(1.5), 'N'},
        {Value(Date::fromYmd(2024, 1, 1)), 'D'},
        {Value("x"), 'C'},
        {Value::array(), 'A'},
        {Value(Symbol{"A"}), 'C'},
        {Value(CodeBlock([](std::span<const Value>) { return Value(); })), 'B'},
    };
    for (const auto& [v, letter] : cases)
        EXPECT_EQ(v.typeLetter(), letter);
}

struct EqualityCase {
    Value a, b;
    // The first two are what equals must give with exact off and on; the last holds for
    // exactlyEquals under both.
    bool exactOff, exactOn, doubleEquals;
};

TEST_F(ValueTest, EqualityFollowsTheExactSetting) {
    const Date d = Date::fromYmd(2024, 2, 29);
    // With exact off, texts are compared only over the length of the right operand: "ABC" equals
    // "AB" and even "", but "AB" does not equal "ABC". Swapping operands therefore changes the
    // result. With exact on, trailing blanks are ignored but nothing else; exactlyEquals counts
    // those too.
    const EqualityCase cases[] = {
        {"ABC", "AB", true, false, false},    {"AB", "ABC", false, false, false},
        {"ABC", "", true, false, false},      {"", "", true, true, true},
        {"ABC  ", "ABC", true, true, false},  {"ABC", "ABC  ", false, true, false},
        {"abc", "ABC", false, false, false},  {1, 1.0, true, true, true},
        {1, 2, false, false, false},          {d, Date::fromYmd(2024, 2, 29), true, true, true},
        {Value(), Value(), true, true, true}, {true, true, true, true, true},
        {true, false, false, false, false},   {1, "1", false, false, false},
        {Value(), "", false, false, false},   {Value::array(), Value::array(), false, false, false},
    };
    for (const auto& c : cases) {
        // Set again for each row, because the row before left it on.
        settings().exact = false;
        EXPECT_EQ(equals(c.a, c.b), c.exactOff) << c.a.typeLetter() << " vs " << c.b.typeLetter()
                                                << " " << c.a.asString() << "|" << c.b.asString();
        EXPECT_EQ(exactlyEquals(c.a, c.b), c.doubleEquals);
        settings().exact = true;
        EXPECT_EQ(equals(c.a, c.b), c.exactOn) << "exact on";
        EXPECT_EQ(exactlyEquals(c.a, c.b), c.doubleEquals);
    }
}

TEST_F(ValueTest, Ordering) {
    EXPECT_TRUE(lessThan("AB", "ABC"));
    EXPECT_FALSE(lessThan("ABC", "AB"));  // equal while exact is off
    EXPECT_TRUE(lessThan("ABC", "ABD"));
    EXPECT_TRUE(lessThan("Z", "\xD1"));  // bytes compare unsigned
    EXPECT_TRUE(lessThan(1, 1.5));
    // An empty date sorts before the earliest real one.
    EXPECT_TRUE(lessThan(Date(), Date::fromYmd(1, 1, 1)));
    EXPECT_TRUE(lessThan(false, true));
    EXPECT_FALSE(lessThan(true, false));
    // With exact on, "ABC" is no longer equal to "AB" but greater, so the answer stays false; a
    // trailing blank still makes no difference.
    settings().exact = true;
    EXPECT_TRUE(lessThan("AB", "ABC"));
    EXPECT_FALSE(lessThan("ABC", "AB"));
    EXPECT_FALSE(lessThan("AB ", "AB"));
}

TEST_F(ValueTest, BlanksOfFieldTypes) {
    EXPECT_TRUE(exactlyEquals(blankOf('C'), ""));
    EXPECT_TRUE(exactlyEquals(blankOf('M'), ""));
    EXPECT_TRUE(exactlyEquals(blankOf('N'), 0));
    EXPECT_TRUE(blankOf('D').isDate());
    EXPECT_TRUE(blankOf('D').asDate().isEmpty());
    EXPECT_TRUE(exactlyEquals(blankOf('L'), false));
    // An unknown type letter gives nil and no error.
    EXPECT_TRUE(blankOf('X').isNil());
}

TEST_F(ValueTest, CodeBlocksEvaluateWithArguments) {
    const Value block(CodeBlock([](std::span<const Value> args) {
        // The -1 reveals a wrong argument count. Its int64_t type makes both branches of the
        // conditional agree.
        return Value(args.size() == 2 ? args[0].asInt() + args[1].asInt() : int64_t{-1});
    }));
    const Value args[] = {2, 3};
    EXPECT_EQ(block.eval(args).asInt(), 5);
    // Evaluating something that is not a block gives nil instead of throwing.
    EXPECT_TRUE(Value(5).eval().isNil());
    const Value copy = block;
    EXPECT_TRUE(equals(copy, block));
}

}  // namespace
}  // namespace rt
