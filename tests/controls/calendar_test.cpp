// The month calendar: its arithmetic, its keys and clicks, the partial repaint and the popup.
#include "controls/widgets/calendar/calendar_model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "common/dates.h"
#include "controls/calendar/calendar_model.h"
#include "controls_test_support.h"
#include "platform/gui/dialog_service.h"
#include "startup/widgets/window_position.h"

namespace controls {
namespace {

using testing::ControlsTest;

rt::Date ymd(int y, int m, int d) {
    return rt::Date::fromYmd(y, m, d);
}

class CalendarModelTest : public ControlsTest {};

// Days run from Monday as 1 to Sunday as 7. FIRSTDAYOFWEEK looks at the first of the month, not at
// the date given: 1 March 2025 is a Saturday, so 20 March gives 6.
TEST_F(CalendarModelTest, WeekDaysAndLeapYears) {
    EXPECT_EQ(MIDOW(ymd(2025, 3, 17)), 1);  // a Monday
    EXPECT_EQ(MIDOW(ymd(2025, 3, 16)), 7);  // a Sunday
    EXPECT_EQ(FIRSTDAYOFWEEK(ymd(2025, 3, 20)), 6);
    // Centuries are leap years only when 400 divides them: 2000 is one, 1900 and 2100 are not.
    for (auto [year, leap] :
         {std::pair{1900u, false}, {2000u, true}, {2024u, true}, {2100u, false}})
        EXPECT_EQ(ISLEAPYEAR(year), leap) << year;
    // Menu commands for months are 3000 plus the month number.
    EXPECT_EQ(GETMONTH(3007), 7);
    // The right edge belongs to the rectangle: x = 5 is inside and x = 6 is not.
    EXPECT_TRUE(POINTINSIDE({1, 1, 5, 5}, 5, 1));
    EXPECT_FALSE(POINTINSIDE({1, 1, 5, 5}, 6, 1));
}

// A day the new month lacks becomes that month's last day: 31 January goes to 28 February, or to
// the 29th in 2024. The end of a month is not remembered, so 28 February 2023 plus a year is the
// 28th and not the 29th. A year past 31 December 2999 leaves the date alone.
TEST_F(CalendarModelTest, MonthAndYearMoves) {
    struct Case {
        rt::Date from;
        int months, years;
        rt::Date to;
    };
    const Case cases[] = {
        {ymd(2025, 1, 31), 1, 0, ymd(2025, 2, 28)},   {ymd(2024, 1, 31), 1, 0, ymd(2024, 2, 29)},
        {ymd(2025, 12, 15), 1, 0, ymd(2026, 1, 15)},  {ymd(2026, 1, 15), -1, 0, ymd(2025, 12, 15)},
        {ymd(2025, 3, 31), -1, 0, ymd(2025, 2, 28)},  {ymd(2025, 5, 10), -7, 0, ymd(2024, 12, 10)},
        {ymd(2024, 2, 29), 0, 1, ymd(2025, 2, 28)},   {ymd(2023, 2, 28), 0, 1, ymd(2024, 2, 28)},
        {ymd(2999, 12, 31), 0, 1, ymd(2999, 12, 31)},
    };
    for (const Case& c : cases) {
        // Each row moves by months or by years, not both; a nonzero year count picks moveYears.
        const rt::Date got = c.years ? moveYears(c.from, c.years) : moveMonths(c.from, c.months);
        EXPECT_EQ(got, c.to) << rt::dtos(c.from) << " " << c.months << " " << c.years;
    }
    EXPECT_EQ(moveDays(ymd(1752, 1, 1), -1), ymd(1752, 1, 1));  // the range's first day stays
}

TEST_F(CalendarModelTest, CellsOfTheMonth) {
    // 25 pixels of header, then 180 for seven rows: the week-day names and up to six weeks.
    // Whole-number division gives rows of 25 pixels, with 5 left over.
    const CalendarGeometry g(350, 25 + 6 * 30);
    EXPECT_EQ(g.gridWidth, 350);
    EXPECT_EQ(g.cellWidth, 50);
    EXPECT_EQ(g.rowHeight, 180 / 7);
    // Saturday is column 5, so 5 empty cells plus 31 days make 36, one more than five weeks hold.
    EXPECT_EQ(g.weekRows(ymd(2025, 3, 1)), 6);  // 31 days from a Saturday
    EXPECT_EQ(g.weekRows(ymd(2021, 2, 1)), 4);  // 28 days from a Monday
    EXPECT_EQ(g.columnOf(ymd(2021, 2, 1)), 0);
    // Row 0 holds the week-day names, so the first week is row 1.
    EXPECT_EQ(g.rowOf(ymd(2021, 2, 1)), 1);
    EXPECT_EQ(g.columnOf(ymd(2025, 6, 1)), 6);  // June 2025 begins on a Sunday
    // A click in the cell of 10 March 2025 (row 3, Monday).
    const CalendarRect cell = g.cell(0, 3);
    // Only the month of the date passed in matters here: the 20th is given and the 10th comes
    // back. March starts in row 1 with Saturday the 1st, so Monday of row 3 is the 10th.
    EXPECT_EQ(g.dayAt(ymd(2025, 3, 20), cell.left + 3, cell.top + 3), ymd(2025, 3, 10));
    EXPECT_FALSE(g.dayAt(ymd(2025, 3, 20), 5, g.gridTop + 3));         // week-day names
    EXPECT_FALSE(g.dayAt(ymd(2025, 3, 20), 5, g.cell(0, 1).top + 3));  // before day 1
}

class CalendarTest : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        holder.resize(360, 260);
        // The holder is the parent of both widgets and deletes them, so the raw pointers need no
        // clean-up.
        calendar = new PECALENDAR(&holder, QSize(350, 25 + 6 * 30));
        target = new QLineEdit(&holder);
        target->move(0, 230);
        calendar->SETUP(target, ymd(2025, 3, 14));
        holder.show();
        calendar->setFocus();
        QApplication::processEvents();
    }
    QWidget holder;
    PECALENDAR* calendar;
    QLineEdit* target;
};

// The steps build on each other, each starting from the date the one before it left. The capital
// "D" goes back a day, from 1 March to 28 February, where End has nothing left to move. The small
// "m" and "a" go forward a month and a year, and "z" changes nothing.
TEST_F(CalendarTest, KeysMoveTheDate) {
    struct Step {
        int key;
        const char* text;
        rt::Date expect;
    };
    const Step steps[] = {
        {Qt::Key_Right, "", ymd(2025, 3, 15)},      {Qt::Key_Down, "", ymd(2025, 3, 22)},
        {Qt::Key_Up, "", ymd(2025, 3, 15)},         {Qt::Key_Home, "", ymd(2025, 3, 1)},
        {Qt::Key_D, "D", ymd(2025, 2, 28)},         {Qt::Key_End, "", ymd(2025, 2, 28)},
        {Qt::Key_M, "m", ymd(2025, 3, 28)},         {Qt::Key_PageDown, "", ymd(2025, 4, 28)},
        {Qt::Key_A, "a", ymd(2026, 4, 28)},         {Qt::Key_Z, "z", ymd(2026, 4, 28)},
        {Qt::Key_Asterisk, "*", rt::Date::today()},
    };
    for (const Step& s : steps) {
        // Built by hand so that the letter's case travels in the text, with no Shift modifier, and
        // sent straight to the calendar, which handles it before sendEvent returns.
        QKeyEvent press(QEvent::KeyPress, s.key, Qt::NoModifier, s.text);
        QApplication::sendEvent(calendar, &press);
        EXPECT_EQ(calendar->CURRENTDATE(), s.expect) << s.text << " " << s.key;
    }
}

// A move inside the month repaints the two cells only; a change of month everything.
TEST_F(CalendarTest, MovesInsideTheMonthRepaintTwoCells) {
    // Taken before the move. The rectangle is built from two corner points because right and
    // bottom are themselves part of the cell.
    const QRect from = [&] {
        const CalendarRect r = calendar->geometry().cell(4, 3);  // Friday 14 March
        return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    }();
    calendar->MOVEDAYS(1);
    const CalendarRect to = calendar->geometry().cell(5, 3);
    EXPECT_EQ(calendar->lastUpdateRegion(),
              QRegion(from) + QRegion(QRect(QPoint(to.left, to.top), QPoint(to.right, to.bottom))));
    EXPECT_EQ(calendar->lastUpdateRegion().rectCount(), 1);  // neighbours join into one strip
    // From 15 March this reaches 4 April, so the whole widget is due for repainting.
    calendar->MOVEDAYS(20);
    EXPECT_EQ(calendar->lastUpdateRegion(), QRegion(calendar->rect()));
}

TEST_F(CalendarTest, ClicksInTheHeaderAndTheGrid) {
    const CalendarGeometry& g = calendar->geometry();
    // The left end of the header goes back a month and the right end forward, so these two clicks
    // return to 14 March.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(calendar->CURRENTDATE(), ymd(2025, 2, 14));
    QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(g.gridRight - 5, 10));
    EXPECT_EQ(calendar->CURRENTDATE(), ymd(2025, 3, 14));
    const CalendarRect cell = g.cell(0, 3);  // Monday 10 March
    QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
    EXPECT_EQ(calendar->CURRENTDATE(), ymd(2025, 3, 10));
    QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(5, g.cell(0, 1).top + 5));  // empty
    EXPECT_EQ(calendar->CURRENTDATE(), ymd(2025, 3, 10));
    calendar->MENUCOMMAND(3007);
    EXPECT_EQ(calendar->CURRENTDATE(), ymd(2025, 7, 10));
    // Not a month command, so the date stays.
    calendar->MENUCOMMAND(4000);
    EXPECT_EQ(calendar->CURRENTDATE(), ymd(2025, 7, 10));
}

TEST_F(CalendarTest, YearEditAppliesOnTheNextFocusAndOnlyValidYears) {
    calendar->EDITYEAR();
    ASSERT_NE(calendar->OYEARSLE(), nullptr);
    EXPECT_EQ(calendar->OYEARSLE()->value(), 2025);
    // Setting the value does not yet move the date; the calendar applies it when it gets the focus
    // back, then removes the editor.
    calendar->OYEARSLE()->setValue(2031);
    calendar->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(calendar->CURRENTDATE(), ymd(2031, 3, 14));
    EXPECT_EQ(calendar->OYEARSLE(), nullptr);
    // Leaves the calendar and returns to it: with the editor gone, a second focus has no year to
    // apply.
    target->setFocus();
    calendar->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(calendar->CURRENTDATE(), ymd(2031, 3, 14));  // applied once
}

// The date is written as dd/mm/yyyy. A double click on the week-day names writes nothing and keeps
// the 11th selected, which is why Return can still write it after the field was cleared.
TEST_F(CalendarTest, DoubleClickAndEnterWriteTheDateEscDoesNot) {
    const CalendarRect cell = calendar->geometry().cell(1, 3);  // Tuesday 11 March
    QTest::mouseDClick(calendar, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
    EXPECT_EQ(target->text(), "11/03/2025");
    target->clear();
    QTest::mouseDClick(calendar, Qt::LeftButton, {}, QPoint(5, calendar->geometry().gridTop + 3));
    EXPECT_EQ(target->text(), "");
    QTest::keyClick(calendar, Qt::Key_Escape);
    EXPECT_EQ(target->text(), "");
    QTest::keyClick(calendar, Qt::Key_Return);
    EXPECT_EQ(target->text(), "11/03/2025");
}

TEST_F(CalendarTest, PopupSitsBesideTheEditByScreenHalves) {
    const gui::SystemMetrics m = gui::dialogs().screenMetrics();
    // Covers the whole screen, so a position inside it decides which half of the screen the edit
    // falls in.
    QWidget screenWindow;
    screenWindow.setGeometry(0, 0, m.screenWidth, m.screenHeight);
    auto* edit = new QLineEdit(&screenWindow);
    screenWindow.show();
    QApplication::processEvents();
    // The popup is placed before the window manager has framed it: its frame, title bar and
    // all, is what sits beside the edit.
    const auto framed = [](const DLGPECALENDAR& popup) {
        const startup::WindowPosition p = MIRAPOSWINDOW(&popup);
        EXPECT_GT(frameMarginsOf(&popup).top(), 0);
        EXPECT_EQ(p.height,
                  popup.height() + frameMarginsOf(&popup).top() + frameMarginsOf(&popup).bottom());
        return QRect(p.x, p.y, p.width, p.height);
    };
    edit->setGeometry(20, 20, 100, 20);  // upper left: below, left edges aligned
    {
        DLGPECALENDAR popup(&screenWindow, edit);
        // Measured in screen coordinates, as the popup's position is, and only after the window
        // has been shown.
        const QRect e(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        EXPECT_EQ(framed(popup).left(), e.left());
        // QRect's bottom() is the last row inside, so the popup starts on the very next one. In
        // the other case it ends on the row just above the edit's top, with right edges aligned.
        EXPECT_EQ(framed(popup).top(), e.bottom() + 1);
    }
    edit->setGeometry(m.screenWidth - 150, m.screenHeight - 60, 100, 20);  // lower right
    {
        DLGPECALENDAR popup(&screenWindow, edit);
        const QRect e(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        EXPECT_EQ(framed(popup).right(), e.right());
        EXPECT_EQ(framed(popup).bottom(), e.top() - 1);
        EXPECT_EQ(popup.windowTitle(), "Calendario");
    }
}

TEST_F(CalendarTest, ThePopupOpensOnItsDateWithThatDayHighlighted) {
    // Declared before the popup, so it outlives the popup that refers to it.
    QLineEdit edit;
    DLGPECALENDAR popup(nullptr, &edit);
    popup.SETUP(&edit, ymd(2025, 3, 14));
    popup.show();
    QApplication::processEvents();
    const QImage shot = testing::keepScreenshot(&popup, "calendar_2025_03.png");
    const PECALENDAR* shown = popup.calendar();
    EXPECT_EQ(shown->CURRENTDATE(), ymd(2025, 3, 14));
    // Reads the colour 3 pixels in from the cell's corner. The picture shows the whole popup, so
    // the point is first mapped from the calendar to the popup.
    const auto insideCell = [&](int column, int row) {
        const CalendarRect r = shown->geometry().cell(column, row);
        return shot.pixelColor(shown->mapTo(&popup, QPoint(r.left + 3, r.top + 3)));
    };
    EXPECT_EQ(insideCell(4, 3), shown->palette().color(QPalette::Highlight));  // Friday 14
    EXPECT_EQ(insideCell(3, 3), shown->palette().color(QPalette::Button));     // Thursday 13
}

}  // namespace
}  // namespace controls
