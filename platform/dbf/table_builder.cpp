#include "platform/dbf/table_builder.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "platform/dbf/journal.h"
#include "platform/dbf/recovery_files.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"

namespace dbf {

namespace fs = std::filesystem;

namespace {

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

std::optional<fs::path> existing(const fs::path& p) {
    return present(p) ? std::optional<fs::path>(p) : std::nullopt;
}

fs::path planPath(const fs::path& table) {
    return fs::path(table).replace_extension(".swp");
}

fs::path asideOf(const fs::path& p) {
    return fs::path(p) += "~";
}

// The memo (fpt or dbt) and index files beside a table, when they exist.
std::optional<fs::path> memoOf(const fs::path& table) {
    if (auto fpt = existing(siblingPath(table, "fpt"))) return fpt;
    return existing(siblingPath(table, "dbt"));
}

std::optional<fs::path> indexOf(const fs::path& table) {
    return existing(siblingPath(table, "cdx"));
}

// One rename of a swap: `fresh` (the new file, "" when the new table has none of this kind)
// goes to `target`, whose old file (when `hadOld`) goes aside first.
struct Move {
    fs::path target;
    fs::path fresh;
    bool hadOld = false;
};

// The plan holds one line per file: target, new file and whether an old file stood there,
// separated by tabs; the table's line comes first.
std::string encodePlan(const std::vector<Move>& moves) {
    std::string out;
    for (const Move& m : moves)
        out += m.target.filename().string() + "\t" + m.fresh.filename().string() + "\t" +
               (m.hadOld ? "1" : "0") + "\n";
    return out;
}

// The plan's moves, or why it does not check out: a plan is a replacement of `table` only when
// its first line is the table's and every name is one of the table's own files or the "~" name
// of its new one.
std::vector<Move> decodePlan(const std::string& text, const fs::path& table, std::string& why) {
    const fs::path dir = table.parent_path();
    const std::string name = table.filename().string(), base = table.stem().string();
    std::vector<Move> moves;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos || b + 2 != line.size()) return {};  // cut short: unused
        const std::string target = line.substr(0, a), fresh = line.substr(a + 1, b - a - 1);
        const bool own = moves.empty()
                             ? target == name && fresh == "~" + name
                             : isOwnFileName(target, base, name) &&
                                   (fresh.empty() || (fresh.starts_with("~") &&
                                                      isOwnFileName(fresh.substr(1), base, name)));
        if (!own || (line[b + 1] != '0' && line[b + 1] != '1')) {
            why = "it names " + target + " and " + fresh;
            return {};
        }
        Move m;
        m.target = dir / target;
        if (!fresh.empty()) m.fresh = dir / fresh;
        m.hadOld = line[b + 1] == '1';
        // A link moved under one of the table's names would lead its writes elsewhere.
        for (const fs::path& p : {m.target, m.fresh, asideOf(m.target)})
            if (!p.empty() && isThere(p) && !isRegularFile(p)) {
                why = p.filename().string() + " is a link or not a file";
                return {};
            }
        moves.push_back(std::move(m));
    }
    return moves;
}

void syncPath(const fs::path& p) {
    File f(p, File::Mode::ReadOnly, "SYNC");
    f.sync();
}

}  // namespace

// The header `make` gives; a structure the format cannot hold is refused naming the table.
template <class Make>
TableHeader headerOf(const fs::path& target, Make make) {
    try {
        return make();
    } catch (const FormatError& e) {
        raise(kGenCreate, target.filename().string() + ": " + e.what(), "CREATE", target);
    }
}

TableBuilder::TableBuilder(fs::path target, const std::vector<FieldDef>& structure)
    : target_(std::move(target)) {
    const TableHeader h = headerOf(target_, [&] { return makeHeader(structure); });
    start(h, serializeHeader(h), kFptDefaultBlockSize);
}

TableBuilder::TableBuilder(fs::path target, const std::string& header, uint32_t memoBlockSize)
    : target_(std::move(target)) {
    const TableHeader h = headerOf(target_, [&] { return parseHeader(header); });
    start(h, header.substr(0, h.headerLength), memoBlockSize);
}

void TableBuilder::start(const TableHeader& h, const std::string& bytes, uint32_t memoBlockSize) {
    newTable_ = target_.parent_path() / ("~" + target_.filename().string());
    removeNewFiles();  // what an earlier build cut short left
    std::string header = bytes;
    for (size_t i = 4; i < 8; ++i)
        header[i] = 0;  // no records yet
    // The structural index flag is set again when a tag is built.
    header[28] = static_cast<char>(static_cast<uint8_t>(header[28]) & ~kFlagStructuralIndex);
    header.push_back(static_cast<char>(kEndOfFile));
    // A constructor that throws runs no destructor: what it made (an empty table a full disk
    // left) goes here, not at the next build of the table.
    try {
        File f(newTable_, File::Mode::Create, "CREATE");
        f.writeAt(0, header.data(), header.size());
        records_ = std::make_unique<TableFile>(std::move(f), false);
        const MemoKind kind = h.memoKind();
        if (kind != MemoKind::None)
            memo_ = MemoFile::create(siblingPath(newTable_, kind == MemoKind::Fpt ? "fpt" : "dbt"),
                                     kind, memoBlockSize);
    } catch (...) {
        records_.reset();
        memo_.close();
        try {
            removeNewFiles();
        } catch (...) {
            // What stopped the build says more; the next build removes what is left.
        }
        throw;
    }
}

TableBuilder::~TableBuilder() {
    if (finished_) return;
    try {
        area_.reset();
        records_.reset();
        memo_.close();
        removeNewFiles();
    } catch (...) {
        // A new file left behind is removed by the next build of the same table.
    }
}

void TableBuilder::removeNewFiles() {
    removeTableFiles(newTable_);
}

TableFile& TableBuilder::records() {
    return *records_;
}

MemoFile& TableBuilder::memo() {
    return memo_;
}

void TableBuilder::closeDirect() {
    if (!records_) return;
    memo_.flush();
    memo_.close();
    records_->flush();
    records_.reset();
}

WorkArea& TableBuilder::area() {
    if (!area_) {
        closeDirect();
        area_ = std::make_unique<WorkArea>();
        area_->open(newTable_, false, false);
    }
    return *area_;
}

File TableBuilder::finish(const std::vector<TagInfo>& tags, File* heldTable,
                          const std::function<void()>& beforeSwap) {
    if (!tags.empty()) area();
    if (area_) {
        for (const TagInfo& t : tags)
            area_->createOrder(t.name, t.keyExpr, t.forExpr, t.descending);
        area_->close();
        area_.reset();
    }
    closeDirect();

    const fs::path dir = target_.parent_path();
    const std::optional<fs::path> newMemo = memoOf(newTable_);
    const std::optional<fs::path> newIndex = indexOf(newTable_);
    syncPath(newTable_);
    if (newMemo) syncPath(*newMemo);
    if (newIndex) syncPath(*newIndex);
    if (beforeSwap) beforeSwap();

    // Nobody may have the old table open while it is replaced.
    File oldLock;
    if (!heldTable && present(target_)) {
        oldLock = File(target_, File::Mode::ReadWrite, "OPEN");
        if (!oldLock.lockShare(true))
            raise(kGenOpen, target_.filename().string() + " is in use by another", "OPEN", target_,
                  rt::kOsSharingViolation);
    }
    // Held from before the plan is written, it tells recovery the replacement is running.
    File fresh(newTable_, File::Mode::ReadWrite, "OPEN");
    if (!fresh.lockShare(true))
        raise(kGenOpen, newTable_.filename().string() + " is in use by another", "OPEN", newTable_,
              rt::kOsSharingViolation);

    // The new files take the names of the old ones (whatever their letter case), or the names
    // the table's own extension suggests.
    const std::optional<fs::path> oldMemo = memoOf(target_);
    const std::optional<fs::path> oldIndex = indexOf(target_);
    auto sameKind = [](const fs::path& a, const fs::path& b) {
        std::string x = a.extension().string(), y = b.extension().string();
        for (std::string* s : {&x, &y})
            for (char& c : *s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return x == y;
    };
    std::vector<Move> moves;
    moves.push_back({target_, newTable_, present(target_)});
    if (newMemo || oldMemo) {
        Move m;
        m.target = oldMemo && (!newMemo || sameKind(*oldMemo, *newMemo))
                       ? *oldMemo
                       : siblingPath(target_, newMemo->extension().string().substr(1));
        if (newMemo) m.fresh = *newMemo;
        m.hadOld = oldMemo && m.target == *oldMemo;
        moves.push_back(m);
        if (oldMemo && !m.hadOld) moves.push_back({*oldMemo, {}, true});
    }
    if (newIndex || oldIndex) {
        Move m;
        m.target = oldIndex ? *oldIndex : siblingPath(target_, "cdx");
        if (newIndex) m.fresh = *newIndex;
        m.hadOld = oldIndex.has_value();
        moves.push_back(m);
    }

    const fs::path plan = planPath(target_);
    try {
        const std::string text = encodePlan(moves);
        File p(plan, File::Mode::Create, "REPLACE");
        p.writeAt(0, text.data(), text.size());
        p.sync();
    } catch (...) {
        // Nothing has moved yet: a plan not written whole has nothing to undo, and goes.
        try {
            removeFile(plan);
        } catch (...) {
            // The next open of the table finds an unreadable plan and leaves it, telling so.
        }
        throw;
    }
    syncFolder(dir);
    for (const Move& m : moves)  // the table first
        if (m.hadOld) renameFile(m.target, asideOf(m.target));
    for (size_t i = 1; i < moves.size(); ++i)
        if (!moves[i].fresh.empty()) renameFile(moves[i].fresh, moves[i].target);
    fresh.renameTo(target_);
    finished_ = true;
    syncFolder(dir);
    try {
        for (size_t i = moves.size(); i-- > 0;)
            if (moves[i].hadOld) removeFile(asideOf(moves[i].target));
        removeFile(plan);
        syncFolder(dir);
    } catch (...) {
        // The new table counts already; the next open removes what is left.
    }
    return fresh;
}

void recoverReplacement(const fs::path& table, bool readOnly) {
    const fs::path plan = planPath(table);
    if (!isThere(plan)) return;
    const fs::path dir = table.parent_path();
    // A replacement still running holds the old table (or, once it is aside, that file) and the
    // new one; so does any other open of the table. Whatever is held, nothing moves.
    std::vector<File> held;
    for (const fs::path& p : {table, asideOf(table), dir / ("~" + table.filename().string())}) {
        File f = openRegularFile(p, false, "RECOVER");
        if (!f.isOpen()) continue;
        if (!f.lockShare(true)) return;
        held.push_back(std::move(f));
    }
    std::vector<Move> moves;
    {
        File p = openRegularFile(plan, false, "RECOVER");
        if (!p.isOpen()) {
            if (isThere(plan)) reportLeftAlone(plan, "it is a link or not a file");
            return;
        }
        std::string text(static_cast<size_t>(p.size()), '\0');
        text.resize(p.readAt(0, text.data(), text.size()));
        std::string why;
        moves = decodePlan(text, table, why);
        if (!why.empty()) {
            reportLeftAlone(plan, why);
            return;
        }
    }
    if (!moves.empty()) {
        const Move& t = moves.front();
        // The table stands under its name before the old files move aside and again once the
        // new one took it: either way it is whole. Without it, only a rollback brings it back.
        const bool done = !isThere(t.fresh) && isThere(t.target);
        if (readOnly) {
            if (!isThere(t.target)) refuseUnfinished(table, plan);
            return;
        }
        if (done) {
            for (const Move& m : moves)
                if (m.hadOld) removeFile(asideOf(m.target));
        } else {
            // Back as it was: new files that took a name return to theirs, old ones come back.
            for (size_t i = 1; i < moves.size(); ++i) {
                const Move& m = moves[i];
                if (!m.fresh.empty() && !isThere(m.fresh) && isThere(m.target) &&
                    (m.hadOld ? isThere(asideOf(m.target)) : true))
                    renameFile(m.target, m.fresh);
            }
            for (size_t i = moves.size(); i-- > 0;)
                if (moves[i].hadOld && isThere(asideOf(moves[i].target)))
                    renameFile(asideOf(moves[i].target), moves[i].target);
        }
    }
    if (readOnly) return;
    removeFile(plan);
    syncFolder(dir);
}

void rewriteTable(const fs::path& file, const std::vector<FieldDef>& structureIfMissing,
                  const std::function<void(WorkArea&)>& fill,
                  const std::function<void()>& beforeReplace) {
    recoverReplacement(file, false);
    recoverJournal(file, false);
    std::unique_ptr<TableBuilder> builder;
    std::vector<TagInfo> tags;
    if (present(file)) {
        // Same header (the fields other programs of the suite may have added) and tags.
        WorkArea old;
        old.open(file, false, true);
        if (IndexFile* index = old.indexFile())
            for (IndexTag* tag : index->tags())
                tags.push_back(tag->info());
        old.close();
        File f(file, File::Mode::ReadOnly, "OPEN");
        std::string header(static_cast<size_t>(std::min<uint64_t>(f.size(), 65536 + kHeaderSize)),
                           '\0');
        header.resize(f.readAt(0, header.data(), header.size()));
        uint32_t blockSize = kFptDefaultBlockSize;
        if (auto memo = memoOf(file))
            blockSize = MemoFile::open(*memo, MemoKind::Fpt, true).blockSize();
        builder = std::make_unique<TableBuilder>(file, header, blockSize);
    } else {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        builder = std::make_unique<TableBuilder>(file, structureIfMissing);
    }
    fill(builder->area());
    builder->finish(tags, nullptr, beforeReplace);
}

}  // namespace dbf
