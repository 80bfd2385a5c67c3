#pragma once
// Dialog resources as tables: the window and its controls, in dialog units, with their fonts
// and colours. buildDialog() lays a resource out on a widget so every window of the suite keeps
// the geometry its resource gives.
#include <QWidget>

class QLineEdit;
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui/colors.h"
#include "platform/gui/widgets/font_map.h"

namespace gui {

// Custom is a bordered placeholder that the window replaces with its own control (the grid);
// PictureButton a flat push button whose picture the window sets; ListView a list in report
// mode with column headers.
enum class ControlKind {
    PushButton,
    FixedText,
    Edit,
    CheckBox,
    GroupBox,
    ProgressBar,
    ComboBox,
    Custom,
    PictureButton,
    ListView,
    RadioButton
};

// Style bits a resource can ask for.
enum Style : uint32_t {
    kCentred = 1u << 0,
    kRight = 1u << 1,
    kStaticEdge = 1u << 2,  // thin sunken frame
    kClientEdge = 1u << 3,  // deep sunken frame
    kFlat = 1u << 4,
    kTabStop = 1u << 5,
    kDefault = 1u << 6,    // default push button
    kUpperCase = 1u << 7,  // an edit that types upper case
    kBorder = 1u << 8,     // thin black border
    kPassword = 1u << 9,   // an edit that shows its text masked
};

// Resources are written with designated initializers (.id = 100, .name = "SI", ...); members
// left out keep the defaults below.
struct ControlResource {
    int id = 0;
    ControlKind kind = ControlKind::FixedText;
    std::string name{};     // the control's name; upper case is what translation looks up
    std::string caption{};  // CP1252
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    uint32_t style = 0;
    std::optional<FontSpec> font{};
    std::optional<ColorRef> textColor{};
    std::optional<ColorRef> backColor{};
};

// A control from its place and size in the order resource scripts list them.
inline ControlResource control(ControlKind kind, int id, std::string name, std::string caption,
                               int x, int y, int w, int h, uint32_t style = 0,
                               std::optional<FontSpec> font = std::nullopt) {
    return {.id = id,
            .kind = kind,
            .name = std::move(name),
            .caption = std::move(caption),
            .x = x,
            .y = y,
            .width = w,
            .height = h,
            .style = style,
            .font = std::move(font)};
}

struct DialogResource {
    std::string name{};     // the window's name (its translation section), e.g. "VMENSESPERA"
    std::string caption{};  // CP1252
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    FontSpec font{};
    bool titleBar = true;
    bool systemMenu = true;
    std::optional<ColorRef> backColor{};
    std::vector<ControlResource> controls{};
};

// Makes an edit type upper case, the caret staying where it was.
void makeUpperCase(QLineEdit* edit);
// Paints a control's text and background in the colours given (nullopt: as it is).
void applyColours(QWidget* widget, std::optional<ColorRef> text, std::optional<ColorRef> back);

// Creates the resource's controls as children of `window`, sizes and titles the window, and
// returns the controls by their upper-case names (also their objectName).
std::map<std::string, QWidget*> buildDialog(QWidget* window, const DialogResource& resource);

}  // namespace gui
