#include "admin/widgets/page_controls.h"

namespace admin::layout {

using gui::ControlKind;
using gui::ControlResource;

const gui::FontSpec kPageFont{.face = "MS Sans Serif", .points = 8, .bold = true};
const gui::FontSpec kGroupFont{.face = "Microsoft Sans Serif", .points = 8, .bold = true};

gui::ControlResource check(int id, const char* name, const char* caption, int x, int y, int w) {
    return {.id = id,
            .kind = ControlKind::CheckBox,
            .name = name,
            .caption = caption,
            .x = x,
            .y = y,
            .width = w,
            .height = 10,
            .style = gui::kTabStop,
            .font = kPageFont};
}
gui::ControlResource defaultsButton(int id, int x, int y) {
    return {.id = id,
            .kind = ControlKind::PushButton,
            .name = "DEFECTO",
            .caption = "Valores por defecto",
            .x = x,
            .y = y,
            .width = 80,
            .height = 14,
            .style = gui::kTabStop};
}
gui::ControlResource group(int id, const char* caption, int x, int y, int w, int h) {
    return {.id = id,
            .kind = ControlKind::GroupBox,
            .name = "GROUPBOX1",
            .caption = caption,
            .x = x,
            .y = y,
            .width = w,
            .height = h,
            .font = kGroupFont};
}
gui::ControlResource label(int id, const char* name, const char* caption, int x, int y, int w) {
    return {.id = id,
            .kind = ControlKind::FixedText,
            .name = name,
            .caption = caption,
            .x = x,
            .y = y,
            .width = w,
            .height = 9,
            .font = kPageFont};
}
gui::ControlResource edit(int id, const char* name, int x, int y) {
    return {.id = id,
            .kind = ControlKind::Edit,
            .name = name,
            .x = x,
            .y = y,
            .width = 24,
            .height = 12,
            .style = gui::kTabStop | gui::kRight};
}

gui::DialogResource page(const char* name, std::vector<ControlResource> controls) {
    return {.name = name,
            .width = 390,
            .height = 200,
            .titleBar = false,
            .systemMenu = false,
            .backColor = kPageBrush,
            .controls = std::move(controls)};
}

gui::ControlResource plainEdit(int id, const char* name, int x, int y, int w) {
    return {.id = id,
            .kind = ControlKind::Edit,
            .name = name,
            .x = x,
            .y = y,
            .width = w,
            .height = 12,
            .style = gui::kTabStop};
}

ControlResource button(int id, const char* name, const char* caption, int x, int y, int w, int h) {
    return {.id = id,
            .kind = ControlKind::PushButton,
            .name = name,
            .caption = caption,
            .x = x,
            .y = y,
            .width = w,
            .height = h,
            .style = gui::kTabStop};
}

ControlResource radio(int id, const char* name, const char* caption, int x, int y, int w) {
    return {.id = id,
            .kind = ControlKind::RadioButton,
            .name = name,
            .caption = caption,
            .x = x,
            .y = y,
            .width = w,
            .height = 10,
            .style = gui::kTabStop,
            .font = kPageFont};
}

ControlResource custom(int id, const char* name, int x, int y, int w, int h) {
    return {.id = id,
            .kind = ControlKind::Custom,
            .name = name,
            .x = x,
            .y = y,
            .width = w,
            .height = h};
}

}  // namespace admin::layout
