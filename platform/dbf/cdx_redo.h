#pragma once
// What a shared index's writer is about to write when its lock goes, saved beside the index
// until all of it is written. Those writes (the index's pages and headers, and the record of the
// table they go with) land one after another, so a program stopped between two of them would
// leave a tree nobody can go by, or a record whose keys are elsewhere.
//
// How the save is written, played back and locked, and what each failure leaves: cdx_share.h.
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
