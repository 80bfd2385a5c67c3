#pragma once
// The window system's virtual-key codes. The suite's windows name and compare keys by these
// numbers (owners list extra keys of the grid by them, the preview and the designer are sent
// them), so a key event is turned into one of these before it reaches a headless core.
#include <cstdint>

namespace gui {

enum VirtualKey : int32_t {
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
};

}  // namespace gui
