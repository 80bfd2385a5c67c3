#pragma once
// The width and height adjustments a tool without an installation prints with: what the
// general parameters "AJIMPANCHO" and "AJIMPALTO" give the program, taken from the command line
// as WIDTHxHEIGHT in tenths of a millimetre (127x127 for a printer that cannot print 18 points
// at each edge).
#include <cstdlib>
#include <string>
#include <string_view>

#include "startup/pargen.h"

namespace tools {

// Sets the process-wide adjustments; false, changing nothing, when the text is not two whole
// numbers from 0 to 10000 joined by "x".
inline bool setPrintAdjustments(std::string_view text) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    long sides[2];
    for (int i = 0; i < 2; ++i) {
        const std::string part(i == 0 ? text.substr(0, x) : text.substr(x + 1));
        if (part.empty() || part.size() > 5 ||
            part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        sides[i] = std::strtol(part.c_str(), nullptr, 10);
        if (sides[i] > 10000) return false;
    }
    startup::GAJIMPANCHO = static_cast<int32_t>(sides[0]);
    startup::GAJIMPALTO = static_cast<int32_t>(sides[1]);
    return true;
}

}  // namespace tools
