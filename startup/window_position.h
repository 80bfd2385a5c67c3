#pragma once
// Where windows go on the screen, as arithmetic over screen pixels: the layout memory and the
// windows themselves apply the results. The work area is taken as beginning at the screen's
// top-left corner, as the suite has always placed its windows.
#include <optional>
#include <string_view>

namespace startup {

// A window's outer rectangle: left and top edges, outer width and height.
struct WindowPosition {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// A position remembered by the layout memory for the current window sequence.
struct StoredOrigin {
    int x = 0;
    int y = 0;
};

namespace placement {

// Negative left or top edges become 0, in the caller's position, before a window is moved.
void clampToOrigin(WindowPosition& position);

// A data dialog keeps its size and goes back to the stored place, even one beyond the current
// screen (only negative edges become 0). nullopt: nothing stored, the window stays.
std::optional<WindowPosition> restoreOrigin(const WindowPosition& current,
                                            const std::optional<StoredOrigin>& stored);

// A list window of the given size: at the stored place, or else centred in the work area
// (halves rounded down).
WindowPosition placeWindow(const std::optional<StoredOrigin>& stored, int width, int height,
                           int workWidth, int workHeight);

// A window of the given size centred over its owner, pushed back inside the work area's right
// and bottom edges; a window larger than the work area ends at 0.
WindowPosition centreOverOwner(const WindowPosition& owner, int width, int height, int workWidth,
                               int workHeight);

// The main window at its stored place with the size held in the stored column text as
// "width·height"; nullopt (the window stays) unless both numbers are above 0. Negative edges
// are kept here.
std::optional<WindowPosition> placeShell(const StoredOrigin& stored, std::string_view sizeText);

// A coordinate or a row count clamped to -999..9999, the widths of the layout table's fields.
int clampLayoutNumber(int n);

}  // namespace placement
}  // namespace startup
