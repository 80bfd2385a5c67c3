// Fuzzes the table reader: any bytes as a .dbf file, opened, every record read and decoded.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dbf/table_file.h"
#include "platform/runtime/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fd = memfd_create("fuzz.dbf", 0);
    if (fd < 0) return 0;
    dbf::File file = dbf::File::adopt(fd, "fuzz.dbf");
    file.writeAt(0, reinterpret_cast<const char*>(data), size);
    try {
        dbf::TableFile table(std::move(file), false);
        std::string record(table.recordLength(), ' ');
        const uint32_t n = std::min<uint32_t>(table.recordCount(), 4096);
        for (uint32_t r = 1; r <= n; ++r) {
            table.readRecord(r, record.data());
            for (const dbf::FieldLayout& f : table.header().fields) {
                std::string_view bytes(record.data() + f.offset, static_cast<size_t>(f.def.length));
                if (dbf::isMemoType(f)) {
                    (void)dbf::memoBlock(f, bytes);
                } else {
                    (void)dbf::decodeField(f, bytes);
                }
            }
        }
    } catch (const rt::RuntimeError&) {
        // A damaged file is refused with an error: that is the expected outcome.
    }
    return 0;
}
