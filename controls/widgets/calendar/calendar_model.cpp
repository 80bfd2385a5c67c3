/*
 * Draws a month calendar, moves its current day by keyboard and mouse, and writes the chosen date
 * into a line edit. Keys and clicks end in partialRepaint or fullRepaint, which change current_
 * and schedule a paint; Enter or a double click then calls writeTarget and closes the owning
 * window. Painting also records where the month and the year stand in the title, and later clicks
 * are tested against those rectangles. DLGPECALENDAR wraps the calendar in a modal popup placed
 * beside the edit: it is constructed, then given its date by SETUP, then run by SHOW.
 */
#include "controls/widgets/calendar/calendar_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>

#include "common/dates.h"
#include "controls/widgets/edit/masked_text.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/font_map.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/window_position.h"

namespace controls {

namespace {

// Names the translation files give; Spanish ones until they are loaded.
std::string monthName(int month) {
    // month must be 1 to 12, since the fallback table is indexed without a check.
    static const char* const kMonths[] = {"Enero",      "Febrero", "Marzo",     "Abril",
                                          "Mayo",       "Junio",   "Julio",     "Agosto",
                                          "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    std::string name = CMES(month);
    return name.empty() ? kMonths[month - 1] : name;
}

std::string dayName(int day) {  // Monday 1
    // "S\xE1" and "bado" are separate literals because a hex escape takes every hex digit that
    // follows and would swallow "bad".
    static const char* const kDays[] = {"Lunes",
                                        "Martes",
                                        "Mi\xE9rcoles",
                                        "Jueves",
                                        "Viernes",
                                        "S\xE1"
                                        "bado",
                                        "Domingo"};
    // The size is tested first because GDIAS may be empty or short; a blank entry also falls back
    // to the Spanish name.
    if (static_cast<int>(GDIAS.size()) >= day && !GDIAS[static_cast<size_t>(day - 1)].empty())
        return GDIAS[static_cast<size_t>(day - 1)];
    return kDays[day - 1];
}

const QColor kGrey(128, 128, 128);

QString twoDigits(int day) {
    return QString::number(day).rightJustified(2, ' ');
}

}  // namespace

PECALENDAR::PECALENDAR(QWidget* owner, QSize size)
    : QWidget(owner), geometry_(size.width(), size.height()), current_(rt::Date::today()) {
    resize(size);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not erase the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName("CALENDAR");
}

// An empty date starts the calendar on today. The target is not written until the user accepts a
// day.
void PECALENDAR::SETUP(QLineEdit* target, rt::Date date) {
    current_ = date.isEmpty() ? rt::Date::today() : date;
    target_ = target;
    update();
}

QRect PECALENDAR::cellRect(rt::Date d) const {
    const CalendarRect r = geometry_.cell(geometry_.columnOf(d), geometry_.rowOf(d));
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

// d must lie in the month on show, because the title and the other cells are not refreshed. The
// region is computed before current_ changes; afterwards the old day's cell could no longer be
// found and would stay highlighted.
void PECALENDAR::partialRepaint(rt::Date d) {
    // Only the old and the new day's cells change.
    lastUpdate_ = QRegion(cellRect(current_)) + QRegion(cellRect(d));
    current_ = d;
    update(lastUpdate_);
}

void PECALENDAR::fullRepaint(rt::Date d) {
    current_ = d;
    lastUpdate_ = QRegion(rect());
    update();
}

void PECALENDAR::CURRENTDATE(rt::Date d) {
    // An empty date would leave no month to draw, and an equal one needs no repaint.
    if (d.isEmpty() || d == current_) return;
    if (d.month() == current_.month() && d.year() == current_.year())
        partialRepaint(d);
    else
        fullRepaint(d);
}

void PECALENDAR::MOVEDAYS(int n) {
    const rt::Date d = moveDays(current_, n);
    // The limits come from the month still on show, so the test has to precede the change of
    // current_. From 31 January, one day forward gives 1 February, beyond the last day, and the
    // whole calendar is redrawn.
    if (d >= PRIMERDIAMES(current_) && d <= ULTIMODIAMES(current_))
        partialRepaint(d);
    else
        fullRepaint(d);
}

void PECALENDAR::MOVEMONTHS(int n) {
    fullRepaint(moveMonths(current_, n));
}

void PECALENDAR::MOVEYEARS(int n) {
    fullRepaint(moveYears(current_, n));
}

QMenu* PECALENDAR::monthMenu() {
    auto* menu = new QMenu(this);
    for (int m = 1; m <= 12; ++m) {
        QAction* a = menu->addAction(gui::toQt(monthName(m)));
        // Each entry carries its month as 3001 to 3012, which leaves 0 free to mean that nothing
        // was chosen.
        a->setData(3000 + m);
    }
    return menu;
}

void PECALENDAR::EDITMONTH() {
    QMenu* menu = monthMenu();
    const QAction* chosen = menu->exec(mapToGlobal(QPoint(monthRect_.left, monthRect_.bottom)));
    // The chosen action belongs to the menu, so its number is read before the menu is deleted.
    // Dismissing the menu gives a null action and 0.
    const int command = chosen ? chosen->data().toInt() : 0;
    delete menu;
    if (command) MENUCOMMAND(command);
}

void PECALENDAR::MENUCOMMAND(int command) {
    // Turned into a relative move: choosing March (3003) while May is shown moves by 3 - 5 = -2
    // months, within the same year.
    if (command >= 3001 && command <= 3012) MOVEMONTHS(GETMONTH(command) - current_.month());
}

void PECALENDAR::EDITYEAR() {
    // An editor still open from an earlier click is removed first; deleting a null pointer does
    // nothing.
    delete yearEdit_;
    auto* spin = new QSpinBox(this);
    spin->setObjectName("OYEARSLE");
    spin->setRange(1752, 2999);
    spin->setValue(current_.year());
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The edit covers the year; the spinner's arrows stand to its right.
    spin->setGeometry(yearRect_.left, yearRect_.top, yearRect_.right - yearRect_.left + 20,
                      std::max(yearRect_.bottom - yearRect_.top, 20));
    yearEdit_ = spin;
    spin->show();
    spin->setFocus();
}

// Closes the year editor and moves to the typed year. Text that is no number, or a year outside
// 1752 to 2999, closes the editor and leaves the date alone. Clearing yearEdit_ makes a second
// call harmless.
void PECALENDAR::applyYear() {
    if (!yearEdit_) return;
    bool ok = false;
    // The text is read before the editor is given up, and goes through toInt because a half-typed
    // entry may not be a number.
    const int year = yearEdit_->text().trimmed().toInt(&ok);
    yearEdit_->hide();
    yearEdit_->deleteLater();
    yearEdit_ = nullptr;
    if (ok && year >= 1752 && year <= 2999) MOVEYEARS(year - current_.year());
}

void PECALENDAR::writeTarget() {
    if (!target_) return;
    const std::string text = rt::dtoc(current_);
    // A masked edit takes the text through its own TEXTVALUE; a plain line edit gets it converted
    // to Qt's encoding.
    if (auto* masked = dynamic_cast<RUNDELSLE*>(target_.data()))
        masked->TEXTVALUE(text);
    else
        target_->setText(gui::toQt(text));
}

// The accepted flag reaches the caller when the window is a dialog; another kind of window is just
// closed. A calendar that is itself the top-level window stays open.
void PECALENDAR::closeOwner(bool accepted) {
    QWidget* owner = window();
    if (auto* dialog = qobject_cast<QDialog*>(owner)) {
        if (accepted)
            dialog->accept();
        else
            dialog->reject();
    } else if (owner != this) {
        owner->close();
    }
}

void PECALENDAR::KEYDOWN(int key) {
    switch (key) {
        case Qt::Key_Right:
            MOVEDAYS(1);
            break;
        case Qt::Key_Left:
            MOVEDAYS(-1);
            break;
        case Qt::Key_Up:
            MOVEDAYS(-7);
            break;
        case Qt::Key_Down:
            MOVEDAYS(7);
            break;
        case Qt::Key_PageUp:
            MOVEMONTHS(-1);
            break;
        case Qt::Key_PageDown:
            MOVEMONTHS(1);
            break;
        case Qt::Key_Home:
            // The distance in days goes through MOVEDAYS: from the 17th it is -16, which stays in
            // the month and repaints two cells.
            MOVEDAYS(PRIMERDIAMES(current_).julian() - current_.julian());
            break;
        case Qt::Key_End:
            MOVEDAYS(ULTIMODIAMES(current_).julian() - current_.julian());
            break;
        default:
            break;
    }
}

// Capital letters go back and small ones forward, by day (D), month (M) or year (A), so the case
// must not be folded before this point.
void PECALENDAR::character(QChar c) {
    switch (c.unicode()) {
        case '-':
        case 'D':
            MOVEDAYS(-1);
            break;
        case '+':
        case 'd':
            MOVEDAYS(1);
            break;
        case 'M':
            MOVEMONTHS(-1);
            break;
        case 'm':
            MOVEMONTHS(1);
            break;
        case 'A':
            MOVEYEARS(-1);
            break;
        case 'a':
            MOVEYEARS(1);
            break;
        case '*':
            MOVEDAYS(rt::Date::today().julian() - current_.julian());
            break;
        default:
            break;  // swallowed
    }
}

// Keys are taken here rather than in keyPressEvent because QWidget::event would use Tab to move
// the focus before that handler saw it.
bool PECALENDAR::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            // The calendar wants every key, so a dialog holding it keeps neither Enter, Esc,
            // Tab nor the arrows.
            auto* ke = static_cast<QKeyEvent*>(e);
            ke->accept();
            // Accepting the override makes Qt send the key on as an ordinary KeyPress instead of
            // triggering a shortcut; the action follows with that second event.
            if (e->type() == QEvent::ShortcutOverride) return true;
            const int key = ke->key();
            if (key == Qt::Key_Escape) {
                closeOwner(false);
            } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                writeTarget();
                // Printable text is a command letter. Arrows and paging keys bring no printable
                // text and are told apart by key code.
                closeOwner(true);
            } else if (!ke->text().isEmpty() && ke->text()[0].isPrint()) {
                character(ke->text()[0]);
            } else {
                KEYDOWN(key);
            }
            return true;
        }
        case QEvent::FocusIn:
            // Focus coming back from the year editor counts as confirming the typed year.
            applyYear();
            break;
        default:
            break;
    }
    return QWidget::event(e);
}

void PECALENDAR::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    // Setting the focus has normally applied the year already through FocusIn, in which case this
    // call finds no editor.
    applyYear();
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    if (y > CalendarGeometry::kHeader) {
        // dayAt gives no value for a blank cell, and the click is then ignored. The day found
        // belongs to the month on show, so a partial repaint is enough.
        if (auto d = geometry_.dayAt(current_, x, y)) partialRepaint(*d);
        return;
    }
    // The outer 20 pixels at each end of the header are tested first, so they page by month even
    // if a long title reaches into them.
    if (x < 20)
        MOVEMONTHS(-1);
    else if (x > geometry_.gridRight - 20)
        MOVEMONTHS(1);
    else if (POINTINSIDE(monthRect_, x, y))
        EDITMONTH();
    else if (POINTINSIDE(yearRect_, x, y))
        EDITYEAR();
}

void PECALENDAR::mouseDoubleClickEvent(QMouseEvent* e) {
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    const std::optional<rt::Date> d = geometry_.doubleClickDay(current_, x, y);
    if (!d) return;
    // The double click's first click has normally moved there already.
    CURRENTDATE(*d);
    // The date is written before the window closes, so the edit already holds it when the caller
    // resumes.
    writeTarget();
    closeOwner(true);
}

// White on the left and top with grey on the right and bottom makes the box look raised.
void PECALENDAR::DRAW3DBOX(QPainter& p, int left, int top, int right, int bottom) {
    p.setPen(Qt::white);
    p.drawLine(left, bottom, left, top);
    p.drawLine(left, top, right, top);
    p.setPen(kGrey);
    p.drawLine(right, top, right, bottom);
    p.drawLine(right, bottom, left, bottom);
}

void PECALENDAR::DRAWOUTLINE(QPainter& p) {
    const CalendarGeometry& g = geometry_;
    // Six lines separate seven rows, the week-day names and up to six weeks. The grey line one
    // pixel below the white one gives an engraved look.
    for (int i = 1; i <= 6; ++i) {
        const int y = g.gridTop + i * g.rowHeight;
        p.setPen(Qt::white);
        p.drawLine(g.gridLeft, y, g.gridRight, y);
        p.setPen(kGrey);
        p.drawLine(g.gridLeft, y + 1, g.gridRight, y + 1);
    }
    for (int i = 1; i <= 6; ++i) {
        const int x = g.gridLeft + i * g.cellWidth;
        p.setPen(Qt::white);
        p.drawLine(x, g.gridTop, x, g.gridBottom);
        p.setPen(kGrey);
        p.drawLine(x + 1, g.gridTop, x + 1, g.gridBottom);
    }
}

void PECALENDAR::DRAWDAYS(QPainter& p) {
    const CalendarGeometry& g = geometry_;
    const rt::Date first = PRIMERDIAMES(current_), last = ULTIMODIAMES(current_);
    // Title: month name and year, centred in the header; where they stand is what the clicks
    // on the month and the year test.
    const QString month = gui::toQt(monthName(current_.month()));
    const QString year = QString::number(current_.year()).rightJustified(4, ' ');
    const QString title = month + " " + year;
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(title), h = fm.height();
    // For a widget 200 wide and a title 90 wide, tx is 100 - 45 = 55. The header is taken as 23
    // pixels high, as in the clip and both click rectangles.
    const int tx = (g.width >> 1) - (w >> 1), ty = (23 >> 1) - (h >> 1);
    p.setPen(palette().color(QPalette::WindowText));
    p.setClipRect(QRect(0, 0, g.width, 23));
    p.drawText(QRect(tx, ty, w, h), Qt::AlignLeft | Qt::AlignTop, title);
    p.setClipping(false);
    // The month's area includes the blank after the name, so the year's area begins exactly where
    // it ends.
    monthRect_ = {tx, ty, tx + fm.horizontalAdvance(month + " "), 23};
    yearRect_ = {monthRect_.right, ty, monthRect_.right + fm.horizontalAdvance(year), 23};

    // Week-day names, Saturday and Sunday in red.
    for (int c = 0; c < 7; ++c) {
        // Multiplying before dividing spreads the rounding remainder: with a gridWidth of 180, c =
        // 3 starts at 77, not at 3 * 25 = 75.
        const QRect r(g.gridLeft + c * g.gridWidth / 7, g.gridTop + 1, g.cellWidth, g.rowHeight);
        p.setPen(c >= 5 ? QColor(255, 0, 0) : QColor(0, 0, 0));
        // The name is cut to three characters while still one byte per letter, before conversion
        // to Qt text.
        p.drawText(r, Qt::AlignCenter, gui::toQt(rt::left(dayName(c + 1), 3)));
    }
    p.setPen(Qt::black);
    // Row 0 holds the week-day names, so the days start in row 1. If the first falls in column 3,
    // days 1 to 5 fill that row and day 6 opens the next in column 1.
    int column = MIDOW(first), row = 1;
    for (int d = 1; d <= last.day(); ++d) {
        const QRect r(g.gridLeft + (column - 1) * g.cellWidth, g.gridTop + row * g.rowHeight + 2,
                      g.cellWidth, g.rowHeight);
        p.drawText(r, Qt::AlignCenter, twoDigits(d));
        if (column == 7) {
            column = 1;
            ++row;
        } else {
            ++column;
        }
    }
}

void PECALENDAR::DRAWARROWS(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    // Each tip lies 10 pixels from its edge and the base 14, inside the 20-pixel zones that
    // mousePressEvent treats as arrows.
    const QPoint left[] = {{10, 13}, {14, 9}, {14, 17}};
    const int R = geometry_.gridRight;
    const QPoint right[] = {{R - 10, 13}, {R - 14, 9}, {R - 14, 17}};
    p.drawPolygon(left, 3, Qt::WindingFill);
    p.drawPolygon(right, 3, Qt::WindingFill);
}

void PECALENDAR::HIGHLIGHTDAY(QPainter& p) {
    const QRect cell = cellRect(current_);
    // The fill stays a pixel inside the cell to spare the grid lines. It covers the number
    // DRAWDAYS drew, which is why the day is drawn again in the highlight colour.
    p.fillRect(cell.adjusted(1, 1, -1, -1), palette().color(QPalette::Highlight));
    p.setPen(palette().color(QPalette::HighlightedText));
    p.drawText(cell.translated(0, 2), Qt::AlignCenter, twoDigits(current_.day()));
}

void PECALENDAR::UNHIGHLIGHTDAY(QPainter& p) {
    const QRect cell = cellRect(current_);
    p.fillRect(cell.adjusted(1, 1, 0, 0), palette().color(QPalette::Button));
    p.setPen(Qt::black);
    p.drawText(cell.translated(0, 2), Qt::AlignCenter, twoDigits(current_.day()));
}

void PECALENDAR::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background comes first and the highlight last, since each step paints over the one
    // before. After a partial update everything is still drawn, but Qt clips it to the cells asked
    // for.
    p.fillRect(rect(), palette().color(QPalette::Button));
    DRAW3DBOX(p, 0, 0, geometry_.gridRight, 24);
    DRAWOUTLINE(p);
    DRAWDAYS(p);
    DRAWARROWS(p);
    HIGHLIGHTDAY(p);
}

// ---------------------------------------------------------------- popup

DLGPECALENDAR::DLGPECALENDAR(QWidget* owner, QLineEdit* edit) : QDialog(owner) {
    setObjectName("DLGPECALENDAR");
    setWindowTitle("Calendario");
    setModal(true);
    const gui::BaseUnits units = gui::baseUnits(font());
    // Sizes are in dialog units so that the popup grows with the font; the calendar sits 2 units
    // in from the frame's corner.
    const QRect frame = gui::dialogUnitsToPixels(0, 0, 171, 91, units);
    const QRect inner = gui::dialogUnitsToPixels(2, 2, 165, 86, units);
    setFixedSize(frame.size());
    calendar_ = new PECALENDAR(this, inner.size());
    calendar_->move(inner.topLeft());
    POSTINIT(edit);
}

void DLGPECALENDAR::POSTINIT(QLineEdit* edit) {
    // Without an edit to stand beside, the popup keeps its default position.
    if (!edit) return;
    startup::WindowPosition r = MIRAPOSWINDOW(edit);
    const gui::SystemMetrics m = gui::dialogs().screenMetrics();
    // With its frame, which the window manager has not drawn yet.
    const startup::WindowPosition framedSize = MIRAPOSWINDOW(this);
    const QSize own(framedSize.width, framedSize.height);
    // Right of the screen's middle the right edges are aligned: an edit at x 1200, 100 wide, with
    // a popup 300 wide gives 1200 - 200 = 1000, and both end at 1300.
    if (r.x > (m.screenWidth >> 1)) r.x -= own.width() - r.width;
    // An edit in the lower half gets the popup above it, otherwise directly below, so the edit
    // stays visible.
    if (r.y > (m.screenHeight >> 1))
        r.y -= own.height();
    else
        r.y += r.height;
    r.width = own.width();
    r.height = own.height();
    PONPOSWINDOW(this, r);
}

void DLGPECALENDAR::SETUP(QLineEdit* edit, rt::Date date) {
    calendar_->SETUP(edit, date);
}

void DLGPECALENDAR::SHOW() {
    // The focus is set before exec, which does not return until the popup closes; without it the
    // first keys might not reach the calendar.
    calendar_->setFocus();
    exec();
}

}  // namespace controls
