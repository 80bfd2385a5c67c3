// Files we write, read back by an independent reader: Perl's XBase::Index must list every
// tag's keys in storage order with their record numbers, and the tag expressions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf/index.h"
#include "tests/platform/dbf/mdx_fixture.h"
#include "tests/support/command_output.h"

namespace dbf {
namespace {

using testing::ScratchDir;

std::string run(const std::string& command) {
    return testsupport::commandOutput(command);
}

// Loading the module comes before the print, so "1" comes back only when both perl and
// XBase::Index are there. Error text goes to /dev/null and cannot be mistaken for an answer.
bool perlReaderAvailable() {
    return run("perl -MXBase::Index -e 'print 1' 2>/dev/null") == "1";
}

// Prints two lines that start with "#", first the sorted tag names and then the key and FOR
// expressions, followed by one "key|record" line for each entry. The test builds its expected text
// in this same layout, so a change here needs the same change there.
constexpr const char* kLister = R"(use XBase::Index;
my ($file, $tag, $type) = @ARGV;
my $idx = XBase::Index->new($file, tag => $tag, type => $type) or die XBase::Index->errstr;
print "#", join(",", sort $idx->tags), "\n";
print "#", $idx->{key_string}, "|", $idx->{for_string}, "\n";
$idx->prepare_select;
while (my ($k, $v) = $idx->fetch) { print "$k|$v\n"; }
)";

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Fifteen significant digits without trailing zeros is how Perl prints a number by default, so
// 2.50 gives "2.5" and 3.00 gives "3" on both sides.
std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

class CdxPerlTest : public ::testing::Test {
  protected:
    // A skip raised in SetUp keeps the test body from running, so a machine without the Perl
    // module reports a skip and not a failure.
    void SetUp() override {
        if (!perlReaderAvailable()) GTEST_SKIP() << "Perl XBase::Index not installed";
        std::ofstream(dir / "list.pl") << kLister;
    }
    // Standard error is merged into the output, so when the script dies its message lands in the
    // compared text and shows in the failure.
    std::string list(const std::string& tag, const std::string& type) {
        return run("perl " + (dir / "list.pl").string() + " " + cdx.string() + " " + tag + " " +
                   type + " 2>&1");
    }
    ScratchDir dir;
    // Must stay declared after dir, since members are initialised in declaration order and this
    // path is built from it.
    std::filesystem::path cdx = dir / "pedidos.cdx";
};

TEST_F(CdxPerlTest, ListsOurKeysInOurOrder) {
    std::mt19937 rng(3);
    struct Spec {
        TagInfo info;
        std::vector<IndexEntry> entries;
        std::vector<std::string> shown;  // how the reader prints each key
    };
    std::vector<Spec> specs(4);
    specs[0].info = {"NOMBRE", "UPPER(NOMBRE)", "", false, 'C', 30};
    specs[1].info = {"IMPORTE", "IMPORTE", "", false, 'N', 8};
    specs[2].info = {"CLIENTE", "CLIENTE", "", true, 'C', 12};
    specs[3].info = {"PENDIENTE", "NUMERO", "!SERVIDO", false, 'C', 6};
    std::vector<double> amounts;
    for (uint32_t r = 1; r <= 4000; ++r) {
        // Zero to eleven letters out of four, so many names repeat and some are blank; equal keys
        // then differ only in their record number.
        std::string name(size_t(rng() % 12), 'A');
        for (char& c : name)
            c = char('A' + rng() % 4);
        specs[0].entries.push_back({encodeCharKey(name, 30), r});
        // Quarter steps from -25000 to 25000, which a double holds exactly: a draw of 100001 gives
        // 1 / 4 = 0.25. Negative amounts and zero are covered too.
        double amount = double(int(rng() % 200001) - 100000) / 4;
        specs[1].entries.push_back({encodeCdxNumber(amount), r});
        amounts.push_back(amount);
        specs[2].entries.push_back({encodeCharKey("C" + std::to_string(rng() % 500), 12), r});
        if (r % 3 == 0) specs[3].entries.push_back({encodeCharKey(std::to_string(r), 6), r});
    }
    {
        auto file = createStructuralIndex(dir / "pedidos.dbf");
        for (Spec& s : specs)
            file->createTag(s.info, s.entries);
        // Single inserts and removals as well, so the reader sees split and emptied pages.
        IndexTag* names = file->tags()[0];
        for (uint32_t r = 4001; r <= 6000; ++r)
            names->insert(encodeCharKey("ZZ" + std::to_string(r), 30), r);
        // Takes out 4001, 4004 and so on up to 5999, which makes the 667 removals subtracted in
        // the count check below.
        for (uint32_t r = 4001; r <= 6000; r += 3)
            names->remove(encodeCharKey("ZZ" + std::to_string(r), 30), r);
    }
    const KeyTypeOf keyType = [](const TagInfo& t) { return t.name == "IMPORTE" ? 'N' : 'C'; };
    auto randomName = [&] {
        std::string name(size_t(rng() % 20), 'A');
        for (char& c : name)
            c = char('A' + rng() % 26);
        return encodeCharKey(name, 30);
    };
    // Keys in random order, which wait and go in together, into the file reopened twice: its
    // pages are read back (the second time as these inserts left them) and changed.
    for (uint32_t from : {6001u, 7001u}) {
        auto file = openStructuralIndex(dir / "pedidos.dbf", false, false, keyType);
        for (IndexTag* tag : file->tags())
            if (tag->info().name == "NOMBRE")
                for (uint32_t r = from; r < from + 1000; ++r)
                    tag->insert(randomName(), r);
    }
    auto file = openStructuralIndex(dir / "pedidos.dbf", false, true, keyType);
    const std::string tagList = "#CLIENTE,IMPORTE,NOMBRE,PENDIENTE\n";
    for (IndexTag* tag : file->tags()) {
        const TagInfo& info = tag->info();
        std::vector<std::string> lines;
        // Record numbers start at 1, so a 0 from first() or next() can mark the end of the walk.
        for (uint32_t r = tag->first(); r; r = tag->next()) {
            const std::string key = tag->current().key;
            std::string shown = rtrim(key);
            // A numeric key is stored as encoded bytes, not as readable text, so the amount kept
            // for the record is printed instead. Record r sits at index r - 1.
            if (info.keyType == 'N') shown = number(amounts[r - 1]);
            lines.push_back(shown + "|" + std::to_string(r));
        }
        // A descending tag is stored lowest first and only flagged.
        if (info.descending) std::reverse(lines.begin(), lines.end());
        if (info.name == "NOMBRE") {
            EXPECT_EQ(lines.size(), 4000u + 2000u - 667u + 2000u);
        }
        std::string expected = tagList + "#" + info.keyExpr + "|" + info.forExpr + "\n";
        for (const std::string& l : lines)
            expected += l + "\n";
        EXPECT_EQ(list(info.name, std::string(1, info.keyType)), expected) << info.name;
    }
}

}  // namespace
}  // namespace dbf
