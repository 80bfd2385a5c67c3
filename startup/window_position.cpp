/*
 * Works out window rectangles from stored origins, sizes and the work area, without touching a
 * window. An empty result tells the caller to leave the window where it is. Restoring, placing and
 * centring end with clampToOrigin(); placeShell() does not, so its edges may be negative.
 */
#include "startup/window_position.h"

#include <algorithm>

#include "common/arrays.h"
#include "platform/runtime/strings.h"

namespace startup::placement {

namespace {

// Halves rounded down, also for negative differences (a window larger than its owner).
int halfDown(int n) {
    // Plain division rounds towards zero: -5 / 2 is -2, while this gives -3, just as 5 gives 2.
    return n >= 0 ? n / 2 : -((-n + 1) / 2);
}

// Written as the single byte B7, so that it does not depend on the encoding of the source, where
// the character could take two bytes.
constexpr std::string_view kMiddleDot = "\xB7";

}  // namespace

void clampToOrigin(WindowPosition& position) {
    position.x = std::max(position.x, 0);
    position.y = std::max(position.y, 0);
}

std::optional<WindowPosition> restoreOrigin(const WindowPosition& current,
                                            const std::optional<StoredOrigin>& stored) {
    if (!stored) return std::nullopt;
    WindowPosition p = current;
    p.x = stored->x;
    p.y = stored->y;
    clampToOrigin(p);
    return p;
}

WindowPosition placeWindow(const std::optional<StoredOrigin>& stored, int width, int height,
                           int workWidth, int workHeight) {
    WindowPosition p{0, 0, width, height};
    if (stored) {
        p.x = stored->x;
        p.y = stored->y;
    } else {
        p.x = halfDown(workWidth - width);
        p.y = halfDown(workHeight - height);
    }
    clampToOrigin(p);
    return p;
}

WindowPosition centreOverOwner(const WindowPosition& owner, int width, int height, int workWidth,
                               int workHeight) {
    WindowPosition p{std::max(owner.x + halfDown(owner.width - width), 0),
                     std::max(owner.y + halfDown(owner.height - height), 0), width, height};
    // In a work area 1000 wide, a window of 200 at 900 moves back to 800. One of 1200 ends at
    // -200, which is why the clamp to 0 has to come last.
    if (p.x + width > workWidth) p.x = workWidth - width;
    if (p.y + height > workHeight) p.y = workHeight - height;
    clampToOrigin(p);
    return p;
}

std::optional<WindowPosition> placeShell(const StoredOrigin& stored, std::string_view sizeText) {
    const std::vector<std::string> pieces = ADIVPALABRAS(sizeText, kMiddleDot);
    // "1024·768" splits into two pieces and gives 1024 by 768. Text without the dot has no height
    // and is refused; pieces after the second are ignored.
    if (pieces.size() < 2) return std::nullopt;
    const int width = static_cast<int>(rt::val(pieces[0]));
    const int height = static_cast<int>(rt::val(pieces[1]));
    if (width <= 0 || height <= 0) return std::nullopt;
    return WindowPosition{stored.x, stored.y, width, height};
}

int clampLayoutNumber(int n) {
    return std::clamp(n, -999, 9999);
}

}  // namespace startup::placement
