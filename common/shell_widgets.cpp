/*
 * Focuses an edit and selects its text, so typing replaces it.
 */
#include "common/shell_widgets.h"

#include <QLineEdit>

void SLEPRIMERO(QLineEdit* oEdit) {
    if (!oEdit) return;
    oEdit->setFocus(Qt::OtherFocusReason);
    oEdit->selectAll();
}
