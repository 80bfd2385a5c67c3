/*
 * Measures a font into base units and scales dialog-unit rectangles by them.
 */
#include "platform/gui/widgets/dialog_units.h"

#include <QFontMetrics>

namespace gui {

BaseUnits baseUnits(const QFont& dialogFont) {
    QFontMetrics metrics(dialogFont);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds letters / 52 in whole numbers: 350 gives 13, and (13 + 1) / 2 is 7.
    return BaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

QRect dialogUnitsToPixels(int x, int y, int width, int height, BaseUnits units) {
    return QRect(mulDiv(x, units.x, 4), mulDiv(y, units.y, 8), mulDiv(width, units.x, 4),
                 mulDiv(height, units.y, 8));
}

}  // namespace gui
