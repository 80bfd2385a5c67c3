#include "startup/window_position.h"

#include <QWidget>
#include <algorithm>

startup::WindowPosition MIRAPOSWINDOW(const QWidget* oWindow) {
    if (!oWindow) return {};
    if (!oWindow->isWindow()) {
        const QPoint origin = oWindow->mapToGlobal(QPoint(0, 0));
        return {origin.x(), origin.y(), oWindow->width(), oWindow->height()};
    }
    const QRect r = oWindow->frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void PONPOSWINDOW(QWidget* oWindow, startup::WindowPosition& aPos) {
    startup::placement::clampToOrigin(aPos);
    if (!oWindow) return;
    // The frame goes to the place; the client area keeps the frame's margins inside it.
    const QRect frame = oWindow->frameGeometry(), inner = oWindow->geometry();
    const int dw = frame.width() - inner.width(), dh = frame.height() - inner.height();
    oWindow->move(aPos.x, aPos.y);
    oWindow->resize(std::max(aPos.width - dw, 0), std::max(aPos.height - dh, 0));
    oWindow->update();
}
