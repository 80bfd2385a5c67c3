#pragma once
// Names for the cases of parameterised tests. CTest lists them, so they must read as words and
// stay the same from one build to the next (never a dump of the parameter's bytes).
#include <cstddef>
#include <string>
#include <string_view>

namespace testnames {

// The words of `text` joined by "_": letters and digits are kept, any other run of characters
// separates two words. "child beyond the file" gives "child_beyond_the_file".
inline std::string words(std::string_view text) {
    std::string name;
    bool separate = false;
    for (char c : text) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            separate = !name.empty();
            continue;
        }
        if (separate) name += '_';
        separate = false;
        name += c;
    }
    return name;
}

// The case's position, then the words of `text` (or "blank" when it has none): the position
// keeps apart two cases whose texts differ only in punctuation. "07_KEY_a_b".
inline std::string caseName(size_t index, std::string_view text) {
    std::string name = index < 10 ? "0" + std::to_string(index) : std::to_string(index);
    const std::string w = words(text);
    return name + "_" + (w.empty() ? "blank" : w);
}

}  // namespace testnames
