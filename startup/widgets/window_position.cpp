/*
 * Reads and sets the place of Qt windows, leaving the arithmetic to startup::placement. Positions
 * describe the outer frame while Qt sizes the client area, so reading adds the margins from
 * frameMarginsOf() and writing takes them off again. SITUAORIGEN, COLOCAWINDOW and CENTRAWINDOW
 * set their result through PONPOSWINDOW, which turns negative edges into 0. COLOCASHELL moves its
 * window directly because it must keep them.
 */
#include "startup/widgets/window_position.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "startup/video.h"

namespace {

bool framed(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return !(window->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)) &&
           type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           type != Qt::Desktop;
}

// The frame's size: the window's frame size, its client area's size and the margins between.
void resizeFrame(QWidget* window, int width, int height) {
    // With margins of 8 on the left and right, a frame 400 wide leaves a client area of 384. A
    // frame smaller than its margins gives 0, not a negative size.
    const QMargins m = frameMarginsOf(window);
    window->resize(std::max(width - m.left() - m.right(), 0),
                   std::max(height - m.top() - m.bottom(), 0));
}

}  // namespace

QMargins frameMarginsOf(const QWidget* oWindow) {
    if (!oWindow) return {};
    const QWidget* window = oWindow->window();
    if (!framed(window)) return {};
    const QWindow* handle = window->windowHandle();
    if (handle && !handle->frameMargins().isNull()) return handle->frameMargins();
    // Shown and framed by nothing: a window manager that draws no frames.
    if (handle && handle->isExposed()) return {};
    // Borrows the margins of another framed window that is already on screen, since the window
    // manager has reported real ones for it.
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        const QWindow* h = other->windowHandle();
        if (other != window && h && h->isExposed() && framed(other) && !h->frameMargins().isNull())
            return h->frameMargins();
    }
    const QStyle* style = window->style();
    const int border = std::max(style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth), 1);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // The order is left, top, right, bottom. A border of 4 and a title bar of 30 give {4, 34, 4,
    // 4}.
    return {border, border + title, border, border};
}

startup::WindowPosition MIRAPOSWINDOW(const QWidget* oWindow) {
    if (!oWindow) return {};
    // The pos() of a child widget is relative to its parent, so its corner is mapped to the
    // screen. It has no frame to add.
    if (!oWindow->isWindow()) {
        const QPoint origin = oWindow->mapToGlobal(QPoint(0, 0));
        return {origin.x(), origin.y(), oWindow->width(), oWindow->height()};
    }
    // A window's pos() is its frame's corner, also where the frame has not been drawn yet.
    const QMargins m = frameMarginsOf(oWindow);
    return {oWindow->x(), oWindow->y(), oWindow->width() + m.left() + m.right(),
            oWindow->height() + m.top() + m.bottom()};
}

void PONPOSWINDOW(QWidget* oWindow, startup::WindowPosition& aPos) {
    // Done before the null test, so the caller's position is corrected even when there is no
    // window to move.
    startup::placement::clampToOrigin(aPos);
    if (!oWindow) return;
    // The frame goes to the place; the client area keeps the frame's margins inside it.
    oWindow->move(aPos.x, aPos.y);
    resizeFrame(oWindow, aPos.width, aPos.height);
    oWindow->update();
}

// The current size is read with the same margins that are taken off when it is set, so only the
// place changes. Without a stored origin the window is not touched.
void SITUAORIGEN(const startup::DATOSVIDEO& video, QWidget* oWindow) {
    if (auto p = startup::placement::restoreOrigin(MIRAPOSWINDOW(oWindow), video.storedOrigin()))
        PONPOSWINDOW(oWindow, *p);
}

void COLOCAWINDOW(const startup::DATOSVIDEO& video, QWidget* oWindow, int w, int h) {
    startup::WindowPosition p =
        startup::placement::placeWindow(video.storedOrigin(), w, h, video.MAXCLX, video.MAXCLY);
    PONPOSWINDOW(oWindow, p);
}

void CENTRAWINDOW(const startup::DATOSVIDEO& video, QWidget* oWindow, int w, int h) {
    const QWidget* owner = oWindow ? oWindow->parentWidget() : nullptr;
    // The parent may be a control inside a window; centring is over the whole window that holds
    // it.
    if (owner) owner = owner->window();
    // Without an owner the work area takes its place, which centres the window on the screen.
    const startup::WindowPosition ownerPos =
        owner ? MIRAPOSWINDOW(owner) : startup::WindowPosition{0, 0, video.MAXCLX, video.MAXCLY};
    startup::WindowPosition p =
        startup::placement::centreOverOwner(ownerPos, w, h, video.MAXCLX, video.MAXCLY);
    PONPOSWINDOW(oWindow, p);
}

void COLOCASHELL(const startup::DATOSVIDEO& video, QWidget* oWindow) {
    const startup::LayoutRecord* r = video.currentRecord();
    if (!r || !oWindow) return;
    const auto p = startup::placement::placeShell({r->X, r->Y}, r->CAMPOS);
    if (!p) return;
    // The shell keeps negative edges: it may stand on a screen to the left.
    oWindow->move(p->x, p->y);
    resizeFrame(oWindow, p->width, p->height);
    oWindow->update();
}

int TAMMAXIMOXY(int n) {
    return startup::placement::clampLayoutNumber(n);
}
