#pragma once
// Row control texts (DCON): CR LF lines of a two-letter code, a three-digit number and free
// text, that shape single rows of a list report or insert rules, header changes and page breaks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

struct Directive {
    std::string code;  // two characters: CA LI SP AI AD AC MT NE LE LD
    int32_t number = 0;
    std::string text;
    friend bool operator==(const Directive&, const Directive&) = default;
};

// The directives of a control text; blank lines are dropped.
std::vector<Directive> LEEDCON(std::string_view cDcon);
// The control text of directives, every line ending in CR LF.
std::string GRABADCON(const std::vector<Directive>& aDcon);

}  // namespace reports
