// Indexes written by another engine, whose leaves count shared prefixes through the previous
// key's trailing blanks and so pack tighter than ours: appends, updates and deletes through the
// work area must keep them valid for dbfcheck, our reader and Perl's XBase::Index.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf/cdx_file.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/date.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

using testing::TableTest;

// Codes full of inner blanks, so that many keys share bytes with the previous key's filler.
std::string randomCode(std::mt19937& rng) {
    static const char kLetters[] = "AB C";
    std::string s(1 + rng() % 12, ' ');
    for (char& c : s)
        c = kLetters[rng() % 4];
    s[0] = 'A' + char(rng() % 3);
    return s;
}

void fill(WorkArea& w, std::mt19937& rng) {
    w.fieldPut("CODIGO", randomCode(rng));
    if (rng() % 3 != 0) w.fieldPut("FECHA", rt::Date::fromYmd(2020 + int(rng() % 5), 1, 1));
}

class ForeignCdxTest : public TableTest {
  protected:
    // A table whose index the other writer's rule packed, with `n` records.
    std::filesystem::path writeForeign(int n, std::mt19937& rng) {
        const auto table = file("movim.dbf");
        WorkArea::create(table, {{"CODIGO", 'C', 12, 0}, {"FECHA", 'D', 8, 0}});
        WorkArea w;
        w.open(table, false);
        for (int i = 0; i < n; ++i) {
            w.append();
            fill(w, rng);
        }
        w.createOrder("CODFEC", "CODIGO+DTOS(FECHA)");
        w.createOrder("CODIGO", "CODIGO");
        auto* cdx = dynamic_cast<cdx::File*>(w.indexFile());
        EXPECT_NE(cdx, nullptr);
        cdx->setDupRule(cdx::DupRule::ThroughFiller);
        w.reindex();
        w.close();
        return table;
    }
};

TEST_F(ForeignCdxTest, ChangesKeepATighterPackedIndexValid) {
    std::mt19937 rng(34);
    const auto table = writeForeign(10000, rng);
    uint32_t records = 0;
    {
        WorkArea w;
        w.open(table, false);
        for (int i = 0; i < 3000; ++i) {
            const unsigned what = rng() % 10;
            if (what < 6) {
                w.append();
                fill(w, rng);
            } else {
                w.goTo(1 + rng() % w.lastRec());
                if (what < 9)
                    fill(w, rng);
                else
                    w.deleteRecord();
            }
            w.commit();
        }
        records = w.lastRec();
    }
    const testing::CommandResult check = testing::dbfcheck(table);
    EXPECT_EQ(check.status, 0) << check.output;

    // Perl pads a leaf key's trailing count with zeros and copies them on into the next key;
    // beyond that it must read our entries, record for record, in key order.
    const auto perl =
        testing::perl(dir_, R"(use XBase::Index;
my $idx = XBase::Index->new(")" +
                                file("movim.cdx").string() +
                                R"(", tag => "CODFEC", type => "char") or die XBase::Index->errstr;
$idx->prepare_select;
my $n = 0; my $prev = "";
while (my ($k, $v) = $idx->fetch) { $k =~ tr/\0/ /; $k =~ s/ +$//;
  die "out of order at $n: '$prev' '$k'\n" if $k lt $prev; $prev = $k; $n++; }
print "$n\n";
)");
    if (perl.output.find("Can't locate XBase") == std::string::npos) {
        EXPECT_EQ(perl.output, std::to_string(records) + "\n");
    }
}

}  // namespace
}  // namespace dbf
