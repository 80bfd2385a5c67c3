/*
 * Builds the controls of the parameter pages with shared sizes, styles and fonts, and prepares
 * their grids. The small builders end in control(), which passes everything on to the platform's
 * own builder; page() then takes the finished list and wraps it in a frameless dialog.
 */
#include "admin/widgets/page_controls.h"

#include "common/services.h"
#include "data/jtabla.h"
#include "windows/widgets/grid.h"

namespace admin::layout {

using gui::ControlKind;
using gui::ControlResource;

const gui::FontSpec kPageFont{.face = "MS Sans Serif", .points = 8, .bold = true};
const gui::FontSpec kGroupFont{.face = "Microsoft Sans Serif", .points = 8, .bold = true};

ControlResource control(ControlKind kind, int id, const char* name, const char* caption, int x,
                        int y, int w, int h, uint32_t style, std::optional<gui::FontSpec> font) {
    // The gui:: prefix is needed: it names the platform's function and not this one, which would
    // call itself.
    return gui::control(kind, id, name, caption, x, y, w, h, style, std::move(font));
}

ControlResource check(int id, const char* name, const char* caption, int x, int y, int w) {
    return control(ControlKind::CheckBox, id, name, caption, x, y, w, 10, gui::kTabStop, kPageFont);
}
ControlResource radio(int id, const char* name, const char* caption, int x, int y, int w) {
    return control(ControlKind::RadioButton, id, name, caption, x, y, w, 10, gui::kTabStop,
                   kPageFont);
}
ControlResource defaultsButton(int id, int x, int y) {
    return button(id, "DEFECTO", "Valores por defecto", x, y, 80);
}
// The name is fixed, so a page with a second box has to rename it, as the labels page does.
ControlResource group(int id, const char* caption, int x, int y, int w, int h) {
    return control(ControlKind::GroupBox, id, "GROUPBOX1", caption, x, y, w, h, 0, kGroupFont);
}
ControlResource label(int id, const char* name, const char* caption, int x, int y, int w) {
    // The explicit 0 drops the default tab stop, so the keyboard passes over fixed texts; group
    // boxes and custom areas do the same.
    return control(ControlKind::FixedText, id, name, caption, x, y, w, 9, 0, kPageFont);
}
ControlResource edit(int id, const char* name, int x, int y) {
    return control(ControlKind::Edit, id, name, "", x, y, 24, 12, gui::kTabStop | gui::kRight);
}
ControlResource plainEdit(int id, const char* name, int x, int y, int w) {
    return control(ControlKind::Edit, id, name, "", x, y, w, 12);
}
ControlResource button(int id, const char* name, const char* caption, int x, int y, int w, int h) {
    return control(ControlKind::PushButton, id, name, caption, x, y, w, h);
}
ControlResource pictureButton(int id, const char* name, const char* caption, int x, int y, int w,
                              int h) {
    return control(ControlKind::PictureButton, id, name, caption, x, y, w, h);
}
ControlResource sample(int id, const char* name, const char* caption, int x, int y, int w) {
    return control(ControlKind::FixedText, id, name, caption, x, y, w, 12,
                   gui::kCentred | gui::kBorder);
}
ControlResource custom(int id, const char* name, int x, int y, int w, int h) {
    return control(ControlKind::Custom, id, name, "", x, y, w, h, 0);
}

// Controls are placed within 390 by 200 units. On the invoices page, for example, the VAT box
// reaches x = 204 + 180 = 384.
gui::DialogResource page(const char* name, std::vector<ControlResource> controls) {
    return {.name = name,
            .width = 390,
            .height = 200,
            .titleBar = false,
            .systemMenu = false,
            .backColor = kPageBrush,
            .controls = std::move(controls)};
}

// The grid receives a pointer to the table, so the caller must keep the table alive as long as the
// grid uses it. The table needs its fields and rows beforehand.
void setUpGrid(windows::JGRIDE* grid, data::JTABLA& table, const rt::Value& columns,
               bool userColumns, int headerHeight) {
    table.GOTOP();
    grid->SETUP(&table, columns, rt::Value());
    grid->TAMCABECERA = headerHeight;
    grid->TAMFILA = 18;
    grid->SIEDITABLE = true;
    grid->core().SITAMCOLUMNAS = userColumns;
    grid->core().SIMOVCOLUMNAS = userColumns;
    grid->core().SILINEACOMPLETA = false;
    // Comes last, once the heights and column switches are set.
    grid->SETUPSIZE();
}

}  // namespace admin::layout
