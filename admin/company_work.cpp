/*
 * Makes, replaces and removes company folders by renames, keeping the state of the work on the
 * disk itself: in the hidden suffix of a folder and in the mark inside it. A new folder is flushed
 * and renamed by moveIntoPlace, counts once the list names it, and then loses its mark;
 * putBackReplaced undoes the move when the list change fails. clearInterruptedWork reads those
 * same names and marks, together with the listed numbers, to finish or undo what an earlier run
 * left.
 */
#include "admin/company_work.h"
#include "admin/companies.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/write_batch.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace admin {

namespace fs = std::filesystem;

namespace detail {

namespace {

// Every file of a folder on the disk, so the rename that makes it a company never shows
// files whose data a power cut could still lose.
void syncFolderFiles(const fs::path& folder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) dbf::File(e.path(), dbf::File::Mode::ReadOnly, "WRITE").sync();
    dbf::syncFolder(folder);
}

// Swaps the names of two folders in one step. False when the file system cannot.
bool exchangeFolders(const fs::path& a, const fs::path& b) {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
    // Saved at once, since the calls below may change errno.
    const int err = errno;
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP) return false;
    dbf::raise(dbf::kGenWrite, "cannot exchange " + a.string() + " and " + b.string(), "RENAME", b,
               dbf::osCodeOf(err));
}

}  // namespace

std::vector<std::pair<std::string, int32_t>> companyFolderEntries() {
    std::vector<std::pair<std::string, int32_t>> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(os::resolve(GRAIZ), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A link is no folder of this installation: whatever it points at lies elsewhere.
        if (!fs::is_directory(entry.symlink_status(ec))) continue;
        if (const int32_t n = companyNumberOfName(name); n > 0) found.emplace_back(name, n);
    }
    std::sort(found.begin(), found.end());
    return found;
}

void writeFlag(const std::string& windowsPath, std::string_view bytes) {
    os::writeInPlace(os::resolve(windowsPath), bytes);
}

// Folder QUB007 with suffix .vieja becomes .QUB007.vieja under the same parent, so the rename
// stays beside the original.
fs::path hiddenBeside(const fs::path& folder, const char* suffix) {
    return folder.parent_path() / ("." + folder.filename().string() + suffix);
}

std::string stagingFolder(int32_t number) {
    return GRAIZ + ".QUB" + rt::strZero(number, 3) + kStagingSuffix + "\\";
}

// The last character is cut unconditionally, so the caller must pass the ending backslash:
// "QUB007\" gives "QUB007", but "QUB007" would give "QUB00".
fs::path nativeFolder(const std::string& windowsFolder) {
    return os::resolve(windowsFolder.substr(0, windowsFolder.size() - 1));
}

rt::RuntimeError namingSource(const rt::RuntimeError& e, const std::string& staging,
                              const std::string& source) {
    rt::ErrorInfo info = e.info();
    // Both forms: the engine names files natively, the suite's routines the Windows way.
    const std::pair<std::string, std::string> forms[] = {
        {nativeFolder(staging).string(), os::resolve(source.substr(0, source.size() - 1)).string()},
        {staging.substr(0, staging.size() - 1), source.substr(0, source.size() - 1)}};
    for (std::string* text : {&info.fileName, &info.description})
        for (const auto& [copy, own] : forms)
            *text = rt::strTran(*text, copy, own);
    return rt::RuntimeError(std::move(info));
}

void writeUnfinishedMark(const fs::path& folder) {
    dbf::File mark(folder / kUnfinishedMark, dbf::File::Mode::Create, "WRITE");
    mark.sync();
    // The folder is synced after the file, so that the mark's own entry survives a power cut
    // before the list is changed.
    dbf::syncFolder(folder);
}

void removeUnfinishedMark(const fs::path& folder) {
    dbf::removeFile(folder / kUnfinishedMark);
    dbf::syncFolder(folder);
}

void moveIntoPlace(const std::string& staging, const std::string& target, bool replacing) {
    const fs::path from = nativeFolder(staging);
    const fs::path to = nativeFolder(target);
    syncFolderFiles(from);
    std::error_code ec;
    if (replacing && fs::exists(fs::symlink_status(to, ec))) {
        // The new folder waits beside the one it replaces, then the two swap names in one
        // step: a reader finds the old folder or the new one, never neither.
        const fs::path aside = hiddenBeside(to, kReplacedSuffix);
        // A folder left here by an earlier replacement would make the rename below fail.
        os::removeTree(aside);
        // The new folder takes the aside name first, so the swap alone leaves the old one there. A
        // kill before the swap leaves the old folder in place, and clearInterruptedWork then
        // deletes the one aside.
        dbf::renameFile(from, aside);
        dbf::syncFolder(os::resolve(GRAIZ));
        if (!exchangeFolders(aside, to)) {
            // A file system that cannot swap: the old folder steps aside first.
            dbf::renameFile(aside, from);
            // Between these two renames the company has no folder under its name; after a kill
            // here clearInterruptedWork finds the place free and brings the aside folder back.
            dbf::renameFile(to, aside);
            try {
                dbf::renameFile(from, to);
            } catch (...) {
                fs::rename(aside, to, ec);
                throw;
            }
        }
    } else {
        dbf::renameFile(from, to);
    }
    dbf::syncFolder(os::resolve(GRAIZ));
}

void appendCompanyRow(data::FEMPRESAS& oList, int32_t nNumber, const std::string& cName,
                      const std::string& cCurrency) {
    dbf::WriteBatch batch({&oList.area()});
    oList.APPEND();
    oList.put("NUMERO", rt::Value(static_cast<int64_t>(nNumber)));
    oList.put("NOMBRE", rt::Value(cName));
    oList.put("MONEDA", rt::Value(cCurrency));
    oList.COMMIT();
    batch.commit();
}

void removeOutOfSight(const fs::path& folder) {
    const fs::path hidden = hiddenBeside(folder, kRemovalSuffix);
    os::removeTree(hidden);
    dbf::renameFile(folder, hidden);
    // The new name must be on the disk before any file goes, or a power cut could bring the old
    // name back with files missing.
    dbf::syncFolder(folder.parent_path());
    dbf::removeTree(hidden);
}

void putBackReplaced(const std::string& target) {
    const fs::path to = nativeFolder(target);
    const fs::path aside = hiddenBeside(to, kReplacedSuffix);
    std::error_code ec;
    // The place must be free first, because a directory cannot be renamed onto one that holds
    // files.
    os::removeTree(to);
    if (fs::is_directory(fs::symlink_status(aside, ec))) fs::rename(aside, to, ec);
}

}  // namespace detail

using namespace detail;

std::vector<std::string> clearInterruptedWork(const std::vector<int32_t>& listed) {
    const auto isListed = [&](int32_t n) {
        return std::find(listed.begin(), listed.end(), n) != listed.end();
    };
    const fs::path root = os::resolve(GRAIZ);
    std::vector<std::string> done;
    std::error_code ec;
    // Gathered first, so that the root is not changed while it is being walked.
    std::vector<fs::path> staged, replaced, removing;
    for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(".QUB") || !fs::is_directory(e.symlink_status(ec))) continue;
        if (name.ends_with(kStagingSuffix)) staged.push_back(e.path());
        if (name.ends_with(kReplacedSuffix)) replaced.push_back(e.path());
        if (name.ends_with(kRemovalSuffix)) removing.push_back(e.path());
    }
    for (const fs::path& folder : staged) {
        os::removeTree(folder);
        // Six characters from position 1 of .QUB007.nueva are QUB007, the name without dot and
        // suffix.
        done.push_back(
            texts::EMPRESAS("EMPRESA_A_MEDIAS_ELIMINADA", folder.filename().string().substr(1, 6)));
    }
    for (const auto& [name, n] : companyFolderEntries()) {
        const fs::path folder = root / name;
        const fs::path mark = folder / kUnfinishedMark;
        if (!fs::exists(fs::symlink_status(mark, ec))) continue;
        // The list already names this company, so only the mark is out of date. This also covers
        // renumberCompany stopped before its list change, when the old number is still listed.
        if (isListed(n)) {
            removeUnfinishedMark(folder);
            continue;
        }
        os::removeTree(folder);
        done.push_back(texts::EMPRESAS("EMPRESA_A_MEDIAS_ELIMINADA", name));
    }
    // Once the half-made folders are gone, a folder pushed aside by one that never counted
    // finds its place free again.
    for (const fs::path& folder : replaced) {
        const std::string name = folder.filename().string();
        // .QUB007.vieja has 13 characters; without the dot and the 6 of the suffix, 6 are left:
        // QUB007.
        const fs::path place =
            root / name.substr(1, name.size() - 1 - std::string_view(kReplacedSuffix).size());
        // A folder in the place means that the replacement counted, or that the swap never
        // happened; either way the one aside is no longer wanted.
        if (fs::exists(fs::symlink_status(place, ec)))
            os::removeTree(folder);
        else
            dbf::renameFile(folder, place);
    }
    for (const fs::path& folder : removing)
        os::removeTree(folder);
    return done;
}

}  // namespace admin
