// Stored keys that differ from the keys the work area computes, as another writer leaves them
// (an UPPER that leaves non-ASCII letters alone, a blank MDX date keyed high, a BCD zero with
// another exponent): moving, key numbers, updates and seeks follow the stored entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/date.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/mdx_fixture.h"

namespace dbf {
namespace {

using testing::TableTest;

std::string twoDigits(int i) {
    return std::string(1, char('0' + i / 10)) + char('0' + i % 10);
}

// Records 4, 8, ... 40 are named "Peña nn"; the others "Pena nn".
std::string nameOf(int i) {
    return (i % 4 == 0 ? "Pe\xF1"
                         "a "
                       : "Pena ") +
           twoDigits(i);
}

class StoredKeyTest : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        table = file("contact.dbf");
        WorkArea::create(table, {{"NOMBRE", 'C', 20, 0}});
        {
            WorkArea w;
            w.open(table, false);
            w.createOrder("NOMBRE", "UPPER(NOMBRE)");
            for (int i = 1; i <= 40; ++i) {
                w.append();
                w.fieldPut("NOMBRE", nameOf(i));
            }
        }
        // The other writer upper-cases ASCII letters only: "PEñA nn".
        auto index = openIndexFile(file("contact.cdx"), false);
        IndexTag* tag = index->tags()[0];
        for (int i = 4; i <= 40; i += 4) {
            tag->remove(encodeCharKey("PE\xD1"
                                      "A " +
                                          twoDigits(i),
                                      20),
                        uint32_t(i));
            tag->insert(encodeCharKey("PE\xF1"
                                      "A " +
                                          twoDigits(i),
                                      20),
                        uint32_t(i));
        }
    }
    std::vector<uint32_t> walk(WorkArea& w) {
        std::vector<uint32_t> out;
        for (w.goTop(); !w.eof(); w.skip())
            out.push_back(uint32_t(w.recNo()));
        return out;
    }
    std::filesystem::path table;
};

TEST_F(StoredKeyTest, SkipAndKeyNumberFollowTheStoredEntry) {
    WorkArea w;
    w.open(table, false);
    // Stored order: the thirty "PENA" records, then "PEñA 04", "PEñA 08", ...
    w.goTo(8);
    EXPECT_EQ(w.keyNo(), 32u);
    w.skip(1);
    EXPECT_EQ(w.recNo(), 12);
    w.goTo(40);
    w.skip(1);
    EXPECT_TRUE(w.eof());
    w.goTo(8);
    w.skip(-1);
    EXPECT_EQ(w.recNo(), 4);
}

TEST_F(StoredKeyTest, AnUpdateReplacesTheEntryTheRecordHas) {
    {
        WorkArea w;
        w.open(table, false);
        w.goTo(8);
        w.fieldPut("NOMBRE", "Pena 99");
        w.commit();
        EXPECT_EQ(w.keyCount(), 40u);
        const std::vector<uint32_t> order = walk(w);
        EXPECT_EQ(order.size(), 40u);
        EXPECT_EQ(std::count(order.begin(), order.end(), 8u), 1);
        EXPECT_EQ(order[30], 8u);  // after "PENA 39", before every "PEñA"
    }
    // Records not written keep the key their writer stored.
    auto index = openIndexFile(file("contact.cdx"), true);
    EXPECT_TRUE(index->tags()[0]->locate(encodeCharKey("PE\xF1"
                                                       "A 12",
                                                       20),
                                         12));
}

TEST_F(StoredKeyTest, DbfcheckPrintsBothKeys) {
    const testing::CommandResult r = testing::dbfcheck(table);
    EXPECT_NE(
        r.output.find(
            R"(la clave 31 tiene el registro 4, reconstruida el registro 4; clave guardada "PE\xF1A 04", reconstruida "PE\xD1A 04")"),
        std::string::npos)
        << r.output;
}

// A contact manager's MDX: a blank date keyed 1e100 where we key 0, and 0.00 stored as a BCD
// zero of another exponent.
TEST_F(TableTest, MdxKeysOfAnotherWriterAreFoundAndWalked) {
    const auto table = file("contact2.dbf");
    WorkArea::create(table, {{"UCREDITO", 'N', 10, 2}, {"CREATEON", 'D', 8, 0}});
    testing::MdxTagSpec credit{"UCREDITO", "UCREDITO", 'N', {}, false, "", 0};
    testing::MdxTagSpec since{"CREATEON", "CREATEON", 'D', {}, false, "", 0};
    {
        WorkArea w;
        w.open(table, false);
        for (int i = 1; i <= 30; ++i) {
            w.append();
            const double amount = i == 7 ? 0 : i * 10.5;
            w.fieldPut("UCREDITO", amount);
            std::string k = encodeMdxNumber(amount);
            if (i == 7) k[0] = 0x32;
            credit.entries.push_back({k, uint32_t(i)});
            if (i == 21) {
                const double high = 1e100;
                std::string d(8, '\0');
                std::memcpy(d.data(), &high, 8);
                since.entries.push_back({d, uint32_t(i)});
            } else {
                const rt::Date day = rt::Date::fromYmd(2020, 1, i);
                w.fieldPut("CREATEON", day);
                since.entries.push_back({encodeMdxDate(day.julian()), uint32_t(i)});
            }
        }
    }
    testing::writeMdx(file("contact2.mdx"), {credit, since}, table);
    WorkArea w;
    w.open(table, true, true);
    ASSERT_TRUE(w.setOrder("UCREDITO"));
    EXPECT_TRUE(w.seek(0.0));
    EXPECT_EQ(w.recNo(), 7);
    ASSERT_TRUE(w.setOrder("CREATEON"));
    w.goTo(21);
    EXPECT_EQ(w.keyNo(), 30u);
    w.skip(1);
    EXPECT_TRUE(w.eof());
    w.goTo(21);
    w.skip(-1);
    EXPECT_EQ(w.recNo(), 30);
}

}  // namespace
}  // namespace dbf
