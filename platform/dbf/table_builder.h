#pragma once
// The one way a table is replaced whole (rewrites, pack, zap): the complete new table, with
// its memo file and structural index, is written beside the old one under a "~" name, synced,
// and then put in place by renames in an order that never lets a table stand beside another
// table's memo or index:
//   1. a swap plan ("Clientes.swp") lists the renames below and is synced;
//   2. the old table, then its memo and index, are renamed aside ("Clientes.dbf~"): from here
//      until step 4 there is no table under the name, so nothing pairs it with a wrong memo;
//   3. the new memo and index take their names;
//   4. the new table takes its name: the new content counts from this rename on;
//   5. the old files and the plan are removed.
// A crash before step 4 leaves the plan: the next open of the table puts the old files back
// (recoverReplacement); after it, the open only removes what is left. The folder is synced
// after steps 1, 4 and 5.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf/file_io.h"
#include "platform/dbf/format.h"
#include "platform/dbf/index.h"
#include "platform/dbf/memo_file.h"
#include "platform/dbf/table_file.h"

namespace dbf {

class WorkArea;

class TableBuilder {
  public:
    // A new empty table of this structure that will replace `target` (which need not exist).
    // Throws rt::RuntimeError (kGenCreate) for a structure the format cannot hold.
    TableBuilder(std::filesystem::path target, const std::vector<FieldDef>& structure);
    // A new empty table whose header is a copy of `header` (an existing table's bytes, its
    // record count aside), so field flags, code page and what other programs set stay; an FPT
    // memo gets `memoBlockSize`.
    TableBuilder(std::filesystem::path target, const std::string& header, uint32_t memoBlockSize);
    // Removes the new files unless finish() put them in place.
    ~TableBuilder();
    TableBuilder(const TableBuilder&) = delete;
    TableBuilder& operator=(const TableBuilder&) = delete;

    // Direct writing of records and memos (copies). REQUIRES: area() not called yet.
    TableFile& records();
    MemoFile& memo();
    // The new table open exclusively, to be filled record by record; ends direct writing.
    WorkArea& area();

    // Builds `tags` from the records, syncs the new files and puts them in place (see above).
    // Returns the new table's file, open for writing and locked exclusively. `heldTable`: the
    // old table's file when the caller has it open and locked; otherwise the old table is
    // locked here, and one that another has open refuses the replacement (kGenOpen, sharing
    // violation) with nothing changed. `beforeSwap` runs when the new files are complete.
    File finish(const std::vector<TagInfo>& tags, File* heldTable = nullptr,
                const std::function<void()>& beforeSwap = {});

  private:
    void start(const TableHeader& header, const std::string& bytes, uint32_t memoBlockSize);
    void closeDirect();
    void removeNewFiles();

    std::filesystem::path target_;
    std::filesystem::path newTable_;
    std::unique_ptr<TableFile> records_;
    MemoFile memo_;
    std::unique_ptr<WorkArea> area_;
    bool finished_ = false;
};

// Replaces a table's content: a table of the same header and index tags (of
// structureIfMissing, without tags, when there is no table yet) is filled by `fill` beside it and
// put in its place by a TableBuilder. Whatever fails before the new table counts leaves the old
// one as it was, and is thrown; a table another has open is refused (nothing changes).
void rewriteTable(const std::filesystem::path& file,
                  const std::vector<FieldDef>& structureIfMissing,
                  const std::function<void(WorkArea&)>& fill,
                  const std::function<void()>& beforeReplace = {});

// Finishes or undoes a replacement a crash cut short (see above). Does nothing when there is
// no swap plan, or while another open still holds the table being replaced. Acts only on the
// table's own files (recovery_files.h): a plan naming others is left alone and reported.
// `readOnly`: changes nothing, and refuses (kGenUnfinished) a table that stands under its name
// only once the replacement is undone.
void recoverReplacement(const std::filesystem::path& table, bool readOnly);

}  // namespace dbf
