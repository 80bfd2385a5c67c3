// Fuzzes field decoding and encoding: any bytes as records of a table holding every field type
// the engine knows and one it does not; each decoded value is written back into its field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbf/format.h"

namespace {

std::vector<dbf::FieldLayout> layout() {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<dbf::FieldLayout> fields = layout();
    const size_t recordLength =
        fields.back().offset + static_cast<size_t>(fields.back().def.length);
    std::string in(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at + recordLength <= in.size(); at += recordLength) {
        for (const dbf::FieldLayout& f : fields) {
            std::string_view bytes(in.data() + at + f.offset, static_cast<size_t>(f.def.length));
            std::string out(static_cast<size_t>(f.def.length), '\0');
            if (dbf::isMemoType(f)) {
                dbf::encodeMemoBlock(f, dbf::memoBlock(f, bytes), out.data());
                continue;
            }
            rt::Value v = dbf::decodeField(f, bytes);
            dbf::encodeField(f, v, out.data());
        }
    }
    return 0;
}
