#pragma once
// Test helpers: a writer of dBASE IV production indexes (.mdx) from the published layout, so
// tests and demos can make the files a contact manager would leave, and a scratch folder.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/index.h"

namespace dbf::testing {

struct MdxTagSpec {
    std::string name;                 // at most 10 characters
    std::string keyExpr;              // as dBASE stores it
    char keyType = 'C';               // 'C', 'N' (12-byte BCD keys) or 'D' (8-byte double keys)
    std::vector<IndexEntry> entries;  // encoded keys (encodeCharKey, encodeMdxNumber,
                                      // encodeMdxDate), any order
    bool descending = false;
    std::string forExpr;
    int keyLength = 0;  // character keys: 0 takes the length of the first entry's key
};

// Writes `path` with the tags in order (at most 47), blocks of 1024 bytes. When `dbfPath` is
// given its header is marked as having a production index (byte 28 = 1).
void writeMdx(const std::filesystem::path& path, const std::vector<MdxTagSpec>& tags,
              const std::filesystem::path& dbfPath = {});

// Writes `data` over `file`, then opens the table's structural index (read-only unless told)
// and works every tag (walks both ways, counts, seeks `probe`). Returns the IndexError's
// message, "" when all worked.
std::string indexErrorAfterWriting(const std::filesystem::path& file, const std::string& data,
                                   const std::filesystem::path& table, bool productionMdx,
                                   const std::string& probe, bool readOnly = true);

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace dbf::testing
