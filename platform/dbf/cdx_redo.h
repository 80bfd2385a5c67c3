#pragma once
// What a shared index's writer is about to write when its lock goes, saved beside the index
// until all of it is written. Those writes (the index's pages and headers, and the record of the
// table they go with) land one after another, so a program stopped between two of them would
// leave a tree nobody can go by, or a record whose keys are elsewhere. Before the first of
// them the writer saves them all in the redo file and marks the index's header with the save's
// token; the last of them, the header, takes the mark away. Whoever holds the index's lock next
// and finds the mark writes them all again from the redo file. No sync is needed for that:
// what a stopped program wrote stays in the system's cache, in the order it was written.
//
// The save also holds the index's change counter and free list head as they were when its
// writer took the lock. Another engine's writer does not know the mark and leaves it standing
// when it writes after a stop: a counter moved since says so, and the save is not written over
// what that writer changed.
//
// Layout (little-endian): "CDXREDO1", the token (u64), the counter and free list head (8 bytes
// as they stand in the index's header), the number of writes (u32), then per write its file
// (u8: 0 the index, 1 the table), offset (u64), length (u32) and bytes; last a checksum (u32,
// FNV-1a) of everything before it.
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
};

struct Redo {
    uint64_t token = 0;
    uint8_t stamp[8] = {};  // the header's free list head and change counter, as stored
    std::vector<RedoWrite> writes;
};

std::string encodeRedo(const Redo& redo);
// False when `bytes` are not a whole save.
bool decodeRedo(const std::string& bytes, Redo& redo);

// "Clientes.cdx" -> "Clientes.cdx.redo".
std::filesystem::path redoPath(const std::filesystem::path& index);

// A token no other save of any process is likely to carry; never 0.
uint64_t newRedoToken();

}  // namespace dbf::cdx
