/*
 * Serves strings by position from a fixed table, the number less 8193 being the index; any number
 * outside it yields one shared empty string by reference.
 */
#include "platform/runtime/nation.h"

#include <array>

namespace rt {

namespace {
constexpr int kFirst = 8193;
const std::array<std::string, 10> kStrings = {"T", "F",   "TRUE", "FALSE", "Y",
                                              "N", "YES", "NO",   "",      "YN"};
const std::string kEmpty;
}  // namespace

const std::string& nationString(int number) {
    const int i = number - kFirst;
    if (i < 0 || i >= static_cast<int>(kStrings.size())) return kEmpty;
    return kStrings[static_cast<size_t>(i)];
}

uint32_t nationModule() {
    return 1;
}

}  // namespace rt
