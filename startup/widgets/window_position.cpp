#include "startup/widgets/window_position.h"

#include <QWidget>
#include <algorithm>

#include "startup/video.h"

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
    if (owner) owner = owner->window();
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
    const QRect frame = oWindow->frameGeometry(), inner = oWindow->geometry();
    oWindow->move(p->x, p->y);
    oWindow->resize(std::max(p->width - (frame.width() - inner.width()), 0),
                    std::max(p->height - (frame.height() - inner.height()), 0));
    oWindow->update();
}

int TAMMAXIMOXY(int n) {
    return startup::placement::clampLayoutNumber(n);
}
