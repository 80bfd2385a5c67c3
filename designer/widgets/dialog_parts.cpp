/*
 * Builds the control rows the designer's dialogs are made of. The group box and the right-aligned
 * label both start from the tab-stop row and then overwrite its style, so they share its layout of
 * fields but not its tab stop.
 */
#include "designer/widgets/dialog_parts.h"

#include "controls/widgets/edit/masked_text.h"

namespace designer {

gui::ControlResource tabStop(int id, gui::ControlKind kind, const char* name, const char* caption,
                             int x, int y, int w, int h) {
    return gui::control(kind, id, name, caption, x, y, w, h, gui::kTabStop);
}

gui::ControlResource groupBox(int id, const char* name, const char* caption, int x, int y, int w,
                              int h) {
    gui::ControlResource c = tabStop(id, gui::ControlKind::GroupBox, name, caption, x, y, w, h);
    // Clears the tab stop, since a frame takes no input.
    c.style = 0;
    c.font = gui::FontSpec{"MS Sans Serif", 8, true};
    return c;
}

gui::ControlResource rightLabel(int id, const char* name, const char* caption, int x, int y,
                                int w) {
    gui::ControlResource c = tabStop(id, gui::ControlKind::FixedText, name, caption, x, y, w, 12);
    // Assigned, not added with |, so the tab stop goes.
    c.style = gui::kRight;
    return c;
}

}  // namespace designer
