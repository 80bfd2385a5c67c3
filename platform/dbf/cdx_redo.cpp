/*
 * Turns a change's pending writes into one self-checking byte string and back, and tells from its
 * first 16 bytes whether it belongs to an index header. Encoding and decoding walk the same field
 * order, so a layout change must be made in both.
 */
#include "platform/dbf/cdx_redo.h"

#include <cstring>

#include "platform/dbf/journal.h"

namespace dbf::cdx {

namespace {

constexpr char kMagic[8] = {'C', 'D', 'X', 'R', 'E', 'D', 'O', '2'};

// Lowest byte first: 0x0102 in 4 bytes goes out as 02 01 00 00.
void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

bool get(const std::string& in, size_t& at, uint64_t& v, size_t bytes) {
    // `at` must not be past the end, or the unsigned subtraction would wrap.
    if (in.size() - at < bytes) return false;
    v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v |= uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
    at += bytes;
    return true;
}

}  // namespace

std::string encodeRedo(const Redo& redo) {
    std::string out(kMagic, sizeof kMagic);
    out.append(reinterpret_cast<const char*>(redo.stamp), sizeof redo.stamp);
    put(out, redo.writes.size(), 4);
    for (const RedoWrite& w : redo.writes) {
        put(out, w.target, 1);
        put(out, w.offset, 8);
        put(out, w.bytes.size(), 4);
        out += w.bytes;
        if (w.target == RedoWrite::Table) out += w.before;
    }
    put(out, fnv1a(out.data(), out.size()), 4);
    return out;
}

// On false, `redo` may already hold the stamp and some of the writes.
bool decodeRedo(const std::string& bytes, Redo& redo) {
    constexpr size_t kHead = kRedoStampEnd + 4;
    if (bytes.size() < kHead + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    size_t at = sizeof kMagic;
    uint64_t count = 0;
    std::memcpy(redo.stamp, bytes.data() + at, sizeof redo.stamp);
    at += sizeof redo.stamp;
    get(bytes, at, count, 4);
    redo.writes.clear();
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t target = 0, offset = 0, length = 0;
        // A table write needs room for two copies: with 10 bytes left, a length of 6 is refused
        // since 10 / 2 is 5.
        if (!get(bytes, at, target, 1) || target > RedoWrite::Table || !get(bytes, at, offset, 8) ||
            !get(bytes, at, length, 4) ||
            (bytes.size() - at) / (target == RedoWrite::Table ? 2 : 1) < length)
            return false;
        RedoWrite w{RedoWrite::Target(target), offset, bytes.substr(at, size_t(length)), {}};
        at += size_t(length);
        if (w.target == RedoWrite::Table) {
            w.before = bytes.substr(at, size_t(length));
            at += size_t(length);
        }
        redo.writes.push_back(std::move(w));
    }
    // The sum is looked for where the last write ends, so bytes after it, such as the tail of a
    // longer earlier save, don't matter.
    uint64_t sum = 0;
    const size_t covered = at;
    return get(bytes, at, sum, 4) && sum == fnv1a(bytes.data(), covered);
}

std::filesystem::path redoPath(const std::filesystem::path& index) {
    return std::filesystem::path(index) += ".redo";
}

// Only magic and stamp are compared, so a hot save can still fail decodeRedo().
bool redoIsHot(const uint8_t* head, const uint8_t* stamp) {
    static_assert(kRedoStampEnd == sizeof kMagic + 8);
    return std::memcmp(head, kMagic, sizeof kMagic) == 0 &&
           std::memcmp(head + sizeof kMagic, stamp, 8) == 0;
}

}  // namespace dbf::cdx
