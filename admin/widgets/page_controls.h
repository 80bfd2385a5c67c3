#pragma once
// The pieces the general-parameter pages are laid out from: the pages' brush and fonts, and
// their check boxes, labels, group boxes, edits and buttons in dialog units; and what the pages
// with a grid share.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/widgets/resource.h"
#include "platform/runtime/value.h"

namespace data {
class JTABLA;
}
namespace windows {
class JGRIDE;
}

namespace admin::layout {

inline constexpr gui::ColorRef kPageBrush = gui::rgb(216, 216, 191);
extern const gui::FontSpec kPageFont;   // check boxes and fixed texts
extern const gui::FontSpec kGroupFont;  // group captions and the tabs

// Any control: the others below are this with the pages' usual sizes, styles and fonts.
gui::ControlResource control(gui::ControlKind kind, int id, const char* name, const char* caption,
                             int x, int y, int w, int h, uint32_t style = gui::kTabStop,
                             std::optional<gui::FontSpec> font = std::nullopt);
gui::ControlResource check(int id, const char* name, const char* caption, int x, int y, int w);
gui::ControlResource radio(int id, const char* name, const char* caption, int x, int y, int w);
gui::ControlResource defaultsButton(int id, int x, int y);
gui::ControlResource group(int id, const char* caption, int x, int y, int w, int h);
gui::ControlResource label(int id, const char* name, const char* caption, int x, int y, int w);
// A right-aligned number edit.
gui::ControlResource edit(int id, const char* name, int x, int y);
gui::ControlResource plainEdit(int id, const char* name, int x, int y, int w);
gui::ControlResource button(int id, const char* name, const char* caption, int x, int y, int w,
                            int h = 14);
// A small button that shows a picture in place of its caption.
gui::ControlResource pictureButton(int id, const char* name, const char* caption, int x, int y,
                                   int w = 18, int h = 16);
// A framed sample of colours.
gui::ControlResource sample(int id, const char* name, const char* caption, int x, int y, int w);
gui::ControlResource custom(int id, const char* name, int x, int y, int w, int h);
// A page: no frame, on the pages' brush.
gui::DialogResource page(const char* name, std::vector<gui::ControlResource> controls);

// A page's grid over its table: header and rows 18 pixels (or as given), edited in place,
// only the current cell marked; columns resized and moved by the user only when allowed.
void setUpGrid(windows::JGRIDE* grid, data::JTABLA& table, const rt::Value& columns,
               bool userColumns, int headerHeight = 18);

}  // namespace admin::layout
