/*
 * Turns a font description into a QFont, with its face replaced through a table looked up by exact
 * name.
 */
#include "platform/gui/widgets/font_map.h"

#include <array>
#include <utility>

#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"

namespace gui {

namespace {

// Windows face (upper case) -> installed face.
constexpr std::array<std::pair<std::string_view, const char*>, 12> kFaces{{
    {"MS SHELL DLG", "Liberation Sans"},
    {"MS SHELL DLG 2", "Liberation Sans"},
    {"MS SANS SERIF", "Liberation Sans"},
    {"MICROSOFT SANS SERIF", "Liberation Sans"},
    {"ARIAL", "Liberation Sans"},
    {"TAHOMA", "DejaVu Sans"},
    {"VERDANA", "DejaVu Sans"},
    {"COURIER NEW", "Liberation Mono"},
    {"COURIER", "Liberation Mono"},
    {"LUCIDA CONSOLE", "DejaVu Sans Mono"},
    {"TIMES NEW ROMAN", "Liberation Serif"},
    {"MS SERIF", "Liberation Serif"},
}};

}  // namespace

QString substituteFace(std::string_view windowsFace) {
    // Trimmed and upper-cased to match the table's keys, so " Arial " finds ARIAL and gives
    // Liberation Sans.
    std::string key = rt::upper(rt::allTrim(windowsFace));
    for (const auto& [from, to] : kFaces) {
        if (from == key) return QString::fromLatin1(to);
    }
    // The name goes on as given, untrimmed and in its own case.
    return toQt(windowsFace);
}

QFont makeFont(const FontSpec& wanted) {
    QFont font(substituteFace(wanted.face));
    // Points, not pixels: Qt sizes the font by the resolution of the device.
    font.setPointSize(wanted.points);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    return font;
}

}  // namespace gui
