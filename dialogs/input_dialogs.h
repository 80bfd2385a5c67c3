#pragma once
// The one-value input dialog's rules without its window: the width its first paint gives it,
// where it goes over its owner, the value an accepted text becomes and when that value counts.
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"
#include "startup/window_position.h"

namespace dialogs {

struct JLeeOffset {
    int x = 0;
    int y = 0;
};

// The dialog's width: the edit (the width of "Z" times the length) beside the prompt, with 26
// pixels of margins, and never narrower than the toolbar plus 30.
int jleeWidth(int zWidth, int nLength, int promptWidth, int toolbarWidth);
// The dialog's rectangle r (its width already set) centred over the owner o, or at an offset
// from the owner's top-left corner; the height stays.
startup::WindowPosition jleePlace(startup::WindowPosition r, const startup::WindowPosition& o,
                                  const std::optional<JLeeOffset>& offset);
// The accepted text (trailing blanks removed, leading ones kept) as a value of the type: "C"
// text, "D" a date in the current date format, "N" a number; nil for any other type.
rt::Value jleeValue(std::string_view cType, std::string_view cText, int nDecimals = 0);
// Accepted and not empty (blank text, the empty date, zero and nil are empty).
bool jleeValid(bool lAccepted, const rt::Value& result);

}  // namespace dialogs
