// Damaged CDX files are refused with an error naming the file, never a crash or a walk that
// does not end; a seek does not take a damaged chain of leaves for the tree's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/cdx_file.h"
#include "platform/dbf/index.h"
#include "tests/platform/dbf/mdx_fixture.h"
#include "tests/support/byte_files.h"
#include "tests/support/test_names.h"

namespace dbf {
namespace {

using testing::ScratchDir;

// A walk reads the leaves after the first from the file, on their pages.
enum class Base { File, TagHeader, Root, FirstLeaf, SecondLeaf };

struct CdxDamage {
    const char* what;
    Base base;
    size_t offset;
    std::string bytes;  // empty: cut the file there
    const char* message;
};

uint32_t le32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
           uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
}
uint32_t be32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 |
           uint32_t(uint8_t(d[at + 2])) << 8 | uint32_t(uint8_t(d[at + 3]));
}

// Stand-ins for bytes that depend on the file: the root's offset (big-endian, as interior
// nodes store children) and the first leaf's own offset (little-endian, as sibling pointers).
const std::string kRootOffset = "<root>";
const std::string kLeafOffset = "<leaf>";

class CdxDamageTest : public ::testing::TestWithParam<CdxDamage> {};

TEST_P(CdxDamageTest, IsAClearErrorNamingTheFile) {
    ScratchDir dir;
    const auto table = dir / "cuentas.dbf";
    constexpr int kLen = 12;
    {
        auto file = createStructuralIndex(table);
        std::vector<IndexEntry> entries;
        for (uint32_t r = 1; r <= 3000; ++r)
            entries.push_back({encodeCharKey("430" + std::to_string(r * 17 % 3001), kLen), r});
        TagInfo info{"CUENTA", "CUENTA", "", false, 'C', kLen};
        file->createTag(info, entries);
    }
    const auto cdx = dir / "cuentas.cdx";
    std::string data = testsupport::readBytes(cdx);
    // The directory takes pages 0-2, so the only tag's header follows at 1536.
    const size_t header = 1536;
    const size_t root = le32(data, header);
    const size_t firstLeaf = be32(data, root + 12 + kLen + 4);
    const CdxDamage& d = GetParam();
    size_t at = d.offset;
    switch (d.base) {
        case Base::File:
            break;
        case Base::TagHeader:
            at += header;
            break;
        case Base::Root:
            at += root;
            break;
        case Base::FirstLeaf:
            at += firstLeaf;
            break;
        case Base::SecondLeaf:
            at += le32(data, firstLeaf + 8);
            break;
    }
    std::string bytes = d.bytes;
    if (bytes == kRootOffset)
        bytes = {char(root >> 24), char(root >> 16), char(root >> 8), char(root)};
    if (bytes == kLeafOffset)
        bytes = {char(firstLeaf), char(firstLeaf >> 8), char(firstLeaf >> 16),
                 char(firstLeaf >> 24)};
    if (bytes.empty())
        data.resize(at);
    else
        data.replace(at, bytes.size(), bytes);
    // Opened to write too: a file that fails to open is let go without writing anything.
    for (const bool readOnly : {true, false}) {
        const std::string error =
            testing::indexErrorAfterWriting(cdx, data, table, false, "4305", readOnly);
        EXPECT_NE(error.find("cuentas.cdx"), std::string::npos) << d.what << ": " << error;
        EXPECT_NE(error.find(d.message), std::string::npos) << d.what << ": " << error;
    }
}

// A seek close to the one before searches the next leaf along the chain only when that leaf
// links back: a chain damaged to skip a leaf must not hide the skipped leaf's keys from a seek,
// whether the leaves are in the cache or read on their pages outside it.
TEST(CdxDamagedChainTest, ASeekPastTheLeafOfThePositionLandsWhereTheTreeSays) {
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "cached" : "on pages");
        ScratchDir dir;
        const auto table = dir / "cuentas.dbf";
        constexpr int kLen = 12;
        std::vector<std::pair<std::string, uint32_t>> sorted;
        {
            auto file = createStructuralIndex(table);
            std::vector<IndexEntry> entries;
            for (uint32_t r = 1; r <= 3000; ++r) {
                entries.push_back({encodeCharKey("430" + std::to_string(r * 17 % 3001), kLen), r});
                sorted.emplace_back(entries.back().key, r);
            }
            file->createTag({"CUENTA", "CUENTA", "", false, 'C', kLen}, entries);
        }
        std::sort(sorted.begin(), sorted.end());
        const auto cdx = dir / "cuentas.cdx";
        std::string data = testsupport::readBytes(cdx);
        const size_t root = le32(data, 1536);
        const size_t first = be32(data, root + 12 + kLen + 4);
        const size_t second = le32(data, first + 8);
        const size_t third = le32(data, second + 8);
        const size_t inFirst = uint8_t(data[first + 2]) | size_t(uint8_t(data[first + 3])) << 8;
        const size_t inSecond = uint8_t(data[second + 2]) | size_t(uint8_t(data[second + 3])) << 8;
        data.replace(
            first + 8, 4,
            std::string{char(third), char(third >> 8), char(third >> 16), char(third >> 24)});
        testsupport::writeBytes(cdx, data);
        auto file = openStructuralIndex(table, false, true);
        if (!cached) dynamic_cast<cdx::File&>(*file).cache().setLimit(1);
        IndexTag& tag = *file->tags()[0];
        tag.seek(sorted[inFirst + inSecond + 5].first);  // the third leaf into the cache
        ASSERT_EQ(tag.seek(sorted[0].first), sorted[0].second);
        EXPECT_EQ(tag.seek(sorted[inFirst].first), sorted[inFirst].second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CdxDamageTest,
    ::testing::Values(
        CdxDamage{"not compound", Base::File, 14, "\x20", "not a compact compound index"},
        CdxDamage{"shorter than the header", Base::File, 700, "", "shorter than its header"},
        CdxDamage{"directory root beyond the end", Base::File, 0, std::string("\0\0\xFF\0", 4),
                  "bad page pointer"},
        CdxDamage{"key length zero", Base::TagHeader, 12, std::string("\0\0", 2), "key length 0"},
        CdxDamage{"key length over 240", Base::TagHeader, 12, std::string("\x2C\x01", 2),
                  "key length 300"},
        CdxDamage{"tag root in the header", Base::TagHeader, 0, std::string("\0\0\0\0", 4),
                  "bad page pointer"},
        CdxDamage{"child is its parent", Base::Root, 28, kRootOffset, "tree too deep"},
        CdxDamage{"keys out of order", Base::Root, 12, "9", "keys out of order"},
        CdxDamage{"leaf count over the page", Base::FirstLeaf, 2, "\xFF\x7F",
                  "key count over the page"},
        CdxDamage{"leaf entry layout", Base::FirstLeaf, 23, "\x09", "bad leaf entry layout"},
        CdxDamage{"leaf chain loops", Base::FirstLeaf, 8, kLeafOffset, "out of order"},
        CdxDamage{"next leaf beyond the end", Base::FirstLeaf, 8, "\x00\xFE\xFF\xFF",
                  "bad page pointer"},
        CdxDamage{"bad node type", Base::FirstLeaf, 0, "\x07", "bad node type"},
        CdxDamage{"next leaf count over the page", Base::SecondLeaf, 2, "\xFF\x7F",
                  "key count over the page"},
        CdxDamage{"next leaf entry layout", Base::SecondLeaf, 23, "\x09", "bad leaf entry layout"},
        CdxDamage{"next leaf node type", Base::SecondLeaf, 0, "\x07", "bad node type"},
        // Three-byte entries of 16 bits of record number and two 4-bit counts: the first
        // entry's trailing count made 15, over the key's 12 bytes.
        CdxDamage{"next leaf trailing count over the key", Base::SecondLeaf, 26, "\xF0",
                  "bad compressed key"},
        CdxDamage{"truncated tree", Base::Root, 0, "", "bad page pointer"}),
    [](const auto& info) { return testnames::words(info.param.what); });

}  // namespace
}  // namespace dbf
