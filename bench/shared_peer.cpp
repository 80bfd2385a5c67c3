// One side of bench/shared_peers.sh: this engine's processes on a table that Harbour's DBFCDX
// processes (bench/peers/shared.prg) share at the same moment, and the check of what they left.
//   shared_peer create TABLE RECORDS         the table, its counters and RECORDS filler rows
//   shared_peer work TABLE WRITER OPS MIX [exclusive]
//   shared_peer read TABLE STOPFILE          seeks the counters until STOPFILE exists
//   shared_peer check TABLE APPENDS INCREMENTS
// MIX "office": append, locked increment, rename, seek; "speed": append, increment, two seeks.
// A worker's last line: "appends increments renames seeks missed milliseconds"; the check's
// lines name each fault and end with "check ok" or "check FAILED".
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"

namespace {

constexpr int kCounters = 8;
constexpr uint32_t kWriterBase = 1000000;  // a writer's IDs: writer * kWriterBase + its count

// The generator bench/peers/shared.prg uses too, so both sides do the same work.
struct Lcg {
    uint64_t x;
    uint32_t next(uint32_t n) {
        x = (x * 1103515245 + 12345) % 2147483648u;
        return uint32_t(x % n);
    }
};

std::string nameOf(uint32_t id, int version) {
    const char letter = char('A' + (id * 7 + uint32_t(version) * 13) % 26);
    return std::string(1, letter) + " " + std::to_string(id) + " V" + std::to_string(version);
}

std::string memoOf(uint32_t id, const std::string& name) {
    return "ID " + std::to_string(id) + " NAME " + name + " " +
           std::string((id * 37 + name.size() * 11) % 600, '.');
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

void put(dbf::WorkArea& w, uint32_t id, const std::string& name) {
    w.fieldPut("ID", rt::Value(double(id)));
    w.fieldPut("NAME", rt::Value(name));
    w.fieldPut("NOTES", rt::Value(memoOf(id, name)));
}

int create(const std::filesystem::path& table, int filler) {
    std::filesystem::path cdx = table;
    std::filesystem::remove(cdx.replace_extension(".CDX"));
    dbf::WorkArea::create(
        table,
        {{"ID", 'N', 10, 0}, {"NAME", 'C', 24, 0}, {"CNT", 'N', 10, 0}, {"NOTES", 'M', 10, 0}});
    dbf::WorkArea w;
    w.open(table, false);
    for (uint32_t i = 1; i <= uint32_t(kCounters + filler); ++i) {
        w.append();
        put(w, i, i <= kCounters ? "COUNTER " + std::to_string(i) : nameOf(i, 0));
        w.fieldPut("CNT", rt::Value(0.0));
    }
    w.createOrder("ID", "ID");
    w.createOrder("NAME", "NAME");
    w.createOrder("CNT", "CNT");
    w.close();
    return 0;
}

bool tryLock(dbf::WorkArea& w) {
    for (int i = 0; i < 1000000; ++i) {
        if (w.rlock()) return true;
        if (i > 100) usleep(50);
    }
    return false;
}

int work(const std::filesystem::path& table, int writer, int ops, bool office, bool exclusive) {
    const auto start = std::chrono::steady_clock::now();
    dbf::WorkArea w;
    w.open(table, !exclusive);
    Lcg rng{uint64_t(writer) * 7919 + 1};
    std::vector<std::pair<uint32_t, std::string>> own;  // record number, current name
    int appends = 0, increments = 0, renames = 0, seeks = 0, missed = 0;
    const auto seekOwn = [&] {
        if (own.empty()) return;
        const uint32_t i = rng.next(uint32_t(own.size()));
        const uint32_t id = uint32_t(writer) * kWriterBase + i + 1;
        w.setOrder("ID");
        const bool byId = w.seek(rt::Value(double(id))) && uint32_t(w.recNo()) == own[i].first;
        w.setOrder("NAME");
        const bool byName =
            w.seek(rt::Value(own[i].second)) && uint32_t(w.fieldGet("ID").asNumber()) == id;
        seeks += 2;
        missed += !byId + !byName;
    };
    for (int op = 0; op < ops; ++op) {
        switch (op % 4) {
            case 0: {
                const uint32_t id = uint32_t(writer) * kWriterBase + uint32_t(own.size()) + 1;
                for (;;) {
                    try {
                        w.append();
                        break;
                    } catch (const rt::RuntimeError&) {
                        usleep(100);  // another held the new record or the file a moment
                    }
                }
                const std::string name = nameOf(id, 0);
                put(w, id, name);
                w.fieldPut("CNT", rt::Value(0.0));
                w.commit();
                w.unlock();
                own.emplace_back(uint32_t(w.recNo()), name);
                ++appends;
                break;
            }
            case 1:
                w.goTo(1 + rng.next(kCounters));
                if (!tryLock(w)) return 3;
                w.fieldPut("CNT", rt::Value(w.fieldGet("CNT").asNumber() + 1));
                w.commit();
                w.unlock();
                ++increments;
                break;
            case 2:
                if (office && !own.empty()) {
                    const uint32_t i = rng.next(uint32_t(own.size()));
                    const uint32_t id = uint32_t(writer) * kWriterBase + i + 1;
                    w.goTo(own[i].first);
                    if (!tryLock(w)) return 3;
                    const std::string name = nameOf(id, op);
                    put(w, id, name);
                    w.commit();
                    w.unlock();
                    own[i].second = name;
                    ++renames;
                    break;
                }
                seekOwn();
                break;
            default:
                seekOwn();
        }
    }
    w.close();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::printf("%d %d %d %d %d %lld\n", appends, increments, renames, seeks, missed,
                static_cast<long long>(ms));
    return missed == 0 ? 0 : 4;
}

// A reader opened shared and read-only while the others write: the counters stay in reach, and
// so does each record another appended since (its ID, once written, never changes).
int read(const std::filesystem::path& table, const std::filesystem::path& stop) {
    dbf::WorkArea w;
    w.open(table, true, true);
    Lcg rng{12345};
    int seeks = 0, missed = 0;
    while (!std::filesystem::exists(stop)) {
        for (uint32_t id = 1; id <= kCounters; ++id) {
            w.setOrder("ID");
            missed += !w.seek(rt::Value(double(id)));
            w.setOrder("NAME");
            missed += !w.seek(rt::Value("COUNTER " + std::to_string(id)));
            seeks += 2;
        }
        const uint32_t count = w.lastRec();
        w.goTo(count - rng.next(std::min<uint32_t>(count, 200)));
        // Harbour writes a record before its keys: its keys may come a moment later.
        if (const double id = w.fieldGet("ID").asNumber(); id > 0) {
            const auto rec = w.recNo();
            w.setOrder("ID");
            int tries = 0;
            while (!(w.seek(rt::Value(id)) && w.recNo() == rec) && ++tries < 200)
                usleep(1000);
            missed += tries == 200;
            ++seeks;
        }
    }
    std::printf("%d %d %d %d %d 0\n", 0, 0, 0, seeks, missed);
    return missed == 0 ? 0 : 4;
}

int check(const std::filesystem::path& table, uint32_t appends, long long increments) {
    rt::settings().deleted = false;
    dbf::WorkArea w;
    w.open(table, false, true);
    int faults = 0;
    const auto fault = [&](const std::string& what) {
        if (++faults <= 20) std::printf("%s\n", what.c_str());
    };
    const uint32_t filler = w.lastRec() - kCounters - appends;
    std::printf("records %u (appended %u)\n", w.lastRec(), appends);
    struct Row {
        double id;
        std::string name;
        double cnt;
        uint32_t rec;
    };
    std::vector<Row> rows;
    long long sum = 0;
    w.setOrder(0);
    for (w.goTop(); !w.eof(); w.skip()) {
        const Row r{w.fieldGet("ID").asNumber(), w.fieldGet("NAME").asString(),
                    w.fieldGet("CNT").asNumber(), uint32_t(w.recNo())};
        const std::string notes = w.fieldGet("NOTES").asString();
        const std::string want = memoOf(uint32_t(r.id), trimmed(r.name));
        if (notes != want)
            fault("record " + std::to_string(r.rec) + ": memo \"" + notes.substr(0, 40) +
                  "\" for " + trimmed(r.name));
        if (r.rec > kCounters && r.cnt != 0) fault("record " + std::to_string(r.rec) + " counted");
        sum += (long long)r.cnt;
        rows.push_back(r);
    }
    if (int64_t(rows.size()) != int64_t(kCounters) + filler + appends || filler > 1000000)
        fault("records: " + std::to_string(rows.size()));
    if (sum != increments)
        fault("counters " + std::to_string(sum) + ", increments " + std::to_string(increments));
    using Key = std::tuple<std::string, double, uint32_t>;
    const auto tagCheck = [&](const char* tag, auto keyOf) {
        std::vector<Key> keys;
        for (const Row& r : rows)
            keys.push_back(keyOf(r));
        std::sort(keys.begin(), keys.end());
        std::vector<uint32_t> want, got;
        for (const Key& k : keys)
            want.push_back(std::get<2>(k));
        w.setOrder(std::string_view(tag));
        for (w.goTop(); !w.eof(); w.skip())
            got.push_back(uint32_t(w.recNo()));
        if (got != want)
            fault(std::string("tag ") + tag + ": " + std::to_string(got.size()) + " keys of " +
                  std::to_string(want.size()) + ", not in the records' order");
    };
    tagCheck("ID", [](const Row& r) { return Key{"", r.id, r.rec}; });
    tagCheck("NAME", [](const Row& r) { return Key{r.name, 0, r.rec}; });
    tagCheck("CNT", [](const Row& r) { return Key{"", r.cnt, r.rec}; });
    std::printf("check %s\n", faults == 0 ? "ok" : "FAILED");
    return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() == 3 && a[0] == "create") return create(a[1], std::atoi(a[2].c_str()));
        if (a.size() >= 5 && a[0] == "work")
            return work(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()), a[4] == "office",
                        a.size() > 5 && a[5] == "exclusive");
        if (a.size() == 3 && a[0] == "read") return read(a[1], a[2]);
        if (a.size() == 4 && a[0] == "check")
            return check(a[1], uint32_t(std::atol(a[2].c_str())), std::atoll(a[3].c_str()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shared_peer: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: shared_peer create|work|read|check TABLE ... (see the source)\n");
    return 2;
}
