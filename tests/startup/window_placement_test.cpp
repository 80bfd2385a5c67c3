/*
 * Checks the arithmetic that places windows: centring over an owner or in the work area, restoring
 * a stored origin, and reading the shell's size from its stored text. The functions take plain
 * numbers and return positions, so no window is needed. A fresh centring is kept inside the work
 * area, while a stored origin is only kept from going negative.
 */
#include "startup/window_position.h"

#include <gtest/gtest.h>

namespace startup::placement {
namespace {

TEST(WindowPlacement, NegativeEdgesBecomeZeroInTheCallersPosition) {
    WindowPosition p{-20, 15, 300, 200};
    // Changes its argument in place and moves the window without shrinking it: x goes from -20 to
    // 0 and the width stays 300.
    clampToOrigin(p);
    EXPECT_EQ(p, (WindowPosition{0, 15, 300, 200}));
}

TEST(WindowPlacement, CentreOverOwner) {
    struct Case {
        WindowPosition owner;
        int width, height;
        WindowPosition expected;
    };
    // The first case is 100 + (600 - 400) / 2 = 200 across. In the third, y would be 600 + (100 -
    // 400) / 2 = 450, but 400 high in 768 leaves 368 at most. Zero has the last word when the
    // window is larger than the area.
    const Case cases[] = {
        {{100, 100, 600, 500}, 400, 300, {200, 200, 400, 300}},
        // Centring would give x 800: pushed back inside the 1024 work area.
        {{500, 0, 1000, 300}, 400, 300, {624, 0, 400, 300}},
        {{500, 600, 100, 100}, 200, 400, {450, 368, 200, 400}},
        // Wider and taller than the work area: at the corner.
        {{0, 0, 800, 600}, 1200, 900, {0, 0, 1200, 900}},
        // An owner partly off the screen does not push the window off it.
        {{-300, -200, 200, 100}, 100, 50, {0, 0, 100, 50}},
        // Odd differences round down.
        {{0, 0, 101, 101}, 50, 50, {25, 25, 50, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centreOverOwner(c.owner, c.width, c.height, 1024, 768), c.expected)
            << c.owner.x << "," << c.owner.y;
}

TEST(WindowPlacement, PlaceWindowAtStoredPlaceOrCentred) {
    // (1024 - 301) / 2 and (738 - 201) / 2 are 361.5 and 268.5, both rounded down.
    EXPECT_EQ(placeWindow(std::nullopt, 301, 201, 1024, 738), (WindowPosition{361, 268, 301, 201}));
    EXPECT_EQ(placeWindow(std::nullopt, 1100, 800, 1024, 738), (WindowPosition{0, 0, 1100, 800}));
    // Saved on a larger display: restored unchanged.
    EXPECT_EQ(placeWindow(StoredOrigin{1800, 1100}, 300, 200, 1024, 738),
              (WindowPosition{1800, 1100, 300, 200}));
    EXPECT_EQ(placeWindow(StoredOrigin{-5, 40}, 300, 200, 1024, 738),
              (WindowPosition{0, 40, 300, 200}));
}

TEST(WindowPlacement, RestoreOriginKeepsTheSize) {
    const WindowPosition current{10, 20, 400, 300};
    EXPECT_FALSE(restoreOrigin(current, std::nullopt));
    EXPECT_EQ(restoreOrigin(current, StoredOrigin{2000, 1500}),
              (WindowPosition{2000, 1500, 400, 300}));
    EXPECT_EQ(restoreOrigin(current, StoredOrigin{-10, -1}), (WindowPosition{0, 0, 400, 300}));
}

TEST(WindowPlacement, ShellSizeFromTheStoredText) {
    struct Case {
        const char* text;
        std::optional<WindowPosition> expected;
    };
    const StoredOrigin origin{-4, -4};
    // The first two numbers are width and height, both above zero; a third part is ignored. The
    // origin stays at -4 here, unlike in placeWindow. The literals are split because a hex escape
    // would otherwise swallow the digits after it.
    const Case cases[] = {
        {"800\xb7"
         "600",
         WindowPosition{-4, -4, 800, 600}},
        {"800\xb7"
         "600\xb7"
         "9",
         WindowPosition{-4, -4, 800, 600}},
        {"800\xb7"
         "0",
         std::nullopt},
        {"0\xb7"
         "600",
         std::nullopt},
        {"-800\xb7"
         "600",
         std::nullopt},
        {"800", std::nullopt},
        {"", std::nullopt},
        {"\xb7", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeShell(origin, c.text), c.expected) << c.text;
}

TEST(WindowPlacement, LayoutNumbersFitTheirFields) {
    // Both limits take four characters when written, the minus sign included.
    const std::pair<int, int> cases[] = {{12000, 9999}, {9999, 9999}, {-1500, -999},
                                         {-999, -999},  {-5, -5},     {0, 0}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(clampLayoutNumber(in), out) << in;
}

}  // namespace
}  // namespace startup::placement
