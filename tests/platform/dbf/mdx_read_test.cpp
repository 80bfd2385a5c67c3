// Reading dBASE IV production indexes: files made by our fixture writer from the published
// layout, cross-checked with Perl's XBase::Index, and damaged files refused cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>

#include "platform/dbf/index.h"
#include "tests/platform/dbf/mdx_fixture.h"
#include "tests/support/byte_files.h"
#include "tests/support/test_names.h"

namespace dbf {
namespace {

using testing::MdxTagSpec;
using testing::ScratchDir;

// A table header just long enough to carry the production-index flag.
void writeTableHeader(const std::filesystem::path& dbf) {
    // The terminator 0x0D sits at 32, straight after the fixed header, so the table has no fields.
    // Byte 28 starts as 0, which lets a test see writeMdx set it.
    std::string h(33, '\0');
    h[0] = 3;
    h[32] = '\r';
    testsupport::writeBytes(dbf, h);
}

std::string readAll(const std::filesystem::path& p) {
    return testsupport::readBytes(p);
}

TEST(MdxKeys, NumbersAreTwelveByteBcd) {
    // The first byte is 0x34 plus the decimal exponent: 123.45 has three digits before the point,
    // hence 0x37, while 0.05 is .5 shifted by one place, hence 0x33. The second is the digit count
    // times four plus 1, with 0x80 added for a negative: five digits give 0x15, and -7 gives 0x85.
    // The digits follow, two to a byte. The explicit length 12 keeps the zero bytes, where a plain
    // literal would end at the first.
    EXPECT_EQ(encodeMdxNumber(123.45), std::string("\x37\x15\x12\x34\x50\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(encodeMdxNumber(-7), std::string("\x35\x85\x70\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(encodeMdxNumber(0.05), std::string("\x33\x05\x50\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(encodeMdxNumber(0), std::string("\x34\x01\0\0\0\0\0\0\0\0\0\0", 12));
    // A date key is the day number as a little-endian double: 2451545.0 is 0x4142B42C80000000,
    // stored from its low byte up.
    EXPECT_EQ(encodeMdxDate(2451545), std::string("\0\0\0\x80\x2C\xB4\x42\x41", 8));
}

// Each test gets a new folder holding a bare table header and an index of four tags. specs,
// balances and days keep what was put in, so the tests compare the reader with the source data and
// not with another reading of the file.
class MdxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeTableHeader(dbf);
        // The fixed seed gives the same keys on every run, so a failure can be repeated.
        std::mt19937 rng(5);
        MdxTagSpec account{"ACCOUNTNO", "ACCOUNTNO", 'C', {}, false, "", 20};
        MdxTagSpec amount{"BALANCE", "BALANCE", 'N', {}, false, "", 0};
        MdxTagSpec since{"CREATEON", "CREATEON", 'D', {}, false, "", 0};
        // The one descending tag and the one with a FOR expression; it has fewer entries than the
        // table has records.
        MdxTagSpec company{"COMPANY", "UPPER(COMPANY)", 'C', {}, true, "EXT4='X'", 10};
        for (uint32_t r = 1; r <= 5000; ++r) {
            // Every account runs from B1000000 to B1899999, so all share the prefix "B1" and lie
            // between "A" and "C", which the seeks of partial and absent keys rely on.
            std::string acc = "B" + std::to_string(1000000 + rng() % 900000);
            account.entries.push_back({encodeCharKey(acc, 20), r});
            // The cast to int comes before the subtraction because unsigned arithmetic would wrap
            // below zero. Eighths from -1250 to 1250 are exact in binary, so balances can be
            // compared with ==.
            double bal = double(int(rng() % 20001) - 10000) / 8;
            balances[r] = bal;
            amount.entries.push_back({encodeMdxNumber(bal), r});
            // There are 4000 possible days for 5000 records, so some keys are bound to repeat.
            int32_t day = 2450000 + int32_t(rng() % 4000);
            days[r] = day;
            since.entries.push_back({encodeMdxDate(day), r});
            // Records 7, 14 and so on up to 4998 give 714 entries over only 50 distinct keys, so
            // long runs of equal keys are tested too.
            if (r % 7 == 0)
                company.entries.push_back({encodeCharKey("CO" + std::to_string(r % 50), 10), r});
        }
        specs = {account, amount, since, company};
        testing::writeMdx(mdx, specs, dbf);
    }
    // Gives the order the reader must produce. Descending turns only the keys round: entries with
    // equal keys still go by rising record number.
    std::vector<std::pair<std::string, uint32_t>> sortedChar(const MdxTagSpec& s, bool desc) {
        std::vector<std::pair<std::string, uint32_t>> v;
        for (const auto& e : s.entries)
            v.emplace_back(e.key, e.recNo);
        std::sort(v.begin(), v.end(), [desc](const auto& a, const auto& b) {
            if (a.first != b.first) return desc ? a.first > b.first : a.first < b.first;
            return a.second < b.second;
        });
        return v;
    }
    // Must stay ahead of dbf and mdx, whose initialisers use it; members are initialised in the
    // order they are declared.
    ScratchDir dir;
    std::filesystem::path dbf = dir / "contact2.dbf";
    std::filesystem::path mdx = dir / "contact2.mdx";
    std::vector<MdxTagSpec> specs;
    std::map<uint32_t, double> balances;
    std::map<uint32_t, int32_t> days;
};

TEST_F(MdxTest, ProductionIndexOpensWithItsTagsInOrder) {
    EXPECT_EQ(readAll(dbf)[28], 1);
    auto file = openStructuralIndex(dbf, true, false);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->readOnly());
    auto tags = file->tags();
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(tags[0]->info().name, "ACCOUNTNO");
    EXPECT_EQ(tags[0]->info().keyLength, 20);
    EXPECT_EQ(tags[1]->info().keyType, 'N');
    EXPECT_EQ(tags[2]->info().keyType, 'D');
    EXPECT_EQ(tags[3]->info().keyExpr, "UPPER(COMPANY)");
    EXPECT_EQ(tags[3]->info().forExpr, "EXT4='X'");
    EXPECT_TRUE(tags[3]->info().descending);
    // The key has the tag's full length of 20, so its length gives no cause for the refusal.
    EXPECT_THROW(tags[0]->insert(encodeCharKey("X", 20), 1), IndexError);
}

TEST_F(MdxTest, CharacterTagsWalkSeekAndCount) {
    auto file = openStructuralIndex(dbf, true, true);
    // The two character tags, one ascending and one descending; the numeric and date tags are
    // checked by value in the next test.
    for (int t : {0, 3}) {
        IndexTag& tag = *file->tags()[size_t(t)];
        auto expected = sortedChar(specs[size_t(t)], tag.info().descending);
        std::vector<std::pair<std::string, uint32_t>> got;
        for (uint32_t r = tag.first(); r; r = tag.next())
            got.emplace_back(tag.current().key, r);
        ASSERT_EQ(got, expected) << tag.info().name;
        got.clear();
        // The backward walk is reversed and held against the same list, so equal keys must also
        // come out in exactly the opposite order.
        for (uint32_t r = tag.last(); r; r = tag.prev())
            got.emplace_back(tag.current().key, r);
        std::reverse(got.begin(), got.end());
        ASSERT_EQ(got, expected) << tag.info().name;
        EXPECT_EQ(tag.keyCount(), expected.size());
        // Key numbers count from 1, so number n is expected[n - 1]; the first, one inside and the
        // last are tried.
        for (size_t n : {size_t(1), expected.size() / 3, expected.size()}) {
            EXPECT_EQ(tag.gotoKeyNo(n), expected[n - 1].second);
            EXPECT_EQ(tag.keyNo(), n);
        }
        const auto& probe = expected[expected.size() / 2];
        // Where the key repeats, seek must land on the first entry of the run, which is what
        // find_if picks from the expected list.
        EXPECT_EQ(tag.seek(probe.first),
                  std::find_if(expected.begin(), expected.end(), [&](const auto& e) {
                      return e.first == probe.first;
                  })->second);
        EXPECT_TRUE(tag.locate(probe.first, probe.second));
    }
    IndexTag& account = *file->tags()[0];
    EXPECT_NE(account.seek("B1"), 0u);  // partial key
    // A failed seek still moves the tag: it returns 0 but stands on the first entry past the key,
    // here the first of all.
    EXPECT_EQ(account.seek("A"), 0u);
    EXPECT_EQ(account.current().recNo, sortedChar(specs[0], false).front().second);
    // Nothing follows "C", so the tag ends up on no entry and current() reports record 0.
    EXPECT_EQ(account.seek("C"), 0u);
    EXPECT_EQ(account.current().recNo, 0u);
}

TEST_F(MdxTest, NumericAndDateTagsOrderByValue) {
    auto file = openStructuralIndex(dbf, true, true);
    IndexTag& amount = *file->tags()[1];
    IndexTag& since = *file->tags()[2];
    double prevBal = -1e9;
    int32_t prevDay = 0;
    size_t n = 0;
    for (uint32_t r = amount.first(); r; r = amount.next(), ++n) {
        ASSERT_GE(balances[r], prevBal);
        prevBal = balances[r];
    }
    EXPECT_EQ(n, balances.size());
    for (uint32_t r = since.first(); r; r = since.next()) {
        ASSERT_GE(days[r], prevDay);
        prevDay = days[r];
    }
    // The map is ordered by record, so this is record 1. Another record may share its balance, so
    // the seek is judged by value and only locate is asked for this very record.
    const auto [rec, bal] = *balances.begin();
    const uint32_t found = amount.seek(encodeMdxNumber(bal));
    ASSERT_NE(found, 0u);
    EXPECT_EQ(balances[found], bal);
    EXPECT_TRUE(amount.locate(encodeMdxNumber(bal), rec));
    // A seek that found nothing would return 0, and days[0] would be a new zero, which no real day
    // equals.
    EXPECT_EQ(days[since.seek(encodeMdxDate(days[77]))], days[77]);
}

TEST_F(MdxTest, PerlReaderListsTheFixtureKeysInOrder) {
    std::string probe;
    if (FILE* p = ::popen("perl -MXBase::Index -e 'print 1' 2>/dev/null", "r")) {
        char c;
        while (std::fread(&c, 1, 1, p) == 1)
            probe += c;
        ::pclose(p);
    }
    // The cross-check needs a Perl module that may be absent, so its lack skips the test and does
    // not fail it.
    if (probe != "1") GTEST_SKIP() << "Perl XBase::Index not installed";
    std::ofstream(dir / "list.pl") << "use XBase::Index;\n"
                                      "my $i = XBase::Index->new($ARGV[0], tag => $ARGV[1])"
                                      " or die XBase::Index->errstr;\n"
                                      "$i->prepare_select;\n"
                                      "while (my ($k, $v) = $i->fetch) { print \"$k|$v\\n\"; }\n";
    // Only character keys are compared, since the script prints keys as text and the other types
    // hold binary bytes.
    for (int t : {0, 3}) {
        std::string expected;
        for (const auto& [k, r] : sortedChar(specs[size_t(t)], specs[size_t(t)].descending))
            expected += k + "|" + std::to_string(r) + "\n";
        std::string got;
        // Perl's error output joins the listing, so a script that fails shows its reason in the
        // mismatch.
        const std::string cmd = "perl " + (dir / "list.pl").string() + " " + mdx.string() + " " +
                                specs[size_t(t)].name + " 2>&1";
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                got.append(buf, n);
            ::pclose(p);
        }
        EXPECT_EQ(got, expected) << specs[size_t(t)].name;
    }
}

// One way to spoil a good file: bytes overwrites what is at offset, and an empty bytes cuts the
// file off there.
struct MdxDamage {
    const char* what;
    size_t offset;  // < 0x100000: absolute; else the first tag's root block + (offset - 0x100000)
    std::string bytes;
    const char* message;
};

class MdxDamageTest : public ::testing::TestWithParam<MdxDamage> {};

TEST_P(MdxDamageTest, IsAClearErrorNamingTheFile) {
    ScratchDir dir;
    const auto dbf = dir / "contact1.dbf";
    const auto mdx = dir / "contact1.mdx";
    writeTableHeader(dbf);
    MdxTagSpec tag{"ACCOUNTNO", "ACCOUNTNO", 'C', {}, false, "", 20};
    // 3001 is prime, so r * 37 % 3001 takes each value from 1 to 3000 once: the keys are distinct
    // but arrive out of order, as A37 for record 1 and A33 for record 82.
    for (uint32_t r = 1; r <= 3000; ++r)
        tag.entries.push_back({encodeCharKey("A" + std::to_string(r * 37 % 3001), 20), r});
    testing::writeMdx(mdx, {tag});
    std::string data = readAll(mdx);
    const MdxDamage& d = GetParam();
    size_t at = d.offset;
    if (at >= 0x100000) {
        // Follows the file's own pointers: byte 544 gives the first tag's header block, whose
        // first two bytes give the root block, both in units of 512 bytes. Offset 0x100008 thus
        // becomes root * 512 + 8. The casts stop bytes from 0x80 up being sign-extended.
        const uint32_t header = uint8_t(data[544]) | uint8_t(data[545]) << 8;
        const size_t root = (uint8_t(data[header * 512]) | uint8_t(data[header * 512 + 1]) << 8);
        at = root * 512 + (at - 0x100000);
    }
    // The replacement is as long as what it covers, so nothing after it shifts and only the chosen
    // bytes differ.
    if (d.bytes.empty())
        data.resize(at);
    else
        data.replace(at, d.bytes.size(), d.bytes);
    const std::string error = testing::indexErrorAfterWriting(mdx, data, dbf, true, "A5");
    // If the damage went unnoticed the error would be empty, and both searches would fail.
    EXPECT_NE(error.find("contact1.mdx"), std::string::npos) << d.what << ": " << error;
    EXPECT_NE(error.find(d.message), std::string::npos) << d.what << ": " << error;
}

// The damaged count 0x7FFF claims 32767 keys in a block of 1024 bytes, and child block 0xFFFF
// would start near 32 MB, far past the end of the file.
INSTANTIATE_TEST_SUITE_P(
    Files, MdxDamageTest,
    ::testing::Values(
        MdxDamage{"other version", 0, "\x07", "unknown MDX variant"},
        MdxDamage{"odd block size", 20, std::string("\x03\0\0\x04", 4), "unknown MDX variant"},
        MdxDamage{"truncated", 3000, "", "damaged"},
        MdxDamage{"root count over the block", 0x100000, std::string("\xFF\x7F\0\0", 4),
                  "key count over the block"},
        MdxDamage{"child beyond the file", 0x100008, std::string("\xFF\xFF\0\0", 4), "damaged"},
        MdxDamage{"child is the root itself", 0x100008, std::string("\x01\0\0\0", 4), "damaged"}),
    [](const auto& info) { return testnames::words(info.param.what); });

}  // namespace
}  // namespace dbf
