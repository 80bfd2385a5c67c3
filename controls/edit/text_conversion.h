#pragma once
// Typed text back to a value through an edit picture, by type: numbers, texts, logicals and
// dates. A type argument "N", "C", "L" or "D" may end in "0" to ask that empty text read as NIL
// ("nullable"). No conversion throws: unreadable text gives what could be gathered.
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace controls {

// By the type's first letter (upper-cased); NIL for any other letter.
rt::Value DESFORMATEA(std::string_view text, std::string_view picture, std::string_view type);
rt::Value DESFORMATEANUM(std::string_view text, std::string_view picture, bool nullable);
rt::Value DESFORMATEACAR(std::string_view text, std::string_view picture, bool nullable);
rt::Value DESFORMATEALOG(std::string_view text, std::string_view picture, bool nullable);
rt::Value DESFORMATEAFEC(std::string_view text, std::string_view picture, bool nullable);

// The process-wide cache of the run time's nation strings 8193..8200 (entries 9 and 10 unset),
// refilled when the run time's nation module changes.
struct NationCache {
    std::string entries[10];
    uint32_t module = 0;
    bool filled = false;
};
extern NationCache GTEXTOSNACION;

// The cached text of nation string `number` (8193..8202; "" outside). A new text, or force,
// replaces the entry; the answer is the text it held before.
std::string TEXTONACION(int number, const std::string* newText = nullptr, bool force = false);

}  // namespace controls
