/*
 * Forwards the dialog arithmetic to the runtime library's implementation of MulDiv.
 */
#include "platform/gui/units.h"

#include "platform/runtime/muldiv.h"

namespace gui {

int mulDiv(int a, int b, int c) {
    return rt::mulDiv(a, b, c);
}

}  // namespace gui
