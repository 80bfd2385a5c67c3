#pragma once
// The run time's localized strings by number (its "nation module"): the letters and words it
// reads and writes for logical values. They agree with what transform() writes for logicals
// ("T"/"F" and "Y"/"N"), so a logical shown through a picture reads back.
#include <cstdint>
#include <string>

namespace rt {

// 8193 "T", 8194 "F", 8195 "TRUE", 8196 "FALSE", 8197 "Y", 8198 "N", 8199 "YES", 8200 "NO",
// 8201 "" and 8202 "YN" (the letters a yes/no position accepts); "" for any other number.
const std::string& nationString(int number);
// Identifies the nation module the strings come from; caches compare it to know they are stale.
uint32_t nationModule();

}  // namespace rt
