/*
 * Fills numbered marks in a single pass, copying all other characters through.
 */
#include "common/texts.h"

namespace common {

std::string fillPlaceholders(std::string_view text, std::span<const std::string_view> args) {
    std::string filled;
    filled.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // With two arguments, "%2" has index 1 and is filled; "%3" has index 2 and stays.
        const bool mark = text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' &&
                          text[i + 1] <= '9' &&
                          static_cast<size_t>(text[i + 1] - '1') < args.size();
        if (!mark) {
            filled += text[i];
            continue;
        }
        filled += args[text[i + 1] - '1'];
        ++i;
    }
    return filled;
}

}  // namespace common
