/*
 * Checks the shared helpers for arrays, text pieces, account codes and capitals, mostly through
 * tables of inputs and expected results. Positions count from 1, and 0 means not found. Two
 * helpers depend on process-wide state: XCUENTA reads GDIGITOSCUENTA, and the situation text lasts
 * from one call to the next until the common globals are reset. Accented letters are single bytes
 * written as hex escapes.
 */
#include "common/arrays.h"

#include <gtest/gtest.h>

#include "common/services.h"

namespace {

using Pieces = std::vector<std::string>;
using rt::Value;

class Arrays : public ::testing::Test {};

// A match needs the same type and the whole value: "a" does not find "ab", and "1" does not find
// the number 1. Numbers compare by value, so 1.0 finds it at 4.
TEST_F(Arrays, AbuscaComparesExactly) {
    Value a = Value::array({"ABC", "abc", "ab", 1, rt::Date::fromYmd(2024, 5, 1), true});
    struct Case {
        Value x;
        size_t pos;
    } cases[] = {
        {"abc", 2},
        {"ABC", 1},
        {"a", 0},
        {"abcd", 0},
        {1, 4},
        {1.0, 4},
        {rt::Date::fromYmd(2024, 5, 1), 5},
        {true, 6},
        {"1", 0},
        {false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ABUSCA(a, c.x), c.pos) << rt::Value(c.x).typeLetter();
    // Searching something that is not an array gives 0 rather than an error.
    EXPECT_EQ(ABUSCA(Value("abc"), "abc"), 0u);
}

TEST_F(Arrays, Abusca2ScansOneColumnOfRows) {
    Value rows = Value::array({Value::array({"CODIGO", 1}), Value::array({"NOMBRE", 2}),
                               Value::array({"codigo", 3}), Value::array({"NOMBRE", 4})});
    EXPECT_EQ(ABUSCA2(rows, "NOMBRE", 1), 2u);
    EXPECT_EQ(ABUSCA2(rows, "codigo", 1), 3u);
    EXPECT_EQ(ABUSCA2(rows, 3, 2), 3u);
    EXPECT_EQ(ABUSCA2(rows, "NOM", 1), 0u);
    EXPECT_EQ(ABUSCA2(rows, "NOMBRE", 3), 0u);  // rows too short never match
    // The last two arguments are the first and last row to scan, both included. The result still
    // counts from the start of the array, a reversed range finds nothing, and an end past the last
    // row is cut to it.
    EXPECT_EQ(ABUSCA2DH(rows, "NOMBRE", 1, 3, 4), 4u);
    EXPECT_EQ(ABUSCA2DH(rows, "NOMBRE", 1, 3, 3), 0u);
    EXPECT_EQ(ABUSCA2DH(rows, "NOMBRE", 1, 4, 2), 0u);
    EXPECT_EQ(ABUSCA2DH(rows, "NOMBRE", 1, 3, 99), 4u);
}

TEST_F(Arrays, AkillRemovesInPlace) {
    Value a = Value::array({"a", "b", "c"});
    // The array itself shrinks and is returned, so "c" moves from position 3 to 2 for everyone who
    // holds it.
    Value same = AKILL(a, 2);
    EXPECT_TRUE(same.sameReference(a));
    ASSERT_EQ(a.len(), 2u);
    EXPECT_EQ(a[1].asString(), "a");
    EXPECT_EQ(a[2].asString(), "c");
    // Positions outside 1 to the length, here 0 and 3, leave the array as it is.
    AKILL(a, 0);
    AKILL(a, 3);
    EXPECT_EQ(a.len(), 2u);
}

// The separator counts only as a whole, so a lone \r or \n stays inside its piece. Neighbouring or
// trailing separators give empty pieces, but a blank text gives no pieces at all.
TEST_F(Arrays, AdivpalabrasSplitsAtEverySeparator) {
    struct Case {
        const char* text;
        const char* sep;
        Pieces pieces;
    } cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {"   ", ",", {}},
        {"", ",", {}},
        {" a", ",", {" a"}},
        {"a; b ;c", ";", {"a", " b ", "c"}},
        {"a\r\nb\rc\n\r\nd", "\r\n", {"a", "b\rc\n", "d"}},
        {"a-b--c", "--", {"a-b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ADIVPALABRAS(c.text, c.sep), c.pieces) << c.text;
}

TEST_F(Arrays, Adivpalabras2DropsBlankRows) {
    auto rows = ADIVPALABRAS2("a;1\r\n\r\nb;2\r\n  \r\nc", "\r\n", ";");
    EXPECT_EQ(rows, (std::vector<Pieces>{{"a", "1"}, {"b", "2"}, {"c"}}));
}

// Trailing blanks are dropped before padding with zeros, while a leading blank is kept and takes
// up a digit: " 43" at 7 becomes " 430000". A blank code stays empty instead of turning into
// zeros.
TEST_F(Arrays, XcuentaPadsOrCutsToTheSubaccountDigits) {
    struct Case {
        const char* code;
        uint16_t digits;
        const char* result;
    } cases[] = {
        {"430", 7, "4300000"},
        {"430000012", 7, "4300000"},
        {" 43", 7, " 430000"},
        {"   ", 7, ""},
        {"", 7, ""},
        {"43   ", 7, "4300000"},
        {"4301", 10, "4301000000"},
        {"4300001", 7, "4300001"},
    };
    for (const auto& c : cases) {
        GDIGITOSCUENTA = c.digits;
        EXPECT_EQ(XCUENTA(c.code), c.result) << c.code;
    }
}

TEST_F(Arrays, SituacionIsSetAndRead) {
    EXPECT_EQ(DAMEGSITUACION(), "");
    EXPECT_EQ(PONGSITUACION("Formatos\\"), "Formatos\\");
    EXPECT_EQ(DAMEGSITUACION(), "Formatos\\");
    common::resetCommonGlobals();
    EXPECT_EQ(DAMEGSITUACION(), "");
}

TEST_F(Arrays, FirstCapitals) {
    EXPECT_EQ(PRIMERAMAYUSCULA("gESTI\xD3N qUB"), "Gesti\xF3n qub");
    EXPECT_EQ(PRIMERAMAYUSCULA("\xF1u"), "\xD1u");
    // This variant trims both ends and raises the first letter but leaves the rest alone, whereas
    // PRIMERAMAYUSCULA also lowers the rest.
    EXPECT_EQ(PRIMERAMAYUSCULA1("  gESTI\xD3N qUB  "), "GESTI\xD3N qUB");
    EXPECT_EQ(PRIMERAMAYUSCULA(""), "");
    EXPECT_EQ(PRIMERAMAYUSCULA1("   "), "");
}

TEST_F(Arrays, LineStyleSamples) {
    const auto& lines = ALINEASGRAFICAS();
    // Each call returns the same object, so a reference to the list stays good between calls.
    EXPECT_EQ(&lines, &ALINEASGRAFICAS());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], std::string(9, '\x97'));
    EXPECT_EQ(lines[1], "\x97 \x97 \x97 \x97 \x97 \x97 \x97 \x97 \x97 \x97");
    EXPECT_EQ(lines[2], std::string(33, '\xB7'));
    EXPECT_EQ(lines[3],
              "\x97\xB7\x97\xB7\x97\xB7\x97\xB7\x97\xB7\x97\xB7\x97\xB7\x97\xB7\x97\xB7\x97");
    EXPECT_EQ(lines[4],
              "\x97\xB7\xB7\x97\xB7\xB7\x97\xB7\xB7\x97\xB7\xB7\x97\xB7\xB7\x97\xB7\xB7\x97");
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(lines[i].size(), i == 2 ? 33u : 19u);
}

}  // namespace
