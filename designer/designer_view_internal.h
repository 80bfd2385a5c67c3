#pragma once
// What the parts of the designer view share: small tests of positions and element kinds.
#include <cstdint>

#include "formats/sheet.h"

namespace designer {

inline bool within(int32_t v, int32_t lo, int32_t hi) {
    return lo <= v && v <= hi;
}

inline bool isTextLike(int32_t kind) {
    return kind == formats::kKindDetail || kind == formats::kKindText ||
           kind == formats::kKindDetailText || kind == formats::kKindVariable;
}

}  // namespace designer
