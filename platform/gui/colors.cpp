/*
 * Looks up one of eight fixed colours by its number, counted from 0; a number outside 0 to 7 gives
 * black.
 */
#include "platform/gui/color_ref.h"

#include <array>

namespace gui {

ColorRef predefinedColor(int number) {
    static constexpr std::array<ColorRef, 8> kColors{
        rgb(0, 0, 0),     rgb(0, 0, 255), rgb(0, 255, 255), rgb(0, 255, 0),
        rgb(255, 0, 255), rgb(255, 0, 0), rgb(255, 255, 0), rgb(255, 255, 255)};
    return number >= 0 && number < static_cast<int>(kColors.size()) ? kColors[number] : 0;
}

}  // namespace gui
