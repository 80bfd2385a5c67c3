#pragma once
// Texts given on the command line. Linux hands a program its arguments in the terminal's
// encoding, UTF-8, while the suite keeps its texts as CP1252 bytes: a title or a queue name is
// converted once, where it comes in. File names are not texts: they stay native
// (std::filesystem::path) and reach the suite's Windows form through os::toWindows.
#include <string>
#include <string_view>

namespace os {

// One argument as CP1252; characters CP1252 lacks become '?'.
std::string argumentText(std::string_view argument);

}  // namespace os
