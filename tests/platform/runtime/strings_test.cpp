/*
 * Checks the conversion of numbers to text and back, rounding, and the text functions for padding,
 * case, searching and replacing. Most tests walk a table of inputs and expected results, comparing
 * texts and rounded numbers exactly. The number of decimals and the decimal separator come from
 * shared settings, so tests that change them rely on the fixture to restore them. Rounding is
 * checked by itself and again through str and transform, which must agree with it, and letter case
 * is compared with the C library's Unicode tables by way of the code page functions.
 */
#include "platform/runtime/strings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cwctype>

#include "platform/runtime/codepage.h"
#include "platform/runtime/settings.h"

namespace rt {
namespace {

// The expected texts assume the defaults of two decimals and a point as separator, which is why
// they are put back after each test.
class StringsTest : public ::testing::Test {
  protected:
    void TearDown() override { resetSettings(); }
};

TEST_F(StringsTest, StrCases) {
    struct Case {
        double n;
        // -1 stands for an argument left out. The width is then 10, or 20 for a number as long as
        // 12345678901, and decimals are added on top: 3.14159 takes 10 + 1 + 2 = 13 places.
        int width, decimals;
        const char* text;
    };
    // A number that does not fit is replaced by asterisks over the whole width: 1234.50 needs
    // seven places, so six give "******". Before that the leading zero is given up, which is how
    // 0.50 fits three places as ".50". A value that rounds to zero loses its sign, as -0.001 does.
    const Case cases[] = {
        {3.14159, -1, -1, "         3.14"},  // floats: the decimals setting
        {5, -1, -1, "         5"},
        {-5, 3, -1, " -5"},
        {-123, 3, -1, "***"},
        {123456, 3, -1, "***"},
        {3.7, 5, -1, "    4"},  // a width alone rounds to an integer
        {-2.5, 3, -1, " -3"},   // half away from zero
        {2.675, 5, 2, " 2.68"},
        {1.005, 4, 2, "1.01"},
        {0.5, 3, 2, ".50"},  // the leading zero gives way
        {-0.5, 4, 2, "-.50"},
        {-0.001, 5, 2, " 0.00"},
        {1234.5, 7, 2, "1234.50"},
        {1234.5, 6, 2, "******"},
        {12345678901.0, -1, 0, "         12345678901"},
        {42, 10, 3, "    42.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(c.n, c.width, c.decimals), c.text) << c.n;
}

TEST_F(StringsTest, StrOfValuesTellsIntegersFromFloats) {
    // A Value remembers whether it was made from an integer or a float, so 5 and 5.0 print
    // differently though they are equal. The plain double 5 in the table above has no such mark
    // and prints without decimals.
    EXPECT_EQ(str(Value(5)), "         5");
    EXPECT_EQ(str(Value(5.0)), "         5.00");
    EXPECT_EQ(str(Value(int64_t{12345678901})), "         12345678901");
    // A value that is not a number gives an empty text, not an error.
    EXPECT_EQ(str(Value("5")), "");
    settings().decimals = 4;
    EXPECT_EQ(str(Value(2.5)), "         2.5000");
}

TEST_F(StringsTest, StrWritesTheDecimalSeparatorOfTheSettings) {
    settings().decimalSep = ',';
    EXPECT_EQ(str(1234.5, 8, 2), " 1234,50");
    EXPECT_EQ(str(1234, 8), "    1234");
    // The sign comes first and counts towards the width, so -1.5 in six places is a minus, one
    // filling zero and "1,50".
    EXPECT_EQ(strZero(-1.5, 6, 2), "-01,50");
}

TEST_F(StringsTest, StrZero) {
    EXPECT_EQ(strZero(5, 3), "005");
    // The zeros go between the sign and the digits. A number too wide gives asterisks, as str
    // does.
    EXPECT_EQ(strZero(-5, 5), "-0005");
    EXPECT_EQ(strZero(12.5, 6, 2), "012.50");
    EXPECT_EQ(strZero(1234, 3), "***");
    EXPECT_EQ(strZero(123, 3), "123");
}

TEST_F(StringsTest, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double n;
        int decimals;
    };
    // Reading skips leading blanks, takes a sign, digits and one point, and stops at the first
    // character that does not fit, so " 1 2" is 1 and "1,5" is 1. Text without a number gives 0.
    // The decimals are the digits found after the point, hence 0 for "12." and 1 for ".5".
    const Case cases[] = {
        {"  -12.50abc", -12.5, 2},
        {"abc", 0, 0},
        {".5", 0.5, 1},
        {"+7", 7, 0},
        {"1,5", 1, 0},
        {"12.", 12, 0},
        {"", 0, 0},
        {" 1 2", 1, 0},
        {"-", 0, 0},
        {"0012", 12, 0},
        {"3.14159", 3.14159, 5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(val(c.text), c.n) << c.text;
        EXPECT_EQ(valDecimals(c.text), c.decimals) << c.text;
    }
    settings().decimalSep = ',';
    EXPECT_DOUBLE_EQ(val("1.5"), 1.5);  // "." whatever the settings
}

TEST_F(StringsTest, RoundHalfAwayFromZero) {
    EXPECT_EQ(round(2.5, 0), 3);
    EXPECT_EQ(round(-2.5, 0), -3);
    // The double nearest 1.005 lies slightly below it, so scaling by 100 gives less than 100.5 and
    // simple rounding would return 1. The expected result is that of the decimal number as
    // written.
    EXPECT_EQ(round(1.005, 2), 1.01);
    EXPECT_EQ(round(0.285, 2), 0.29);
    EXPECT_EQ(round(-0.285, 2), -0.29);
    // Negative decimals round to the left of the point: at -2, 1234.5 goes to the nearest hundred
    // and 1250, being a half, goes up to 1300.
    EXPECT_EQ(round(1234.5, -2), 1200);
    EXPECT_EQ(round(1250, -2), 1300);
    EXPECT_EQ(round(166.386 * 6.01, 0), 1000);
    EXPECT_EQ(round(1000 / 166.386, 2), 6.01);
    EXPECT_EQ(round(2.4999, 0), 2);
    // Amounts as wide as a field holds keep their last decimal, and their halves still round up.
    struct Wide {
        double n;
        int decimals;
        double rounded;
    };
    // Near 99999999999999.98 neighbouring doubles are 1/64 apart. A correction that pushes halves
    // upwards can therefore spoil an amount that already has two decimals, so the first rows must
    // come back unchanged.
    const Wide wide[] = {
        {5000000000.0, 4, 5000000000.0},         {-9999999999.9999, 4, -9999999999.9999},
        {3518437208.8832, 4, 3518437208.8832},   {500000000000.0, 2, 500000000000.0},
        {-999999999999.99, 2, -999999999999.99}, {99999999999999.98, 2, 99999999999999.98},
        {123456789012.345, 2, 123456789012.35},  {-123456789012.345, 2, -123456789012.35},
        {12345678901.23449, 2, 12345678901.23}};
    for (const Wide& w : wide)
        EXPECT_EQ(round(w.n, w.decimals), w.rounded) << fixedText(w.n, 6);
}

// ROUND beside Harbour's, on amounts as typed (near a half, on it and past it, at every size up
// to fifteen digits) and prices times quantities. Each case holds what Harbour 3.2.1dev's ROUND
// gives and the exact rounding: the decimal value of the literals (their product) rounded half
// away from zero, worked out with Python's decimal module. Harbour's values were printed by a
// program of ours, LTrim(Str(Round(x, d), 40, d)) per case, built with hbmk2 -gtcgi; where Str
// hides Harbour's error (1e15 at one decimal) the value is its own difference from 1e15. The
// cases are a sample of some 3,000 on which ours was exact and Harbour was wrong only where the
// exact value says so (4503599627370495.5, 99999999999999.98, 1e15): so ours is Harbour's result
// wherever Harbour is right, and never negative zero.
TEST_F(StringsTest, RoundIsExactWhereverHarbourIsAndWhereItIsNot) {
    struct Case {
        double n;
        int decimals;
        // The harbour text serves just for the count after the loop, while exact is what our
        // result is held to.
        const char* harbour;
        const char* exact;
    };
    // A product is computed in binary before it reaches round, but its expected text comes from
    // the decimal product: 7091.206375 * 40 is exactly 283648.255 and must give 283648.26. The
    // rows ending in a run of nines lie just under a half and must go down.
    const Case cases[] = {
        {99999999.994999, 2, "99999999.99", "99999999.99"},
        {340000000.004996, 2, "340000000.00", "340000000.00"},
        {1.005, 2, "1.01", "1.01"},
        {2.675, 2, "2.68", "2.68"},
        {0.285, 2, "0.29", "0.29"},
        {-0.285, 2, "-0.29", "-0.29"},
        {1234.5, -2, "1200", "1200"},
        {1250, -2, "1300", "1300"},
        {2.4999, 0, "2", "2"},
        {5000000000.0, 4, "5000000000.0000", "5000000000.0000"},
        {-9999999999.9999, 4, "-9999999999.9999", "-9999999999.9999"},
        {3518437208.8832, 4, "3518437208.8832", "3518437208.8832"},
        {99999999999999.98, 2, "100000000000000.00", "99999999999999.98"},
        {123456789012.345, 2, "123456789012.35", "123456789012.35"},
        {12345678901.23449, 2, "12345678901.23", "12345678901.23"},
        {1000000000000000, 1, "1000000000000000.25", "1000000000000000.0"},
        {4503599627370495.5, 0, "4503599627370497", "4503599627370496"},
        {-0.001, 2, "0.00", "0.00"},
        {-0.004, 2, "0.00", "0.00"},
        {0.5, 0, "1", "1"},
        {-0.5, 0, "-1", "-1"},
        {1.15, 1, "1.2", "1.2"},
        {8.325, 2, "8.33", "8.33"},
        {592.499999999999, 0, "592", "592"},
        {6075.49999999999, 0, "6075", "6075"},
        {-6075.49999999999, 0, "-6075", "-6075"},
        {93153.499999999, 0, "93153", "93153"},
        {-93153.499999999, 0, "-93153", "-93153"},
        {-93153.4999999999, 0, "-93153", "-93153"},
        {472083.499999999, 0, "472083", "472083"},
        {-8570967.4999999, 0, "-8570967", "-8570967"},
        {-87351068.499999, 0, "-87351068", "-87351068"},
        {-6612030516.49999, 0, "-6612030516", "-6612030516"},
        {46457272440.4999, 0, "46457272440", "46457272440"},
        {9.0499999999999, 1, "9.0", "9.0"},
        {-1889.04999999999, 1, "-1889.0", "-1889.0"},
        {180724.049999999, 1, "180724.0", "180724.0"},
        {26257166.0499999, 1, "26257166.0", "26257166.0"},
        {-642035051.049999, 1, "-642035051.0", "-642035051.0"},
        {4306588852.04999, 1, "4306588852.0", "4306588852.0"},
        {-4306588852.04999, 1, "-4306588852.0", "-4306588852.0"},
        {1457.00499999999, 2, "1457.00", "1457.00"},
        {81921.0049999999, 2, "81921.00", "81921.00"},
        {556280.004999999, 2, "556280.00", "556280.00"},
        {9458592.0049999, 2, "9458592.00", "9458592.00"},
        {9458592.00499999, 2, "9458592.00", "9458592.00"},
        {5.00049999999999, 3, "5.000", "5.000"},
        {-66.0004999999999, 3, "-66.000", "-66.000"},
        {84791.000499999, 3, "84791.000", "84791.000"},
        {3.00004999999999, 4, "3.0000", "3.0000"},
        {-96.000049999999, 4, "-96.0000", "-96.0000"},
        {96.0000499999999, 4, "96.0000", "96.0000"},
        {-96.0000499999999, 4, "-96.0000", "-96.0000"},
        {2.850 * 649890, 2, "1852186.50", "1852186.50"},
        {0.746 * 4.29, 2, "3.20", "3.20"},
        {1090.4358 * 3613, 2, "3939744.55", "3939744.55"},
        {5990.394 * 549220, 2, "3290044192.68", "3290044192.68"},
        {2727.93 * 3.930, 2, "10720.76", "10720.76"},
        {449544.99 * 26403.9, 2, "11869740961.46", "11869740961.46"},
        {66102.3962 * 75.71, 2, "5004612.42", "5004612.42"},
        {9.44 * 0.830, 2, "7.84", "7.84"},
        {0.7025 * 1.3, 2, "0.91", "0.91"},
        {179674.08 * 0.863, 2, "155058.73", "155058.73"},
        {602.8482 * 0.01, 2, "6.03", "6.03"},
        {2374665.51875 * 80, 0, "189973242", "189973242"},
        {7091.206375 * 40, 2, "283648.26", "283648.26"},
        {733116.25 * 2, 0, "1466233", "1466233"},
        {-6075.49, 0, "-6075", "-6075"},
        {-6075.4999999, 0, "-6075", "-6075"},
        {-93153.5, 0, "-93154", "-93154"},
        {8570967.499, 0, "8570967", "8570967"},
        {-77.0500000001, 1, "-77.1", "-77.1"},
        {-264.00500001, 2, "-264.01", "-264.01"},
        {-1457.005001, 2, "-1457.01", "-1457.01"},
        {-1457.005, 2, "-1457.01", "-1457.01"},
        {-81921.005, 2, "-81921.01", "-81921.01"},
        {612789530.005, 2, "612789530.01", "612789530.01"},
        {66.0005, 3, "66.001", "66.001"},
        {-3.00005, 4, "-3.0001", "-3.0001"},
    };
    int harbourRight = 0;
    for (const Case& c : cases) {
        const double r = round(c.n, c.decimals);
        // Negative decimals leave a whole number, so the text is made with none. The message
        // prints 17 decimals to show how the stored value differs from the literal.
        EXPECT_EQ(fixedText(r, std::max(c.decimals, 0)), c.exact)
            << fixedText(c.n, 17) << " at " << c.decimals;
        // Negative zero equals zero and fixedText prints it without a sign, so neither would
        // reveal it; the sign bit has to be tested directly.
        if (r == 0) {
            EXPECT_FALSE(std::signbit(r)) << fixedText(c.n, 17) << " at " << c.decimals;
        }
        harbourRight += std::string(c.harbour) == c.exact;
    }
    // The 3 is the number of rows whose two texts differ. Adding or removing such a row means
    // changing it.
    EXPECT_EQ(harbourRight, static_cast<int>(std::size(cases)) - 3);
    // Pictures and STR round alike.
    EXPECT_EQ(transform(Value(99999999.994999), "999,999,999.99"), " 99,999,999.99");
    // The rounded text has 12 characters, so a width of 15 leaves three blanks in front.
    EXPECT_EQ(str(340000000.004996, 15, 2), "   340000000.00");
}

TEST_F(StringsTest, NumberTexts) {
    EXPECT_EQ(fixedText(-1234.5, 2), "-1234.50");
    EXPECT_EQ(fixedText(-0.001, 2), "0.00");
    // shortestText writes no more digits than the number needs, so 3.0 has no point and 0.1 does
    // not show its binary tail. It uses the separator of the settings, and asText follows it for
    // floats.
    EXPECT_EQ(shortestText(12.5), "12.5");
    EXPECT_EQ(shortestText(3.0), "3");
    EXPECT_EQ(shortestText(0.1), "0.1");
    EXPECT_EQ(shortestText(-2.25), "-2.25");
    settings().decimalSep = ',';
    EXPECT_EQ(shortestText(12.5), "12,5");
    EXPECT_EQ(asText(Value(2.5)), "2,5");
}

TEST_F(StringsTest, PaddingAndTrimming) {
    EXPECT_EQ(padR("ab", 4), "ab  ");
    EXPECT_EQ(padL("ab", 4, '0'), "00ab");
    // When the blanks cannot be shared evenly, the extra one goes to the right.
    EXPECT_EQ(padC("ab", 5), " ab  ");
    EXPECT_EQ(padC("ab", 6, '*'), "**ab**");
    EXPECT_EQ(padR("abcdef", 3), "abc");
    // A text that is too long keeps its left part in all three functions, even in padL.
    EXPECT_EQ(padL("abcdef", 3), "abc");
    EXPECT_EQ(padC("abcdef", 3), "abc");
    EXPECT_EQ(rTrim("  a b  "), "  a b");
    // Tabs and line ends are removed along with blanks on the left.
    EXPECT_EQ(lTrim(" \t\r\na "), "a ");
    EXPECT_EQ(allTrim("  a b  "), "a b");
    EXPECT_EQ(allTrim("    "), "");
    EXPECT_EQ(replicate("ab", 3), "ababab");
    EXPECT_EQ(replicate("ab", 0), "");
    EXPECT_EQ(space(3), "   ");
}

// Every CP1252 letter changes case as Unicode says, where the other case is in CP1252 too.
TEST_F(StringsTest, CaseOfEveryCp1252ByteAgreesWithUnicode) {
    // The C library can serve as a reference for accented letters only under a Unicode locale, so
    // the test is skipped where there is none.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<char>(b);
        const wint_t u = cp::ansiToUnicode(static_cast<unsigned char>(b));
        const int up = cp::unicodeToAnsi(std::towupper(u));
        const int low = cp::unicodeToAnsi(std::towlower(u));
        // A negative result means that the other case has no place in CP1252, and then the byte
        // must stay as it is. For example, the capital of the micro sign 0xB5 is a Greek letter
        // outside the code page, whereas 0xFF has its capital at 0x9F.
        EXPECT_EQ(static_cast<unsigned char>(upperChar(c)), up < 0 ? b : up) << std::hex << b;
        EXPECT_EQ(static_cast<unsigned char>(lowerChar(c)), low < 0 ? b : low) << std::hex << b;
        EXPECT_EQ(isAlpha(c), std::iswalpha(u) != 0) << std::hex << b;
        EXPECT_EQ(isDigit(c), b >= '0' && b <= '9');
    }
    // The locale belongs to the whole process, so it is set back to "C" for the tests that follow.
    // The checks below also show that upper and lower handle accented letters without a Unicode
    // locale.
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(upper("ma\xF1\x61na \xE9s \xFF"),
              "MA\xD1"
              "ANA \xC9S \x9F");
    EXPECT_EQ(lower("\xD1\x41\xC7\x8A"), "\xF1\x61\xE7\x9A");
    EXPECT_EQ(upper("stra\xDF"
                    "e"),
              "STRA\xDF"
              "E");  // sharp s has no one-letter capital
}

// The bulk form changes eight ASCII bytes at a time: each byte must come out as upperChar
// gives it, wherever it lies in the word and whatever bytes share the word with it.
TEST_F(StringsTest, UpperInPlaceAgreesWithUpperCharAtEveryPlace) {
    // Steps of 7 move the starting byte to a different place in the eight-byte word each time.
    // Starts below 128 wrap at 128 and give pure ASCII; the others wrap at 256, so the long texts
    // also mix high and ASCII bytes.
    for (int start = 0; start < 256; start += 7) {
        // The lengths cover no text, less than a word, exactly one word, a word with a tail of 5,
        // and 37 words with a tail of 4.
        for (size_t length : {size_t(0), size_t(5), size_t(8), size_t(13), size_t(300)}) {
            std::string s;
            for (size_t i = 0; i < length; ++i)
                s += static_cast<char>((start + int(i)) % (start < 128 ? 128 : 256));
            std::string expected = s;
            for (char& c : expected)
                c = upperChar(c);
            upperInPlace(s.data(), s.size());
            EXPECT_EQ(s, expected) << "from byte " << start << ", " << length << " bytes";
        }
    }
}

TEST_F(StringsTest, SubstringsAndSearches) {
    struct Case {
        // Positions start at 1 and a length of -1 means up to the end. A negative start counts
        // from the end, so -2 gives "ef". Start 0 and a start before the text, such as -10, both
        // begin at the first character, while one past the end gives nothing.
        int64_t start, len;
        const char* text;
    };
    const Case cases[] = {
        {2, 3, "bcd"},       {-2, -1, "ef"}, {0, -1, "abcdef"}, {7, -1, ""},  {2, 0, ""},
        {-10, -1, "abcdef"}, {5, 10, "ef"},  {1, 1, "a"},       {6, -1, "f"}, {-1, 5, "f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(subStr("abcdef", c.start, c.len), c.text) << c.start;
    EXPECT_EQ(left("abc", 2), "ab");
    EXPECT_EQ(left("abc", -1), "");
    EXPECT_EQ(left("abc", 9), "abc");
    EXPECT_EQ(right("abc", 2), "bc");
    EXPECT_EQ(right("abc", 9), "abc");
    EXPECT_EQ(right("abc", 0), "");
    // Positions are counted from 1, which leaves 0 to mean not found. An empty search text is also
    // reported as not found.
    EXPECT_EQ(at("b", "abcb"), 2u);
    EXPECT_EQ(rat("b", "abcb"), 4u);
    EXPECT_EQ(at("x", "abc"), 0u);
    EXPECT_EQ(at("", "abc"), 0u);
    EXPECT_EQ(rat("", "abc"), 0u);
}

TEST_F(StringsTest, StrTran) {
    EXPECT_EQ(strTran("aXbXcX", "X", "-"), "a-b-c-");
    // The fourth argument is the first occurrence to replace and the fifth is how many.
    // Occurrences before the first are kept in the result, not dropped.
    EXPECT_EQ(strTran("aXbXcX", "X", "-", 2), "aXb-c-");
    EXPECT_EQ(strTran("aXbXcX", "X", "-", 1, 1), "a-bXcX");
    EXPECT_EQ(strTran("aXbXcX", "X", "-", 2, 1), "aXb-cX");
    EXPECT_EQ(strTran("aXbXcX", "X", ""), "abc");
    // An empty search text leaves the input unchanged.
    EXPECT_EQ(strTran("aXb", "", "-"), "aXb");
    // The search goes on after the replaced part, so "aaaa" holds two matches and not three.
    EXPECT_EQ(strTran("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(strTran("abc", "X", "-", 1, 0), "abc");
}

TEST_F(StringsTest, EmptyValues) {
    // Texts made up of blanks, tabs and line ends count as empty, as do zero, false and an array
    // without elements.
    for (const Value& v : {Value(), Value(false), Value(0), Value(0.0), Value(Date()),
                           Value::array(), Value(""), Value(" \t\r\n ")})
        EXPECT_TRUE(empty(v)) << v.typeLetter();
    // An array with one element is not empty, even though nothing was stored in that element.
    for (const Value& v : {Value(true), Value(1), Value(-0.5), Value(Date::fromYmd(2024, 1, 1)),
                           Value::array(1), Value(" x")})
        EXPECT_FALSE(empty(v)) << v.typeLetter();
}

TEST_F(StringsTest, TextFormOfValues) {
    EXPECT_EQ(asText(Value()), "NIL");
    EXPECT_EQ(asText(Value(true)), ".T.");
    EXPECT_EQ(asText(Value(false)), ".F.");
    // Numbers come without the padding that str adds, and texts keep their trailing blanks. The
    // date follows the date settings, by default British with a two-digit year.
    EXPECT_EQ(asText(Value(-42)), "-42");
    EXPECT_EQ(asText(Value(12.5)), "12.5");
    EXPECT_EQ(asText(Value("abc ")), "abc ");
    EXPECT_EQ(asText(Value(Date::fromYmd(2024, 2, 29))), "29/02/24");
}

}  // namespace
}  // namespace rt
