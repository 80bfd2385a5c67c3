#pragma once
// What the recovery of a write cut short may act on. Journals and swap plans lie in the table's
// folder, where whoever can write the folder can plant or change them, so nothing they name is
// trusted: a table's recovery acts only on the table's own files (its base name with the
// engine's extensions, in its own folder), never through a link; a read-only open acts on
// nothing but a batch's journals, whose batch it undoes where it may write the files. A
// recovery file that does not check out is left where it is and reported to the error log.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dbf/file_io.h"

namespace dbf {

// True when `name` names, in the table's own folder, a file of the table whose base name is
// `base`: `base` itself, `base` with one of the engine's extensions (dbf, fpt, dbt, cdx; either
// part in any letter case, as siblingPath() finds them) or `tableName`, the table's own name
// when it is known. A name with a folder part, "." and ".." never are.
bool isOwnFileName(std::string_view name, std::string_view base, std::string_view tableName = {});

// True when `name` ends in the extension of a table's file of this engine or another (dbf, fpt,
// dbt, cdx, mdx; in any letter case).
bool isTableFileName(std::string_view name);

// True when something (a link included, even one leading nowhere) is at `path`.
bool isThere(const std::filesystem::path& path);
// True when a regular file, no link, is at `path`.
bool isRegularFile(const std::filesystem::path& path);

// Opens the regular file at `path`, never through a link and without waiting (a pipe planted
// under the name cannot hold the open up): an empty File when nothing, a link or something
// other than a regular file is there.
File openRegularFile(const std::filesystem::path& path, bool writable,
                     const std::string& operation);

// True when the open file is still the one `path` names (it was not removed or replaced).
bool stillNamed(const File& file, const std::filesystem::path& path);

// Writes to the error log that the recovery file `file` was left alone, and why.
void reportLeftAlone(const std::filesystem::path& file, const std::string& why);

// Why a write cut short cannot be undone now.
enum class Unfinished {
    Pending,  // nothing stops it: an open for writing, with no other open of the table, undoes it
    InUse,    // another open has a table of it (kOsLockViolation)
    NoRight   // this process may not write its files (rt::kOsAccessDenied)
};

// Refuses to open `table` (kGenUnfinished): a write cut short, which `found` records, is still
// to be undone.
[[noreturn]] void refuseUnfinished(const std::filesystem::path& table,
                                   const std::filesystem::path& found,
                                   Unfinished why = Unfinished::Pending);

}  // namespace dbf
