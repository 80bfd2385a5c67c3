// The report's running sum: amounts rounded as their rows print them, summed digit by digit,
// and the mark of a sum past every field instead of a wrapped or rounded one.
#include "reports/decimal_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using reports::DecimalSum;

TEST(DecimalSum, SumsTheAmountsAsTheirRowsPrintThem) {
    const struct {
        int decimals;
        std::vector<double> amounts;
        const char* text;
    } cases[] = {
        {2, {}, "0.00"},
        {2, {1.005, 2.675}, "3.69"},     // each half rounded away from zero first
        {2, {-1.005, -0.004}, "-1.01"},  // the second prints as 0.00
        {2, {-0.05}, "-0.05"},
        {2, std::vector<double>(1000, 0.1), "100.00"},
        {0, {2.5, -3.5}, "-1"},
        {3, {1234567890.123, 0.0005}, "1234567890.124"},
        {2, {9999999999999.99, 0.01}, "10000000000000.00"},
        {20, {0.1}, "0.100000000000000"},  // decimals past fifteen are fifteen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DecimalSum sum(c.decimals);
        for (double a : c.amounts)
            sum.add(a);
        EXPECT_EQ(sum.text(), c.text);
        EXPECT_EQ(sum.value(), std::stod(c.text));
    }
}

TEST(DecimalSum, RestartsAtZeroWithItsNewDecimals) {
    DecimalSum sum(2);
    sum.add(1e40);
    ASSERT_EQ(sum.text(), "");
    sum.restart(1);
    sum.add(0.25);
    EXPECT_EQ(sum.text(), "0.3");
}

// Past ten to the 36th units of its last decimal, whatever the sign, a sum is the overflow mark
// for good: an amount of the other sign never brings a wrapped sum back as an amount.
TEST(DecimalSum, ASumPastEveryFieldStaysTheOverflowMark) {
    const struct {
        const char* name;
        int decimals;
        std::vector<double> amounts;
    } cases[] = {
        {"two amounts", 0, {6e35, 6e35}},
        {"two negative amounts", 0, {-6e35, -6e35}},
        {"at its decimals", 2, {6e33, 6e33}},
        {"one amount", 0, {1e37}},
        {"not a number", 2, {1.0, std::numeric_limits<double>::quiet_NaN()}},
        {"infinite", 2, {-HUGE_VAL}},
        {"then back", 0, {6e35, 6e35, -6e35, -6e35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecimalSum sum(c.decimals);
        for (double a : c.amounts)
            sum.add(a);
        EXPECT_EQ(sum.text(), "");
        EXPECT_EQ(sum.value(), HUGE_VAL);
    }
    // Just short of it, the sum is still every digit.
    DecimalSum below(0);
    below.add(5e35);
    below.add(4e35);
    EXPECT_EQ(below.text().size(), 36u) << below.text();
    EXPECT_DOUBLE_EQ(below.value(), 9e35);
}

}  // namespace
