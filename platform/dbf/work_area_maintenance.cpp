#include "platform/dbf/work_area.h"

#include <algorithm>
#include <cstring>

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

File WorkArea::newTableBeside(uint32_t count) {
    const uint16_t headerLength = table_->header().headerLength;
    std::string header(headerLength, '\0');
    table_->file().readAt(0, header.data(), header.size());
    for (int i = 0; i < 4; ++i)
        header[4 + static_cast<size_t>(i)] = static_cast<char>(count >> (8 * i));
    const fs::path p = path_.parent_path() / (path_.filename().string() + ".new~");
    File f(p, File::Mode::Create, "PACK");
    f.lockShare(true);
    f.writeAt(0, header.data(), header.size());
    return f;
}

// The rebuilt files were written whole beside the old ones; each rename replaces one file at
// once, so an interruption before them leaves the old table and memo untouched. The memo goes
// first and the table right after it: the table is the file other programs open first.
void WorkArea::replaceFiles(File newTable, MemoFile newMemo) {
    if (newMemo.isOpen()) {
        const fs::path memoPath = memo_.path();
        newMemo.flush();
        newMemo.renameTo(memoPath);
        memo_ = std::move(newMemo);
        memo_.setShared(shared_);
    }
    newTable.renameTo(path_);
    table_ = std::make_unique<TableFile>(std::move(newTable), shared_);
    recNo_ = 0;
    tagSynced_ = false;
}

void WorkArea::zap() {
    requireExclusive("ZAP");
    flushRecord();
    memo_.flush();
    table_->flush();
    File t = newTableBeside(0);
    const char eofByte = static_cast<char>(kEndOfFile);
    t.writeAt(table_->header().headerLength, &eofByte, 1);
    MemoFile m;
    if (memo_.isOpen()) {
        m = MemoFile::create(memo_.path().string() + ".new~", memo_.kind(), memo_.blockSize());
    }
    replaceFiles(std::move(t), std::move(m));
    if (index_) {
        std::vector<TagInfo> infos;
        for (auto& o : orders_)
            infos.push_back(o->info);
        for (const TagInfo& info : infos)
            index_->createTag(info, {});
        loadOrders();
    }
    goTop();
}

void WorkArea::pack() {
    requireExclusive("PACK");
    flushRecord();
    memo_.flush();
    table_->flush();
    const TableHeader& h = table_->header();
    MemoFile m;
    if (memo_.isOpen()) {
        m = MemoFile::create(memo_.path().string() + ".new~", memo_.kind(), memo_.blockSize());
    }
    File t = newTableBeside(0);
    const uint32_t n = table_->recordCount();
    std::string out;
    uint64_t offset = h.headerLength;
    uint32_t kept = 0;
    std::string rec(h.recordLength, ' ');
    for (uint32_t r = 1; r <= n; ++r) {
        table_->readRecord(r, rec.data());
        if (rec[0] == kDeletedFlag) continue;
        for (const FieldLayout& f : h.fields) {
            if (!isMemoType(f)) continue;
            std::string_view bytes(rec.data() + f.offset, static_cast<size_t>(f.def.length));
            const uint32_t block = m.isOpen() ? m.write(0, memo_.read(memoBlock(f, bytes))) : 0;
            encodeMemoBlock(f, block, rec.data() + f.offset);
        }
        out += rec;
        ++kept;
        if (out.size() >= (1u << 20)) {
            t.writeAt(offset, out.data(), out.size());
            offset += out.size();
            out.clear();
        }
    }
    out.push_back(static_cast<char>(kEndOfFile));
    t.writeAt(offset, out.data(), out.size());
    char count[4];
    for (int i = 0; i < 4; ++i)
        count[i] = static_cast<char>(kept >> (8 * i));
    t.writeAt(4, count, 4);
    replaceFiles(std::move(t), std::move(m));
    if (index_) reindex();
    goTop();
}

}  // namespace dbf
