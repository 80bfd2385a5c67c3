// The index in bounded memory and space: pages decoded past the cache's limit are written and
// let go between operations, and a reindex writes a file as compact as a first build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbf/cdx_file.h"
#include "platform/dbf/work_area.h"
#include "platform/dbf/write_batch.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"

namespace dbf {
namespace {

class CdxCacheTest : public testing::TableTest {
  protected:
    void TearDown() override {
        setIndexCacheLimit(limitBefore_);
        TableTest::TearDown();
    }

    // A table made anew of one record for each account (field CUENTA), in the order given,
    // with a tag on them.
    static void writeAccounts(const std::filesystem::path& table, int width,
                              const std::vector<std::string>& accounts) {
        std::filesystem::remove(std::filesystem::path(table).replace_extension(".cdx"));
        WorkArea::create(table, {{"CUENTA", 'C', width, 0}});
        WorkArea w;
        w.open(table, false);
        w.createOrder("CUENTA", "CUENTA");
        for (const std::string& account : accounts) {
            w.append();
            w.fieldPut("CUENTA", account);
        }
        w.commit();
    }

    // Distinct random account codes, in the order drawn.
    static std::vector<std::string> randomAccounts(unsigned seed, size_t n) {
        std::mt19937 rng(seed);
        std::set<std::string> seen;
        std::vector<std::string> drawn;
        while (drawn.size() < n) {
            std::string account = "430" + std::to_string(rng() % 10000000);
            if (seen.insert(account).second) drawn.push_back(account);
        }
        return drawn;
    }

    // Creates a tag on each field, named as it, and gives the table's compound index.
    static cdx::File* createOrders(WorkArea& w, std::initializer_list<const char*> fields) {
        for (const char* field : fields)
            w.createOrder(field, field);
        return dynamic_cast<cdx::File*>(w.indexFile());
    }

    // A customer of a table of CUENTA and NOMBRE, whose name follows from its account.
    static std::string clientName(const std::string& account) {
        return "CLIENTE " + account.substr(3);
    }
    static void appendClient(WorkArea& w, const std::string& account) {
        w.append();
        w.fieldPut("CUENTA", account);
        w.fieldPut("NOMBRE", clientName(account));
    }
    // Such a table made anew with a tag on each field and a customer for each of the first
    // `count` accounts.
    static void writeClients(const std::filesystem::path& table,
                             const std::vector<std::string>& accounts, size_t count) {
        WorkArea::create(table, {{"CUENTA", 'C', 30, 0}, {"NOMBRE", 'C', 40, 0}});
        WorkArea w;
        w.open(table, false);
        createOrders(w, {"CUENTA", "NOMBRE"});
        for (size_t i = 0; i < count; ++i)
            appendClient(w, accounts[i]);
    }

  private:
    const size_t limitBefore_ = indexCacheLimit();
};

TEST_F(CdxCacheTest, StaysNearItsLimitAndKeepsTheIndexRight) {
    constexpr size_t kLimit = 64 * 1024;
    setIndexCacheLimit(kLimit);
    const auto table = file("cuentas.dbf");
    WorkArea::create(table, {{"CUENTA", 'C', 30, 0}, {"SALDO", 'N', 10, 2}});
    std::mt19937 rng(7);
    std::set<std::string> accounts;
    WorkArea w;
    w.open(table, false);
    auto* cdx = createOrders(w, {"SALDO", "CUENTA"});
    ASSERT_NE(cdx, nullptr);
    size_t most = 0;
    for (int i = 0; i < 6000; ++i) {
        std::string account = "430" + std::to_string(rng() % 10000000);
        if (!accounts.insert(account).second) continue;
        w.append();
        w.fieldPut("CUENTA", account);
        w.fieldPut("SALDO", double(rng() % 100000) / 100);
        if (i % 500 == 0) {
            w.commit();
            ASSERT_EQ(cdx->cache().pendingBytes(), 0u) << "nothing waits once committed";
        }
        most = std::max(most, cdx->cache().cachedBytes() + cdx->cache().pendingBytes());
    }
    // A few pages over the limit between two trims; interior nodes stay. Keys waiting to go
    // in count too.
    EXPECT_LT(most, kLimit + 64 * 1024);
    for (const std::string& a : accounts) {
        ASSERT_TRUE(w.seek(rt::Value(a))) << a;
        ASSERT_EQ(w.fieldGet("CUENTA").asString().substr(0, a.size()), a);
    }
    w.close();
    const testing::CommandResult r = testing::dbfcheck(table);
    EXPECT_EQ(r.status, 0) << r.output;
}

// Keys in ascending order (a number given to each new record) go straight into the tree, in a
// new tag as in one opened again, so that they take no room from keys that must wait to go in
// together; keys in random order do wait.
TEST_F(CdxCacheTest, KeysInAscendingOrderGoStraightInAndOthersWait) {
    const auto table = file("pedidos.dbf");
    WorkArea::create(table, {{"NUMERO", 'N', 8, 0}});
    std::mt19937 rng(3);
    uint32_t number = 0;
    for (const bool reopened : {false, true}) {
        number = reopened ? 1000000 : 0;  // above every number drawn before
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(std::string(reopened ? "reopened, " : "new, ") +
                         (ascending ? "ascending" : "random"));
            WorkArea w;
            w.open(table, false);
            if (!reopened) w.createOrder("NUMERO", "NUMERO");
            auto* cdx = dynamic_cast<cdx::File*>(w.indexFile());
            ASSERT_NE(cdx, nullptr);
            size_t most = 0;
            for (int i = 0; i < 2000; ++i) {
                w.append();  // the record before goes into the tag
                most = std::max(most, cdx->cache().pendingBytes());
                w.fieldPut("NUMERO", double(ascending ? ++number : 10000 + rng() % 900000));
            }
            if (ascending)
                EXPECT_EQ(most, 0u);
            else
                EXPECT_GT(most, 0u);
            w.close();
        }
    }
    const testing::CommandResult r = testing::dbfcheck(table);
    EXPECT_EQ(r.status, 0) << r.output;
}

// Keys in random order to two tags, many times what the cache's limit lets them take in
// memory: their sorts write the rest out, and all of them wait until the tags are used, within
// the limit, rather than go in in batches, each a pass through a tag; then every key is there.
TEST_F(CdxCacheTest, KeysPastTheirShareOfTheCacheWaitInTheirSortsFiles) {
    constexpr size_t kLimit = 1 << 20;
    setIndexCacheLimit(kLimit);
    const auto table = file("clientes.dbf");
    const std::vector<std::string> accounts = randomAccounts(23, 40000);
    writeClients(table, accounts, 0);
    WorkArea w;
    w.open(table, false);
    auto* cdx = dynamic_cast<cdx::File*>(w.indexFile());
    ASSERT_NE(cdx, nullptr);
    size_t most = 0;
    bool waited = false;
    for (const std::string& a : accounts) {
        w.append();  // the record before goes into the tags
        const size_t pending = cdx->cache().pendingBytes();
        ASSERT_TRUE(!waited || pending > 0) << "keys went in before the tags were used";
        waited = pending > 0;
        most = std::max(most, pending);
        w.fieldPut("CUENTA", a);
        w.fieldPut("NOMBRE", clientName(a));
    }
    EXPECT_LE(most, cdx->cache().pendingLimit());
    w.commit();
    EXPECT_EQ(cdx->cache().pendingBytes(), 0u);
    std::vector<std::string> sorted = accounts;
    std::sort(sorted.begin(), sorted.end());
    const auto trimmed = [&](const char* field) { return rt::rTrim(w.fieldGet(field).asString()); };
    for (const char* order : {"CUENTA", "NOMBRE"}) {
        SCOPED_TRACE(order);
        w.setOrder(order);
        auto it = sorted.begin();
        for (w.goTop(); !w.eof(); w.skip(), ++it) {
            ASSERT_NE(it, sorted.end());
            ASSERT_EQ(trimmed(order), order[0] == 'C' ? *it : clientName(*it));
        }
        EXPECT_EQ(it, sorted.end());
    }
    w.close();
    const testing::CommandResult r = testing::dbfcheck(table);
    EXPECT_EQ(r.status, 0) << r.output;
}

// The same keys appended in a batch, the process killed at points spread over the batch's
// changes to the files: the runs in the sorts' files die with it, and the table and its tags
// are as before the batch or as after it, never a record without its keys.
TEST_F(CdxCacheTest, AppendsWaitingInTheirSortsKilledAnywhereLeaveTheTableBeforeOrAfter) {
    setIndexCacheLimit(1 << 20);
    const auto pristine = file("pristine"), work = file("work");
    std::filesystem::create_directories(pristine);
    const std::vector<std::string> accounts = randomAccounts(29, 21000);
    writeClients(pristine / "clientes.dbf", accounts, 1000);
    const auto reset = [&] {
        std::filesystem::remove_all(work);
        std::filesystem::copy(pristine, work);
    };
    const auto batch = [&] {
        WorkArea w;
        w.open(work / "clientes.dbf", false);
        WriteBatch b({&w});
        for (size_t i = 1000; i < accounts.size(); ++i)
            appendClient(w, accounts[i]);
        b.commit();
    };
    reset();
    const std::string before = testing::tableState(work / "clientes.dbf");
    uint64_t changes = 0;
    {
        testing::FaultyDisk counting;
        batch();
        changes = counting.changes();
    }
    const std::string after = testing::tableState(work / "clientes.dbf");
    ASSERT_GT(changes, 100u);
    for (uint64_t k = 0; k < 24; ++k) {
        const uint64_t n = 1 + (changes - 1) * k / 23;  // from the first change to the last
        reset();
        ASSERT_TRUE(testing::runKilledBefore(n, batch)) << n;
        const std::string now = testing::tableState(work / "clientes.dbf");
        EXPECT_TRUE(now == before || now == after) << "killed before change " << n;
        EXPECT_EQ(testing::dbfcheckProblems(work / "clientes.dbf"), "") << n;
        if (HasFailure()) break;
    }
}

// A walk through a tag not walked lately reads its leaves on their pages, so that walking a
// large tag does not fill the cache, and still gives every key in order both ways.
TEST_F(CdxCacheTest, AWalkHoldsOneLeafAndGivesEveryKeyBothWays) {
    const auto table = file("cuentas.dbf");
    const std::vector<std::string> drawn = randomAccounts(11, 5000);
    writeAccounts(table, 30, drawn);
    const std::set<std::string> accounts(drawn.begin(), drawn.end());
    WorkArea w;
    w.open(table, false, true);
    w.setOrder("CUENTA");
    auto* cdx = dynamic_cast<cdx::File*>(w.indexFile());
    ASSERT_NE(cdx, nullptr);
    auto at = [&] { return rt::rTrim(w.fieldGet("CUENTA").asString()); };
    size_t most = 0;
    auto it = accounts.begin();
    for (w.goTop(); !w.eof(); w.skip()) {
        ASSERT_NE(it, accounts.end());
        ASSERT_EQ(at(), *it++);
        most = std::max(most, cdx->cache().cachedBytes());
    }
    EXPECT_EQ(it, accounts.end());
    // The root, the nodes down to the first leaf and one leaf: far from the whole tag.
    EXPECT_LT(most, size_t(16 * 1024));
    auto back = accounts.rbegin();
    for (w.goBottom(); !w.bof(); w.skip(-1)) {
        ASSERT_NE(back, accounts.rend());
        ASSERT_EQ(at(), *back++);
    }
    EXPECT_EQ(back, accounts.rend());
}

// A long walk reading its records borrows from the cache for larger batches and keeps the
// cache within what is left; it gives the loan back when it ends, when it jumps elsewhere, and
// when the index it borrowed from is rebuilt under it. A walk along leaves the cache holds
// borrows nothing.
TEST_F(CdxCacheTest, ALongWalkPastTheCacheBorrowsFromItAndGivesItBack) {
    constexpr size_t kLimit = 4 << 20;
    setIndexCacheLimit(kLimit);
    const auto table = file("clientes.dbf");
    const std::vector<std::string> drawn = randomAccounts(31, 80000);
    writeClients(table, drawn, drawn.size());
    const std::set<std::string> accounts(drawn.begin(), drawn.end());
    WorkArea w;
    w.open(table, false);
    w.setOrder("CUENTA");
    auto* cdx = dynamic_cast<cdx::File*>(w.indexFile());
    ASSERT_NE(cdx, nullptr);
    auto account = [&] { return rt::rTrim(w.fieldGet("CUENTA").asString()); };
    auto walkChecking = [&](std::set<std::string>::const_iterator it, size_t steps) {
        size_t lentMost = 0;
        for (size_t i = 0; i < steps && !w.eof(); ++i, w.skip()) {
            EXPECT_EQ(account(), *it) << "step " << i;
            EXPECT_EQ(rt::rTrim(w.fieldGet("NOMBRE").asString()), clientName(*it++));
            lentMost = std::max(lentMost, cdx->cache().lent());
            EXPECT_LE(cdx->cache().cachedBytes() + cdx->cache().lent(), kLimit + 64 * 1024);
            if (::testing::Test::HasFailure()) break;
        }
        return lentMost;
    };
    w.goTop();
    EXPECT_GT(walkChecking(accounts.begin(), 70000), 0u) << "a long walk borrows";
    EXPECT_LE(cdx->cache().lent(), kLimit / 4);
    // A jump gives the loan back.
    const auto middle = std::next(accounts.begin(), 40000);
    ASSERT_TRUE(w.seek(rt::Value(*middle)));
    EXPECT_EQ(account(), *middle);
    EXPECT_EQ(cdx->cache().lent(), 0u);
    // Borrowing again, then rebuilt under the walk, which starts again at the top.
    walkChecking(middle, 39000);
    ASSERT_GT(cdx->cache().lent(), 0u);
    w.reindex();
    cdx = dynamic_cast<cdx::File*>(w.indexFile());
    ASSERT_NE(cdx, nullptr);
    EXPECT_EQ(cdx->cache().lent(), 0u);
    EXPECT_GT(walkChecking(accounts.begin(), accounts.size()), 0u);
    EXPECT_TRUE(w.eof());
    EXPECT_EQ(cdx->cache().lent(), 0u) << "the walk's end gives the loan back";

    // A tag the cache has room for is taken into it by a walk that comes back to it, and a walk
    // on its leaves there borrows nothing: they are what the seeks after it come back to.
    w.close();
    setIndexCacheLimit(size_t(64) << 20);
    w.open(table, false);
    w.setOrder("CUENTA");
    cdx = dynamic_cast<cdx::File*>(w.indexFile());
    ASSERT_NE(cdx, nullptr);
    for (int pass = 0; pass < 2; ++pass)
        for (w.goTop(); !w.eof(); w.skip()) {
        }
    w.goTop();
    EXPECT_EQ(walkChecking(accounts.begin(), accounts.size()), 0u);
}

// Seeks striding through more pages than the cache holds read the leaves they miss outside it:
// each still finds its key, a step from there goes on in order, and a key changed between two
// seeks is found where it now is.
TEST_F(CdxCacheTest, SeeksSweepingPastTheCacheFindEveryKeyAndStepOn) {
    constexpr size_t kLimit = 32 * 1024;
    const auto table = file("cuentas.dbf");
    const std::vector<std::string> drawn = randomAccounts(17, 6000);
    writeAccounts(table, 30, drawn);
    std::set<std::string> unique(drawn.begin(), drawn.end());
    setIndexCacheLimit(kLimit);
    WorkArea w;
    w.open(table, false);
    w.setOrder("CUENTA");
    auto* cdx = dynamic_cast<cdx::File*>(w.indexFile());
    ASSERT_NE(cdx, nullptr);
    std::vector<std::string> accounts(unique.begin(), unique.end());
    auto at = [&] { return rt::rTrim(w.fieldGet("CUENTA").asString()); };
    size_t most = 0;
    const size_t n = accounts.size();
    for (size_t j = 1; j <= 3 * n; ++j) {
        const size_t i = j * 31 % n;
        ASSERT_TRUE(w.seek(rt::Value(accounts[i]))) << accounts[i];
        ASSERT_EQ(at(), accounts[i]);
        most = std::max(most, cdx->cache().cachedBytes());
        if (j % 97 == 0) {
            const auto next = std::next(unique.find(accounts[i]));
            w.skip();
            ASSERT_EQ(w.eof() ? "" : at(), next == unique.end() ? "" : *next);
        }
        if (j % 1001 == 0) {
            // Renamed to sort just after its neighbour, on the same leaf or the next.
            ASSERT_TRUE(w.seek(rt::Value(accounts[i])));
            const std::string renamed = accounts[i] + "5";
            w.fieldPut("CUENTA", renamed);
            w.commit();
            unique.erase(accounts[i]);
            const auto placed = unique.insert(renamed).first;
            accounts[i] = renamed;
            ASSERT_TRUE(w.seek(rt::Value(renamed)));
            ASSERT_EQ(at(), renamed);
            w.skip(-1);
            ASSERT_EQ(w.bof() ? "" : at(), placed == unique.begin() ? "" : *std::prev(placed));
        }
    }
    EXPECT_LT(most, kLimit + 16 * 1024);
    w.close();
    const testing::CommandResult r = testing::dbfcheck(table);
    EXPECT_EQ(r.status, 0) << r.output;
}

// Sweeps striding through a tag several times larger than the cache come back to every leaf the
// cache keeps, further on than its turns: once it holds what it can, it keeps it from sweep to
// sweep rather than let leaves go for others of the same sweep. Seeks over and over into a few
// keys of another tag then take the cache over: what the sweeps left goes, and their leaves
// come in and stay.
TEST_F(CdxCacheTest, SweepsLargerThanTheCacheKeepWhatItHoldsAndAnotherTagTakesItOver) {
    constexpr size_t kLimit = 256 * 1024;
    const auto table = file("clientes.dbf");
    const std::vector<std::string> drawn = randomAccounts(31, 120000);
    writeClients(table, drawn, drawn.size());
    std::vector<std::string> accounts(drawn);
    std::sort(accounts.begin(), accounts.end());
    setIndexCacheLimit(kLimit);
    WorkArea w;
    w.open(table, false);
    auto* cdx = dynamic_cast<cdx::File*>(w.indexFile());
    ASSERT_NE(cdx, nullptr);
    w.setOrder("CUENTA");
    const size_t n = accounts.size();
    uint64_t epoch = 0;
    for (size_t j = 1; j <= 3 * n; ++j) {
        if (j == 2 * n) epoch = cdx->cache().epoch();  // the last third: some thirty sweeps
        ASSERT_TRUE(w.seek(rt::Value(accounts[j * 31 % n]))) << j;
    }
    // Interior nodes the sweeps no longer descend through may go, leaves hardly any: fewer
    // nodes go in thirty sweeps than the cache holds at once (each takes less than a page).
    EXPECT_GT(cdx->cache().cachedBytes(), kLimit / 2);
    EXPECT_LT(cdx->cache().epoch() - epoch, cdx->cache().cachedBytes() / cdx::kPageSize)
        << "leaves left the cache for others of the same sweeps";

    w.setOrder("NOMBRE");
    for (int round = 0; round < 400; ++round)
        for (size_t i = 0; i < n; i += n / 40)
            ASSERT_TRUE(w.seek(rt::Value(clientName(accounts[i])))) << round;
    // The few leaves sought and the nodes above them, where the cache was full of the sweeps'.
    EXPECT_LT(cdx->cache().cachedBytes(), kLimit / 2);
    epoch = cdx->cache().epoch();
    for (size_t i = 0; i < n; i += n / 40)
        ASSERT_TRUE(w.seek(rt::Value(clientName(accounts[i]))));
    EXPECT_EQ(cdx->cache().epoch(), epoch);
}

// Read system calls this process has made (0 where the system does not count them), those
// that read the count included.
uint64_t readCalls() {
    std::ifstream io("/proc/self/io");
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value)
        if (name == "syscr:") return value;
    return 0;
}

cdx::Tag& tagNamed(cdx::File& cdx, const std::string& name) {
    for (IndexTag* tag : cdx.tags())
        if (tag->info().name == name) return dynamic_cast<cdx::Tag&>(*tag);
    throw std::runtime_error("no tag " + name);
}

// Walks the tag from its first entry to its last, or back; returns the entries, or 0 when one
// came out of order.
size_t walk(cdx::Tag& tag, bool back = false) {
    size_t entries = 0;
    std::string last;
    for (uint32_t rec = back ? tag.last() : tag.first(); rec != 0;
         rec = back ? tag.prev() : tag.next()) {
        std::string key = tag.current().key;
        if (entries++ > 0 && (back ? key > last : key < last)) return 0;
        last = std::move(key);
    }
    return entries;
}

// A walk through a tag reads the leaves the cache does not hold on their pages, and leaves the
// cache as it was: one pass is a scan. Walked again, the tag is in use: its leaves take the
// place of what the cache holds of a tag no longer used, and seeks into it then read nothing
// from the file, and walks either way keep them. A tag larger than the cache walked over and
// over keeps what the cache holds of it from walk to walk.
TEST_F(CdxCacheTest, ATagWalkedAgainTakesTheCacheOverFromAnotherAndKeepsIt) {
    const auto table = file("clientes.dbf");
    const std::vector<std::string> drawn = randomAccounts(43, 30000);
    writeClients(table, drawn, drawn.size());
    std::vector<std::string> accounts(drawn);
    std::sort(accounts.begin(), accounts.end());
    auto seekEveryName = [&](cdx::Tag& names) {
        for (const std::string& account : accounts)
            ASSERT_NE(names.seek(clientName(account)), 0u) << account;
    };
    // What the name tag takes in the cache, each of its nodes read once.
    size_t nameBytes = 0;
    {
        WorkArea w;
        w.open(table, false, true);
        auto& cdx = dynamic_cast<cdx::File&>(*w.indexFile());
        seekEveryName(tagNamed(cdx, "NOMBRE"));
        nameBytes = cdx.cache().cachedBytes();
    }
    // Room for the name tag, not for both.
    const size_t limit = nameBytes * 3 / 2;
    setIndexCacheLimit(limit);
    WorkArea w;
    w.open(table, false, true);
    auto& cdx = dynamic_cast<cdx::File&>(*w.indexFile());
    cdx::Tag& codes = tagNamed(cdx, "CUENTA");
    cdx::Tag& names = tagNamed(cdx, "NOMBRE");
    for (int sweep = 0; sweep < 3; ++sweep)
        for (const std::string& account : accounts)
            ASSERT_NE(codes.seek(account), 0u);
    ASSERT_GT(cdx.cache().cachedBytes() + nameBytes, limit);

    const uint64_t epoch = cdx.cache().epoch();
    const size_t before = cdx.cache().cachedBytes();
    ASSERT_EQ(walk(names), accounts.size());
    EXPECT_EQ(cdx.cache().epoch(), epoch) << "a first walk let nodes go";
    EXPECT_LE(cdx.cache().cachedBytes(), before + 4 * cdx::kPageSize);

    // The cache turns as the walks read outside it: what the code tag left goes within a few.
    for (int again = 0; again < 6; ++again)
        ASSERT_EQ(walk(names), accounts.size());
    const uint64_t counting = readCalls();
    const uint64_t reads = readCalls();
    seekEveryName(names);
    EXPECT_EQ(readCalls() - reads, reads - counting)
        << "seeks read leaves the walks left outside the cache";
    const uint64_t held = cdx.cache().epoch();
    EXPECT_EQ(walk(names, true), accounts.size());
    EXPECT_EQ(cdx.cache().epoch(), held) << "a walk back let the leaves go";

    // Half of the name tag's room: the walks take in what the cache holds and keep it.
    cdx.cache().setLimit(nameBytes / 2);
    for (int again = 0; again < 6; ++again)
        ASSERT_EQ(walk(names), accounts.size());
    const uint64_t settled = cdx.cache().epoch();
    for (int again = 0; again < 6; ++again)
        ASSERT_EQ(walk(names), accounts.size());
    EXPECT_GT(cdx.cache().cachedBytes(), nameBytes / 4);
    EXPECT_LT(cdx.cache().epoch() - settled, cdx.cache().cachedBytes() / cdx::kPageSize)
        << "leaves left the cache for others of the same walks";
}

// Seeks into a leaf the cache did not admit keep its page for the seeks that follow into the
// same leaf. A change made between two such seeks goes through the cache and is written; the
// second seek finds the leaf as changed.
TEST_F(CdxCacheTest, ASeekAfterAChangeFindsTheLeafAsChanged) {
    const auto table = file("cuentas.dbf");
    auto code = [](int i) {
        std::string digits = std::to_string(i * 10);
        return "430" + std::string(8 - digits.size(), '0') + digits;  // room for one more digit
    };
    constexpr int kCodes = 6000;
    std::vector<std::string> codes;
    for (int i = 0; i < kCodes; ++i)
        codes.push_back(code(i));
    struct Case {
        const char* change;
        std::function<void(WorkArea&, int)> make;
        std::string key;  // sought after the change: found at record `rec`, then `gone` is not
        uint32_t rec;
        std::string gone;
    };
    const int k = 3100;
    const std::vector<Case> cases{
        {"a key renamed within the leaf",
         [&](WorkArea& w, int at) {
             ASSERT_TRUE(w.goTo(uint32_t(at + 2)));
             w.fieldPut("CUENTA", code(at) + "5");
         },
         code(k) + "5", uint32_t(k + 2), code(k + 1)},
        {"a record appended into the leaf",
         [&](WorkArea& w, int at) {
             w.append();
             w.fieldPut("CUENTA", code(at) + "3");
         },
         code(k) + "3", uint32_t(kCodes + 1), ""},
        {"the tags rebuilt", [](WorkArea& w, int) { w.reindex(); }, code(k), uint32_t(k + 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        setIndexCacheLimit(size_t(64) << 20);
        writeAccounts(table, 12, codes);
        setIndexCacheLimit(16 * 1024);
        WorkArea w;
        w.open(table, false);
        w.setOrder("CUENTA");
        for (int i = 0; i < kCodes; i += 97)  // fills the cache
            ASSERT_TRUE(w.seek(rt::Value(code(i))));
        ASSERT_TRUE(w.seek(rt::Value(code(k))));
        c.make(w, k);
        w.commit();
        // The changed leaf leaves the cache, and the cache admits nothing more: the next
        // seeks read every page outside it again.
        auto& cdx = dynamic_cast<cdx::File&>(*w.indexFile());
        cdx.releaseCache();
        cdx.cache().setLimit(1);
        ASSERT_TRUE(w.seek(rt::Value(c.key))) << c.key;
        EXPECT_EQ(w.recNo(), c.rec);
        if (!c.gone.empty()) {
            EXPECT_FALSE(w.seek(rt::Value(c.gone))) << c.gone;
        }
        for (int i = 0; i < kCodes; i += 7) {
            if (code(i) != c.gone) {
                ASSERT_TRUE(w.seek(rt::Value(code(i)))) << code(i);
            }
        }
        w.close();
        const testing::CommandResult r = testing::dbfcheck(table);
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

// A walk reads the leaves ahead of it together when they lie one after another in the file. A
// leaf among them changed and written meanwhile is read as it now is, walking either way.
TEST_F(CdxCacheTest, AWalkFindsTheLeavesAheadOfItAsChanged) {
    const auto table = file("cuentas.dbf");
    auto code = [](int i) {
        std::string digits = std::to_string(i * 10);
        return "430" + std::string(8 - digits.size(), '0') + digits;
    };
    constexpr int kCodes = 6000, kStop = 3000, kChanged = 200;  // keys past where the walk stops
    std::vector<std::string> codes;
    for (int i = 0; i < kCodes; ++i)
        codes.push_back(code(i));
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "backward");
        setIndexCacheLimit(size_t(64) << 20);
        writeAccounts(table, 12, codes);
        setIndexCacheLimit(16 * 1024);
        WorkArea w;
        w.open(table, false);
        w.reindex();  // its leaves in key order, one after another
        w.setOrder("CUENTA");
        auto at = [&] { return rt::rTrim(w.fieldGet("CUENTA").asString()); };
        auto step = [&] { w.skip(forward ? 1 : -1); };
        forward ? w.goTop() : w.goBottom();
        for (int i = 0; i < kStop; ++i)
            step();
        const std::string stoppedAt = at();
        const uint32_t stoppedRec = uint32_t(w.recNo());
        // The record whose key lies a leaf or two further on moves behind the walk: its leaf
        // loses the key and keeps its page.
        const int index = forward ? kStop + kChanged : kCodes - 1 - kStop - kChanged;
        ASSERT_TRUE(w.goTo(uint32_t(index + 1)));
        w.fieldPut("CUENTA", (forward ? "1" : "9") + code(index).substr(1));
        w.commit();
        // Whatever the cache held goes at the next step: the leaves come from the file.
        dynamic_cast<cdx::File&>(*w.indexFile()).cache().setLimit(1);
        ASSERT_TRUE(w.goTo(stoppedRec));
        ASSERT_EQ(at(), stoppedAt);
        std::vector<std::string> walked, expected;
        for (step(); forward ? !w.eof() : !w.bof(); step())
            walked.push_back(at());
        for (int i = forward ? kStop + 1 : kCodes - 2 - kStop; i >= 0 && i < kCodes;
             i += forward ? 1 : -1)
            if (i != index) expected.push_back(code(i));
        EXPECT_EQ(walked, expected);
    }
}

// A tag of codes one after another, its leaves laid out by a build; the file stays open.
class PagedLeafTest : public CdxCacheTest {
  protected:
    static std::string code(int i) {
        std::string digits = std::to_string(i * 10);
        return "430" + std::string(8 - digits.size(), '0') + digits;  // room for one more digit
    }
    static constexpr int kCodes = 6000;
    static constexpr int kLen = 12;

    IndexTag& build() {
        const auto table = file("cuentas.dbf");
        file_.reset();
        {
            auto created = createStructuralIndex(table);
            std::vector<IndexEntry> entries;
            for (int i = 0; i < kCodes; ++i)
                entries.push_back({encodeCharKey(code(i), kLen), uint32_t(i + 1)});
            created->createTag({"CUENTA", "CUENTA", "", false, 'C', kLen}, entries);
        }
        file_ = openStructuralIndex(table, false, false);
        return *file_->tags()[0];
    }
    cdx::File& cdx() { return dynamic_cast<cdx::File&>(*file_); }
    void TearDown() override {
        file_.reset();
        CdxCacheTest::TearDown();
    }

  private:
    std::unique_ptr<IndexFile> file_;
};

// A seek that comes to a leaf outside a full cache reads it on its page. Once the position has
// moved elsewhere and the cache has room again, a seek into the same leaf through the cache
// lands on the entry after the one found on the page: the page must not be stepped on from
// the key the position has moved to.
TEST_F(PagedLeafTest, ASeekThroughTheCacheIntoALeafOnceReadOnItsPageFindsItsKey) {
    IndexTag& tag = build();
    for (int k = 3000; k < 3040; ++k) {
        SCOPED_TRACE(k);
        cdx().cache().setLimit(1);
        ASSERT_EQ(tag.seek(encodeCharKey(code(k), kLen)), uint32_t(k + 1));
        ASSERT_EQ(tag.first(), 1u);
        cdx().cache().setLimit(size_t(64) << 20);
        ASSERT_EQ(tag.seek(encodeCharKey(code(k + 1), kLen)), uint32_t(k + 2));
        EXPECT_EQ(tag.current().key, encodeCharKey(code(k + 1), kLen));
    }
}

// A walk steps through the leaves the cache does not hold on their pages. A key put in before
// the position, into the same leaf, moves the position's entry on by one within a leaf whose
// page no longer holds: the walk goes on from the leaf as changed and misses nothing.
TEST_F(PagedLeafTest, AWalkOnAPageGoesOnAfterAKeyGoesInBeforeIt) {
    for (int at = 3000; at < 3020; ++at) {
        SCOPED_TRACE(at);
        IndexTag& tag = build();
        uint32_t r = tag.first();
        for (int i = 0; i < at; ++i)
            r = tag.next();
        ASSERT_EQ(r, uint32_t(at + 1));
        tag.insert(encodeCharKey(code(at - 1) + "5", kLen), 9999);
        std::vector<uint32_t> walked;
        for (r = tag.next(); r != 0; r = tag.next())
            walked.push_back(r);
        std::vector<uint32_t> expected;
        for (int i = at + 1; i < kCodes; ++i)
            expected.push_back(uint32_t(i + 1));
        EXPECT_EQ(walked, expected);
    }
}

// Seeks going up through leaves the cache does not admit go on along each page from the
// position, and from the end of a page onto the next: each finds its key whether the position
// came from a seek or a step, a key between two lands on the one after, and a seek back
// descends again.
TEST_F(PagedLeafTest, SeeksGoingUpOnPagesFindEachKey) {
    IndexTag& tag = build();
    cdx().cache().setLimit(1);
    auto key = [](const std::string& k) { return encodeCharKey(k, kLen); };
    for (const int stride : {1, 2, 5, 31, 150}) {
        SCOPED_TRACE(stride);
        for (int k = 0; k + 1 < kCodes; k += stride) {
            SCOPED_TRACE(k);
            ASSERT_EQ(tag.seek(key(code(k))), uint32_t(k + 1));
            if (k % 2) {
                ASSERT_EQ(tag.seek(key(code(k) + "5")), 0u);
                ASSERT_EQ(tag.current().key, key(code(k + 1)));
            } else {
                ASSERT_EQ(tag.next(), uint32_t(k + 2));
            }
            if (k % 11 == 0) {
                ASSERT_EQ(tag.seek(key(code(k / 2))), uint32_t(k / 2 + 1));
                ASSERT_EQ(tag.seek(key(code(k + 1))), uint32_t(k + 2));
            }
        }
        EXPECT_EQ(tag.seek(key(code(kCodes - 1) + "5")), 0u);
    }
}

// Counting along the leaves of a tag larger than the cache reads the leaves it lacks outside the
// cache once the cache is full: it stays within its limit all along.
TEST_F(CdxCacheTest, CountingThroughATagLargerThanTheCacheKeepsWithinIt) {
    constexpr size_t kLimit = 16 * 1024;
    const auto table = file("cuentas.dbf");
    const std::vector<std::string> drawn = randomAccounts(23, 6000);
    writeAccounts(table, 30, drawn);
    const std::vector<std::string> sorted = [&] {
        std::vector<std::string> v(drawn);
        std::sort(v.begin(), v.end());
        return v;
    }();
    setIndexCacheLimit(kLimit);
    WorkArea w;
    w.open(table, false);
    w.setOrder("CUENTA");
    auto& cdx = dynamic_cast<cdx::File&>(*w.indexFile());
    auto at = [&] { return rt::rTrim(w.fieldGet("CUENTA").asString()); };
    ASSERT_TRUE(w.seek(rt::Value(sorted[4000])));
    EXPECT_EQ(w.keyCount(), sorted.size());
    EXPECT_EQ(w.keyNo(), 4001u);
    EXPECT_LE(cdx.cache().cachedBytes(), kLimit + 1024);
    for (const uint64_t n : {uint64_t(1), uint64_t(2999), uint64_t(6000)}) {
        ASSERT_TRUE(w.gotoKeyNo(n));
        EXPECT_EQ(at(), sorted[n - 1]);
        EXPECT_LE(cdx.cache().cachedBytes(), kLimit + 4096);
    }
}

// Appended keys wait to go into the tree together; every read finds them, and a record changed
// while its key waits leaves no trace of the old key.
TEST_F(CdxCacheTest, KeysWaitingToGoInAreReadAndChangedLikeTheOthers) {
    setIndexCacheLimit(64 * 1024);
    const auto table = file("clientes.dbf");
    WorkArea::create(table, {{"NOMBRE", 'C', 24, 0}});
    std::mt19937 rng(13);
    std::vector<std::string> names{""};  // by record number: the key the tag must hold
    auto randomName = [&](bool blank) {
        std::string n = blank ? "" : "CLIENTE " + std::to_string(rng() % 100000);
        n.resize(24, ' ');
        return n;
    };
    WorkArea w;
    w.open(table, false);
    w.createOrder("NOMBRE", "UPPER(NOMBRE)");
    for (uint32_t r = 1; r <= 3000; ++r) {
        w.append();
        names.push_back(randomName(false));
        w.fieldPut("NOMBRE", names[r]);
        if (r % 7 == 0) {  // another record changes
            const uint32_t other = 1 + rng() % r;
            ASSERT_TRUE(w.goTo(other));
            names[other] = randomName(rng() % 4 == 0);
            w.fieldPut("NOMBRE", names[other]);
        }
        if (r % 11 == 0) {  // and a name is sought
            const std::string& name = names[1 + rng() % r];
            ASSERT_TRUE(w.seek(rt::Value(name))) << name;
            EXPECT_EQ(w.fieldGet("NOMBRE").asString(), name);
        }
    }
    std::vector<std::pair<std::string, uint32_t>> expected, walked;
    for (uint32_t r = 1; r < names.size(); ++r)
        expected.emplace_back(names[r], r);
    std::sort(expected.begin(), expected.end());
    for (w.goTop(); !w.eof(); w.skip())
        walked.emplace_back(w.fieldGet("NOMBRE").asString(), w.recNo());
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(w.keyCount(), expected.size());
    w.close();
    const testing::CommandResult r = testing::dbfcheck(table);
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(CdxCacheTest, ReindexWritesACompactFileAndKeepsTheOrder) {
    const auto table = file("clientes.dbf");
    WorkArea::create(table, {{"NOMBRE", 'C', 40, 0}, {"NUMERO", 'N', 8, 0}});
    std::mt19937 rng(9);
    WorkArea w;
    w.open(table, false);
    w.createOrder("NUMERO", "NUMERO");
    w.createOrder("NOMBRE", "UPPER(NOMBRE)");
    for (int i = 1; i <= 20000; ++i) {
        w.append();
        w.fieldPut("NOMBRE", "Cliente " + std::to_string(rng() % 1000000));
        w.fieldPut("NUMERO", double(i));
    }
    w.commit();
    const auto grown = std::filesystem::file_size(file("clientes.cdx"));
    w.reindex();
    EXPECT_EQ(w.orderName(w.indexOrd()), "NOMBRE");
    // Keys appended in random order go into the tree in key order, filling its leaves about
    // as a rebuild does.
    const auto rebuilt = std::filesystem::file_size(file("clientes.cdx"));
    EXPECT_LE(rebuilt, grown);
    EXPECT_LT(grown, rebuilt * 11 / 10);
    EXPECT_FALSE(std::filesystem::exists(file("clientes.cdx.new")));
    std::string prev;
    int n = 0;
    for (w.goTop(); !w.eof(); w.skip(), ++n) {
        std::string name = rt::Value(w.fieldGet("NOMBRE")).asString();
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        ASSERT_LE(prev, name);
        prev = name;
    }
    EXPECT_EQ(n, 20000);
    w.close();
    const testing::CommandResult r = testing::dbfcheck(table);
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
}  // namespace dbf
