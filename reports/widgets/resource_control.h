#pragma once
// One control of a dialog resource of this folder, its caption written in the source as UTF-8
// and kept as the suite's 8-bit text; and the masked edit that takes a resource edit's place.
#include <memory>

#include "platform/gui/resource.h"
#include "platform/runtime/codepage.h"

class QWidget;

namespace controls {
class RUNDELSLE;
}
namespace gui {
class FIELDSPEC;
}

namespace reports {

inline gui::ControlResource resourceControl(int id, gui::ControlKind kind, const char* name,
                                            const char* caption, int x, int y, int w, int h,
                                            uint32_t style = 0) {
    return gui::ControlResource{id, kind, name, rt::cp::utf8ToAnsi(caption), x, y, w, h, style,
                                {}, {},   {}};
}

// A masked edit with the field description in the place, name and font of a resource's plain edit,
// which it deletes.
controls::RUNDELSLE* maskedEditOver(QWidget* plain,
                                    std::shared_ptr<const gui::FIELDSPEC> fieldSpec);

}  // namespace reports
