/*
 * Turns key values into the byte strings that tags sort by, and opens, creates and falls back over
 * index files without knowing their page layouts, which the cdx and mdx code handles. The
 * structural open looks for index files beside the table and, when the caller cannot say what key
 * expressions yield, guesses it from the table's own field list. The tag functions here are built
 * only on the virtual navigation calls, so they move the tag's position. The cache and sort limits
 * are process-wide values.
 */
#include "platform/dbf/index.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/dbf/cdx_file.h"
#include "platform/dbf/key_sorter.h"
#include "platform/dbf/mdx_file.h"

namespace dbf {

// A negative length counts as 0 and gives an empty key. With length 4, "AB" becomes "AB" plus two
// blanks and "ABCDE" becomes "ABCD".
std::string encodeCharKey(std::string_view text, int keyLength) {
    std::string k(text.substr(0, size_t(std::max(keyLength, 0))));
    k.resize(size_t(std::max(keyLength, 0)), ' ');
    return k;
}

void putCdxNumber(double n, char* out) {
    // Without this, -0 would have all its bits inverted to 7F FF .. FF and sort just below +0,
    // which encodes as 80 00 .. 00.
    if (n == 0) n = 0;  // -0 sorts with +0
    uint64_t bits = std::bit_cast<uint64_t>(n);
    // Inverting a negative also reverses the order of magnitudes: -2 gives 3FFF FFFF FFFF FFFF, -1
    // gives 400F FFFF FFFF FFFF and 1 gives BFF0 0000 0000 0000, ascending as bytes.
    bits = (bits >> 63) ? ~bits : (bits | (uint64_t(1) << 63));
    for (int i = 0; i < 8; ++i)
        out[i] = char(uint8_t(bits >> (56 - 8 * i)));
}

std::string encodeCdxNumber(double n) {
    std::string k(8, '\0');
    putCdxNumber(n, k.data());
    return k;
}

std::string encodeCdxDate(int32_t julian) {
    return encodeCdxNumber(double(julian));
}

std::string encodeMdxNumber(double n) {
    return mdx::encodeBcd(n);
}

std::string encodeMdxDate(int32_t julian) {
    uint64_t bits = std::bit_cast<uint64_t>(double(julian));
    std::string k(8, '\0');
    // Lowest byte first, so these bytes do not sort under memcmp; 1.0 ends in F0 3F.
    for (int i = 0; i < 8; ++i)
        k[size_t(i)] = char(uint8_t(bits >> (8 * i)));
    return k;
}

namespace {

// When neither spelling exists the lower-case path comes back, so a caller must still test that
// the result exists.
std::filesystem::path withExtension(const std::filesystem::path& table, const char* lower,
                                    const char* upper) {
    std::filesystem::path p = table;
    p.replace_extension(lower);
    if (std::filesystem::exists(p)) return p;
    std::filesystem::path q = table;
    q.replace_extension(upper);
    if (std::filesystem::exists(q)) return q;
    return p;
}

// The type letters of a table's fields by name, from its header; empty when unreadable.
std::vector<std::pair<std::string, char>> fieldTypes(const std::filesystem::path& table) {
    std::vector<std::pair<std::string, char>> out;
    std::ifstream in(table, std::ios::binary);
    char head[32];
    if (!in.read(head, 32)) return out;
    for (int i = 0; i < 1024; ++i) {
        char d[32];
        // The first byte is read alone because the terminator may be the last byte of the file,
        // where a full 32-byte read would fail.
        if (!in.read(d, 1) || d[0] == '\r') break;
        if (!in.read(d + 1, 31)) break;
        std::string name(d, strnlen(d, 11));
        out.emplace_back(name, d[11]);
    }
    return out;
}

std::string upperTrimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return u;
}

// The fields are read once, here, and copied into the returned function, which can therefore
// outlive this call. An unreadable header leaves the list empty and makes every tag 'C'.
KeyTypeOf guessFromFields(const std::filesystem::path& table) {
    auto fields = fieldTypes(table);
    return [fields](const TagInfo& info) {
        const std::string expr = upperTrimmed(info.keyExpr);
        for (const auto& [name, type] : fields) {
            if (upperTrimmed(name) != expr) continue;
            if (type == 'N' || type == 'F' || type == 'I' || type == 'Y' || type == 'B') return 'N';
            if (type == 'D') return 'D';
        }
        return 'C';
    };
}

// `ext` must be given in upper case with its dot, since only the path's side is folded.
bool hasExtension(const std::filesystem::path& p, const char* ext) {
    return upperTrimmed(p.extension().string()) == ext;
}

}  // namespace

std::unique_ptr<IndexFile> openIndexFile(const std::filesystem::path& file, bool readOnly,
                                         const KeyTypeOf& keyTypeOf) {
    if (hasExtension(file, ".MDX")) return mdx::File::open(file);
    return cdx::File::open(file, readOnly, keyTypeOf);
}

std::unique_ptr<IndexFile> openStructuralIndex(const std::filesystem::path& table,
                                               bool productionMdx, bool readOnly,
                                               const KeyTypeOf& keyTypeOf, File* tableFile) {
    // The header flag means "has a production .mdx" to dBASE IV and "has a structural .cdx"
    // to FoxPro: the file that exists tells which.
    const std::filesystem::path mdx = withExtension(table, ".mdx", ".MDX");
    const std::filesystem::path cdx = withExtension(table, ".cdx", ".CDX");
    // An .mdx beside a table whose flag is clear is passed over, while a .cdx is opened below with
    // or without the flag.
    if (productionMdx && std::filesystem::exists(mdx)) return mdx::File::open(mdx);
    if (!std::filesystem::exists(cdx)) {
        if (productionMdx)
            throw IndexError(FailureKind::Missing, table,
                             "its structural index (.mdx or .cdx) is missing");
        return nullptr;
    }
    return cdx::File::open(cdx, readOnly, keyTypeOf ? keyTypeOf : guessFromFields(table),
                           tableFile);
}

std::unique_ptr<IndexFile> createStructuralIndex(const std::filesystem::path& table,
                                                 File* tableFile) {
    std::filesystem::path cdx = table;
    // The comparison is exact: "A.DBF" gets "A.CDX", but "a.Dbf" gets "a.cdx".
    cdx.replace_extension(table.extension() == ".DBF" ? ".CDX" : ".cdx");
    return cdx::File::create(cdx, tableFile);
}

bool locateRecord(IndexTag& tag, std::string_view key, uint32_t recNo) {
    if (tag.locate(key, recNo)) return true;
    // The fallback walks the tag from its start, so its cost grows with the tag; on a hit the
    // position stays on the entry found.
    for (uint32_t r = tag.first(); r != 0; r = tag.next())
        if (r == recNo) return true;
    return false;
}

// Tags that can do better walk their pages instead.
uint64_t IndexTag::keyNoAmong(const KeepRecord& keep) {
    // Copied before the walk moves the position, so that the entry can be found again afterwards.
    const IndexEntry here = current();
    if (here.recNo == 0 || !keep(here.recNo)) return 0;
    uint64_t rank = 0;
    for (uint32_t r = first(); r != 0; r = next()) {
        if (keep(r)) ++rank;
        // The walk stops on the entry it began from, so the position ends where it was. If the
        // walk gives 5, 3, 2 and `keep` rejects 3, record 2 has rank 2.
        if (r == here.recNo) return rank;
    }
    locate(here.key, here.recNo);
    return 0;
}

uint32_t IndexTag::gotoKeyNoAmong(uint64_t n, const KeepRecord& keep) {
    // Handled apart because --n on 0 would wrap round and the walk would never count down to a
    // match.
    if (n == 0) return gotoKeyNo(0);
    for (uint32_t r = first(); r != 0; r = next())
        if (keep(r) && --n == 0) return r;
    return 0;
}

IndexTag* IndexFile::createTag(const TagInfo& info, const std::vector<IndexEntry>& entries) {
    KeySorter sorter(info.keyLength);
    for (const IndexEntry& e : entries)
        sorter.add(e.key, e.recNo);
    return buildTag(info, sorter);
}

namespace {
constexpr size_t kDefaultCacheLimit = size_t(30) << 20;
constexpr size_t kDefaultSortLimit = 3 * KeySorter::kDefaultMemory;
size_t gIndexCacheLimit = kDefaultCacheLimit;
size_t gIndexSortLimit = kDefaultSortLimit;
}  // namespace

void resetIndexLimits() {
    gIndexCacheLimit = kDefaultCacheLimit;
    gIndexSortLimit = kDefaultSortLimit;
}

// Only stores the number: 0 is kept as 0 and does not mean the default, which resetIndexLimits()
// brings back.
void setIndexCacheLimit(size_t bytes) {
    gIndexCacheLimit = bytes;
}

size_t indexCacheLimit() {
    return gIndexCacheLimit;
}

void setIndexSortLimit(size_t bytes) {
    gIndexSortLimit = bytes;
}

size_t indexSortLimit() {
    return gIndexSortLimit;
}

}  // namespace dbf
