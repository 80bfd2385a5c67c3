/*
 * Binds open tables and plain files to one engine write batch, and keeps a process-wide list of
 * the batches still running so that other code can ask whether a table belongs to one. A batch
 * enters the list at the end of its construction and leaves it on COMMIT or destruction. Tables
 * are held as plain pointers that holding() follows, so they must outlive the batch.
 */
#include "data/table_batch.h"

#include <algorithm>
#include <filesystem>

#include "data/jserver.h"
#include "platform/dbf/write_batch.h"
#include "platform/os/paths.h"

namespace data {

namespace {

// The batches running in this process (one thread).
std::vector<TableBatch*>& running() {
    static std::vector<TableBatch*> batches;
    return batches;
}

}  // namespace

TableBatch::TableBatch(std::initializer_list<JSERVER*> tables)
    : TableBatch(std::vector<JSERVER*>(tables), {}) {}

TableBatch::TableBatch(const std::vector<JSERVER*>& tables, const std::vector<std::string>& files)
    : tables_(tables) {
    std::vector<dbf::WorkArea*> areas;
    for (JSERVER* t : tables_)
        areas.push_back(&t->area());
    std::vector<std::filesystem::path> paths;
    for (const std::string& f : files)
        paths.push_back(os::resolve(f));
    batch_ = std::make_unique<dbf::WriteBatch>(areas, paths);
    // Joins the list last: if creating the write batch throws, no pointer to an unfinished object
    // stays behind.
    running().push_back(this);
}

TableBatch::~TableBatch() {
    end();
}

void TableBatch::end() {
    auto& batches = running();
    batches.erase(std::remove(batches.begin(), batches.end(), this), batches.end());
}

void TableBatch::COMMIT() {
    // Leaves the list before committing, so a commit that throws does not leave the batch listed
    // as running. The destructor's second end() then finds nothing to erase.
    end();
    batch_->commit();
}

void TableBatch::WRITEFILE(std::string_view cFile, std::string_view bytes) {
    batch_->writeFile(os::resolve(std::string(cFile)), bytes);
}

JSERVER* TableBatch::holding(std::string_view cFile) {
    if (running().empty()) return nullptr;
    // Paths are compared as normalized text, so links are not followed.
    const std::filesystem::path wanted = tablePath(cFile).lexically_normal();
    for (TableBatch* b : running())
        for (JSERVER* t : b->tables_)
            if (t->area().used() && t->area().fileSpec().lexically_normal() == wanted) return t;
    return nullptr;
}

bool TableBatch::includes(const JSERVER& table) {
    for (TableBatch* b : running())
        if (std::find(b->tables_.begin(), b->tables_.end(), &table) != b->tables_.end())
            return true;
    return false;
}

void changeWhole(JSERVER& table, const std::function<void()>& change) {
    changeWhole({&table}, change);
}

void changeWhole(std::initializer_list<JSERVER*> tables, const std::function<void()>& change) {
    // A table a running batch already holds counts with that batch; the others with a new one.
    // A table opened read-only takes no writes, so it needs none.
    std::vector<JSERVER*> own;
    // Null, read-only, already held and repeated entries drop out: {a, null, a} gives just {a}.
    for (JSERVER* t : tables)
        if (t && !t->SOLOLECTURA() && !TableBatch::includes(*t) &&
            std::find(own.begin(), own.end(), t) == own.end())
            own.push_back(t);
    if (own.empty()) {
        change();
        return;
    }
    TableBatch batch(own, {});
    // If the change throws, COMMIT is skipped and the destructor of batch undoes the writes.
    change();
    batch.COMMIT();
}

}  // namespace data
