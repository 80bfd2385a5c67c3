/*
 * Reads sizes from the primary screen, then decoration sizes from the application's style, once
 * both are known to exist.
 */
#include "platform/gui/widgets/system_metrics.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

namespace gui {

SystemMetrics systemMetrics() {
    SystemMetrics m;
    QScreen* screen = QGuiApplication::primaryScreen();
    // The cast fails for a plain QGuiApplication, which can have a screen but no widget style to
    // ask.
    if (screen == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return m;
    }
    m.screenWidth = screen->geometry().width();
    m.screenHeight = screen->geometry().height();
    m.workAreaWidth = screen->availableGeometry().width();
    m.workAreaHeight = screen->availableGeometry().height();
    const QStyle* style = QApplication::style();
    m.dialogFrameX = m.dialogFrameY = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // An arrow button is taken to be as high as the bar is wide.
    m.verticalScrollBarWidth = m.verticalScrollArrowHeight =
        style->pixelMetric(QStyle::PM_ScrollBarExtent);
    m.captionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight);
    m.captionButtonWidth = style->pixelMetric(QStyle::PM_TitleBarButtonSize);
    return m;
}

}  // namespace gui
