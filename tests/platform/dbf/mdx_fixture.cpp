/*
 * Builds MDX index files byte by byte in memory and provides the helpers that tests use to read
 * damaged ones. writeMdx reserves the file header, then for each tag allocates a header block,
 * writes the sorted entries into leaves and stacks interior levels on them until one root is left;
 * only then can the tag's header and its entry in the tag table be filled in. The file goes to
 * disk in one piece at the end. indexErrorAfterWriting puts given bytes in a file and reads each
 * tag through the engine, and ScratchDir supplies a temporary folder.
 */
#include "tests/platform/dbf/mdx_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "platform/dbf/mdx_file.h"
#include "tests/support/byte_files.h"

namespace dbf::testing {

namespace {

// Blocks are addressed by the number of their first 512-byte page, so kBlock must stay 512 times
// kBlockPages.
constexpr size_t kBlock = 1024;
constexpr uint32_t kBlockPages = 2;

// Low byte first whatever the host: 0x0400 is stored as 00 04.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Writes no terminator; the text ends at the zeros already in the buffer, or at max bytes.
void putText(std::vector<uint8_t>& b, size_t at, const std::string& s, size_t max) {
    std::memcpy(b.data() + at, s.data(), std::min(s.size(), max));
}

struct Writer {
    std::vector<uint8_t> file;
    uint32_t nextPage = 4;  // the file header takes four pages

    // The first call returns page 4, bytes 2048 to 3071, and leaves nextPage at 6. New blocks are
    // zero-filled.
    uint32_t allocBlock() {
        uint32_t page = nextPage;
        nextPage += kBlockPages;
        file.resize(size_t(nextPage) * 512, 0);
        return page;
    }
    // The pointer holds only until the next allocBlock, whose resize may move the bytes.
    uint8_t* block(uint32_t page) { return file.data() + size_t(page) * 512; }
};

// The tag table's threads form a binary search tree of the names, in the order tags are added.
void threadTags(std::vector<uint8_t>& h, const std::vector<std::string>& names) {
    // Links are tag numbers counted from 1, with 0 for none. For M, C, T the first tag gets left 2
    // and right 3, and both others get parent 1.
    std::vector<uint8_t> left(names.size()), right(names.size()), parent(names.size());
    for (size_t i = 1; i < names.size(); ++i) {
        size_t at = 0;
        for (;;) {
            auto& link = names[i] < names[at] ? left[at] : right[at];
            if (link == 0) {
                link = uint8_t(i + 1);
                parent[i] = uint8_t(at + 1);
                break;
            }
            at = size_t(link - 1);
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        size_t e = 544 + i * 32;
        h[e + 16] = left[i];
        h[e + 17] = right[i];
        h[e + 18] = parent[i];
    }
}

}  // namespace

void writeMdx(const std::filesystem::path& path, const std::vector<MdxTagSpec>& tags,
              const std::filesystem::path& dbfPath) {
    // The tag table starts at byte 544 with 32 bytes per tag, so 47 tags end at 2048, exactly
    // where the first block begins.
    if (tags.size() > 47) throw std::invalid_argument("an MDX holds at most 47 tags");
    Writer w;
    w.file.resize(2048, 0);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // A reference to the vector, not to its bytes, so it stays valid while allocBlock grows the
    // file.
    std::vector<uint8_t>& h = w.file;
    h[0] = 2;
    h[1] = uint8_t(tm.tm_year);
    h[2] = uint8_t(tm.tm_mon + 1);
    h[3] = uint8_t(tm.tm_mday);
    std::string base = (dbfPath.empty() ? path : dbfPath).stem().string();
    for (char& c : base)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    putText(h, 4, base, 16);
    put16(h, 20, kBlockPages);
    put16(h, 22, uint16_t(kBlock));
    h[24] = 1;
    h[25] = 48;
    h[26] = 32;
    put16(h, 28, uint16_t(tags.size()));
    h[44] = h[1];
    h[45] = h[2];
    h[46] = h[3];

    std::vector<std::string> names;
    for (size_t t = 0; t < tags.size(); ++t) {
        const MdxTagSpec& tagSpec = tags[t];
        // N and D keys have fixed lengths; for other types a given length wins, then that of the
        // first entry, and 10 serves an empty tag.
        int keyLength = tagSpec.keyType == 'N'    ? 12
                        : tagSpec.keyType == 'D'  ? 8
                        : tagSpec.keyLength       ? tagSpec.keyLength
                        : tagSpec.entries.empty() ? 10
                                                  : int(tagSpec.entries.front().key.size());
        // A 4-byte number and the key, rounded up to a multiple of 4: a key of 10 takes 16 bytes.
        const int item = (keyLength + 4 + 3) / 4 * 4;
        // The 12 bytes are the 8 before the first item and 4 for the extra child number that ends
        // an interior block. Items of 16 bytes give 63 keys.
        const size_t maxKeys = (kBlock - 12) / size_t(item);
        std::vector<IndexEntry> sorted = tagSpec.entries;
        for (const IndexEntry& e : sorted)
            if (e.key.size() != size_t(keyLength))
                throw std::invalid_argument("tag " + tagSpec.name + ": keys differ in length");
        // Descending reverses the keys only; equal keys still go by rising record number.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const IndexEntry& a, const IndexEntry& b) {
                             int c = mdx::compareKeys(
                                 tagSpec.keyType, reinterpret_cast<const uint8_t*>(a.key.data()),
                                 reinterpret_cast<const uint8_t*>(b.key.data()), size_t(keyLength));
                             if (tagSpec.descending) c = -c;
                             return c != 0 ? c < 0 : a.recNo < b.recNo;
                         });

        // Allocated before the leaves but filled last, since it must name the root page.
        const uint32_t headerPage = w.allocBlock();
        // Leaves, then interior levels; an interior block holds one child more than keys,
        // each key being the last key of the child before it.
        struct Child {
            uint32_t page;
            std::string lastKey;
        };
        std::vector<Child> level;
        // An empty tag still gets one leaf, with no keys, so there is a root to point to. With 63
        // keys a leaf, 130 entries make leaves of 63, 63 and 4.
        for (size_t i = 0; i < sorted.size() || level.empty();) {
            const size_t take = std::min(maxKeys, sorted.size() - i);
            const uint32_t page = w.allocBlock();
            uint8_t* b = w.block(page);
            b[0] = uint8_t(take);
            b[1] = uint8_t(take >> 8);
            for (size_t k = 0; k < take; ++k) {
                uint8_t* e = b + 8 + k * size_t(item);
                const IndexEntry& entry = sorted[i + k];
                for (int x = 0; x < 4; ++x)
                    e[x] = uint8_t(entry.recNo >> (8 * x));
                std::memcpy(e + 4, entry.key.data(), size_t(keyLength));
            }
            level.push_back({page, take ? sorted[i + take - 1].key : std::string()});
            i += take;
            if (take == 0) break;
        }
        while (level.size() > 1) {
            std::vector<Child> upper;
            const size_t fan = maxKeys + 1;
            const size_t parents = (level.size() + fan - 1) / fan;
            size_t next = 0;
            for (size_t p = 0; p < parents; ++p) {
                // Shares the children out evenly: 65 children at a fan of 64 give parents of 32
                // and 33. Filling the first one up would leave the second with a single child and
                // no key.
                const size_t take = (level.size() - next) / (parents - p);
                const uint32_t page = w.allocBlock();
                uint8_t* b = w.block(page);
                // The stored count is of keys, one fewer than the children.
                b[0] = uint8_t(take - 1);
                b[1] = uint8_t((take - 1) >> 8);
                for (size_t c = 0; c < take; ++c) {
                    uint8_t* e = b + 8 + c * size_t(item);
                    const Child& child = level[next + c];
                    for (int x = 0; x < 4; ++x)
                        e[x] = uint8_t(child.page >> (8 * x));
                    if (c + 1 < take) std::memcpy(e + 4, child.lastKey.data(), size_t(keyLength));
                }
                // The last child's key is not stored in this block but is passed up, as the level
                // above may need it as a separator.
                upper.push_back({page, level[next + take - 1].lastKey});
                next += take;
            }
            level.swap(upper);
        }

        std::vector<uint8_t> th(kBlock, 0);
        put32(th, 0, level.front().page);
        // Pages the tag takes, header included: a header at page 4 and one leaf at 6 give 4.
        put32(th, 4, (w.nextPage - headerPage));
        th[8] = uint8_t(0x10 | (tagSpec.descending ? 0x08 : 0));
        th[9] = uint8_t(tagSpec.keyType);
        th[11] = 0x1B;
        put16(th, 12, uint16_t(keyLength));
        put16(th, 14, uint16_t(maxKeys));
        put16(th, 16, tagSpec.keyType == 'D' ? 1 : 0);
        put16(th, 18, uint16_t(item));
        th[20] = 1;
        putText(th, 24, tagSpec.keyExpr, 220);
        if (!tagSpec.forExpr.empty()) {
            th[245] = 1;
            // At most 261 bytes, so the block's last byte stays zero and ends the text.
            putText(th, 762, tagSpec.forExpr, kBlock - 762 - 1);
        }
        th[246] = sorted.empty() ? 0 : 1;
        put32(th, 248, level.front().page);
        put32(th, 252, level.front().page);
        th[257] = h[1];
        th[258] = h[2];
        th[259] = h[3];
        std::memcpy(w.block(headerPage), th.data(), kBlock);

        // Bytes 16 to 18 of the entry are left to threadTags, which needs the names of all tags.
        const size_t e = 544 + t * 32;
        put32(h, e, headerPage);
        putText(h, e + 4, tagSpec.name, 10);
        h[e + 15] = 0x10;
        h[e + 19] = 0x02;
        h[e + 20] = uint8_t(tagSpec.keyType);
        names.push_back(tagSpec.name);
    }
    threadTags(h, names);
    // The first unused page, which is also the file's length in pages.
    put32(h, 32, w.nextPage);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.file.data()), std::streamsize(w.file.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    if (!dbfPath.empty()) {
        // Opened for reading too, because output alone would empty the table. Byte 28 of the
        // table's header is its flag for a production index.
        std::fstream dbf(dbfPath, std::ios::binary | std::ios::in | std::ios::out);
        if (!dbf) throw std::runtime_error("cannot open " + dbfPath.string());
        dbf.seekp(28);
        dbf.put(1);
    }
}

// Only an IndexError becomes text; other exceptions reach the caller.
std::string indexErrorAfterWriting(const std::filesystem::path& file, const std::string& data,
                                   const std::filesystem::path& table, bool productionMdx,
                                   const std::string& probe, bool readOnly) {
    testsupport::writeBytes(file, data);
    try {
        auto index = openStructuralIndex(table, productionMdx, readOnly);
        for (IndexTag* t : index->tags()) {
            // A record number of 0 ends the walk; the cap ends it when damaged links lead round in
            // a circle.
            for (uint32_t r = t->first(), n = 0; r && n < 100000; r = t->next(), ++n) {
            }
            for (uint32_t r = t->last(), n = 0; r && n < 100000; r = t->prev(), ++n) {
            }
            t->keyCount();
            t->seek(probe);
        }
    } catch (const IndexError& e) {
        return e.what();
    }
    return "";
}

ScratchDir::ScratchDir() {
    static std::atomic<int> serial{0};
    // The process id keeps test processes running at once apart, the serial the folders within
    // one. A leftover folder of the same name is removed first.
    path_ = std::filesystem::temp_directory_path() /
            ("dbf_index_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // With an error code a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace dbf::testing
