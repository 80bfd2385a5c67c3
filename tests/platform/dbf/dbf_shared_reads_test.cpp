// A pass over a shared table that nobody writes meanwhile reads its records in pieces, each
// once, as an exclusive pass does; records another program writes during the pass, even those
// already read with an earlier piece, are taken as written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/dbf/file_io.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

constexpr int kRecords = 3000;

std::string name(int r, const char* kind = "cliente") {
    return std::string(kind) + " " + std::to_string(r);
}

class SharedReadsTest : public testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        table = file("clientes.dbf");
        WorkArea::create(table, {{"NOMBRE", 'C', 30, 0}, {"NOTAS", 'C', 90, 0}});
        WorkArea w;
        w.open(table, false);
        for (int r = 1; r <= kRecords; ++r) {
            w.append();
            w.fieldPut("NOMBRE", name(r));
        }
        w.close();
        // A change time the clock has not yet passed vouches for nothing: the pass below is
        // one over a file written before it began.
        testing::waitTillWrittenBefore(table);
    }

    std::filesystem::path table;
};

// Counts the reads of records another program may be writing (each read, and each look that
// vouches for one).
struct CountedReads : FaultLayer {
    int reads = 0;
    size_t before(FileChange, const std::filesystem::path&, uint64_t, size_t n, uint64_t) override {
        return n;
    }
    void beforeSharedRead(const std::filesystem::path&, uint64_t) override { ++reads; }
};

TEST_F(SharedReadsTest, APassOverRecordsNobodyWritesReadsThemInPieces) {
    WorkArea w;
    w.open(table, true, true);
    CountedReads counted;
    FaultLayer* was = setFaultLayer(&counted);
    int seen = 0;
    for (w.goTop(); !w.eof(); w.skip())
        EXPECT_EQ(rt::rTrim(w.fieldGet("NOMBRE").asString()), name(++seen));
    setFaultLayer(was);
    EXPECT_EQ(seen, kRecords);
    // Read one by one, each record would be read twice.
    EXPECT_LE(counted.reads, kRecords / 50) << "reads of " << kRecords << " records";
}

// Another program rewrites records the pass has read with the one it stands on but not yet
// come to: the pass takes each as written, then goes on in pieces.
TEST_F(SharedReadsTest, RecordsWrittenDuringThePassAreReadAsWritten) {
    WorkArea w;
    w.open(table, true, true);
    const int fd = ::open(table.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const std::string header = testing::readBytes(table).substr(0, 12);
    const uint64_t headerLength = uint8_t(header[8]) | uint8_t(header[9]) << 8;
    const uint64_t recordLength = uint8_t(header[10]) | uint8_t(header[11]) << 8;
    int seen = 0;
    for (w.goTop(); !w.eof(); w.skip()) {
        ++seen;
        const bool rewritten = seen > 100 && seen % 100 != 0 && seen % 100 <= 2;
        EXPECT_EQ(rt::rTrim(w.fieldGet("NOMBRE").asString()),
                  name(seen, rewritten ? "otro" : "cliente"));
        if (seen % 100 == 0) {
            for (int r = seen + 1; r <= seen + 2 && r <= kRecords; ++r) {
                const std::string bytes = rt::padR(name(r, "otro"), 30);
                ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(),
                                   off_t(headerLength + uint64_t(r - 1) * recordLength + 1)),
                          ssize_t(bytes.size()));
            }
        }
    }
    ::close(fd);
    EXPECT_EQ(seen, kRecords);
}

}  // namespace
}  // namespace dbf
