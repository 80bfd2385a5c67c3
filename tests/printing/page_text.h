#pragma once
// Page texts written readably in tests: "~" stands for the field separator (byte 0xB7) and a
// new line for CR LF.
#include <string>

namespace printing::testing {

inline std::string dots(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '~') {
            out += '\xB7';
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace printing::testing
