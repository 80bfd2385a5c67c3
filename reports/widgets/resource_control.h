#pragma once
// One control of a dialog resource of this folder, its caption written in the source as UTF-8
// and kept as the suite's 8-bit text.
#include "platform/gui/widgets/resource.h"
#include "platform/runtime/codepage.h"

namespace reports {

inline gui::ControlResource resourceControl(int id, gui::ControlKind kind, const char* name,
                                            const char* caption, int x, int y, int w, int h,
                                            uint32_t style = 0) {
    return gui::ControlResource{id, kind, name, rt::cp::utf8ToAnsi(caption), x, y, w, h, style,
                                {}, {},   {}};
}

}  // namespace reports
