// Fuzzes field decoding and encoding: any bytes as records of a table holding every field type
// the engine knows and one it does not; each decoded value is written back into its field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/record_layout.h"
#include "platform/dbf/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<dbf::FieldLayout> fields = fuzzing::recordLayout();
    const size_t recordLength = fuzzing::recordLength(fields);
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
