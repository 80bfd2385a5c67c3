#pragma once
// Layout of FoxPro compact compound index files (.cdx): 512-byte pages, little-endian header
// fields, big-endian record numbers and child pointers in interior nodes, bit-packed entries in
// leaves. Shared byte helpers for the index readers live here too.
#include <cstdint>
#include <cstring>

namespace dbf {
namespace cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kHeaderPages = 2;  // a tag header plus its expression pool
constexpr uint32_t kNoPage = 0xFFFFFFFFu;
// The end of the free page chain as the other writers mark it; kNoPage reads as the end too.
constexpr uint32_t kNoFreePage = 0;
constexpr int kMaxKeyLength = 240;
constexpr int kDirectoryKeyLength = 10;  // tag names
constexpr int kMaxTreeDepth = 64;

// Tag header.
constexpr int kHdrRoot = 0;
constexpr int kHdrFreeList = 4;
constexpr int kHdrVersion = 8;  // big-endian change counter
// Bytes 16 to 23, which FoxPro leaves reserved, are Harbour's (its header and page lengths and
// "RCHB"): this engine neither reads them nor writes them over.
constexpr int kHdrKeyLength = 12;
constexpr int kHdrOptions = 14;
constexpr int kHdrSignature = 15;
constexpr int kHdrPoolLength = 500;
constexpr int kHdrDescending = 502;
constexpr int kHdrForPos = 504;
constexpr int kHdrForLength = 506;
constexpr int kHdrKeyPos = 508;
constexpr int kHdrKeyLength2 = 510;
constexpr int kHdrPool = 512;
constexpr int kPoolSize = 512;

constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr uint8_t kOptStructure = 0x80;  // the tag directory of a compound file

// Node attributes.
constexpr uint16_t kAttrRoot = 1;
constexpr uint16_t kAttrLeaf = 2;

// Both node kinds.
constexpr int kNodeAttr = 0;
constexpr int kNodeCount = 2;
constexpr int kNodeLeft = 4;
constexpr int kNodeRight = 8;
// Interior nodes: key, record number, child offset.
constexpr int kIntEntries = 12;
constexpr int kIntSpace = kPageSize - kIntEntries;
// Leaves.
constexpr int kLeafFree = 12;
constexpr int kLeafRecMask = 14;
constexpr int kLeafDupMask = 18;
constexpr int kLeafTrailMask = 19;
constexpr int kLeafRecBits = 20;
constexpr int kLeafDupBits = 21;
constexpr int kLeafTrailBits = 22;
constexpr int kLeafEntryBytes = 23;
constexpr int kLeafEntries = 24;
constexpr int kLeafSpace = kPageSize - kLeafEntries;  // 488

}  // namespace cdx

namespace bytes {

inline uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint64_t be64(const uint8_t* p) {
    return (uint64_t(be32(p)) << 32) | be32(p + 4);
}
inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
inline void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

}  // namespace bytes
}  // namespace dbf
