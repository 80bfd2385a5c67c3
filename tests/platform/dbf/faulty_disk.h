#pragma once
// A disk that fails on purpose under the table engine: the process dies just before a chosen
// change to a file (a write, truncation, rename, sync or removal), or the disk fills up after a
// number of bytes, as a kill or a full file system would leave the files.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/file_io.h"

namespace dbf::testing {

class FaultyDisk : public dbf::FaultLayer {
  public:
    // Installed while it lives. killBefore: the process ends (_exit) just before change
    // number killBefore (from 1; 0 never). room: bytes by which files may still grow before
    // the disk is full (overwriting what a file holds takes no room, and cutting a file gives
    // its room back, as on a real disk).
    explicit FaultyDisk(uint64_t killBefore = 0, uint64_t room = UINT64_MAX);
    ~FaultyDisk() override;
    size_t before(dbf::FileChange change, const std::filesystem::path& file, uint64_t offset,
                  size_t n, uint64_t sizeNow) override;

    uint64_t changes() const { return changes_; }
    // The numbers of the changes that renamed a folder.
    const std::vector<uint64_t>& folderMoves() const { return folderMoves_; }
    uint64_t grown() const { return grown_; }
    // The growth reached after each write that grew a file.
    const std::vector<uint64_t>& growthSteps() const { return steps_; }
    // The room the work has needed so far, after each write that needed more than before (what
    // cut files gave back is counted off): a disk with less room than one of these fails there,
    // even for work that cuts files before it grows others.
    const std::vector<uint64_t>& peakSteps() const { return peaks_; }

  private:
    dbf::FaultLayer* previous_;
    uint64_t killBefore_;
    uint64_t room_;
    uint64_t changes_ = 0;
    uint64_t grown_ = 0;
    int64_t inUse_ = 0;  // growth less what cut files gave back
    std::vector<uint64_t> steps_;
    std::vector<uint64_t> peaks_;
    std::vector<uint64_t> folderMoves_;
};

// The exit status of a process the disk killed.
inline constexpr int kKilledStatus = 77;

// Runs `work` in a child process whose disk kills it just before change n. True when it was
// killed there, false when the work ended before reaching change n. A failure of the work
// itself (an exception, another exit status) fails the calling test.
bool runKilledBefore(uint64_t n, const std::function<void()>& work);

// Runs `work` in a child process that sees `folder` on a tmpfs of `bytes` bytes holding a copy
// of what the folder held; what the folder holds when the work ends is copied to `copyOut`.
// False when this machine cannot mount one (no right to): the caller skips.
bool runOnSmallDisk(const std::filesystem::path& folder, uint64_t bytes,
                    const std::filesystem::path& copyOut, const std::function<void()>& work);

// What a table holds as this engine reads it (opening it for writing finishes what a crash left):
// the
// record count, every record with its deletion mark and field values (memos as text), and the
// record numbers of every tag in key order.
std::string tableState(const std::filesystem::path& table);

// Runs the dbfcheck tool on a table: "" when every tag agrees with its records, else its output.
std::string dbfcheckProblems(const std::filesystem::path& table);

}  // namespace dbf::testing
