#pragma once
// What the parts of the designer window share: the text of a menu item.
#include <string>
#include <string_view>

#include "common/texts.h"

namespace designer {

// The translated item, after a separator when `separator`.
inline std::string menuItem(bool separator, std::string_view key) {
    return (separator ? "%" : "") + common::texts::FORM(key);
}

}  // namespace designer
