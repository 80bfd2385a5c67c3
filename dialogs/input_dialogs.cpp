/*
 * Holds the arithmetic and value conversion behind the one-value input dialog, as plain functions
 * that keep no state.
 */
#include "dialogs/input_dialogs.h"

#include <algorithm>

#include "platform/gui/field_spec.h"
#include "platform/runtime/strings.h"

namespace dialogs {

int jleeWidth(int zWidth, int nLength, int promptWidth, int toolbarWidth) {
    // With 8-pixel characters, length 10, a 60-pixel prompt and a 200-pixel toolbar, the toolbar
    // wins: 230 against 166.
    return std::max(zWidth * nLength + promptWidth + 26, toolbarWidth + 30);
}

startup::WindowPosition jleePlace(startup::WindowPosition r, const startup::WindowPosition& o,
                                  const std::optional<JLeeOffset>& offset) {
    if (offset) {
        r.x = offset->x + o.x;
        r.y = offset->y + o.y;
    } else {
        // A dialog wider than its owner gets a negative half-difference here and so sticks out
        // equally on both sides.
        r.x = o.x + (o.width - r.width) / 2;
        r.y = o.y + (o.height - r.height) / 2;
    }
    return r;
}

rt::Value jleeValue(std::string_view cType, std::string_view cText, int nDecimals) {
    const std::string t = rt::rTrim(cText);
    if (cType == "C") return rt::Value(t);
    if (cType == "D" || cType == "N")
        return gui::FIELDSPEC("CTMP", std::string(cType), 0, nDecimals).VAL(t);
    return rt::Value();
}

bool jleeValid(bool lAccepted, const rt::Value& result) {
    return lAccepted && !rt::empty(result);
}

}  // namespace dialogs
