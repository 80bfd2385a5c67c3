/*
 * Converts dialog units to pixels by scaling them with base units measured from the dialog's font.
 */
#include "platform/gui/dialog_units.h"

#include "platform/runtime/muldiv.h"

#include <QFontMetrics>
#include <cstdint>
#include <cstdlib>

namespace gui {

BaseUnits baseUnits(const QFont& dialogFont) {
    QFontMetrics metrics(dialogFont);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding one before halving rounds the average over 52 letters to the nearest pixel: 390 gives
    // 15, then 16 / 2 = 8.
    return BaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

int mulDiv(int a, int b, int c) { return rt::mulDiv(a, b, c); }

QRect dialogUnitsToPixels(int x, int y, int width, int height, BaseUnits units) {
    return QRect(mulDiv(x, units.x, 4), mulDiv(y, units.y, 8), mulDiv(width, units.x, 4),
                 mulDiv(height, units.y, 8));
}

}  // namespace gui
