// The work other xBase engines were measured on, done through the work area so that runs compare
// like with like: append records with three tags kept (an increasing number, the upper-cased
// name, a code) and a memo on every tenth; random exact seeks on the name tag; a walk of the
// name order without and with reading a field; a rebuild of the three tags; and, to compare with
// the walk reading a field, the same record reads through the system alone. The phases run in
// that order on one table; each reports the peak memory it reached (peak_MB, the resident set's
// high-water mark, reset before the phase).
//
// A second set of phases (BM_Cuentas*) does the peers' own work as they wrote it, on a table of
// its own kept open from phase to phase: appends with three tags and a memo on every tenth
// record; a seek per record on the account code, striding through the codes; the name walk,
// without and with reading the code; random seeks of names; a rebuild of the three tags.
//
// PEER_WORK_RECORDS (default 1000000) sets the records, PEER_WORK_SEEKS (default 100000) the
// seeks, PEER_WORK_CACHE_MB the index page cache's limit, PEER_WORK_SORT_MB the memory a
// rebuild's sorts may take; PEER_WORK_TABLE names a table to keep between runs (made when
// missing, so that a single phase can be run and profiled on its own).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/dbf/index.h"
#include "platform/dbf/read_ring.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/settings.h"

namespace {

uint32_t envCount(const char* name, uint32_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? uint32_t(std::strtoul(v, nullptr, 10)) : fallback;
}

const uint32_t kRecords = envCount("PEER_WORK_RECORDS", 1000000);
const uint32_t kSeeks = envCount("PEER_WORK_SEEKS", 100000);

const std::filesystem::path& table() {
    static const benchsupport::ScratchFolder dir("peerwork");
    static const std::filesystem::path t = std::getenv("PEER_WORK_TABLE")
                                               ? std::getenv("PEER_WORK_TABLE")
                                               : dir.path() / "CLIENTES.DBF";
    return t;
}

// The record's values follow from its number, so no list of a million names sits in memory
// while the engine's is measured.
struct SplitMix {
    uint64_t x;
    uint64_t operator()() {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

std::string nameOf(uint32_t i) {
    SplitMix rng{i * 2ull + 7};
    std::string n(20 + rng() % 40, ' ');
    for (size_t c = 0; c < n.size(); ++c)
        n[c] = c % 9 == 8 ? ' ' : char((c % 9 == 0 ? 'A' : 'a') + rng() % 26);
    return n;
}

std::string codeOf(uint32_t i) {
    SplitMix rng{i * 2ull + 8};
    return "430" + std::to_string(rng() % 100000000);
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

// The resident set's high-water mark: reset, and read in megabytes.
void resetPeak() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;
    return 0;
}

void appendAll() {
    dbf::WorkArea::create(table(), {{"NUMERO", 'N', 8, 0},
                                    {"NOMBRE", 'C', 64, 0},
                                    {"CODIGO", 'C', 12, 0},
                                    {"NOTAS", 'M', 10, 0}});
    dbf::WorkArea w;
    w.open(table(), false);
    w.createOrder("NUMERO", "NUMERO");
    w.createOrder("NOMBRE", "UPPER(NOMBRE)");
    w.createOrder("CODIGO", "CODIGO");
    const rt::Value memo("Observaciones del cliente\r\nsegunda linea de la nota");
    for (uint32_t i = 1; i <= kRecords; ++i) {
        w.append();
        w.fieldPut(1, rt::Value(double(i)));
        w.fieldPut(2, rt::Value(nameOf(i)));
        w.fieldPut(3, rt::Value(codeOf(i)));
        if (i % 10 == 1) w.fieldPut(4, memo);
    }
    w.commit();
    w.close();
}

bool built = false;

// The peers were run with their defaults, deleted records shown: a walk that reads no field
// then reads no record. (Hiding them, the work area's default, reads each record's flag.)
// PEER_WORK_CACHE_MB sets the index page cache's limit, PEER_WORK_SORT_MB the sort memory.
const bool kSettings = [] {
    rt::settings().deleted = false;
    if (const uint32_t mb = envCount("PEER_WORK_CACHE_MB", 0))
        dbf::setIndexCacheLimit(size_t(mb) << 20);
    if (const uint32_t mb = envCount("PEER_WORK_SORT_MB", 0))
        dbf::setIndexSortLimit(size_t(mb) << 20);
    return true;
}();

void requireTable() {
    if (built || std::filesystem::exists(table())) return;
    appendAll();
    built = true;
}

void BM_Append(benchmark::State& state) {
    resetPeak();
    for (auto _ : state) {
        appendAll();
        built = true;
    }
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(kRecords));
}

void seekNames(benchmark::State& state, dbf::WorkArea& w, const std::vector<std::string>& keys) {
    w.setOrder("NOMBRE");
    uint32_t found = 0;
    for (const std::string& k : keys)
        found += w.seek(rt::Value(k)) ? 1 : 0;
    if (found != keys.size()) state.SkipWithError("a seek missed its key");
}

void BM_RandomSeeks(benchmark::State& state) {
    requireTable();
    std::mt19937 rng(3);
    std::vector<std::string> keys;  // made before the timing, as the peers' keys were
    keys.reserve(kSeeks);
    for (uint32_t i = 0; i < kSeeks; ++i)
        keys.push_back(upper(nameOf(1 + rng() % kRecords)));
    resetPeak();
    for (auto _ : state) {
        dbf::WorkArea w;
        w.open(table(), false, true);
        seekNames(state, w, keys);
    }
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(kSeeks));
}

// Walks the name order top to bottom, reading the third field of each record with
// `readField`; the records walked.
uint32_t walkNames(dbf::WorkArea& w, bool readField) {
    w.setOrder("NOMBRE");
    uint32_t n = 0;
    size_t bytes = 0;
    for (w.goTop(); !w.eof(); w.skip()) {
        ++n;
        if (readField) bytes += w.fieldGet(3).asString().size();
    }
    benchmark::DoNotOptimize(bytes);
    return n;
}

dbf::WorkArea& cuentasArea();

// On the first table, opened afresh; or on the peers' table as the phase before left it.
void walk(benchmark::State& state, bool readField, bool peersTable = false) {
    if (peersTable)
        cuentasArea();
    else
        requireTable();
    resetPeak();
    for (auto _ : state) {
        dbf::WorkArea fresh;
        if (!peersTable) fresh.open(table(), false, true);
        dbf::WorkArea& w = peersTable ? cuentasArea() : fresh;
        if (walkNames(w, readField) != kRecords) state.SkipWithError("the walk missed records");
    }
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(kRecords));
}

void BM_WalkNameOrder(benchmark::State& state) {
    walk(state, false);
}

void BM_WalkNameOrderReadingAField(benchmark::State& state) {
    walk(state, true);
}

// The records the walk reading a field reads, in the same order, through pread alone: the
// floor that walk stands on while it reads each record from the file (the system's page cache
// holds the table) rather than holding the table in its own memory.
void BM_RecordReadsAloneInNameOrder(benchmark::State& state) {
    requireTable();
    std::vector<uint32_t> order;
    order.reserve(kRecords);
    {
        dbf::WorkArea w;
        w.open(table(), false, true);
        w.setOrder("NOMBRE");
        for (w.goTop(); !w.eof(); w.skip())
            order.push_back(w.recNo());
    }
    const int fd = ::open(table().c_str(), O_RDONLY | O_CLOEXEC);
    uint8_t header[12] = {};
    if (fd < 0 || ::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header)) {
        state.SkipWithError("cannot read the table");
        return;
    }
    const size_t headerLength = header[8] | (header[9] << 8);
    const size_t recordLength = header[10] | (header[11] << 8);
    std::vector<char> record(recordLength);
    resetPeak();
    for (auto _ : state) {
        size_t bytes = 0;
        for (uint32_t r : order)
            bytes += size_t(::pread(fd, record.data(), recordLength,
                                    off_t(headerLength + (r - 1) * recordLength)));
        benchmark::DoNotOptimize(bytes);
    }
    ::close(fd);
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(order.size()));
}

void BM_Reindex(benchmark::State& state) {
    requireTable();
    resetPeak();
    for (auto _ : state) {
        dbf::WorkArea w;
        w.open(table(), false);
        w.reindex();
        w.close();
    }
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(kRecords));
}

// The peers' work as written. Its values follow from the record's number as they did there:
// Str(x, 10) is right-aligned in ten places, StrZero(x, 9) zero-filled in nine.
const std::filesystem::path& cuentasTable() {
    static const std::filesystem::path t = table().parent_path() / "CUENTAS.DBF";
    return t;
}

std::string str10(uint64_t x) {
    std::string s = std::to_string(x);
    return std::string(s.size() < 10 ? 10 - s.size() : 0, ' ') + s;
}

std::string strZero9(uint64_t x) {
    std::string s = std::to_string(x);
    return std::string(s.size() < 9 ? 9 - s.size() : 0, '0') + s;
}

std::string cuentasName(uint64_t i) {
    return "CLIENTE " + str10(i * 7919 % kRecords);
}

std::string cuentasCode(uint64_t i) {
    return "430" + strZero9(i * 104729 % kRecords);
}

std::unique_ptr<dbf::WorkArea> cuentas;

dbf::WorkArea& cuentasArea() {
    if (!cuentas) {
        if (!std::filesystem::exists(cuentasTable())) {
            dbf::WorkArea::create(cuentasTable(), {{"NUMERO", 'N', 8, 0},
                                                   {"NOMBRE", 'C', 64, 0},
                                                   {"CUENTA", 'C', 12, 0},
                                                   {"NOTAS", 'M', 10, 0}});
            cuentas = std::make_unique<dbf::WorkArea>();
            cuentas->open(cuentasTable(), false);
            cuentas->createOrder("NUMERO", "NUMERO");
            cuentas->createOrder("NOMBRE", "UPPER(NOMBRE)");
            cuentas->createOrder("CUENTA", "CUENTA");
            for (uint64_t i = 1; i <= kRecords; ++i) {
                cuentas->append();
                cuentas->fieldPut(1, rt::Value(double(i)));
                cuentas->fieldPut(2, rt::Value(cuentasName(i)));
                cuentas->fieldPut(3, rt::Value(cuentasCode(i)));
                if (i % 10 == 0) cuentas->fieldPut(4, rt::Value("Nota del cliente " + str10(i)));
            }
            cuentas->commit();
            return *cuentas;
        }
        cuentas = std::make_unique<dbf::WorkArea>();
        cuentas->open(cuentasTable(), false);
    }
    return *cuentas;
}

void BM_CuentasAppend(benchmark::State& state) {
    resetPeak();
    for (auto _ : state) {
        cuentas.reset();
        std::filesystem::remove(cuentasTable());
        std::filesystem::remove(std::filesystem::path(cuentasTable()).replace_extension(".CDX"));
        std::filesystem::remove(std::filesystem::path(cuentasTable()).replace_extension(".FPT"));
        cuentasArea();
    }
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(kRecords));
}

void BM_CuentasSeekEachCode(benchmark::State& state) {
    dbf::WorkArea& w = cuentasArea();
    resetPeak();
    for (auto _ : state) {
        w.setOrder("CUENTA");
        uint32_t found = 0;
        for (uint64_t i = 1; i <= kRecords; ++i)
            found += w.seek(rt::Value("430" + strZero9(i * 31 % kRecords))) ? 1 : 0;
        if (found != kRecords) state.SkipWithError("a seek missed its key");
    }
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(kRecords));
}

void BM_CuentasWalkName(benchmark::State& state) {
    walk(state, false, true);
}

void BM_CuentasWalkNameReadingCode(benchmark::State& state) {
    walk(state, true, true);
}

// What the system alone makes the walk reading CUENTA cost: the same records in the same name
// order, read in batches as large as the walk's largest, each batch in the file's order through
// one ring, and nothing else done (no index, no decoding). Its growth from a million records to
// four is the floor under the walk's. A name's record follows from the name (see cuentasName()),
// so no list of the order weighs in the memory.
void BM_CuentasRecordReadsFloor(benchmark::State& state) {
    cuentasArea();  // made when missing; left open with its cache, as the phases after expect
    const int fd = ::open(cuentasTable().c_str(), O_RDONLY | O_CLOEXEC);
    uint8_t header[12] = {};
    if (fd < 0 || ::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header)) {
        state.SkipWithError("the table cannot be read");
        return;
    }
    const uint64_t headerLength = header[8] | header[9] << 8;
    const size_t length = header[10] | header[11] << 8;
    // The record of the v-th name: the one whose number times 7919 leaves v, by the inverse.
    int64_t inverse = 1, other = 0, a = 7919, m = kRecords;
    while (m != 0) {
        const int64_t q = a / m;
        a = std::exchange(m, a - q * m);
        inverse = std::exchange(other, inverse - q * other);
    }
    inverse = (inverse % int64_t{kRecords} + kRecords) % kRecords;
    constexpr size_t kBatch = 65536;
    std::vector<char> records(kBatch * length);
    std::vector<uint64_t> batch(kBatch);
    dbf::ReadRing ring;
    dbf::ReadRing::Piece pieces[dbf::ReadRing::kMaxPieces];
    bool done[dbf::ReadRing::kMaxPieces];
    resetPeak();
    for (auto _ : state) {
        uint64_t read = 0, bytes = 0;
        for (uint64_t v = 0; v < kRecords; v += kBatch) {
            const size_t n = std::min<uint64_t>(kBatch, kRecords - v);
            for (size_t i = 0; i < n; ++i) {
                const uint64_t rec = (v + i) * uint64_t(inverse) % kRecords;
                batch[i] = (rec == 0 ? kRecords : rec) << 32 | i;
            }
            std::sort(batch.begin(), batch.begin() + ptrdiff_t(n));
            for (size_t at = 0; at < n; at += dbf::ReadRing::kMaxPieces) {
                const size_t k = std::min(dbf::ReadRing::kMaxPieces, n - at);
                for (size_t j = 0; j < k; ++j) {
                    const uint64_t e = batch[at + j];
                    pieces[j] = {headerLength + ((e >> 32) - 1) * length,
                                 records.data() + (e & 0xFFFFFFFFu) * length, uint32_t(length)};
                }
                read += ring.read(fd, pieces, k, done);
                for (size_t j = 0; j < k; ++j)
                    if (!done[j] && ::pread(fd, pieces[j].out, length, off_t(pieces[j].offset)) ==
                                        ssize_t(length))
                        ++read;
            }
            for (size_t i = 0; i < n; ++i)
                bytes += uint8_t(records[i * length + length - 12]);
        }
        benchmark::DoNotOptimize(bytes);
        if (read != kRecords) state.SkipWithError("the floor missed records");
    }
    ::close(fd);
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(kRecords));
}

void BM_CuentasRandomNameSeeks(benchmark::State& state) {
    dbf::WorkArea& w = cuentasArea();
    // Each name made as it is sought, as the peers do: a list of them would weigh in the
    // process's peak.
    std::mt19937 rng(5);
    resetPeak();
    for (auto _ : state) {
        w.setOrder("NOMBRE");
        uint32_t found = 0;
        for (uint32_t i = 0; i < kSeeks; ++i)
            found += w.seek(rt::Value(cuentasName(1 + rng() % kRecords))) ? 1 : 0;
        if (found != kSeeks) state.SkipWithError("a seek missed its key");
    }
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(kSeeks));
}

void BM_CuentasReindex(benchmark::State& state) {
    dbf::WorkArea& w = cuentasArea();
    resetPeak();
    for (auto _ : state)
        w.reindex();
    state.counters["peak_MB"] = peakMb();
    state.SetItemsProcessed(int64_t(kRecords));
}

BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RandomSeeks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WalkNameOrder)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WalkNameOrderReadingAField)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Reindex)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecordReadsAloneInNameOrder)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CuentasAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CuentasSeekEachCode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CuentasWalkName)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CuentasWalkNameReadingCode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CuentasRandomNameSeeks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CuentasReindex)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CuentasRecordReadsFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
