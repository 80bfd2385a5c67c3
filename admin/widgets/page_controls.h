#pragma once
// The pieces the general-parameter pages are laid out from: the pages' brush and fonts, and
// their check boxes, labels, group boxes, edits and buttons in dialog units.
#include <vector>

#include "platform/gui/resource.h"

namespace admin::layout {

inline constexpr gui::ColorRef kPageBrush = gui::rgb(216, 216, 191);
extern const gui::FontSpec kPageFont;   // check boxes and fixed texts
extern const gui::FontSpec kGroupFont;  // group captions and the tabs

gui::ControlResource check(int id, const char* name, const char* caption, int x, int y, int w);
gui::ControlResource defaultsButton(int id, int x, int y);
gui::ControlResource group(int id, const char* caption, int x, int y, int w, int h);
gui::ControlResource label(int id, const char* name, const char* caption, int x, int y, int w);
// A right-aligned number edit.
gui::ControlResource edit(int id, const char* name, int x, int y);
gui::ControlResource plainEdit(int id, const char* name, int x, int y, int w);
gui::ControlResource button(int id, const char* name, const char* caption, int x, int y, int w,
                            int h = 14);
gui::ControlResource radio(int id, const char* name, const char* caption, int x, int y, int w);
gui::ControlResource custom(int id, const char* name, int x, int y, int w, int h);
// A page: no frame, on the pages' brush.
gui::DialogResource page(const char* name, std::vector<gui::ControlResource> controls);

}  // namespace admin::layout
