// Fuzzes the memo readers: the first byte picks FoxPro .fpt, dBASE III or dBASE IV .dbt, the
// rest is the memo file; blocks named by the data are read, then a memo is written and read.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dbf/memo_file.h"
#include "platform/runtime/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const dbf::MemoKind kinds[] = {dbf::MemoKind::Fpt, dbf::MemoKind::Dbt3, dbf::MemoKind::Dbt4};
    const dbf::MemoKind kind = kinds[data[0] % 3];
    int fd = memfd_create("fuzz.fpt", 0);
    if (fd < 0) return 0;
    dbf::File file = dbf::File::adopt(fd, "fuzz.fpt");
    file.writeAt(0, reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        dbf::MemoFile memo = dbf::MemoFile::fromFile(std::move(file), kind);
        for (uint32_t block = 0; block < 64; ++block)
            (void)memo.read(block);
        for (size_t i = 1; i + 4 <= size && i < 64; i += 4) {
            uint32_t block = uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 |
                             uint32_t{data[i + 2]} << 16 | uint32_t{data[i + 3]} << 24;
            (void)memo.read(block);
        }
        const uint32_t block = memo.write(data[0] % 16, "memo text");
        if (memo.read(block) != "memo text") __builtin_trap();
    } catch (const rt::RuntimeError&) {
        // Write errors (a memo file full at its numbering limit) are reported, not crashes.
    }
    return 0;
}
