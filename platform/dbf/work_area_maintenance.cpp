#include "platform/dbf/work_area.h"

#include <algorithm>
#include <cstring>

#include "platform/dbf/table_builder.h"
#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"

namespace dbf {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Copies and rebuilds

void WorkArea::copyTo(const fs::path& target) {
    requireOpen("COPYDB");
    flushRecord();
    create(target, dbStruct());
    WorkArea out;
    out.open(target, false, false);
    const Position saved = savePosition();
    tagSynced_ = false;
    for (uint32_t r = firstVisible(true); r != 0; r = stepVisible(true)) {
        out.append();
        for (int i = 1; i <= fCount(); ++i)
            out.fieldPut(i, fieldGet(i));
        if (deleted()) out.deleteRecord();
    }
    restorePosition(saved);
    out.close();
}

uint64_t WorkArea::appendFrom(const fs::path& source) {
    requireWritable("APPENDDB");
    flushRecord();
    WorkArea in;
    in.open(source, true, true);
    in.setOrder(0);
    std::vector<std::pair<int, int>> pairs;  // source field, target field
    for (int i = 1; i <= in.fCount(); ++i) {
        const int j = fieldPos(in.fieldName(i));
        if (j == 0) continue;
        if (fieldType(j - 1).type == in.fieldType(i - 1).type) pairs.emplace_back(i, j);
    }
    uint64_t n = 0;
    for (in.goTop(); !in.eof(); in.skip()) {
        append();
        for (auto [i, j] : pairs)
            fieldPut(j, in.fieldGet(i));
        if (in.deleted()) deleteRecord();
        ++n;
    }
    flushRecord();
    return n;
}

std::string WorkArea::headerBytes() const {
    std::string header(table_->header().headerLength, '\0');
    table_->file().readAt(0, header.data(), header.size());
    return header;
}

// The new table gets this table's tags and takes its place (TableBuilder); from then on the
// work area works on it, in the order it had.
void WorkArea::replaceWith(TableBuilder& builder) {
    // An index attached by the caller rather than found beside the table (tools, tests) is not
    // the builder's to write: it stays, and its tags are rebuilt once the new table is in.
    std::unique_ptr<IndexFile> attached;
    std::vector<TagInfo> tags;
    for (auto& o : orders_)
        tags.push_back(o->info);
    if (index_ && !index_->file()) {
        attached = std::move(index_);
        tags.clear();
    }
    const std::string activeName = orderName(active_);
    File fresh = builder.finish(tags, &table_->file());
    orders_.clear();
    index_.reset();
    memo_.close();
    table_.reset();
    locks_.clear();
    openFiles(std::move(fresh));
    if (attached) {
        index_ = std::move(attached);
        loadOrders();
        active_ = 0;
        reindex();
    }
    setActive(activeName.empty() ? 0 : orderPos(activeName));
}

TableBuilder WorkArea::builderBeside() {
    flushRecord();
    memo_.flush();
    table_->flush();
    if (index_) index_->flush();
    return TableBuilder(path_, headerBytes(),
                        memo_.isOpen() ? memo_.blockSize() : kFptDefaultBlockSize);
}

void WorkArea::zap() {
    requireExclusive("ZAP");
    if (batched_) {
        flushRecord();
        table_->keepFirst(0);
        reindex();
        return;
    }
    TableBuilder builder = builderBeside();
    replaceWith(builder);
    goTop();
}

void WorkArea::pack(bool inCurrentOrder) {
    requireExclusive("PACK");
    // A tag with a FOR condition may not hold every record: it cannot give the order.
    IndexTag* tag = nullptr;
    if (Order* o = activeOrder(); inCurrentOrder && o && o->info.forExpr.empty()) tag = o->tag;
    if (batched_) {
        packInPlace(tag);
        return;
    }
    TableBuilder builder = builderBeside();
    TableFile& out = builder.records();
    MemoFile& m = builder.memo();
    const TableHeader& h = table_->header();
    const uint32_t n = table_->recordCount();
    std::string rec(h.recordLength, ' ');
    const auto next = [&](uint32_t r) { return tag ? tag->next() : r < n ? r + 1 : 0; };
    for (uint32_t r = tag ? tag->first() : n > 0 ? 1 : 0; r != 0; r = next(r)) {
        if (tag) requireInTable(*tag, r);
        table_->readRecord(r, rec.data());
        if (rec[0] == kDeletedFlag) continue;
        for (const FieldLayout& f : h.fields) {
            if (!isMemoType(f)) continue;
            std::string_view bytes(rec.data() + f.offset, static_cast<size_t>(f.def.length));
            const uint32_t block = m.isOpen() ? m.write(0, memo_.read(memoBlock(f, bytes))) : 0;
            encodeMemoBlock(f, block, rec.data() + f.offset);
        }
        out.appendRecord(rec.data());
    }
    replaceWith(builder);
    goTop();
}

void WorkArea::packInPlace(IndexTag* tag) {
    flushRecord();
    const uint32_t n = table_->recordCount();
    std::string rec(table_->header().recordLength, ' ');
    std::vector<uint32_t> kept;
    const auto next = [&](uint32_t r) { return tag ? tag->next() : r < n ? r + 1 : 0; };
    for (uint32_t r = tag ? tag->first() : n > 0 ? 1 : 0; r != 0; r = next(r)) {
        if (tag) requireInTable(*tag, r);
        table_->readRecord(r, rec.data());
        if (rec[0] != kDeletedFlag) kept.push_back(r);
    }
    // In record order each kept record moves down over one already read; in a key order the
    // records are all read before any is written.
    std::vector<std::string> held;
    if (tag)
        for (uint32_t r : kept) {
            table_->readRecord(r, rec.data());
            held.push_back(rec);
        }
    for (uint32_t i = 0; i < kept.size(); ++i) {
        if (tag) {
            table_->writeRecord(i + 1, held[i].data());
        } else if (kept[i] != i + 1) {
            table_->readRecord(kept[i], rec.data());
            table_->writeRecord(i + 1, rec.data());
        }
    }
    table_->keepFirst(static_cast<uint32_t>(kept.size()));
    reindex();
}

}  // namespace dbf
