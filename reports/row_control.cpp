/*
 * Converts row control texts to directives and back, relying on the same fixed places for code,
 * number and text in both directions.
 */
#include "reports/row_control.h"

#include "platform/runtime/strings.h"

namespace reports {

std::vector<Directive> LEEDCON(std::string_view cDcon) {
    std::vector<Directive> out;
    size_t start = 0;
    while (start <= cDcon.size()) {
        size_t end = cDcon.find("\r\n", start);
        // A last line without CR LF is read too; start then passes the end and stops the loop.
        if (end == std::string_view::npos) end = cDcon.size();
        const std::string_view line = cDcon.substr(start, end - start);
        if (!rt::allTrim(line).empty()) {
            // "LE012abc" gives code LE, number 12 and text "abc".
            out.push_back({std::string(line.substr(0, 2)),
                           static_cast<int32_t>(rt::val(rt::subStr(line, 3, 3))),
                           rt::subStr(line, 6)});
        }
        start = end + 2;
    }
    return out;
}

std::string GRABADCON(const std::vector<Directive>& aDcon) {
    std::string out;
    for (const Directive& d : aDcon)
        out += d.code + rt::strZero(d.number, 3) + d.text + "\r\n";
    return out;
}

}  // namespace reports
