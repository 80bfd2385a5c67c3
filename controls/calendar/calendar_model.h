#pragma once
// The month calendar's arithmetic, free of any window: week days from Monday, the grid of six
// week rows under a 25-pixel header, which cell a day takes and which day a click hits, and
// moving a date by days, months and years.
#include <optional>

#include "platform/runtime/date.h"

namespace controls {

// Week day with Monday 1 ... Sunday 7.
int MIDOW(rt::Date d);
// MIDOW of day 1 of the date's month.
int FIRSTDAYOFWEEK(rt::Date d);
bool ISLEAPYEAR(unsigned year);
// Month of a month-menu command 3001..3012.
int GETMONTH(int command);

struct CalendarRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Edges count as inside.
bool POINTINSIDE(const CalendarRect& r, int x, int y);

// Oldest and newest dates the calendar moves to; moves beyond stop at them.
rt::Date calendarFirstDate();
rt::Date calendarLastDate();
// The date moved by n months: the same day, the month's last when it has no such day; a move
// below January gives December of the previous year, above December January of the next.
rt::Date moveMonths(rt::Date d, int n);
// The date moved by n years; 29 February becomes the 28th outside leap years.
rt::Date moveYears(rt::Date d, int n);
// The date moved by n days, kept inside the calendar's range.
rt::Date moveDays(rt::Date d, int n);

class CalendarGeometry {
  public:
    static constexpr int kHeader = 25;
    CalendarGeometry(int width, int height);

    int width, height;
    int gridLeft = 0, gridTop = kHeader, gridRight, gridBottom;
    int gridWidth, gridHeight;
    int cellWidth, rowHeight;

    // Column 0..6 (Monday..Sunday) and week row 1..6 of the current date's day.
    int columnOf(rt::Date d) const { return MIDOW(d) - 1; }
    int rowOf(rt::Date d) const;
    // The cell of a column and row, as left, top, right, bottom.
    CalendarRect cell(int column, int row) const;
    // The day a click at (x, y from the top) selects in the month of `current`; nothing on the
    // weekday row, outside the month or in the header.
    std::optional<rt::Date> dayAt(rt::Date current, int x, int y) const;
    // The same for the double click's own arithmetic.
    std::optional<rt::Date> doubleClickDay(rt::Date current, int x, int y) const;
    // How many week rows the month of `d` uses.
    int weekRows(rt::Date d) const;
};

}  // namespace controls
