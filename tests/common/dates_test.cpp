/*
 * Checks month and weekday names, the full date text and month arithmetic. The names take two
 * steps: _TFECHAS reads them through the installed translator into GMESES and GDIAS, and CMES and
 * CDIA then answer from what was loaded. A translator must therefore be installed before the load,
 * and the load must come before a lookup.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

#include "common/services.h"
#include "tests/common/fake_translator.h"

namespace {

class DatesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* months[] = {"enero",     "febrero", "marzo",     "abril",
                                "mayo",      "junio",   "julio",     "agosto",
                                "setiembre", "octubre", "noviembre", "diciembre"};
        const char* days[] = {"lunes",
                              "martes",
                              "mi\xE9rcoles",
                              "jueves",
                              "viernes",
                              "s\xE1"
                              "bado",
                              "domingo"};
        for (int n = 1; n <= 12; ++n)
            fake.set("FECHAS", "MES" + std::to_string(n), months[n - 1]);
        for (int n = 1; n <= 7; ++n)
            fake.set("FECHAS", "DIA" + std::to_string(n), days[n - 1]);
        // The repeated %1 makes a replacement that stops at the first match show up as a leftover
        // placeholder.
        fake.set("FECHAS", "COMO_TEXTO", "%1 de %2 de %3 (%1)");
        // The fake has to be the current translator at this point, because _TFECHAS reads the
        // names straight away.
        common::installTranslator(&fake);
        _TFECHAS();
    }
    FakeTranslator fake;
};

rt::Date ymd(int y, int m, int d) {
    return rt::Date::fromYmd(y, m, d);
}

TEST_F(DatesTest, MonthNamesComeFromTheTranslationKeys) {
    EXPECT_EQ(CMES(1), "enero");
    EXPECT_EQ(CMES(12), "diciembre");
    EXPECT_EQ(CMES(0), "");
    EXPECT_EQ(CMES(13), "");
}

TEST_F(DatesTest, NamesAreEmptyBeforeTheyAreLoadedAndForMissingKeys) {
    common::resetCommonGlobals();
    EXPECT_EQ(CMES(3), "");
    EXPECT_EQ(CDIA(ymd(2024, 3, 4)), "");

    // This fake installs itself when it is built, so the load below reads from it and not from the
    // fixture's one.
    FakeTranslator partial;
    partial.set("FECHAS", "MES1", "gener");
    _TFECHAS();
    EXPECT_EQ(CMES(1), "gener");
    EXPECT_EQ(CMES(2), "");
    // Missing keys keep their place as empty strings, so the lists stay at full length and a month
    // number still finds its own name.
    ASSERT_EQ(GMESES.size(), 12u);
    ASSERT_EQ(GDIAS.size(), 7u);
}

TEST_F(DatesTest, WeekDaysCountFromMonday) {
    EXPECT_EQ(CDIA(ymd(2024, 3, 3)), "domingo");  // a Sunday
    EXPECT_EQ(CDIA(ymd(2024, 3, 4)), "lunes");
    EXPECT_EQ(CDIA(ymd(2024, 3, 9)),
              "s\xE1"
              "bado");
    EXPECT_EQ(CDIA(rt::Date()), "");
}

TEST_F(DatesTest, FullDateReplacesEveryPlaceholder) {
    EXPECT_EQ(FULLDATE(ymd(2024, 3, 5)), "5 de marzo de 2024 (5)");
    // An empty date has day 0, year 0 and no month name, which leaves two blanks between the
    // words.
    EXPECT_EQ(FULLDATE(rt::Date()), "0 de  de 0 (0)");
}

struct MonthCase {
    rt::Date from;
    int months;
    rt::Date expected;
};

TEST_F(DatesTest, AddingMonthsKeepsTheDayValid) {
    // The day is cut to the length of the month reached: 31 January 2024 plus 25 months lands in
    // February 2026 and becomes the 28th. Negative counts cross years as well: January 2024 minus
    // 13 is December 2022.
    const MonthCase cases[] = {
        {ymd(2023, 1, 31), 1, ymd(2023, 2, 28)},   {ymd(2024, 3, 31), -1, ymd(2024, 2, 29)},
        {ymd(2023, 11, 15), 3, ymd(2024, 2, 15)},  {ymd(2024, 1, 15), -13, ymd(2022, 12, 15)},
        {ymd(2024, 2, 29), 12, ymd(2025, 2, 28)},  {ymd(2024, 12, 31), 0, ymd(2024, 12, 31)},
        {ymd(2024, 1, 1), -1, ymd(2023, 12, 1)},   {ymd(2024, 5, 31), -24, ymd(2022, 5, 31)},
        {ymd(2024, 10, 31), 2, ymd(2024, 12, 31)}, {ymd(2024, 1, 31), 25, ymd(2026, 2, 28)},
    };
    for (const MonthCase& c : cases)
        EXPECT_EQ(SUMAMESES(c.from, c.months), c.expected) << rt::dtos(c.from) << " + " << c.months;
}

TEST_F(DatesTest, AddingMonthsToAnEmptyDateGivesToday) {
    EXPECT_EQ(SUMAMESES(rt::Date(), 5), rt::Date::today());
}

TEST_F(DatesTest, FirstAndLastDayOfTheMonth) {
    EXPECT_EQ(PRIMERDIAMES(ymd(2024, 5, 17)), ymd(2024, 5, 1));
    EXPECT_EQ(ULTIMODIAMES(ymd(2024, 2, 3)), ymd(2024, 2, 29));
    EXPECT_EQ(ULTIMODIAMES(ymd(2023, 2, 28)), ymd(2023, 2, 28));
    EXPECT_EQ(ULTIMODIAMES(ymd(2024, 4, 1)), ymd(2024, 4, 30));
    EXPECT_TRUE(PRIMERDIAMES(rt::Date()).isEmpty());
    EXPECT_TRUE(ULTIMODIAMES(rt::Date()).isEmpty());
}

}  // namespace
