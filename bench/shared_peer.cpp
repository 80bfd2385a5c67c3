// One side of bench/shared_peers.sh: this engine's processes on a table that Harbour's DBFCDX
// processes (bench/peers/shared.prg) share at the same moment, and the check of what they left.
//   shared_peer create TABLE RECORDS [plain]  the table, its counters and RECORDS filler rows;
//                                              "plain": no index at all
//   shared_peer work TABLE WRITER OPS MIX [exclusive|steps|stable]
//   shared_peer read TABLE STOPFILE           seeks the counters until STOPFILE exists
//   shared_peer check TABLE APPENDS INCREMENTS [ENGINE:WRITER:STEPS ...]
//   shared_peer memos TABLE WRITER WRITERS OPS  rewrites the memos of its share of the records
//   shared_peer memoread TABLE STOPFILE      reads records and their memos until STOPFILE exists
//   shared_peer walkwork TABLE WRITER WRITERS OPS  renames, deletes and recalls its share of the
//                                              records, and appends
//   shared_peer walk TABLE STOPFILE          walks the name tag, deleted hidden, until STOPFILE
//   shared_peer hold TABLE flock|shared|exclusive STOPFILE  opens the table shared holding its
//                                              file lock, shared, or exclusive; "held", then waits
//   shared_peer try TABLE refused|granted|exclusive  RLOCK, a change, a memo, APPEND, FLOCK and
//                                              an exclusive open, each refused or each granted;
//                                              or an exclusive open alone, refused
//   shared_peer seek TABLE STOPFILE [stable]  seeks names the records had, deleted hidden, until
//                                              STOPFILE
// MIX "office": append, locked increment, rename, seek; "speed": append, increment, two seeks.
// Without an index a seek is a read of the record by number. "steps": a line "step N" once
// each step is written, so a writer killed halfway tells how far it came. A worker's last
// line: "appends increments renames seeks missed milliseconds"; a reader's miss of a record
// another appended names its ID ("missed ID"). The check takes the survivors' appends and
// increments and each writer killed with the steps it reported; its lines name each fault and
// end with "check ok" or "check FAILED".
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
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

int create(const std::filesystem::path& table, int filler, bool indexed) {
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
    if (indexed) {
        w.createOrder("ID", "ID");
        w.createOrder("NAME", "NAME");
        w.createOrder("CNT", "CNT");
    }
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

int work(const std::filesystem::path& table, int writer, int ops, bool office, bool exclusive,
         bool steps, bool stable) {
    const auto start = std::chrono::steady_clock::now();
    dbf::WorkArea w;
    w.open(table, !exclusive);
    if (stable) w.setConcurrency(dbf::Concurrency::Stable);
    const bool indexed = w.orderCount() > 0;
    Lcg rng{uint64_t(writer) * 7919 + 1};
    std::vector<std::pair<uint32_t, std::string>> own;  // record number, current name
    int appends = 0, increments = 0, renames = 0, seeks = 0, missed = 0;
    const auto seekOwn = [&] {
        if (own.empty()) return;
        const uint32_t i = rng.next(uint32_t(own.size()));
        const uint32_t id = uint32_t(writer) * kWriterBase + i + 1;
        if (!indexed) {
            w.goTo(own[i].first);
            missed += !(uint32_t(w.fieldGet("ID").asNumber()) == id &&
                        trimmed(w.fieldGet("NAME").asString()) == own[i].second &&
                        w.fieldGet("NOTES").asString() == memoOf(id, own[i].second));
            ++seeks;
            return;
        }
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
                if (stable) {
                    // Standing on the record locks it; another holding it a moment leaves it
                    // unlocked, and the move is made again.
                    const uint32_t c = 1 + rng.next(kCounters);
                    w.goTo(c);
                    for (int i = 0; !w.isLocked(c); ++i) {
                        if (i > 1000000) return 3;
                        if (i > 100) usleep(50);
                        w.goTo(c);
                    }
                } else {
                    w.goTo(1 + rng.next(kCounters));
                    if (!tryLock(w)) return 3;
                }
                w.fieldPut("CNT", rt::Value(w.fieldGet("CNT").asNumber() + 1));
                w.commit();
                if (!stable) w.unlock();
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
        if (steps) {
            std::printf("step %d\n", op + 1);
            std::fflush(stdout);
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
// so does each record another appended since (its ID, once written, never changes). Without an
// index the records are read by number, and a record's memo must be its own.
int read(const std::filesystem::path& table, const std::filesystem::path& stop) {
    dbf::WorkArea w;
    w.open(table, true, true);
    const bool indexed = w.orderCount() > 0;
    Lcg rng{12345};
    int seeks = 0, missed = 0;
    while (!std::filesystem::exists(stop)) {
        for (uint32_t id = 1; id <= kCounters; ++id) {
            const std::string name = "COUNTER " + std::to_string(id);
            if (!indexed) {
                w.goTo(id);
                missed += !(uint32_t(w.fieldGet("ID").asNumber()) == id &&
                            trimmed(w.fieldGet("NAME").asString()) == name);
                ++seeks;
                continue;
            }
            w.setOrder("ID");
            missed += !w.seek(rt::Value(double(id)));
            w.setOrder("NAME");
            missed += !w.seek(rt::Value(name));
            seeks += 2;
        }
        const uint32_t count = w.lastRec();
        const uint32_t rec = count - rng.next(std::min<uint32_t>(count, 200));
        w.goTo(rec);
        const double id = w.fieldGet("ID").asNumber();
        if (id <= 0) continue;
        // Harbour writes a record before its keys: its keys may come a moment later. A reader
        // that takes no lock may read a record between its memo's write and its own.
        const auto found = [&] {
            if (indexed) {
                w.setOrder("ID");
                return w.seek(rt::Value(id)) && uint32_t(w.recNo()) == rec;
            }
            w.goTo(rec);
            return w.fieldGet("NOTES").asString() ==
                   memoOf(uint32_t(id), trimmed(w.fieldGet("NAME").asString()));
        };
        int tries = 0;
        while (!found() && ++tries < 200)
            usleep(1000);
        if (tries == 200) {
            ++missed;
            std::printf("missed %.0f\n", id);
        }
        ++seeks;
    }
    std::printf("%d %d %d %d %d 0\n", 0, 0, 0, seeks, missed);
    return missed == 0 ? 0 : 4;
}

// The walks: the filler's records of odd ID (and the counters) keep their names for good; those of
// even ID are the writers', record r writer (r / 2) % WRITERS + 1's.
bool stableRecord(uint32_t id) {
    return id % 2 == 1 || (id >= 1 && id <= kCounters);
}

// A writer of the walks: each step locks one of its records and gives it a new name and memo,
// deletes it or recalls it; every eighth step appends a record of its own instead.
int walkWork(const std::filesystem::path& table, int writer, int writers, int ops) {
    dbf::WorkArea w;
    w.open(table, true);
    Lcg rng{uint64_t(writer) * 7919 + 1};
    std::vector<uint32_t> own;  // of the filler, whose IDs are their numbers
    for (uint32_t r = kCounters + 1; w.goTo(r) && uint32_t(w.fieldGet("ID").asNumber()) == r; ++r)
        if (!stableRecord(r) && (r / 2) % uint32_t(writers) + 1 == uint32_t(writer))
            own.push_back(r);
    int appends = 0, renames = 0;
    for (int op = 0; op < ops; ++op) {
        if (op % 8 == 7) {
            const uint32_t id = uint32_t(writer) * kWriterBase + uint32_t(appends) + 1;
            for (;;) {
                try {
                    w.append();
                    break;
                } catch (const rt::RuntimeError&) {
                    usleep(100);
                }
            }
            put(w, id, nameOf(id, 0));
            w.fieldPut("CNT", rt::Value(0.0));
            ++appends;
        } else {
            const uint32_t rec = own[rng.next(uint32_t(own.size()))];
            w.goTo(rec);
            if (!tryLock(w)) return 3;
            const uint32_t what = rng.next(3);  // a rename, a delete or a recall
            if (what == 1) {
                w.deleteRecord();
            } else if (what == 2) {
                w.recall();
            } else {
                put(w, rec, nameOf(rec, op + 1));
                ++renames;
            }
        }
        w.commit();
        w.unlock();
    }
    w.close();
    std::printf("%d 0 %d 0 0 0\n", appends, renames);
    return 0;
}

// A walker opened shared and read-only, deleted records hidden: walks the name tag from end to
// end, forward and back in turn, until STOPFILE exists. Each walk must meet every record whose
// name stays once, in the order of their names. A line "ready" once it knows that order; its
// last line: "walks bad"; each bad walk also on a line.
int walkRead(const std::filesystem::path& table, const std::filesystem::path& stop) {
    rt::settings().deleted = true;
    dbf::WorkArea w;
    w.open(table, true, true);
    w.setOrder("NAME");
    std::vector<std::pair<std::string, uint32_t>> want;  // the stable records in name order
    rt::settings().deleted = false;
    for (w.goTop(); !w.eof(); w.skip()) {
        const auto id = uint32_t(w.fieldGet("ID").asNumber());
        if (id < kWriterBase && stableRecord(id))
            want.emplace_back(w.fieldGet("NAME").asString(), uint32_t(w.recNo()));
    }
    rt::settings().deleted = true;
    std::printf("ready\n");
    std::fflush(stdout);
    long walks = 0, bad = 0;
    for (bool forward = true; !std::filesystem::exists(stop); forward = !forward) {
        std::vector<std::pair<std::string, uint32_t>> met;
        long steps = 0;
        for (forward ? w.goTop() : w.goBottom(); !w.eof() && !w.bof(); w.skip(forward ? 1 : -1)) {
            ++steps;
            const auto id = uint32_t(w.fieldGet("ID").asNumber());
            if (w.deleted()) {
                std::printf("walk %ld: record %ld deleted\n", walks, long(w.recNo()));
                ++bad;
            }
            if (id < kWriterBase && stableRecord(id))
                met.emplace_back(w.fieldGet("NAME").asString(), uint32_t(w.recNo()));
        }
        if (!forward) std::reverse(met.begin(), met.end());
        if (met != want) {
            const auto at = std::mismatch(met.begin(), met.end(), want.begin(), want.end());
            const auto rec = [](auto i, auto end) {
                return i == end ? std::string("none") : "record " + std::to_string(i->second);
            };
            if (++bad <= 10)
                std::printf("walk %ld %s: %zu stable records of %zu; in place %ld %s, want %s\n",
                            walks, forward ? "forward" : "backward", met.size(), want.size(),
                            long(at.first - met.begin()) + 1, rec(at.first, met.end()).c_str(),
                            rec(at.second, want.end()).c_str());
        }
        ++walks;
    }
    std::printf("%ld %ld\n", walks, bad);
    return bad == 0 ? 0 : 4;
}

// A seeker opened shared and read-only, deleted records hidden, beside the walks' writers: reads
// the name of a record of the filler's at random, then seeks a name read a little earlier
// (another may be renaming or deleting that record meanwhile), until STOPFILE exists. A record
// found must hold the name sought, and not be deleted. Its last line: "seeks found bad"; each bad
// seek also on a line. A line "ready" once it has the table open.
int seekRead(const std::filesystem::path& table, const std::filesystem::path& stop, bool stable) {
    rt::settings().deleted = true;
    dbf::WorkArea w;
    w.open(table, true, !stable);
    if (stable) w.setConcurrency(dbf::Concurrency::Stable);
    w.setOrder("NAME");
    const auto records = uint32_t(w.lastRec());
    // Not the Lcg: the low bits it gives repeat within a few draws, and the picks would keep to
    // records of one parity (those nobody renames) for a whole run.
    std::mt19937 rng{uint32_t(getpid())};
    const auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
    std::array<std::string, 16> recent;
    long seeks = 0, found = 0, bad = 0;
    std::printf("ready\n");
    std::fflush(stdout);
    while (seeks % 256 != 0 || !std::filesystem::exists(stop)) {
        w.goTo(kCounters + 1 + pick(records - kCounters));
        recent[size_t(seeks) % recent.size()] = trimmed(w.fieldGet("NAME").asString());
        const std::string& name = recent[pick(uint32_t(recent.size()))];
        ++seeks;
        if (name.empty() || !w.seek(rt::Value(name))) continue;
        ++found;
        const std::string now = trimmed(w.fieldGet("NAME").asString());
        if (now != name || w.deleted()) {
            if (++bad <= 10)
                std::printf("seek %s: record %ld holds %s%s\n", name.c_str(), long(w.recNo()),
                            now.c_str(), w.deleted() ? ", deleted" : "");
        }
    }
    std::printf("%ld %ld %ld\n", seeks, found, bad);
    return bad == 0 ? 0 : 4;
}

// What a reader found in a record's memo, against the record's ID and name as it read them.
// Without a lock the two may come from versions of the record a moment apart, and a memo
// rewritten to nothing reads blank; another record's text or one not whole is a fault.
enum class MemoSeen { Own, OtherVersion, Blank, Crossed, Torn };

MemoSeen judgeMemo(uint32_t id, const std::string& name, const std::string& notes) {
    if (notes == memoOf(id, name)) return MemoSeen::Own;
    if (notes.empty()) return MemoSeen::Blank;
    unsigned its = 0, nameId = 0, version = 0;
    char letter = 0;
    int end = 0;
    if (std::sscanf(notes.c_str(), "ID %u NAME %c %u V%u%n", &its, &letter, &nameId, &version,
                    &end) == 4) {
        const size_t from = notes.find("NAME ") + 5;
        if (notes == memoOf(its, notes.substr(from, size_t(end) - from)))
            return its == id ? MemoSeen::OtherVersion : MemoSeen::Crossed;
    }
    return MemoSeen::Torn;
}

// A writer of memos: each step locks one of its share of the records (those whose number
// leaves WRITER - 1 over WRITERS) and gives it a new name and memo, every eighth step an empty
// memo, which a last pass fills. The memos' lengths differ from record to record, so an engine that
// reuses the blocks a memo leaves gives them to other records.
int memoWork(const std::filesystem::path& table, int writer, int writers, int ops) {
    dbf::WorkArea w;
    w.open(table, true);
    Lcg rng{uint64_t(writer) * 7919 + 1};
    const uint32_t share = w.lastRec() / uint32_t(writers);
    for (int op = 0; op < ops; ++op) {
        const uint32_t rec = rng.next(share) * uint32_t(writers) + uint32_t(writer);
        w.goTo(rec);
        if (!tryLock(w)) return 3;
        const auto id = uint32_t(w.fieldGet("ID").asNumber());
        const std::string name = nameOf(id, op + 1);
        w.fieldPut("NAME", rt::Value(name));
        w.fieldPut("NOTES", rt::Value(op % 8 == 7 ? std::string() : memoOf(id, name)));
        w.commit();
        w.unlock();
    }
    // The memos left empty get theirs again, so that each record ends with its own.
    for (uint32_t rec = uint32_t(writer); rec <= share * uint32_t(writers);
         rec += uint32_t(writers)) {
        w.goTo(rec);
        if (!w.fieldGet("NOTES").asString().empty()) continue;
        if (!tryLock(w)) return 3;
        w.fieldPut("NOTES", rt::Value(memoOf(uint32_t(w.fieldGet("ID").asNumber()),
                                             trimmed(w.fieldGet("NAME").asString()))));
        w.commit();
        w.unlock();
    }
    std::printf("0 0 %d 0 0 0\n", ops);
    return 0;
}

// A reader opened shared and read-only reading records at random, each one's ID, name and memo.
// Its last line: "reads own other-version blank crossed torn"; each fault also on a line.
int memoRead(const std::filesystem::path& table, const std::filesystem::path& stop) {
    dbf::WorkArea w;
    w.open(table, true, true);
    Lcg rng{4242};
    std::array<long, 5> seen{};
    long reads = 0;
    while (!std::filesystem::exists(stop)) {
        for (int i = 0; i < 100; ++i) {
            w.goTo(1 + rng.next(w.lastRec()));
            const auto id = uint32_t(w.fieldGet("ID").asNumber());
            const std::string name = trimmed(w.fieldGet("NAME").asString());
            const std::string notes = w.fieldGet("NOTES").asString();
            const MemoSeen s = judgeMemo(id, name, notes);
            ++seen[size_t(s)];
            ++reads;
            if (s >= MemoSeen::Crossed && seen[size_t(s)] <= 10)
                std::printf("%s: record %ld ID %u %s: \"%s\"\n",
                            s == MemoSeen::Crossed ? "crossed" : "torn", long(w.recNo()), id,
                            name.c_str(), notes.substr(0, 40).c_str());
        }
    }
    std::printf("%ld %ld %ld %ld %ld %ld\n", reads, seen[0], seen[1], seen[2], seen[3], seen[4]);
    return seen[3] + seen[4] == 0 ? 0 : 4;
}

// The steps of a writer's work before step `steps`, and the record its step `steps` changes.
struct Progress {
    uint32_t appends = 0, increments = 0;
    uint32_t target = 0;  // the ID of the record step `steps` changes (a counter's, an own's)
};

Progress progressOf(int writer, int steps) {
    Progress p;
    Lcg rng{uint64_t(writer) * 7919 + 1};
    const auto own = [&](uint32_t n) { return uint32_t(writer) * kWriterBase + n; };
    for (int op = 0; op <= steps; ++op) {
        p.target = 0;
        switch (op % 4) {
            case 0:
                p.target = own(p.appends + 1);
                if (op < steps) ++p.appends;
                break;
            case 1:
                p.target = 1 + rng.next(kCounters);
                if (op < steps) ++p.increments;
                break;
            default:
                // A rename (office mix, step 2) or a seek draws one of the writer's own.
                if (p.appends > 0) {
                    const uint32_t i = rng.next(p.appends);
                    if (op % 4 == 2) p.target = own(i + 1);
                }
        }
    }
    return p;
}

// A writer killed after reporting `steps` steps: it wrote those, and perhaps (in part) the next.
struct Killed {
    bool harbour;
    int writer;
    int steps;
};

int check(const std::filesystem::path& table, uint32_t appends, long long increments,
          const std::vector<Killed>& killed) {
    rt::settings().deleted = false;
    // The next program to open the table to write gives an append of ours killed last, its
    // record left blank, its keys, as any user's program of ours would.
    if (!killed.empty()) dbf::WorkArea().open(table, true);
    dbf::WorkArea w;
    w.open(table, false, true);
    int faults = 0;
    const auto fault = [&](const std::string& what) {
        if (++faults <= 20) std::printf("%s\n", what.c_str());
    };
    struct Row {
        double id;
        std::string name;
        double cnt;
        uint32_t rec;
    };
    std::vector<Row> rows;
    std::map<uint32_t, std::vector<uint32_t>> byWriter;  // a writer's own numbers, as found
    std::map<uint32_t, uint32_t> recOfId;
    uint32_t blanks = 0, filler = 0;
    long long sum = 0;
    w.setOrder(0);
    for (w.goTop(); !w.eof(); w.skip()) {
        const Row r{w.fieldGet("ID").asNumber(), trimmed(w.fieldGet("NAME").asString()),
                    w.fieldGet("CNT").asNumber(), uint32_t(w.recNo())};
        const std::string notes = w.fieldGet("NOTES").asString();
        const auto id = uint32_t(r.id);
        // An append cut short by a kill stands blank, with a blank memo.
        const bool blank = id == 0 && r.name.empty();
        const std::string want = blank ? "" : memoOf(id, r.name);
        if (notes != want)
            fault("record " + std::to_string(r.rec) + ": memo \"" + notes.substr(0, 40) +
                  "\" for " + r.name);
        if (r.rec > kCounters && r.cnt != 0) fault("record " + std::to_string(r.rec) + " counted");
        if (blank) {
            ++blanks;
        } else if (id < kWriterBase) {
            // The counters and the filler come first, each at its own number.
            if (id != r.rec || r.rec != filler + 1)
                fault("record " + std::to_string(r.rec) + " has ID " + std::to_string(id));
            ++filler;
        } else {
            byWriter[id / kWriterBase].push_back(id % kWriterBase);
        }
        if (!recOfId.emplace(id, r.rec).second && !blank)
            fault("ID " + std::to_string(id) + " twice");
        sum += (long long)r.cnt;
        rows.push_back(r);
    }
    filler -= std::min<uint32_t>(filler, kCounters);
    // Each writer appended its own numbers 1, 2, 3... in turn.
    uint32_t survivors = 0;
    for (auto& [writer, numbers] : byWriter) {
        std::sort(numbers.begin(), numbers.end());
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] != i + 1) {
                fault("writer " + std::to_string(writer) + ": record number " +
                      std::to_string(numbers[i]) + " in place " + std::to_string(i + 1));
                break;
            }
        if (std::none_of(killed.begin(), killed.end(),
                         [&](const Killed& k) { return uint32_t(k.writer) == writer; }))
            survivors += uint32_t(numbers.size());
    }
    std::printf("records %zu (filler %u, appended by survivors %u, blank %u)\n", rows.size(),
                filler, survivors, blanks);
    if (survivors != appends)
        fault("survivors' records " + std::to_string(survivors) + ", appends " +
              std::to_string(appends));
    // A killed writer's step in flight may or may not have landed; the records it changes are
    // named and left out of the tags' comparison. Harbour writes a record before its keys (and
    // a new one blank, keys to come at its commit), so a kill between the two leaves them
    // behind. Ours saves its record and pages beside the index before it writes them, and the
    // next lock of ours writes them again; but a Harbour writer that takes the lock first goes
    // on over a record with its keys in some tags and not others. A blank record
    // of ours is given no leave, for the next append or open of ours mends it, but it cannot
    // be told from Harbour's when both were appending.
    // A blank record of ours is mended by an append of ours at most 16 records after it (each
    // looks that far back), or by the open to write above when it is among the last 16; past
    // that, with only Harbour's appends after it, it stays blank and in no tag. OUR_WRITERS
    // names our writers (by default all are ours).
    std::set<uint32_t> ours;
    std::istringstream names(std::getenv("OUR_WRITERS") ? std::getenv("OUR_WRITERS") : "");
    for (uint32_t w; names >> w;)
        ours.insert(w);
    const auto withinMend = [&](uint32_t rec) {
        constexpr uint32_t kReach = 16;
        if (rows.size() < rec + kReach) return true;
        for (uint32_t q = rec + 1; q <= rec + kReach; ++q) {
            const auto writer = uint32_t(rows[q - 1].id) / 1000000;
            if (writer > 0 && (ours.empty() || ours.count(writer))) return true;
        }
        return false;
    };
    long long least = increments, most = increments;
    uint32_t mayBeBlank = 0;
    std::vector<uint32_t> unfinished;  // record numbers
    for (const Killed& k : killed) {
        const Progress p = progressOf(k.writer, k.steps);
        const size_t found = byWriter[uint32_t(k.writer)].size();
        const bool appending = k.steps % 4 == 0;
        if (found != p.appends && !(appending && found == p.appends + 1))
            fault("killed writer " + std::to_string(k.writer) + " after " +
                  std::to_string(k.steps) + " steps: " + std::to_string(found) +
                  " records, reported " + std::to_string(p.appends));
        least += p.increments;
        most += p.increments + (k.steps % 4 == 1);
        mayBeBlank += appending;
        std::printf("killed %s writer %d after step %d: %zu records; in flight: %s of ID %u\n",
                    k.harbour ? "Harbour's" : "our", k.writer, k.steps, found,
                    std::array{"append", "increment", "change", "seek"}[k.steps % 4], p.target);
        if (!p.target) continue;
        if (const auto at = recOfId.find(p.target); at != recOfId.end())
            unfinished.push_back(at->second);
        for (const Row& r : rows)
            if (appending && r.id == 0 && r.name.empty() && (k.harbour || !withinMend(r.rec)))
                unfinished.push_back(r.rec);
    }
    if (blanks > mayBeBlank)
        fault(std::to_string(blanks) + " blank records, " + std::to_string(mayBeBlank) +
              " appends cut short");
    if (sum < least || sum > most)
        fault("counters " + std::to_string(sum) + ", increments " + std::to_string(least) +
              (most > least ? " to " + std::to_string(most) : ""));
    const auto left = [&](uint32_t rec) {
        return std::find(unfinished.begin(), unfinished.end(), rec) != unfinished.end();
    };
    using Key = std::tuple<std::string, double, uint32_t>;
    const auto tagCheck = [&](const char* tag, auto keyOf) {
        std::vector<Key> keys;
        for (const Row& r : rows)
            if (!left(r.rec)) keys.push_back(keyOf(r));
        std::sort(keys.begin(), keys.end());
        std::vector<uint32_t> want, got;
        for (const Key& k : keys)
            want.push_back(std::get<2>(k));
        w.setOrder(std::string_view(tag));
        for (w.goTop(); !w.eof(); w.skip())
            if (!left(uint32_t(w.recNo()))) got.push_back(uint32_t(w.recNo()));
        if (got == want) return;
        const auto at = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
        const auto rec = [&](auto i, auto end) {
            return i == end ? std::string("none") : "record " + std::to_string(*i);
        };
        fault(std::string("tag ") + tag + ": " + std::to_string(got.size()) + " keys of " +
              std::to_string(want.size()) + "; key " + std::to_string(at.first - got.begin() + 1) +
              " holds " + rec(at.first, got.end()) + ", the records' order " +
              rec(at.second, want.end()));
    };
    if (w.orderCount() > 0) {
        tagCheck("ID", [](const Row& r) { return Key{"", r.id, r.rec}; });
        tagCheck("NAME", [](const Row& r) { return Key{r.name, 0, r.rec}; });
        tagCheck("CNT", [](const Row& r) { return Key{"", r.cnt, r.rec}; });
    }
    for (const uint32_t rec : unfinished)
        std::printf("unfinished %u %.0f\n", rec, rows[rec - 1].id);
    std::printf("check %s\n", faults == 0 ? "ok" : "FAILED");
    return faults == 0 ? 0 : 1;
}

// Opens the table and holds it as asked until STOPFILE exists.
int hold(const std::filesystem::path& table, const std::string& how,
         const std::filesystem::path& stop) {
    dbf::WorkArea w;
    w.open(table, how != "exclusive");
    if (how == "flock" && !w.flock()) throw std::runtime_error("no file lock");
    std::printf("held\n");
    std::fflush(stdout);
    while (!std::filesystem::exists(stop))
        usleep(10000);
    return 0;
}

// What needs a lock another holds: each refused (want "refused", with nothing of it written) or
// each done (want "granted"); "exclusive": an exclusive open alone, refused. One line per try:
// "what refused|granted"; status 4 when one was not as wanted. Its record is the filler's second,
// its append writer 9's first.
int tryLocks(const std::filesystem::path& table, const std::string& want) {
    int wrong = 0;
    const auto said = [&](const char* what, bool done) {
        std::printf("%s %s\n", what, done ? "granted" : "refused");
        wrong += done != (want == "granted");
    };
    const auto done = [](const std::function<void()>& f) {
        try {
            f();
            return true;
        } catch (const rt::RuntimeError& e) {
            if (e.info().genCode != dbf::kGenLock && e.info().genCode != dbf::kGenOpen) throw;
            return false;
        }
    };
    if (want != "exclusive") {
        dbf::WorkArea w;
        // Refused, the shared open is refused too when the other holds the table exclusive.
        if (!done([&] { w.open(table, true); })) {
            said("shared open", false);
            return wrong == 0 ? 0 : 4;
        }
        const uint32_t rec = kCounters + 2;
        const std::string name = nameOf(rec, 1);
        w.goTo(rec);
        const bool locked = w.rlock();
        said("rlock", locked);
        w.unlock();
        said("change", done([&] {
                 w.goTo(rec);
                 w.fieldPut("NAME", rt::Value(name));
                 w.commit();
             }));
        said("memo", done([&] {
                 w.goTo(rec);
                 w.fieldPut("NOTES", rt::Value(memoOf(rec, name)));
                 w.commit();
             }));
        w.unlock();
        said("append", done([&] {
                 w.append();
                 put(w, 9 * kWriterBase + 1, nameOf(9 * kWriterBase + 1, 0));
                 w.fieldPut("CNT", rt::Value(0.0));
                 w.commit();
             }));
        w.unlock();
        said("flock", w.flock());
        w.close();
    }
    dbf::WorkArea x;
    said("exclusive open", done([&] { x.open(table, false); }));
    return wrong == 0 ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        const std::string option = a.size() > 5 ? a[5] : "";
        if (a.size() >= 3 && a[0] == "create")
            return create(a[1], std::atoi(a[2].c_str()), !(a.size() > 3 && a[3] == "plain"));
        if (a.size() >= 5 && a[0] == "work")
            return work(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()), a[4] == "office",
                        option == "exclusive", option == "steps", option == "stable");
        if (a.size() == 3 && a[0] == "read") return read(a[1], a[2]);
        if (a.size() == 5 && a[0] == "memos")
            return memoWork(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()),
                            std::atoi(a[4].c_str()));
        if (a.size() == 3 && a[0] == "memoread") return memoRead(a[1], a[2]);
        if (a.size() == 5 && a[0] == "walkwork")
            return walkWork(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()),
                            std::atoi(a[4].c_str()));
        if (a.size() == 3 && a[0] == "walk") return walkRead(a[1], a[2]);
        if (a.size() >= 3 && a[0] == "seek")
            return seekRead(a[1], a[2], a.size() > 3 && a[3] == "stable");
        if (a.size() == 4 && a[0] == "hold") return hold(a[1], a[2], a[3]);
        if (a.size() == 3 && a[0] == "try") return tryLocks(a[1], a[2]);
        if (a.size() >= 4 && a[0] == "check") {
            std::vector<Killed> killed;
            for (size_t i = 4; i < a.size(); ++i) {
                char engine[16] = {};
                int writer = 0, steps = 0;
                if (std::sscanf(a[i].c_str(), "%15[a-z]:%d:%d", engine, &writer, &steps) != 3)
                    throw std::runtime_error("not ENGINE:WRITER:STEPS: " + a[i]);
                killed.push_back({std::string(engine) == "harbour", writer, steps});
            }
            return check(a[1], uint32_t(std::atol(a[2].c_str())), std::atoll(a[3].c_str()), killed);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shared_peer: %s\n", e.what());
        return 2;
    }
    std::fprintf(
        stderr,
        "usage: shared_peer create|work|read|check|memos|memoread TABLE ... (see the source)\n");
    return 2;
}
