#pragma once
// Calendar dates of the run time: a day count, or the empty date.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/settings.h"

namespace rt {

class Date {
  public:
    // The empty date ("  /  /    "), which sorts before every real date.
    constexpr Date() = default;
    // REQUIRES: nothing; an impossible y/m/d (30 Feb, month 13, year 0) gives the empty date.
    static Date fromYmd(int year, int month, int day);
    // Days since 1 Jan 4713 BC (the xBase "Julian" number); 0 gives the empty date.
    static constexpr Date fromJulian(int32_t julian) { return Date(julian); }
    static Date today();

    constexpr bool isEmpty() const { return julian_ == 0; }
    constexpr int32_t julian() const { return julian_; }
    int year() const;   // 0 for the empty date
    int month() const;  // 0 for the empty date
    int day() const;    // 0 for the empty date
    // 1 = Sunday ... 7 = Saturday, as DOW(); 0 for the empty date.
    int dayOfWeek() const;

    // Day arithmetic; the empty date stays empty.
    Date addDays(int64_t days) const;
    // Month arithmetic clamped to the last day of the target month (31 Jan + 1 = 28/29 Feb).
    Date addMonths(int months) const;

    friend constexpr auto operator<=>(Date a, Date b) = default;

  private:
    constexpr explicit Date(int32_t julian) : julian_(julian) {}
    int32_t julian_ = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// "YYYYMMDD"; eight blanks for the empty date.
std::string dtos(Date d);
// Inverse of dtos; anything that is not a valid "YYYYMMDD" gives the empty date.
Date stod(std::string_view s);
// Text in the current date format (settings: format, century); blanks with separators for empty.
std::string dtoc(Date d);
// Reads the current date format; two-digit years go through the epoch setting. Invalid: empty.
Date ctod(std::string_view s);

// Added: the same with an explicit format instead of the settings (century only matters to
// dtoc; ctod reads two- or four-digit years either way).
std::string dtoc(Date d, DateFormat format, bool century);
Date ctod(std::string_view s, DateFormat format);
// Added: the full year of a year written with `digits` digits: two digits or fewer go through
// the epoch setting (epoch 1950: 49 -> 2049, 50 -> 1950); more digits are taken as written.
int expandYear(int year, int digits = 2);
// Added: the date format as SET("DATEFORMAT") shows it ("DD/MM/YY", "MM/DD/YYYY", "YY.MM.DD").
std::string dateFormatString();
std::string dateFormatString(DateFormat format, bool century);

}  // namespace rt
