#pragma once
// The own-drawn month calendar and its modal popup beside a date edit. The calendar moves its
// current date by keys, clicks, a month menu and a year edit; Enter or a double click on a day
// writes the date into the edit it serves and closes the window holding it, Esc closes it only.
#include <QDialog>
#include <QPointer>
#include <QRegion>
#include <QSpinBox>
#include <QWidget>

#include "controls/calendar/calendar_model.h"
#include "platform/runtime/date.h"

class QLineEdit;
class QMenu;
class QPainter;

namespace controls {

// The month calendar widget that picks a date for a date edit.
class PECALENDAR : public QWidget {
  public:
    PECALENDAR(QWidget* owner, QSize size);

    // The edit that receives the chosen date, and the date to start on (today when empty).
    void SETUP(QLineEdit* target, rt::Date date);
    rt::Date CURRENTDATE() const { return current_; }
    void CURRENTDATE(rt::Date d);
    void MOVEDAYS(int n);
    void MOVEMONTHS(int n);
    void MOVEYEARS(int n);
    void EDITMONTH();
    void EDITYEAR();
    // The month menu's commands 3001..3012; others are ignored.
    void MENUCOMMAND(int command);
    // The month names' popup, commands 3001..3012 (what EDITMONTH shows).
    QMenu* monthMenu();

    const CalendarGeometry& geometry() const { return geometry_; }
    const CalendarRect& monthHitRect() const { return monthRect_; }
    const CalendarRect& yearHitRect() const { return yearRect_; }
    // The region the last move asked to repaint: two cells within the month, else everything.
    const QRegion& lastUpdateRegion() const { return lastUpdate_; }
    QSpinBox* OYEARSLE() const { return yearEdit_; }

    // The steps of a paint. A move inside the month repaints only the two cells it touches
    // (the update region), where the whole paint draws the plain cell and the new highlight.
    void DRAW3DBOX(QPainter& p, int left, int top, int right, int bottom);
    void DRAWOUTLINE(QPainter& p);
    void DRAWDAYS(QPainter& p);
    void DRAWARROWS(QPainter& p);
    void HIGHLIGHTDAY(QPainter& p);
    void UNHIGHLIGHTDAY(QPainter& p);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void KEYDOWN(int key);
    void character(QChar c);
    void partialRepaint(rt::Date d);
    void fullRepaint(rt::Date d);
    void writeTarget();
    void closeOwner(bool accepted);
    void applyYear();
    QRect cellRect(rt::Date d) const;

    CalendarGeometry geometry_;
    rt::Date current_;
    QPointer<QLineEdit> target_;
    CalendarRect monthRect_, yearRect_;
    QRegion lastUpdate_;
    QPointer<QSpinBox> yearEdit_;
};

// The popup "Calendario" holding one calendar beside a date edit, above or below it and aligned
// with its left or right edge by the screen half it stands in.
class DLGPECALENDAR : public QDialog {
  public:
    DLGPECALENDAR(QWidget* owner, QLineEdit* edit);
    void POSTINIT(QLineEdit* edit);
    void SETUP(QLineEdit* edit, rt::Date date);
    // Runs the popup modally.
    void SHOW();
    PECALENDAR* calendar() const { return calendar_; }

  private:
    PECALENDAR* calendar_;
};

}  // namespace controls
