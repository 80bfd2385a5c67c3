#pragma once
// Windows font faces named by dialog resources and font descriptions, mapped to the faces a
// Debian machine has (fonts-liberation2, fonts-dejavu-core). The one substitution table.
#include <QFont>
#include <string>
#include <string_view>

namespace gui {

// The installed face standing in for a Windows face; unknown faces pass through unchanged so
// that fonts installed under their own names still work.
QString substituteFace(std::string_view windowsFace);

struct FontSpec {
    std::string face = "MS Shell Dlg";
    int points = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

QFont makeFont(const FontSpec& wanted);

}  // namespace gui
