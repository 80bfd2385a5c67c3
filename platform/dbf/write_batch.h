#pragma once
// A write batch: the changes made to one or more open tables between its start and commit()
// reach the disk together or not at all. A crash, a kill or a full disk at any moment leaves
// every table of the batch as it was before the batch, with its count, records, memos and
// index tags agreeing; the next open of a table by this engine finishes the undoing.
//
// Why a rollback journal and all-or-nothing, rather than committing each record in step: a
// record of one table goes with records of others (a customer with its account), and a
// rerun of an interrupted job must find the tables exactly as they were before it, not
// half-done with some rows present and others not. Committing once costs a few syncs; a
// commit per record would cost several per record. Each table gets a journal beside it
// (journal.h) holding what the batch overwrites in its files (the header, the end-of-file
// byte, memo and index pages, records changed in place) and their first lengths; appended
// records, memo blocks and index pages need no copy, since cutting the files back removes
// them. With more than one table, a commit mark ties their journals: removing it is the one
// moment at which the whole batch counts as done. The tables may lie in several folders (a
// company's and the common one); the mark lies in the first table's folder and lists every
// journal, so the next open of any of the tables rolls the whole batch back. Plain files that
// the job rewrites whole (text files beside the tables) can join the batch the same way.
//
// Shared tables: rolling back puts back the bytes the batch overwrote and cuts its files to
// their first lengths, and another program's change meanwhile shares those bytes (a key in an
// index page the batch wrote, a memo past the batch's blocks, a record appended after its
// own). So the batch has each shared table to itself, as an exclusive open would: it is
// refused while another program or work area has the table open, and no other open gets in
// until it ends, or, its program killed, until the next open has undone it.
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/dbf/file_io.h"

namespace dbf {

class Journal;
class WorkArea;

class WriteBatch {
  public:
    // Writes what the tables hold pending, then starts journalling them and the plain `files`
    // (which need not exist). REQUIRES: every table open and writable, at least one table when
    // there are files; no new order while the batch runs. Pack, zap and reindex work in place
    // meanwhile (a pack leaves the memo blocks of removed records unused). A table closed
    // before the batch ends keeps its changes on commit and loses them on rollback, and no
    // other open gets it until then. Throws rt::RuntimeError when a journal cannot be written,
    // or with the sharing violation's code when another has a shared table open (nothing has
    // changed then).
    explicit WriteBatch(const std::vector<WorkArea*>& tables,
                        const std::vector<std::filesystem::path>& files = {});
    // Rolls back unless committed; errors are swallowed (the journals then stay for the next
    // open to roll back).
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Writes and syncs every change of every table, then makes them count at once. When it
    // throws, the batch has been rolled back (or, failing that, is left for the next open),
    // but for one case: another program opening a shared table exclusively in the moment the
    // batch shares it again gets it, and the table is closed here, its batch committed.
    void commit();
    // Undoes every change since the start; the tables are reopened at their first record.
    void rollback();

    // Replaces the content of one of the batch's plain files (creating it when it is missing).
    // Throws rt::RuntimeError when it cannot write; the batch should then be rolled back.
    void writeFile(const std::filesystem::path& file, std::string_view bytes);

  private:
    void release();
    void forgetClosed();
    void setBatched(bool on);
    std::vector<std::filesystem::path> journalFolders() const;

    std::vector<WorkArea*> tables_;
    std::vector<std::filesystem::path> filePaths_;
    std::vector<File> files_;  // open once the batch writes them (or from the start when present)
    std::vector<std::unique_ptr<Journal>> journals_;  // the tables', then the files'
    // Each table's open shared once more: its share lock outlives a close of the table
    // during the batch, so no other program writes what a rollback would put back.
    std::vector<File> shares_;
    std::filesystem::path mark_;
    bool active_ = false;
};

}  // namespace dbf
