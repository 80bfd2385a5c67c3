/*
 * Checks a date type that holds a day number by comparing it with std::chrono, then checks the
 * month arithmetic and the text conversions built on it. Impossible or unreadable input gives the
 * empty date, and the tests follow that value through arithmetic, comparison and text. dtoc, ctod,
 * expandYear and dateFormatString depend on shared settings for the format, the century and the
 * epoch, which the tests change directly. The expected texts therefore rely on the fixture putting
 * the defaults back after each test.
 */
#include "platform/runtime/date.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/runtime/settings.h"

namespace rt {
namespace {

// Several tests assert against the defaults without setting them: British order, two-digit years
// and a window from 1950 to 2049.
class DateTest : public ::testing::Test {
  protected:
    void TearDown() override { resetSettings(); }
};

// Julian day number of 1 Jan 1970, the epoch of std::chrono::sys_days.
constexpr int32_t kUnixEpochJulian = 2440588;

TEST_F(DateTest, DayNumbersAgreeWithTheStandardCalendar) {
    using namespace std::chrono;
    EXPECT_EQ(Date::fromYmd(2000, 1, 1).julian(), 2451545);
    // 1900 and 2100 are century years without a leap day, while 2000 has one. 1582 shows that the
    // Gregorian rules run backwards without a gap, as sys_days does. 1 and 9999 are the ends of
    // the range.
    for (int y : {1, 1582, 1899, 1900, 1950, 1999, 2000, 2024, 2049, 2100, 9999}) {
        for (unsigned m = 1; m <= 12; ++m) {
            // Days 29 to 31 are tried in each month, so dates such as 30 February and 31 April
            // reach the empty-date branch.
            for (unsigned d : {1u, 15u, 28u, 29u, 30u, 31u}) {
                const year_month_day ymd{year{y}, month{m}, day{d}};
                const Date ours = Date::fromYmd(y, static_cast<int>(m), static_cast<int>(d));
                if (!ymd.ok()) {
                    EXPECT_TRUE(ours.isEmpty()) << y << "-" << m << "-" << d;
                    continue;
                }
                const auto days = sys_days{ymd}.time_since_epoch().count();
                // For 1 January 2000 the standard count is 10957 days, and 2440588 + 10957 =
                // 2451545.
                ASSERT_EQ(ours.julian(), kUnixEpochJulian + days) << y << "-" << m << "-" << d;
                EXPECT_EQ(ours.year(), y);
                EXPECT_EQ(ours.month(), static_cast<int>(m));
                EXPECT_EQ(ours.day(), static_cast<int>(d));
                const unsigned wd = weekday{sys_days{ymd}}.c_encoding();  // 0 = Sunday
                // The standard numbers Sunday 0 to Saturday 6; ours runs from 1 to 7, which leaves
                // 0 for the empty date.
                EXPECT_EQ(ours.dayOfWeek(), static_cast<int>(wd) + 1);
            }
        }
    }
}

TEST_F(DateTest, ImpossibleDatesAreEmpty) {
    EXPECT_FALSE(Date::fromYmd(2024, 2, 29).isEmpty());
    EXPECT_FALSE(Date::fromYmd(2000, 2, 29).isEmpty());
    EXPECT_TRUE(Date::fromYmd(2023, 2, 29).isEmpty());
    EXPECT_TRUE(Date::fromYmd(1900, 2, 29).isEmpty());
    EXPECT_TRUE(Date::fromYmd(2024, 2, 30).isEmpty());
    EXPECT_TRUE(Date::fromYmd(2024, 13, 1).isEmpty());
    EXPECT_TRUE(Date::fromYmd(2024, 0, 1).isEmpty());
    EXPECT_TRUE(Date::fromYmd(2024, 4, 31).isEmpty());
    EXPECT_TRUE(Date::fromYmd(0, 1, 1).isEmpty());
    EXPECT_TRUE(Date::fromYmd(2024, 1, 0).isEmpty());
    const Date empty;
    EXPECT_EQ(empty.year(), 0);
    EXPECT_EQ(empty.dayOfWeek(), 0);
    // The empty date sorts before the first date that can be stored.
    EXPECT_LT(empty, Date::fromYmd(1, 1, 1));
}

TEST_F(DateTest, MonthArithmeticClampsToTheLastDay) {
    struct Case {
        int y, m, d, add, ry, rm, rd;
    };
    // The day is kept if the target month has it and otherwise drops to that month's last day.
    // Going back 1200 months from 29 February 2000 lands in 1900, which is no leap year, so the
    // result is the 28th.
    const Case cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},     {2023, 1, 31, 1, 2023, 2, 28},
        {2024, 3, 31, -1, 2024, 2, 29},    {2024, 2, 29, 12, 2025, 2, 28},
        {2024, 1, 15, -13, 2022, 12, 15},  {2024, 12, 31, 1, 2025, 1, 31},
        {2024, 5, 31, 1, 2024, 6, 30},     {2024, 8, 31, 0, 2024, 8, 31},
        {2000, 2, 29, -1200, 1900, 2, 28},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dtos(Date::fromYmd(c.y, c.m, c.d).addMonths(c.add)),
                  dtos(Date::fromYmd(c.ry, c.rm, c.rd)))
            << c.y << "-" << c.m << "-" << c.d << " + " << c.add;
    // Arithmetic on an empty date leaves it empty, and so does a step past 31 December 9999.
    EXPECT_TRUE(Date().addMonths(1).isEmpty());
    EXPECT_TRUE(Date().addDays(10).isEmpty());
    EXPECT_EQ(dtos(Date::fromYmd(2024, 2, 28).addDays(1)), "20240229");
    EXPECT_EQ(dtos(Date::fromYmd(2024, 3, 1).addDays(-1)), "20240229");
    EXPECT_TRUE(Date::fromYmd(9999, 12, 31).addDays(1).isEmpty());
}

TEST_F(DateTest, DtosAndStod) {
    EXPECT_EQ(dtos(Date::fromYmd(2024, 2, 9)), "20240209");
    // The empty date takes eight blanks, the same width as a real one.
    EXPECT_EQ(dtos(Date()), "        ");
    EXPECT_EQ(stod("20240229"), Date::fromYmd(2024, 2, 29));
    for (const char* bad :
         {"20230229", "2024022", "2024-2-9", "        ", "", "abcdefgh", "00000000"})
        EXPECT_TRUE(stod(bad).isEmpty()) << bad;
}

TEST_F(DateTest, DtocFollowsFormatAndCentury) {
    const Date d = Date::fromYmd(2024, 12, 31);
    // 1905 lies outside the default window: "07/03/05" would be read back as 2005. For that reason
    // the round trip below uses the other date.
    const Date old = Date::fromYmd(1905, 3, 7);
    struct Case {
        DateFormat format;
        bool century;
        const char* text;
        const char* oldText;
        // The blank form keeps the separators and the full width, 8 or 10 characters, in the order
        // of the format.
        const char* emptyText;
    };
    const Case cases[] = {
        {DateFormat::British, false, "31/12/24", "07/03/05", "  /  /  "},
        {DateFormat::British, true, "31/12/2024", "07/03/1905", "  /  /    "},
        {DateFormat::American, false, "12/31/24", "03/07/05", "  /  /  "},
        {DateFormat::American, true, "12/31/2024", "03/07/1905", "  /  /    "},
        {DateFormat::Ansi, false, "24.12.31", "05.03.07", "  .  .  "},
        {DateFormat::Ansi, true, "2024.12.31", "1905.03.07", "    .  .  "},
    };
    for (const auto& c : cases) {
        settings().dateFormat = c.format;
        settings().century = c.century;
        EXPECT_EQ(dtoc(d), c.text);
        EXPECT_EQ(dtoc(old), c.oldText);
        EXPECT_EQ(dtoc(Date()), c.emptyText);
        // What dtoc writes, ctod reads back (two-digit years only inside the epoch window).
        EXPECT_EQ(ctod(dtoc(d)), d) << c.text;
        EXPECT_TRUE(ctod(dtoc(Date())).isEmpty());
    }
}

TEST_F(DateTest, TwoDigitYearsGoThroughTheEpoch) {
    // The window starts at the epoch and covers a hundred years, so by default 49 gives 2049 and
    // 50 gives 1950. With the epoch at 1980 the break moves between 79 and 80.
    EXPECT_EQ(ctod("01/01/49"), Date::fromYmd(2049, 1, 1));
    EXPECT_EQ(ctod("01/01/50"), Date::fromYmd(1950, 1, 1));
    EXPECT_EQ(ctod("01/01/99"), Date::fromYmd(1999, 1, 1));
    EXPECT_EQ(ctod("01/01/00"), Date::fromYmd(2000, 1, 1));
    settings().century = true;  // a short year is still read through the epoch
    EXPECT_EQ(ctod("29/02/24"), Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(ctod("29/02/1924"), Date::fromYmd(1924, 2, 29));
    settings().epoch = 1980;
    EXPECT_EQ(ctod("01/01/79"), Date::fromYmd(2079, 1, 1));
    EXPECT_EQ(ctod("01/01/80"), Date::fromYmd(1980, 1, 1));
    EXPECT_EQ(expandYear(79), 2079);
    // With 4 as the second argument the year is taken as it stands, so 79 remains the year 79.
    EXPECT_EQ(expandYear(79, 4), 79);
}

TEST_F(DateTest, CtodReadsInTheOrderOfTheFormat) {
    settings().dateFormat = DateFormat::American;
    EXPECT_EQ(ctod("12/31/2024"), Date::fromYmd(2024, 12, 31));
    // The month comes first here, and 31 is not a month. The text is refused, not tried again in
    // another order.
    EXPECT_TRUE(ctod("31/12/2024").isEmpty());
    settings().dateFormat = DateFormat::Ansi;
    EXPECT_EQ(ctod("24.12.31"), Date::fromYmd(2024, 12, 31));
    EXPECT_EQ(ctod("2024.12.31"), Date::fromYmd(2024, 12, 31));
    // A format passed as an argument wins over the one in the settings, which is Ansi at this
    // point.
    EXPECT_EQ(ctod("31/12/2024", DateFormat::British), Date::fromYmd(2024, 12, 31));
}

TEST_F(DateTest, UnreadableTextIsTheEmptyDate) {
    for (const char* bad : {"", "  /  /  ", "  /  /    ", "31/02/2024", "29/02/2023", "1/13/2024",
                            "hello", "12/2024", "00/00/00", "01/01/20245", "32/01/24"})
        EXPECT_TRUE(ctod(bad).isEmpty()) << bad;
    // Blanks in front of a digit are accepted, so a day or month padded to two places can be read.
    EXPECT_EQ(ctod(" 1/ 2/24"), Date::fromYmd(2024, 2, 1));
}

TEST_F(DateTest, DateFormatText) {
    EXPECT_EQ(dateFormatString(), "DD/MM/YY");
    settings().century = true;
    settings().dateFormat = DateFormat::American;
    EXPECT_EQ(dateFormatString(), "MM/DD/YYYY");
    // Both arguments override the settings, which now say American with the century.
    EXPECT_EQ(dateFormatString(DateFormat::Ansi, false), "YY.MM.DD");
}

}  // namespace
}  // namespace rt
