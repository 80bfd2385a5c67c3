// Records read through the exclusive table's window while it is moved by jumps, walks both ways
// across its edges, rewrites and appends: every read must give the record's latest bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/dbf/table_file.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

using testing::TableTest;

class TableWindowTest : public TableTest {
  protected:
    // Records of about 1 KB, so that a full window holds a few hundred of them.
    static TableHeader wideHeader() {
        return makeHeader(
            {{"A", 'C', 250, 0}, {"B", 'C', 250, 0}, {"C", 'C', 250, 0}, {"D", 'C', 250, 0}});
    }

    // Different in every record and every version of it, so a stale or shifted read shows.
    std::string recordBytes(uint32_t recNo, int version) const {
        std::string r(len_, ' ');
        r[0] = ' ';
        const std::string tag = std::to_string(recNo) + "/" + std::to_string(version) + ";";
        for (size_t i = 1; i < len_; ++i)
            r[i] = tag[i % tag.size()];
        return r;
    }

    // WIDE.DBF written with `records` records and closed, so that it is read back from the file.
    std::filesystem::path wideTable(int records) {
        const auto path = file("WIDE.DBF");
        const TableHeader header = wideHeader();
        len_ = header.recordLength;
        TableFile t(TableFile::createFile(path, header), false);
        for (int i = 0; i < records; ++i)
            append(t);
        t.flush();
        return path;
    }

    void expectRecord(TableFile& t, uint32_t recNo, const char* what) {
        std::string got(len_, '\0');
        t.readRecord(recNo, got.data());
        ASSERT_EQ(got, recordBytes(recNo, versions_[recNo - 1])) << what << " record " << recNo;
    }

    void append(TableFile& t) {
        versions_.push_back(0);
        const uint32_t recNo = t.appendRecord(recordBytes(versions_.size(), 0).data());
        ASSERT_EQ(recNo, versions_.size());
    }

    void rewrite(TableFile& t, uint32_t recNo) {
        ++versions_[recNo - 1];
        t.writeRecord(recNo, recordBytes(recNo, versions_[recNo - 1]).data());
    }

    size_t len_ = 0;
    std::vector<int> versions_;
};

TEST_F(TableWindowTest, WalksJumpsRewritesAndAppendsReadTheLatestBytes) {
    const auto path = wideTable(1200);
    TableFile t(File(path, File::Mode::ReadWrite, "USE"), false);
    ASSERT_EQ(t.recordCount(), 1200u);

    // A jump, then a walk back to the first record and on across several window edges.
    for (uint32_t r = 700; r >= 1; --r)
        expectRecord(t, r, "walking back");
    for (uint32_t r = 1; r <= 1200; ++r)
        expectRecord(t, r, "walking on");

    // Jumps each followed by a short walk either way, with rewrites among them.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        uint32_t r = 1 + rng() % t.recordCount();
        const int step = rng() % 2 ? 1 : -1;
        const int steps = static_cast<int>(rng() % 40);
        for (int i = 0; i <= steps && r >= 1 && r <= t.recordCount(); ++i, r += step) {
            expectRecord(t, r, "after a jump");
            if (rng() % 8 == 0) {
                rewrite(t, r);
                expectRecord(t, r, "rewritten");
            }
        }
    }

    // The window reaching the last record in the file, then appends kept in memory, written
    // by a flush, and read across the old end in both directions.
    for (uint32_t r = 1100; r <= 1200; ++r)
        expectRecord(t, r, "up to the end");
    for (int i = 0; i < 300; ++i)
        append(t);
    rewrite(t, 1250);
    for (uint32_t r = 1150; r <= 1500; ++r)
        expectRecord(t, r, "into the appended");
    t.flush();
    rewrite(t, 1201);
    for (uint32_t r = 1190; r <= 1500; ++r)
        expectRecord(t, r, "after the flush");
    for (uint32_t r = 1500; r >= 1100; --r)
        expectRecord(t, r, "back across the old end");
    t.flush();

    TableFile reopened(File(path, File::Mode::ReadOnly, "USE"), false);
    ASSERT_EQ(reopened.recordCount(), 1500u);
    for (uint32_t r = 1; r <= 1500; ++r)
        expectRecord(reopened, r, "reopened");
}

// Records read ahead for a walk are the file's latest bytes when the walk comes to them: after
// a rewrite, and after the file was cut and the numbers given to new records.
TEST_F(TableWindowTest, RecordsReadAheadFollowRewritesCutsAndAppends) {
    const auto path = wideTable(1200);
    TableFile t(File(path, File::Mode::ReadWrite, "USE"), false);
    const auto readWithAhead = [&](uint32_t recNo, std::vector<uint32_t> next) {
        std::string got(len_, '\0');
        t.readRecord(recNo, got.data(), next);
        ASSERT_EQ(got, recordBytes(recNo, versions_[recNo - 1])) << "record " << recNo;
    };

    readWithAhead(5, {700, 3, 1100, 0, 5000, 950, 1000});
    rewrite(t, 700);
    for (uint32_t r : {700u, 3u, 1100u, 950u, 1000u})
        expectRecord(t, r, "read ahead, one rewritten");

    // Records that follow one another in the file and in the walk are read as one piece; those
    // that follow one another in the file only, each alone.
    std::vector<uint32_t> run;
    for (uint32_t r = 31; r <= 90; ++r)
        run.push_back(r);
    run.insert(run.end(), {29, 28, 1199, 1200});
    readWithAhead(30, run);
    rewrite(t, 60);
    for (uint32_t r : {31u, 59u, 60u, 61u, 90u, 29u, 28u, 1199u, 1200u})
        expectRecord(t, r, "read ahead in runs");

    readWithAhead(10, {900, 1000, 1100, 20});
    t.keepFirst(800);
    versions_.resize(800);
    for (int i = 0; i < 400; ++i) {
        versions_.push_back(0);
        t.appendRecord(recordBytes(versions_.size(), 7).data());
        versions_.back() = 7;
    }
    t.flush();
    for (uint32_t r : {900u, 1000u, 1100u, 20u, 10u})
        expectRecord(t, r, "after the cut and the appends");
}

}  // namespace
}  // namespace dbf
