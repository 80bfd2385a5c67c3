/*
 * Checks the number helpers: comparisons with a tolerance, number to text and back, formula
 * evaluation and currency conversion. The separators live in globals outside the fixture, so the
 * tests that format or read user text call spanishSeparators() first. Reading also depends on the
 * installed company parameters, and conversion on the rate that MONEDAS sets, so in those tests
 * the order of the calls is part of what is checked.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include "common/services.h"
#include "platform/runtime/settings.h"

namespace {

// Lets a test choose how many decimals the company works with; VALCOMA's result depends on it.
class Company : public common::CompanyParameters {
  public:
    explicit Company(int decimals) : decimals_(decimals) {}
    int DECIMALES() const override { return decimals_; }

  private:
    int decimals_;
};

class NumbersTest : public ::testing::Test {
  protected:
    // Spanish separators as the general parameters set them.
    void spanishSeparators() {
        // The separators are held twice, as strings in the globals and as single characters in the
        // run time's settings; both pairs must agree for the expected texts below to hold.
        GSIGNODECIMAL = ",";
        GSIGNOMILES = ".";
        rt::settings().decimalSep = ',';
        rt::settings().thousandSep = '.';
    }
};

TEST_F(NumbersTest, ToleranceTestsAreStrictOnBothSides) {
    EXPECT_TRUE(ESCERO3(0.0009));
    EXPECT_TRUE(ESCERO3(-0.0009));
    // At exactly 0.001 both tests are false, so NOCERO3 is not the negation of ESCERO3 and neither
    // can stand in for the other.
    EXPECT_FALSE(ESCERO3(0.001));
    EXPECT_FALSE(NOCERO3(0.001));
    EXPECT_TRUE(NOCERO3(0.0011));
    EXPECT_TRUE(NOCERO3(-0.0011));
    EXPECT_TRUE(ESIGUAL3(10.0004, 10));
    EXPECT_FALSE(ESDISTINTO3(10.0004, 10));
    EXPECT_TRUE(ESDISTINTO3(10.002, 10));
    EXPECT_FALSE(ESIGUAL3(10.002, 10));
    // A difference of exactly 0.001 (as exact as binary allows) is neither.
    EXPECT_FALSE(ESIGUAL3(0.001, 0));
    EXPECT_FALSE(ESDISTINTO3(0.001, 0));
    // The limit for negatives is much finer than 0.001: it lies between 0.000001 and 0.0001 below
    // zero.
    EXPECT_FALSE(ESNEGATIVO3(-0.000001));
    EXPECT_TRUE(ESNEGATIVO3(-0.0001));
    EXPECT_FALSE(ESNEGATIVO3(0));
}

TEST_F(NumbersTest, ZeroAtGivenDecimalsAndRanges) {
    // The value is compared with the tolerance, not rounded first: 0.009 would round to 0.01 at
    // two decimals, yet it counts as zero.
    EXPECT_TRUE(ESCERO(0.009, 2));
    EXPECT_FALSE(ESCERO(0.01, 2));
    EXPECT_TRUE(ESCERO(0.4, 0));
    // Both ends belong to the range.
    EXPECT_TRUE(SIENTREDOS(5, 5, 7));
    EXPECT_TRUE(SIENTREDOS(7, 5, 7));
    EXPECT_FALSE(SIENTREDOS(8, 5, 7));
    EXPECT_FALSE(SIENTREDOS(4, 5, 7));
}

TEST_F(NumbersTest, InternalTextUsesThePointWhateverTheSeparator) {
    spanishSeparators();
    EXPECT_EQ(NTRIMINTERNO(12.5), "12.5");
    EXPECT_EQ(NTRIMINTERNO(-3.25), "-3.25");
    EXPECT_EQ(NTRIMINTERNO(100), "100");
    EXPECT_EQ(NTRIMINTERNO(0.1), "0.1");
    // Negative zero must lose its sign.
    EXPECT_EQ(NTRIMINTERNO(-0.0), "0");
    // 1e20 is beyond a 64-bit integer, so the digits cannot come from an integer conversion, nor
    // may an exponent appear.
    EXPECT_EQ(NTRIMINTERNO(1e20), "100000000000000000000");
}

struct PondecCase {
    double n;
    int decimals;
    const char* expected;
};

// PONDEC rounds to the decimals asked for, then drops trailing zeros, without grouping thousands:
// 1234.567 at 2 gives "1234,57". What rounds to zero gives an empty text: 0.0006 at 3 shows
// "0,001", but -0.0004 at 3 shows nothing.
TEST_F(NumbersTest, PondecDropsZeroDecimals) {
    spanishSeparators();
    const PondecCase cases[] = {
        {3.10, 2, "3,1"},
        {3.00, 2, "3"},
        {3.456, 0, "3"},
        {12.50, 2, "12,5"},
        {12.00, 2, "12"},
        {0.0004, 2, ""},
        {-2.5, 3, "-2,5"},
        {1234.567, 2, "1234,57"},
        {0.05, 2, "0,05"},
        {7.0, 0, "7"},
        // Below the tolerance, but held by the decimals shown.
        {0.0005, 4, "0,0005"},
        {-0.0009, 4, "-0,0009"},
        {0.0006, 3, "0,001"},
        {-0.0004, 3, ""},
        {0.00004, 4, ""},
    };
    for (const PondecCase& c : cases)
        EXPECT_EQ(PONDEC(c.n, c.decimals), c.expected) << c.n << " " << c.decimals;
}

TEST_F(NumbersTest, CpnumeroGroupsThousandsWithTheUsersSeparators) {
    spanishSeparators();
    // The width pads on the left: the amount takes 12 characters, so 15 leaves three blanks. Width
    // 0 means no padding.
    EXPECT_EQ(CPNUMERO(1234567.5, 15, 2), "   1.234.567,50");
    EXPECT_EQ(CPNUMERO(1234567.5, 0, 2), "1.234.567,50");
    EXPECT_EQ(CPNUMERO(-1234, 0, 0), "-1.234");
    // Wider than asked for, it stays whole: its last digit is part of the amount.
    EXPECT_EQ(CPNUMERO(-9999999999.9999, 18, 4), "-9.999.999.999,9999");
    // An amount that shows as zero fills the whole width with blanks, and so does a text argument,
    // even one holding digits.
    EXPECT_EQ(CPNUMERO(0.0001, 15, 2), std::string(15, ' '));
    EXPECT_EQ(CPNUMERO("12", 6, 2), std::string(6, ' '));
    // CPNUMERO0 writes zero instead of blanks, with the decimals asked for but without padding to
    // the width; other amounts are padded, as 5 in width 4 shows.
    EXPECT_EQ(CPNUMERO0(0, 15, 2), "0,00");
    EXPECT_EQ(CPNUMERO0(0, 15, 0), "0");
    EXPECT_EQ(CPNUMERO0("x", 15, 1), "0,0");
    EXPECT_EQ(CPNUMERO0(5, 4, 0), "   5");
}

TEST_F(NumbersTest, CpnumeroPutsTheRunTimeSeparatorBack) {
    spanishSeparators();
    // Made different from GSIGNODECIMAL on purpose: with a comma in both, a call that left its own
    // separator behind would go unnoticed.
    rt::settings().decimalSep = '.';
    (void)CPNUMERO(12.5, 10, 2);
    EXPECT_EQ(rt::settings().decimalSep, '.');
}

TEST_F(NumbersTest, ValcomaReadsTheUsersSeparators) {
    spanishSeparators();
    EXPECT_DOUBLE_EQ(VALCOMA("1.234.567,89"), 1234567.89);
    EXPECT_DOUBLE_EQ(VALCOMA("  -12,5"), -12.5);
    EXPECT_DOUBLE_EQ(VALCOMA("abc"), 0);
    Company euros(2);
    // The same text is read under two companies: with 2 decimals it gives 1234.99, with 0 it gives
    // 1234, where rounding would give 1235.
    common::installCompanyParameters(&euros);
    EXPECT_DOUBLE_EQ(VALCOMA("1.234,99"), 1234.99);
    Company pesetas(0);
    common::installCompanyParameters(&pesetas);
    EXPECT_DOUBLE_EQ(VALCOMA("1.234,99"), 1234);  // dropped, not rounded
}

TEST_F(NumbersTest, FormulasAreEvaluatedByTheSafeEvaluator) {
    rt::Value sum = EVALUACADENA("2 + 3 * 4");
    // Success gives two elements, the type letter and the value, counted from 1. The fatal check
    // keeps the reads below from running on a shorter result.
    ASSERT_EQ(sum.len(), 2u);
    EXPECT_EQ(sum[1].asString(), "N");
    EXPECT_DOUBLE_EQ(sum[2].asNumber(), 14);

    // Each of these must give the single element "U": incomplete text, function calls, unknown
    // names and also the logical .T., which is not a number.
    const char* refused[] = {"", "2 +", "FERASE('x')", "RUN('ls')", "unknown_name", ".T."};
    for (const char* text : refused) {
        rt::Value result = EVALUACADENA(text);
        ASSERT_EQ(result.len(), 1u) << text;
        EXPECT_EQ(result[1].asString(), "U") << text;
    }
}

TEST_F(NumbersTest, CurrencyConversions) {
    EXPECT_DOUBLE_EQ(PTSEURO(1000), 1000);  // no rate yet: unchanged
    EXPECT_DOUBLE_EQ(EUROPTS(6.01), 0);
    MONEDAS("pesetas", "euros", 166.386);
    EXPECT_EQ(GMONEDA0, "pesetas");
    EXPECT_EQ(GMONEDA2, "euros");
    // The rate is pesetas per euro. 1000 / 166.386 = 6.0101 is rounded to 6.01, and back, 6.01 *
    // 166.386 = 999.98 is rounded to whole pesetas, 1000.
    EXPECT_DOUBLE_EQ(PTSEURO(1000), 6.01);
    EXPECT_DOUBLE_EQ(EUROPTS(6.01), 1000);
    EXPECT_DOUBLE_EQ(PTSEURO(-1000), -6.01);
}

}  // namespace
