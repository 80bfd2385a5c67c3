/*
 * Puts the keyboard focus on a line edit with its text selected, ignoring null.
 */
#include "common/widgets/shell.h"

#include <QLineEdit>

void SLEPRIMERO(QLineEdit* oEdit) {
    if (!oEdit) return;
    oEdit->setFocus(Qt::OtherFocusReason);
    oEdit->selectAll();
}
