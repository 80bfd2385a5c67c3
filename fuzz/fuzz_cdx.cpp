// Opens arbitrary bytes as a compound index and works every tag: walks both ways and on again,
// counts, seeks, inserts keys and removes one, writes back. Anything but a clear IndexError is a
// fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dbf/index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_cdx_" + std::to_string(::getpid()) + ".cdx";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Odd-sized inputs are read through a cache that takes nothing in: every leaf is then
    // walked and searched on its page.
    dbf::setIndexCacheLimit(size % 2 ? 1 : size_t(30) << 20);
    try {
        auto file = dbf::openIndexFile(path, false, [](const dbf::TagInfo& t) {
            return t.keyLength == 8 && !t.keyExpr.empty() && t.keyExpr[0] == 'N' ? 'N' : 'C';
        });
        for (dbf::IndexTag* tag : file->tags()) {
            int steps = 0;
            for (uint32_t r = tag->first(); r && steps < 5000; r = tag->next())
                ++steps;
            for (uint32_t r = tag->last(); r && steps < 10000; r = tag->prev())
                ++steps;
            // Walked again, the leaves come into the cache.
            for (uint32_t r = tag->first(); r && steps < 15000; r = tag->next())
                ++steps;
            const uint64_t count = tag->keyCount();
            tag->gotoKeyNo(count / 2 + 1);
            tag->keyNo();
            const std::string key(size_t(tag->info().keyLength), 'M');
            tag->seek(key.substr(0, 1));
            // Seeks going up, each on from where the one before landed.
            for (char c = '0'; c <= 'z'; c = char(c + 3))
                tag->seek(std::string(1, c));
            // Keys go into the tree together, out of order, across leaves.
            for (uint32_t r = 1; r <= 60; ++r)
                tag->insert(std::string(key.size(), char('A' + r * 7 % 26)), r);
            tag->insert(key, 7);
            tag->locate(key, 7);
            tag->remove(key, 7);
        }
        if (!file->tags().empty()) file->removeTag(file->tags().front()->info().name);
        file->flush();
    } catch (const dbf::IndexError&) {
    }
    return 0;
}
