// Opens arbitrary bytes as a dBASE IV production index and visits every key of every tag by
// its rank, searching it again. Anything but a clear IndexError is a fault.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/dbf/index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_mdx_" + std::to_string(::getpid()) + ".mdx";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    try {
        auto file = dbf::openIndexFile(path, true);
        // Every key by its rank, found again by its key; then past both ends.
        for (dbf::IndexTag* tag : file->tags()) {
            const uint64_t count = std::min<uint64_t>(tag->keyCount(), 3000);
            for (uint64_t n = 1; n <= count && tag->gotoKeyNo(n) != 0; ++n) {
                const dbf::IndexEntry e = tag->current();
                tag->keyNo();
                tag->locate(e.key, e.recNo);
                tag->seek(e.key.substr(0, 1));
                tag->prev();
            }
            tag->last();
            tag->next();
            tag->next();
            tag->prev();
        }
    } catch (const dbf::IndexError&) {
    }
    return 0;
}
