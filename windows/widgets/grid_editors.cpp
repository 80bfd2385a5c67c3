/*
 * Runs the two editors that the grid lays over a cell, and turns the keys and focus changes that
 * finish an edit into one kind of event for the grid. Each editor filters its events first: an
 * ending key or a focus loss goes through the shared lock, which posts a GridEndEditEvent, and the
 * rest goes to the base widget. Once locked, an editor posts no more ends. The list editor also
 * maps its rows to stored values.
 */
#include "windows/widgets/grid_editors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "windows/widgets/grid.h"

namespace windows {

namespace {

// Where a key sends the cursor when it ends an edit: {keep, direction}; nothing for other keys.
std::optional<std::pair<int, int>> endingKey(const QKeyEvent& k, bool listMovesItself) {
    switch (k.key()) {
        case Qt::Key_Up:
            // The drop-down list uses Up and Down to change its own choice, so for it they don't
            // end the edit.
            if (listMovesItself) return std::nullopt;
            return std::pair{1, 1};
        case Qt::Key_Down:
            if (listMovesItself) return std::nullopt;
            return std::pair{1, 2};
        case Qt::Key_Tab:
            // Shift+Tab can arrive as Tab with the Shift modifier or as Backtab; both give
            // direction 4.
            return std::pair{1, k.modifiers() & Qt::ShiftModifier ? 4 : 3};
        case Qt::Key_Backtab:
            return std::pair{1, 4};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return std::pair{1, 3};
        case Qt::Key_Escape:
            return std::pair{0, 3};
        default:
            return std::nullopt;
    }
}

}  // namespace

void EditorLock::postEnd(JGRIDE* grid, int wParam, int lParam) {
    // Locking comes with the posting, so a focus loss that follows the key finds locked_ set and
    // cannot post a second end. The event queue owns the event from here on.
    locked_ = true;
    QCoreApplication::postEvent(grid, new GridEndEditEvent(wParam, lParam));
}

void EditorLock::postFocusLoss(JGRIDE* grid) {
    // This path leaves locked_ false and uses its own flag, so repeated focus losses post once.
    if (locked_ || postedOnFocusLoss_) return;
    postedOnFocusLoss_ = true;
    // During the focus-out the application already names the widget that gains the focus. A
    // click on another control of the window must not throw away what the person typed; a
    // click on the grid itself commits through the grid's own mouse handling.
    QWidget* next = QApplication::focusWidget();
    // False when nothing in the application gains the focus, when the grid or one of its
    // descendants does, or when another window does; those cases post keep = 0.
    const bool toOtherControl =
        next && next != grid && !grid->isAncestorOf(next) && next->window() == grid->window();
    QCoreApplication::postEvent(
        grid, toOtherControl ? new GridEndEditEvent(1, 0, next) : new GridEndEditEvent(0, 0));
}

MDPROPSLE::MDPROPSLE(JGRIDE* grid, const QRect& r) : RUNDELSLE(grid->viewport()), grid_(grid) {
    setObjectName(grid->objectName() + "_EDIT");
    setFrame(false);
    CONBROWSER(true);
    setGeometry(r);
}

bool MDPROPSLE::DISPATCH(QEvent* e) {
    if (locked()) return RUNDELSLE::DISPATCH(e);
    switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (auto end = endingKey(*k, false)) {
                // An ending key arrives twice, first as ShortcutOverride and then as KeyPress.
                // Accepting the first stops a window shortcut from taking the key; posting only on
                // the second gives one end per key.
                if (e->type() == QEvent::KeyPress) postEnd(grid_, end->first, end->second);
                e->accept();
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            // The calculator or calendar opened from the edit takes the focus for a while.
            if (!LAYUDALANZADA()) postFocusLoss(grid_);
            break;
        default:
            break;
    }
    return RUNDELSLE::DISPATCH(e);
}

MDPROPCB::MDPROPCB(JGRIDE* grid, const QRect& r) : QComboBox(grid->viewport()), grid_(grid) {
    setObjectName(grid->objectName() + "_LIST");
    setEditable(false);
    setGeometry(r);
}

void MDPROPCB::FILLUSING(const rt::Value& pairs) {
    pairs_ = pairs;
    clear();
    for (size_t i = 1; i <= pairs.len(); ++i) {
        const rt::Value& pair = pairs[i];
        // A malformed pair still gets a row, with empty text, so that row i - 1 always belongs to
        // pairs_[i].
        addItem(gui::toQt(pair.isArray() && pair.len() >= 1 ? rt::asText(pair[1]) : ""));
    }
    // Qt makes the first item added to an empty list current; this undoes it so that nothing is
    // chosen yet.
    setCurrentIndex(-1);
}

// The first matching pair wins. Without a match the current choice stays as it was.
void MDPROPCB::setStoredValue(const rt::Value& v) {
    auto same = [](const rt::Value& a, const rt::Value& b) {
        // "AB  " matches "AB"; values that are not both texts must be exactly equal.
        if (a.isString() && b.isString()) return rt::rTrim(a.asString()) == rt::rTrim(b.asString());
        return rt::exactlyEquals(a, b);
    };
    for (size_t i = 1; i <= pairs_.len(); ++i) {
        const rt::Value& pair = pairs_[i];
        if (pair.isArray() && pair.len() >= 2 && same(pair[2], v)) {
            setCurrentIndex(static_cast<int>(i) - 1);
            return;
        }
    }
}

std::optional<rt::Value> MDPROPCB::storedValue() const {
    const int n = CURRENTITEMNO();
    // Covers no choice, where the number is 0, as well as a number past the pairs.
    if (n < 1 || static_cast<size_t>(n) > pairs_.len()) return std::nullopt;
    const rt::Value& pair = pairs_[static_cast<size_t>(n)];
    if (!pair.isArray() || pair.len() < 2) return std::nullopt;
    return pair[2];
}

bool MDPROPCB::event(QEvent* e) {
    if (!locked()) {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (auto end = endingKey(*k, true)) {
                if (e->type() == QEvent::KeyPress) postEnd(grid_, end->first, end->second);
                e->accept();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
            // Opening the list's own drop-down also takes the focus, with the popup reason; that
            // is not leaving the editor and posts nothing.
            postFocusLoss(grid_);
        }
    }
    return QComboBox::event(e);
}

}  // namespace windows
