/*
 * Hands command-line text to the code page conversion in one step.
 */
#include "platform/os/arguments.h"

#include "platform/runtime/codepage.h"

namespace os {

std::string argumentText(std::string_view argument) {
    return rt::cp::utf8ToAnsi(argument);
}

}  // namespace os
