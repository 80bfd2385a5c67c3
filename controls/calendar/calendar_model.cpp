/*
 * Does the date and grid arithmetic of a month calendar. The move functions step a date and keep
 * it between the first and last calendar dates, while CalendarGeometry turns a window size into
 * cells and maps between days and cells in both directions. Both directions rest on
 * FIRSTDAYOFWEEK, the column in which day 1 falls, counted from Monday as 1.
 */
#include "controls/calendar/calendar_model.h"

#include <algorithm>

#include "common/dates.h"

namespace controls {

int MIDOW(rt::Date d) {
    const int dow = d.dayOfWeek();  // Sunday 1 ... Saturday 7
    // Sunday moves from 1 to 7 and the other days drop by one, so Monday 2 becomes 1.
    return dow == 1 ? 7 : dow - 1;
}

int FIRSTDAYOFWEEK(rt::Date d) {
    return MIDOW(PRIMERDIAMES(d));
}

bool ISLEAPYEAR(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int GETMONTH(int command) {
    return command - 3000;
}

bool POINTINSIDE(const CalendarRect& r, int x, int y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

rt::Date calendarFirstDate() {
    return rt::Date::fromYmd(1752, 1, 1);
}

rt::Date calendarLastDate() {
    return rt::Date::fromYmd(2999, 12, 31);
}

namespace {
rt::Date clampDate(rt::Date d) {
    return std::clamp(d, calendarFirstDate(), calendarLastDate());
}
}  // namespace

rt::Date moveDays(rt::Date d, int n) {
    return clampDate(d.addDays(n));
}

rt::Date moveMonths(rt::Date d, int n) {
    int year = d.year(), month = d.month() + n;
    const int day = d.day();
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    // Unlike moveDays, a step out of range leaves the date unchanged instead of stopping at the
    // limit.
    if (year < 1752 || year > 2999) return d;
    // 31 January plus one month gives 28 February, or 29 in a leap year.
    return rt::Date::fromYmd(year, month, std::min(day, rt::daysInMonth(year, month)));
}

rt::Date moveYears(rt::Date d, int n) {
    const int year = d.year() + n;
    if (year < 1752 || year > 2999) return d;
    int day = d.day();
    if (d.month() == 2 && day == 29 && !ISLEAPYEAR(static_cast<unsigned>(year))) day = 28;
    return rt::Date::fromYmd(year, d.month(), day);
}

// Sizes round down to whole cells; the height is shared by seven rows, as row 0 holds the weekday
// names. A 200 by 200 window gives cells of 28 by 24. The last two members read gridWidth and
// gridHeight, so those must stay declared before them.
CalendarGeometry::CalendarGeometry(int w, int h)
    : width(w),
      height(h),
      gridRight(w / 7 * 7),
      gridBottom(kHeader + std::max(h - kHeader, 0) / 6 * 6),
      gridWidth(w / 7 * 7),
      gridHeight(std::max(h - kHeader, 0) / 6 * 6),
      cellWidth(gridWidth / 7),
      rowHeight(gridHeight / 7) {}

int CalendarGeometry::rowOf(rt::Date d) const {
    // In a month starting on Wednesday (3), day 5 gives (3 + 5 - 2) / 7 + 1 = 1 and day 6 gives 2.
    return (FIRSTDAYOFWEEK(d) + d.day() - 2) / 7 + 1;
}

CalendarRect CalendarGeometry::cell(int column, int row) const {
    const int x0 = gridLeft + column * cellWidth, y0 = gridTop + row * rowHeight;
    return {x0, y0, x0 + cellWidth, y0 + rowHeight};
}

std::optional<rt::Date> CalendarGeometry::dayAt(rt::Date current, int x, int y) const {
    if (y <= kHeader || rowHeight <= 0 || cellWidth <= 0) return std::nullopt;
    const int row = (y - kHeader) / rowHeight, column = x / cellWidth;
    if (row < 1) return std::nullopt;
    const rt::Date first = PRIMERDIAMES(current), last = ULTIMODIAMES(current);
    // With day 1 on Wednesday, row 1 and column 2 add 0 + 2 + 1 - 3 = 0 days, which is day 1;
    // cells before it give a date below first.
    const rt::Date d = first.addDays(7 * (row - 1) + column + 1 - FIRSTDAYOFWEEK(current));
    if (d < first || d > last) return std::nullopt;
    return d;
}

std::optional<rt::Date> CalendarGeometry::doubleClickDay(rt::Date current, int x, int y) const {
    // The line y = kHeader + rowHeight is refused here, while dayAt already takes it as row 1. The
    // column counts from 1, hence no extra 1 in the sum below.
    if (rowHeight <= 0 || cellWidth <= 0 || y <= kHeader + rowHeight) return std::nullopt;
    const int row = (y - kHeader) / rowHeight, column = x / cellWidth + 1;
    if (row < 1 || column < 1) return std::nullopt;
    const rt::Date first = PRIMERDIAMES(current), last = ULTIMODIAMES(current);
    const rt::Date d = first.addDays(7 * (row - 1) + column - FIRSTDAYOFWEEK(current));
    if (d < first || d > last) return std::nullopt;
    return d;
}

int CalendarGeometry::weekRows(rt::Date d) const {
    return rowOf(ULTIMODIAMES(d));
}

}  // namespace controls
