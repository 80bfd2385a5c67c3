#include "platform/dbf/memo_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace dbf {

namespace {

// Memos appended wait to be written together up to this size (see the table's records).
constexpr size_t kTailFlushSize = 256 * 1024;
constexpr char kDbt4Signature[4] = {'\xFF', '\xFF', '\x08', '\x00'};
// FlexFile's kinds of .fpt block that hold no memo: its list of free blocks, and a free block.
// The kinds of memo any writer gives are all below 0x10000; bytes of a text read as a kind
// are not.
constexpr uint32_t kFptFlexFreeList = 1000;
constexpr uint32_t kFptFlexFree = 1001;
bool holdsAMemo(uint32_t kind) {
    return kind != kFptFlexFreeList && kind != kFptFlexFree && kind <= 0xFFFF;
}
// A record naming a block that holds no memo is read again this often, a millisecond apart,
// before its memo is refused: its writer would have had a second to write it.
constexpr int kHoldsNoMemoTries = 1000;

uint32_t be32(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
}
uint32_t le32(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}
void putBe32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(v >> (24 - 8 * i));
}
void putLe32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(v >> (8 * i));
}

}  // namespace

// The memo file's lock, held while it lives (shared tables only).
class MemoFile::Lock {
  public:
    Lock(const MemoFile& memo, bool exclusive) : memo_(memo) {
        if (!memo_.shared_) return;
        if (!memo_.file_.lockRange(0, 1, true, exclusive))
            raise(kGenLock, memo_.path().filename().string() + " is locked by another work area",
                  exclusive ? "WRITE" : "READ", memo_.path(), kOsLockViolation);
    }
    ~Lock() {
        if (memo_.shared_) memo_.file_.unlockRange(0, 1);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    const MemoFile& memo_;
};

MemoFile MemoFile::create(const std::filesystem::path& path, MemoKind kind, uint32_t blockSize) {
    MemoFile m;
    m.file_ = File(path, File::Mode::Create, "CREATE");
    m.kind_ = kind;
    m.blockSize_ = kind == MemoKind::Fpt ? blockSize : kDbtBlockSize;
    m.nextFree_ = (kMemoHeaderSize + m.blockSize_ - 1) / m.blockSize_;
    std::string header(kMemoHeaderSize, '\0');
    m.file_.writeAt(0, header.data(), header.size());
    m.writeHeader();
    return m;
}

MemoFile MemoFile::open(const std::filesystem::path& path, MemoKind kind, bool readOnly) {
    return fromFile(File(path, readOnly ? File::Mode::ReadOnly : File::Mode::ReadWrite, "OPEN"),
                    kind);
}

MemoFile MemoFile::fromFile(File file, MemoKind kind) {
    MemoFile m;
    m.file_ = std::move(file);
    m.kind_ = kind;
    char header[kHeaderBytes];
    m.readHeader(header);
    return m;
}

void MemoFile::close() {
    tail_.clear();
    file_.close();
}

void MemoFile::readHeader(char (&h)[kHeaderBytes]) {
    std::fill(h, h + kHeaderBytes, '\0');
    size_t got = file_.readAt(0, h, kHeaderBytes);
    uint32_t size = 0;
    uint32_t next = 0;
    if (kind_ == MemoKind::Fpt) {
        next = be32(h);
        size = static_cast<uint32_t>(static_cast<unsigned char>(h[6]) << 8 |
                                     static_cast<unsigned char>(h[7]));
        if (size == 0 || got < 8) size = kFptDefaultBlockSize;
    } else {
        next = le32(h);
        size = kDbtBlockSize;
        if (kind_ == MemoKind::Dbt4 && got >= 22) {
            uint32_t s = static_cast<unsigned char>(h[20]) |
                         static_cast<uint32_t>(static_cast<unsigned char>(h[21])) << 8;
            if (s >= 64 && s % 64 == 0) size = s;
        }
    }
    blockSize_ = size;
    // A file cut short (a copy that stopped, a full disk elsewhere) has lost memos its records
    // point to; writing into it would hand out their blocks again.
    const uint64_t fileBytes = fileSize();
    uint64_t used = (fileBytes + blockSize_ - 1) / blockSize_;
    uint64_t first = (kMemoHeaderSize + blockSize_ - 1) / blockSize_;
    if (fileBytes < kMemoHeaderSize || next > used) {
        raise(kGenCorruption,
              std::string("El fichero de memos es m\xE1s corto de lo que indica su cabecera (") +
                  std::to_string(fileBytes) +
                  " bytes; deber\xED"
                  "a tener al menos " +
                  std::to_string(
                      std::max<uint64_t>(kMemoHeaderSize, (uint64_t{next} - 1) * blockSize_ + 1)) +
                  "): est\xE1 da\xF1"
                  "ado.",
              "OPEN", file_.path());
    }
    // Never hand out a block that already holds data, whatever the header says.
    nextFree_ = static_cast<uint32_t>(std::max<uint64_t>({next, used, first}));
}

void MemoFile::writeHeader(const char* current) {
    char h[kHeaderBytes] = {};
    if (current)
        std::copy(current, current + kHeaderBytes, h);
    else
        file_.readAt(0, h, sizeof h);
    if (kind_ == MemoKind::Fpt) {
        putBe32(h, nextFree_);
        h[6] = static_cast<char>(blockSize_ >> 8);
        h[7] = static_cast<char>(blockSize_);
    } else {
        putLe32(h, nextFree_);
        if (kind_ == MemoKind::Dbt3) h[16] = 0x03;
        h[20] = static_cast<char>(blockSize_);
        h[21] = static_cast<char>(blockSize_ >> 8);
    }
    file_.writeAt(0, h, sizeof h);
    headerDirty_ = false;
}

uint64_t MemoFile::fileSize() const {
    return std::max<uint64_t>(file_.size(),
                              tail_.empty() ? 0 : uint64_t{tailBlock_} * blockSize_ + tail_.size());
}

size_t MemoFile::readBytes(uint64_t offset, char* out, size_t n) const {
    size_t got = file_.readAt(offset, out, n);
    if (!tail_.empty()) {
        uint64_t tailStart = uint64_t{tailBlock_} * blockSize_;
        uint64_t end = offset + n;
        if (end > tailStart && offset < tailStart + tail_.size()) {
            uint64_t from = std::max(offset, tailStart);
            uint64_t to = std::min<uint64_t>(end, tailStart + tail_.size());
            std::memcpy(out + (from - offset), tail_.data() + (from - tailStart), to - from);
            got = std::max<size_t>(got, static_cast<size_t>(to - offset));
        }
    }
    return got;
}

std::string MemoFile::read(uint32_t block) const {
    if (block == 0 || !file_.isOpen()) return {};
    const Lock lock(*this, false);
    return readLocked(block);
}

std::optional<std::string> MemoFile::readCurrent(const std::function<uint32_t()>& block) const {
    if (!file_.isOpen()) return std::string();
    for (int tries = 0; tries < kHoldsNoMemoTries; ++tries) {
        bool noMemo = false;
        {
            const Lock lock(*this, false);
            std::string text = readLocked(block(), &noMemo);
            if (!noMemo) return text;
        }
        usleep(1000);
    }
    return std::nullopt;
}

std::string MemoFile::readLocked(uint32_t block, bool* noMemo) const {
    if (block == 0 || !file_.isOpen()) return {};
    const uint64_t offset = uint64_t{block} * blockSize_;
    const uint64_t size = fileSize();
    if (offset < kMemoHeaderSize || offset >= size) return {};
    const uint64_t available = size - offset;
    char h[8] = {};
    if (kind_ == MemoKind::Fpt || kind_ == MemoKind::Dbt4) {
        if (readBytes(offset, h, 8) == 8) {
            uint64_t len = 0;
            bool typed = false;
            if (kind_ == MemoKind::Fpt) {
                len = be32(h + 4);
                typed = true;
                if (noMemo) *noMemo = !holdsAMemo(be32(h));
            } else if (std::memcmp(h, kDbt4Signature, 4) == 0) {
                len = le32(h + 4);
                len = len >= 8 ? len - 8 : 0;  // the stored length counts its own 8 bytes
                typed = true;
            }
            if (typed) {
                len = std::min<uint64_t>(len, available - 8);
                std::string out(static_cast<size_t>(len), '\0');
                out.resize(readBytes(offset + 8, out.data(), out.size()));
                return out;
            }
        }
    }
    // dBASE III: the text runs to the first 0x1A (older writers end with one, newer with two).
    std::string out;
    char chunk[kDbtBlockSize];
    for (uint64_t at = offset; at < size;) {
        size_t n = readBytes(at, chunk, sizeof chunk);
        if (n == 0) break;
        const char* end = static_cast<const char*>(std::memchr(chunk, 0x1A, n));
        if (end) {
            out.append(chunk, static_cast<size_t>(end - chunk));
            break;
        }
        out.append(chunk, n);
        at += n;
    }
    return out;
}

uint32_t MemoFile::blocksUsed(uint32_t block) const {
    if (block == 0) return 0;
    const uint64_t offset = uint64_t{block} * blockSize_;
    if (offset < kMemoHeaderSize || offset >= fileSize()) return 0;
    uint64_t bytes = 0;
    if (kind_ == MemoKind::Dbt3) {
        bytes = readLocked(block).size() + 2;
    } else {
        char h[8] = {};
        if (readBytes(offset, h, 8) != 8) return 0;
        if (kind_ == MemoKind::Fpt) {
            bytes = uint64_t{be32(h + 4)} + 8;
        } else {
            if (std::memcmp(h, kDbt4Signature, 4) != 0) return 0;
            bytes = le32(h + 4);
        }
    }
    return static_cast<uint32_t>((bytes + blockSize_ - 1) / blockSize_);
}

std::string MemoFile::encode(std::string_view text) const {
    std::string out;
    out.reserve(text.size() + 8 + blockSize_);
    char h[8];
    switch (kind_) {
        case MemoKind::Fpt:
            putBe32(h, kFptTypeText);
            putBe32(h + 4, static_cast<uint32_t>(text.size()));
            out.append(h, 8);
            out.append(text);
            break;
        case MemoKind::Dbt4:
            std::memcpy(h, kDbt4Signature, 4);
            putLe32(h + 4, static_cast<uint32_t>(text.size() + 8));
            out.append(h, 8);
            out.append(text);
            break;
        default:
            out.append(text);
            out.append("\x1A\x1A");
            break;
    }
    out.resize((out.size() + blockSize_ - 1) / blockSize_ * blockSize_, '\0');
    return out;
}

void MemoFile::writeBytes(uint64_t offset, const std::string& bytes) {
    if (!tail_.empty()) {
        uint64_t tailStart = uint64_t{tailBlock_} * blockSize_;
        if (offset >= tailStart && offset + bytes.size() <= tailStart + tail_.size()) {
            std::memcpy(tail_.data() + (offset - tailStart), bytes.data(), bytes.size());
            return;
        }
    }
    file_.writeAt(offset, bytes.data(), bytes.size());
}

uint32_t MemoFile::write(uint32_t oldBlock, std::string_view text) {
    if (text.empty()) return 0;
    if (text.size() > 0x7FFFFFF0u) {
        raise(kGenDataWidth, "memo text too long", "FIELDPUT", file_.path());
    }
    const Lock lock(*this, true);
    char header[kHeaderBytes];
    if (shared_) readHeader(header);
    std::string bytes = encode(text);
    const auto blocks = static_cast<uint32_t>(bytes.size() / blockSize_);
    // Others may read the old text while the record that points to it is being changed: a
    // shared file never writes over it.
    if (!shared_ && oldBlock != 0 && blocksUsed(oldBlock) >= blocks) {
        writeBytes(uint64_t{oldBlock} * blockSize_, bytes);
        return oldBlock;
    }
    const uint32_t block = nextFree_;
    if (uint64_t{block} + blocks > 0xFFFFFFFFull / blockSize_) {
        raise(kGenWrite, "memo file full", "FIELDPUT", file_.path());
    }
    nextFree_ += blocks;
    headerDirty_ = true;
    if (shared_) {
        file_.writeAt(uint64_t{block} * blockSize_, bytes.data(), bytes.size());
        writeHeader(header);  // read under this lock: the bytes past the count stay others'
        return block;
    }
    if (!tail_.empty() && tailBlock_ + tail_.size() / blockSize_ != block) flush();
    if (tail_.empty()) tailBlock_ = block;
    if (tail_.capacity() < kTailFlushSize) tail_.reserve(kTailFlushSize + blockSize_);
    tail_.append(bytes);
    if (tail_.size() >= kTailFlushSize) flush();
    return block;
}

void MemoFile::flush() {
    if (!file_.isOpen()) return;
    if (!tail_.empty()) {
        // Emptied only once written, and keeping its room: a tail grown anew each time leaves
        // the heap holes of every size it passed through.
        file_.writeAt(uint64_t{tailBlock_} * blockSize_, tail_.data(), tail_.size());
        tail_.clear();
    }
    if (headerDirty_) writeHeader();
}

}  // namespace dbf
