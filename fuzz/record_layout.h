#pragma once
// The records fuzz_dbf_record reads: every field type the engine knows and one it does not.
#include <cstddef>
#include <vector>

#include "platform/dbf/format.h"

namespace fuzzing {

inline std::vector<dbf::FieldLayout> recordLayout() {
    const std::vector<dbf::FieldDef> defs = {
        {"C", 'C', 7, 0}, {"N", 'N', 9, 2},  {"N0", 'N', 5, 0}, {"F", 'F', 12, 4}, {"D", 'D', 8, 0},
        {"L", 'L', 1, 0}, {"M", 'M', 10, 0}, {"I", 'I', 4, 0},  {"B", 'B', 8, 0},  {"Y", 'Y', 8, 0},
        {"T", 'T', 8, 0}, {"G", 'G', 4, 0},  {"X", 'X', 3, 0},  {"W", 'N', 20, 18}};
    std::vector<dbf::FieldLayout> out;
    size_t offset = 1;
    for (const auto& d : defs) {
        out.push_back({d, offset});
        offset += static_cast<size_t>(d.length);
    }
    return out;
}

// Bytes of one record, the deletion mark included.
inline size_t recordLength(const std::vector<dbf::FieldLayout>& fields) {
    return fields.back().offset + static_cast<size_t>(fields.back().def.length);
}

}  // namespace fuzzing
