#pragma once
// The changes a job makes through some tables of the table layer, made to count together: all
// of them reach the disk, or, when the job fails, is killed or the disk fills up, none do
// (the engine's write batch, dbf::WriteBatch, says how). The tables may lie in several folders,
// and plain files the job rewrites whole may join them.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {
class WriteBatch;
}

namespace data {

class JSERVER;

class TableBatch {
  public:
    // Starts the batch over open, writable tables. Throws rt::RuntimeError when it cannot
    // start (nothing has changed then).
    explicit TableBatch(std::initializer_list<JSERVER*> tables);
    // The same, with plain files (Windows form; they need not exist) that WRITEFILE rewrites.
    TableBatch(const std::vector<JSERVER*>& tables, const std::vector<std::string>& files);
    // Undoes every change since the start unless COMMIT ran.
    ~TableBatch();
    TableBatch(const TableBatch&) = delete;
    TableBatch& operator=(const TableBatch&) = delete;

    // Makes every change count. Throws rt::RuntimeError when it cannot: the changes are undone.
    void COMMIT();
    // Replaces the content of one of the batch's plain files.
    void WRITEFILE(std::string_view cFile, std::string_view bytes);

    // The table of a running batch of this process that is open on cFile (a table path as
    // JSERVER takes it), or nullptr. Whoever rewrites or updates a table goes through it, so
    // the change joins the batch instead of opening the table a second time.
    static JSERVER* holding(std::string_view cFile);
    // Whether the table is one of a running batch of this process: closing or reopening it
    // would take it out of the batch.
    static bool includes(const JSERVER& table);

  private:
    void end();

    std::vector<JSERVER*> tables_;
    std::unique_ptr<dbf::WriteBatch> batch_;
};

// Runs `change`, which writes `table`, as a batch of its own: its writes count whole or not at
// all, so a kill or a full disk part-way leaves the table and its index as they were. Inside a
// running batch of this process that holds the table, the change counts with that batch.
// Throws rt::RuntimeError as TableBatch does; the change is then undone.
void changeWhole(JSERVER& table, const std::function<void()>& change);
// The same for a change that writes several tables: they count together. A null entry stands
// for a table the change does not write this time. A table opened read-only needs no batch.
void changeWhole(std::initializer_list<JSERVER*> tables, const std::function<void()>& change);

}  // namespace data
