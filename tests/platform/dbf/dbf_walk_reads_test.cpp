// Walks along an order read their records together with those of the entries that follow:
// whatever the walk's direction and the changes made between its steps, every field read must
// give the record's latest bytes, and pieces read together must be the file's own.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf/read_ring.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/settings.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace dbf {
namespace {

using testing::TableTest;
using testing::writeBytes;

TEST_F(TableTest, PiecesReadTogetherAreTheFilesBytes) {
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    const auto path = file("PIECES.BIN");
    writeBytes(path, bytes);
    File f(path, File::Mode::ReadOnly, "USE");

    // Scattered pieces of several lengths, one of them running past the end of the file.
    std::mt19937 rng(11);
    std::vector<ReadRing::Piece> pieces;
    std::vector<std::string> out(ReadRing::kMaxPieces);
    for (size_t i = 0; i + 1 < ReadRing::kMaxPieces; ++i) {
        out[i].assign(1 + rng() % 300, '\0');
        pieces.push_back(
            {rng() % (bytes.size() - out[i].size()), out[i].data(), uint32_t(out[i].size())});
    }
    out.back().assign(100, '\0');
    pieces.push_back({bytes.size() - 40, out.back().data(), 100});

    ReadRing ring;
    bool done[ReadRing::kMaxPieces];
    const size_t got = ring.read(f.fd(), pieces.data(), pieces.size(), done);
    if (!ring.usable()) GTEST_SKIP() << "this system or file system reads no pieces together";
    EXPECT_EQ(got, pieces.size() - 1);
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        ASSERT_TRUE(done[i]) << "piece " << i;
        EXPECT_EQ(out[i], bytes.substr(pieces[i].offset, out[i].size())) << "piece " << i;
    }
    EXPECT_FALSE(done[pieces.size() - 1]) << "a piece cut short by the end of the file";
}

// The ring's system call failing once it has handed the system `taken` reads, as a ring that
// stops working with reads under way; the calls after it work, to cancel them and wait.
struct FailingRing {
    static inline unsigned taken = 0;
    static inline int calls = 0;
    static long enter(int ring, unsigned toSubmit, unsigned minComplete, unsigned flags) {
        if (++calls > 1) return ReadRing::kSystem.enter(ring, toSubmit, minComplete, flags);
        ReadRing::kSystem.enter(ring, std::min(toSubmit, taken), 0, 0);
        errno = EIO;
        return -1;
    }
};

// Reads of a pipe nobody has written to yet wait (this ring's reads may), so they are still
// under way when the call fails: the failure comes once the system took all four, or only the
// first.
TEST(ReadRingTest, AFailedRingReturnsOnlyOnceNoReadOfItsOwnIsUnderWay) {
    for (unsigned taken : {4u, 1u}) {
        SCOPED_TRACE("reads taken: " + std::to_string(taken));
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        FailingRing::taken = taken;
        FailingRing::calls = 0;
        {
            ReadRing ring({FailingRing::enter, 0});
            std::vector<std::unique_ptr<char[]>> out;
            std::vector<ReadRing::Piece> pieces;
            for (int i = 0; i < 4; ++i) {
                out.push_back(std::make_unique<char[]>(16));
                std::memset(out.back().get(), '-', 16);
                pieces.push_back({0, out.back().get(), 16});
            }
            bool done[4];
            EXPECT_EQ(ring.read(pipe[0], pieces.data(), pieces.size(), done), 0u);
            if (FailingRing::calls == 0) GTEST_SKIP() << "this system has no io_uring";
            EXPECT_FALSE(ring.usable()) << "a ring that failed is used no more";
            // The buffers are freed: a read landing in them now would write freed memory.
            out.clear();
            // What is written to the pipe now stays the pipe's: no read of the ring takes it.
            ASSERT_EQ(::write(pipe[1], "tarde", 5), 5);
            pollfd p{pipe[0], POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 1000), 1) << "a read of the ring took what came after it";
            char got[5];
            ASSERT_EQ(::read(pipe[0], got, 5), 5);
            EXPECT_EQ(std::string(got, 5), "tarde");
        }
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
}

class WalkReadsTest : public TableTest {
  protected:
    static constexpr uint32_t kRecords = 3000;

    void SetUp() override {
        TableTest::SetUp();
        rt::settings().deleted = false;
        WorkArea::create(file("WALK.DBF"), {{"CLAVE", 'C', 8, 0}, {"VALOR", 'C', 30, 0}});
        w.open(file("WALK.DBF"), false);
        std::vector<uint32_t> keys(kRecords);
        for (uint32_t i = 0; i < kRecords; ++i)
            keys[i] = i;
        std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
        for (uint32_t r = 1; r <= kRecords; ++r) {
            w.append();
            char key[9];
            std::snprintf(key, sizeof key, "%08u", keys[r - 1]);
            w.fieldPut("CLAVE", rt::Value(std::string(key)));
            w.fieldPut("VALOR", rt::Value(value(r, 0)));
            values_[r] = value(r, 0);
            keyOf_[r] = keys[r - 1];
        }
        w.createOrder("CLAVE", "CLAVE");
        w.createOrder("CLAVED", "CLAVE", "", true);
        w.close();
        w.open(file("WALK.DBF"), false);
    }

    // As the field gives it back: blank-filled to its width.
    static std::string value(uint32_t r, int version) {
        std::string v = "registro " + std::to_string(r) + " version " + std::to_string(version);
        v.resize(30, ' ');
        return v;
    }

    // Walks the order one way from its end, checking each record's value and that the keys
    // come in order, and now and then rewrites a record elsewhere (often one the walk has yet
    // to come to) before stepping on.
    void walkChecking(const char* order, bool forward, std::mt19937& rng) {
        w.setOrder(order);
        const bool rising = forward == (std::string(order) == "CLAVE");
        forward ? w.goTop() : w.goBottom();
        uint32_t walked = 0;
        int64_t lastKey = rising ? -1 : int64_t(kRecords);
        while (forward ? !w.eof() : !w.bof()) {
            const uint32_t r = w.recNo();
            ASSERT_EQ(values_[r], w.fieldGet("VALOR").asString())
                << order << (forward ? " forward" : " backward") << ", record " << r;
            ASSERT_TRUE(rising ? keyOf_[r] > lastKey : keyOf_[r] < lastKey) << "record " << r;
            lastKey = keyOf_[r];
            ++walked;
            if (rng() % 16 == 0) {
                const uint32_t other = 1 + rng() % kRecords;
                w.goTo(other);
                const std::string v = value(other, int(++versions_[other]));
                w.fieldPut("VALOR", rt::Value(v));
                values_[other] = v;
                w.goTo(r);
            }
            w.skip(forward ? 1 : -1);
        }
        EXPECT_EQ(walked, kRecords);
    }

    WorkArea w;
    std::map<uint32_t, std::string> values_;
    std::map<uint32_t, int64_t> keyOf_;
    std::map<uint32_t, int> versions_;
};

TEST_F(WalkReadsTest, WalksBothWaysReadTheLatestValues) {
    std::mt19937 rng(3);
    for (const char* order : {"CLAVE", "CLAVED"}) {
        for (bool forward : {true, false}) {
            SCOPED_TRACE(std::string(order) + (forward ? " forward" : " backward"));
            walkChecking(order, forward, rng);
        }
    }
    // What the walks read is what the file holds once it is opened again.
    w.close();
    w.open(file("WALK.DBF"), false);
    for (uint32_t r = 1; r <= kRecords; ++r) {
        w.goTo(r);
        ASSERT_EQ(values_[r], w.fieldGet("VALOR").asString()) << r;
    }
}

}  // namespace
}  // namespace dbf
