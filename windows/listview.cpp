/*
 * Works out list-view names, listings, scroll targets and item numbers from plain arguments,
 * sharing no state between the functions.
 */
#include "windows/listview.h"

#include <algorithm>
#include <cctype>

namespace windows {

std::string listColumnName(int n) {
    return "C" + std::to_string(n);
}

std::string listColumnListing(const std::vector<ListColumn>& columns) {
    std::string out;
    for (size_t i = 0; i < columns.size(); ++i)
        out += std::to_string(i + 1) + " " + columns[i].caption + " " +
               std::to_string(columns[i].width) + "\r\n";
    return out;
}

std::optional<ListSelectTarget> listSelectTarget(int nItem, int count, int perPage) {
    if (nItem <= 0 || count <= 0) return std::nullopt;
    // An item past the end falls back to the last one instead of being refused.
    if (nItem > count) return ListSelectTarget{count, count};
    // With 10 items and 5 per page, item 3 gives bottom 7; item 9 is capped at 10.
    return ListSelectTarget{nItem, std::min(count, nItem + std::max(perPage, 1) - 1)};
}

int treeItemNumber(std::string_view name) {
    if (name.size() < 2) return 0;
    std::string_view rest = name.substr(1);
    size_t i = 0;
    while (i < rest.size() && rest[i] == ' ')
        ++i;
    bool negative = false;
    // One sign at most is taken: "A -12b" gives -12, and "A--1" gives 0.
    if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) negative = rest[i++] == '-';
    long value = 0;
    for (; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i)
        value = std::min(value * 10 + (rest[i] - '0'), 2147483647L);
    return static_cast<int>(negative ? -value : value);
}

}  // namespace windows
