#include "platform/runtime/strings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>

#include "platform/runtime/codepage.h"
#include "platform/runtime/settings.h"

namespace rt {
namespace {

class StringsTest : public ::testing::Test {
  protected:
    void TearDown() override { resetSettings(); }
};

TEST_F(StringsTest, StrCases) {
    struct Case {
        double n;
        int width, decimals;
        const char* text;
    };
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
    EXPECT_EQ(str(Value(5)), "         5");
    EXPECT_EQ(str(Value(5.0)), "         5.00");
    EXPECT_EQ(str(Value(int64_t{12345678901})), "         12345678901");
    EXPECT_EQ(str(Value("5")), "");
    settings().decimals = 4;
    EXPECT_EQ(str(Value(2.5)), "         2.5000");
}

TEST_F(StringsTest, StrWritesTheDecimalSeparatorOfTheSettings) {
    settings().decimalSep = ',';
    EXPECT_EQ(str(1234.5, 8, 2), " 1234,50");
    EXPECT_EQ(str(1234, 8), "    1234");
    EXPECT_EQ(strZero(-1.5, 6, 2), "-01,50");
}

TEST_F(StringsTest, StrZero) {
    EXPECT_EQ(strZero(5, 3), "005");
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
    EXPECT_EQ(round(1.005, 2), 1.01);
    EXPECT_EQ(round(0.285, 2), 0.29);
    EXPECT_EQ(round(-0.285, 2), -0.29);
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
    const Wide wide[] = {
        {5000000000.0, 4, 5000000000.0},         {-9999999999.9999, 4, -9999999999.9999},
        {3518437208.8832, 4, 3518437208.8832},   {500000000000.0, 2, 500000000000.0},
        {-999999999999.99, 2, -999999999999.99}, {99999999999999.98, 2, 99999999999999.98},
        {123456789012.345, 2, 123456789012.35},  {-123456789012.345, 2, -123456789012.35},
        {12345678901.23449, 2, 12345678901.23}};
    for (const Wide& w : wide)
        EXPECT_EQ(round(w.n, w.decimals), w.rounded) << fixedText(w.n, 6);
}

TEST_F(StringsTest, NumberTexts) {
    EXPECT_EQ(fixedText(-1234.5, 2), "-1234.50");
    EXPECT_EQ(fixedText(-0.001, 2), "0.00");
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
    EXPECT_EQ(padC("ab", 5), " ab  ");
    EXPECT_EQ(padC("ab", 6, '*'), "**ab**");
    EXPECT_EQ(padR("abcdef", 3), "abc");
    EXPECT_EQ(padL("abcdef", 3), "abc");
    EXPECT_EQ(padC("abcdef", 3), "abc");
    EXPECT_EQ(rTrim("  a b  "), "  a b");
    EXPECT_EQ(lTrim(" \t\r\na "), "a ");
    EXPECT_EQ(allTrim("  a b  "), "a b");
    EXPECT_EQ(allTrim("    "), "");
    EXPECT_EQ(replicate("ab", 3), "ababab");
    EXPECT_EQ(replicate("ab", 0), "");
    EXPECT_EQ(space(3), "   ");
}

// Every CP1252 letter changes case as Unicode says, where the other case is in CP1252 too.
TEST_F(StringsTest, CaseOfEveryCp1252ByteAgreesWithUnicode) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<char>(b);
        const wint_t u = cp::ansiToUnicode(static_cast<unsigned char>(b));
        const int up = cp::unicodeToAnsi(std::towupper(u));
        const int low = cp::unicodeToAnsi(std::towlower(u));
        EXPECT_EQ(static_cast<unsigned char>(upperChar(c)), up < 0 ? b : up) << std::hex << b;
        EXPECT_EQ(static_cast<unsigned char>(lowerChar(c)), low < 0 ? b : low) << std::hex << b;
        EXPECT_EQ(isAlpha(c), std::iswalpha(u) != 0) << std::hex << b;
        EXPECT_EQ(isDigit(c), b >= '0' && b <= '9');
    }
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
    for (int start = 0; start < 256; start += 7) {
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
    EXPECT_EQ(at("b", "abcb"), 2u);
    EXPECT_EQ(rat("b", "abcb"), 4u);
    EXPECT_EQ(at("x", "abc"), 0u);
    EXPECT_EQ(at("", "abc"), 0u);
    EXPECT_EQ(rat("", "abc"), 0u);
}

TEST_F(StringsTest, StrTran) {
    EXPECT_EQ(strTran("aXbXcX", "X", "-"), "a-b-c-");
    EXPECT_EQ(strTran("aXbXcX", "X", "-", 2), "aXb-c-");
    EXPECT_EQ(strTran("aXbXcX", "X", "-", 1, 1), "a-bXcX");
    EXPECT_EQ(strTran("aXbXcX", "X", "-", 2, 1), "aXb-cX");
    EXPECT_EQ(strTran("aXbXcX", "X", ""), "abc");
    EXPECT_EQ(strTran("aXb", "", "-"), "aXb");
    EXPECT_EQ(strTran("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(strTran("abc", "X", "-", 1, 0), "abc");
}

TEST_F(StringsTest, EmptyValues) {
    for (const Value& v : {Value(), Value(false), Value(0), Value(0.0), Value(Date()),
                           Value::array(), Value(""), Value(" \t\r\n ")})
        EXPECT_TRUE(empty(v)) << v.typeLetter();
    for (const Value& v : {Value(true), Value(1), Value(-0.5), Value(Date::fromYmd(2024, 1, 1)),
                           Value::array(1), Value(" x")})
        EXPECT_FALSE(empty(v)) << v.typeLetter();
}

TEST_F(StringsTest, TextFormOfValues) {
    EXPECT_EQ(asText(Value()), "NIL");
    EXPECT_EQ(asText(Value(true)), ".T.");
    EXPECT_EQ(asText(Value(false)), ".F.");
    EXPECT_EQ(asText(Value(-42)), "-42");
    EXPECT_EQ(asText(Value(12.5)), "12.5");
    EXPECT_EQ(asText(Value("abc ")), "abc ");
    EXPECT_EQ(asText(Value(Date::fromYmd(2024, 2, 29))), "29/02/24");
}

}  // namespace
}  // namespace rt
