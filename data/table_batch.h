#pragma once
// The changes a job makes through some tables of the table layer, made to count together: all
// of them reach the disk, or, when the job fails, is killed or the disk fills up, none do
// (the engine's write batch, dbf::WriteBatch, says how).
#include <initializer_list>
#include <memory>

namespace dbf {
class WriteBatch;
}

namespace data {

class JSERVER;

class TableBatch {
  public:
    // Starts the batch over open, writable tables of one folder. Throws rt::RuntimeError when
    // it cannot start (nothing has changed then).
    explicit TableBatch(std::initializer_list<JSERVER*> tables);
    // Undoes every change since the start unless COMMIT ran.
    ~TableBatch();
    TableBatch(const TableBatch&) = delete;
    TableBatch& operator=(const TableBatch&) = delete;

    // Makes every change count. Throws rt::RuntimeError when it cannot: the changes are undone.
    void COMMIT();

  private:
    std::unique_ptr<dbf::WriteBatch> batch_;
};

}  // namespace data
