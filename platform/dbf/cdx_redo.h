#pragma once
// What a shared index's writer is about to write when its lock goes, saved beside the index
// until all of it is written. Those writes (the index's pages and headers, and the record of the
// table they go with) land one after another, so a program stopped between two of them would
// leave a tree nobody can go by, or a record whose keys are elsewhere.
//
// The writer saves them all in the redo file, then moves the index's change counter once, then
// writes them, the directory's header last, which moves the counter once more. The save holds
// the header's free list head and counter as they stand between the two moves: while the
// header holds exactly those, the save's writes are on their way, and whoever holds the
// index's write lock next writes them all again (a "hot" save, as SQLite tells a journal that
// is to be played back). Nothing of it lies in the index itself: bytes 16 to 23 of the header,
// which FoxPro leaves reserved, hold Harbour's header and page lengths and its "RCHB". Any
// other header means the change was finished (by its writer or a replay), or never begun, or
// another engine's writer changed the index since, not knowing the save: it is then not written
// over that change. The first move makes every reader that keeps pages (ours and Harbour's)
// read them again, so a reader never goes by a kept page a stopped writer changed.
//
// A record of the table is written again only while it holds what it held before the stopped
// change (`before`): a program that changed it since, moving no key and so taking no index
// lock, keeps its change.
//
// Locks, in the order a program may hold them: the append lock and the index's lock never nest
// (an append takes the index's lock only after letting the append lock go); the memo's lock is
// taken innermost, under either; record and file locks are only ever tried, never waited for,
// so no wait can close a loop. A read lock turned into a write lock is let go and taken again.
//
// What each failure leaves:
// - A kill: before the counter's first move, the change is lost whole (the save is not hot);
//   after it, the next holder of the write lock finishes it from the save. A read-only open
//   in between is refused with kGenUnfinished, for the pages it would read are half of it.
// - A full disk: a write of the save that fails stops the change before the index is touched,
//   and the change is dropped (File::dropChange()); one that fails among the index's writes
//   leaves the save hot, for the next writer to finish.
// - A power cut: the save is not synced, nor are the index's and the table's writes (the
//   system's cache writes them out in its own order): what reaches the disk may be any part of
//   them, and the index may have to be rebuilt. A commit's sync() (exclusive use) is what puts
//   an index on the disk.
//
// Layout (little-endian): "CDXREDO2", the header's free list head and counter between the two
// moves (8 bytes as stored), the number of writes (u32), then per write its file (u8: 0 the
// index, 1 the table), offset (u64), length (u32), bytes, and for the table the bytes the
// record held before (the same length); last a checksum (u32, FNV-1a) of everything before it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dbf::cdx {

struct RedoWrite {
    enum Target : uint8_t { Index = 0, Table = 1 };
    Target target = Index;
    uint64_t offset = 0;
    std::string bytes;
    std::string before;  // the table's: what the record held
};

struct Redo {
    uint8_t stamp[8] = {};  // the header's free list head and counter while the writes go out
    std::vector<RedoWrite> writes;
};

// The bytes of a save's beginning that say whose it is: its magic and stamp.
constexpr size_t kRedoStampEnd = 16;

std::string encodeRedo(const Redo& redo);
// False when `bytes` are not a whole save.
bool decodeRedo(const std::string& bytes, Redo& redo);
// Whether a save beginning with `head` (kRedoStampEnd bytes) is on its way in an index whose
// header's free list head and counter are `stamp`.
bool redoIsHot(const uint8_t* head, const uint8_t* stamp);

// "Clientes.cdx" -> "Clientes.cdx.redo".
std::filesystem::path redoPath(const std::filesystem::path& index);

}  // namespace dbf::cdx
