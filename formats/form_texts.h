#pragma once
// Texts of the sheet engine from section "FORM" of the translation service ("" for a key
// without text).
#include <string>
#include <string_view>

namespace formats {

std::string formText(std::string_view key);
// With every "%1" replaced by p1 and every "%2" by p2.
std::string formText(std::string_view key, std::string_view p1, std::string_view p2 = {});

}  // namespace formats
