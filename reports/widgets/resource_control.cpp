/*
 * Replaces a plain dialog control with a masked edit that takes over its parent, geometry, object
 * name and font.
 */
#include "reports/widgets/resource_control.h"

#include "controls/edit/rundelsle.h"

namespace reports {

controls::RUNDELSLE* maskedEditOver(QWidget* plain,
                                    std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    auto* edit = new controls::RUNDELSLE(plain->parentWidget());
    edit->setGeometry(plain->geometry());
    edit->setObjectName(plain->objectName());
    edit->setFont(plain->font());
    edit->FIELDSPEC(std::move(fieldSpec));
    // Deleted last, because the lines above read from it.
    delete plain;
    return edit;
}

}  // namespace reports
