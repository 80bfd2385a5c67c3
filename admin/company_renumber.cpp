#include "admin/companies.h"
#include "admin/company_work.h"

#include <filesystem>
#include <system_error>

#include "common/files.h"
#include "data/jtable.h"
#include "platform/dbf/write_batch.h"

namespace admin {

namespace fs = std::filesystem;

using namespace detail;

Renumbered renumberCompany(data::FEMPRESAS& oList, int32_t nOld, int32_t nNew) {
    // Linux renames a folder whose files are open; the suite's programs must not find their
    // company moved under them, nor open it while it is copied and removed.
    if (companyInUse(nOld)) return Renumbered::Refused;
    const CompanyHold hold(companyFolder(nOld));
    if (!hold.held()) return Renumbered::Refused;
    const fs::path from = nativeFolder(companyFolder(nOld));
    const std::string target = companyFolder(nNew);
    std::error_code ec;
    if (!common::foreignFolderText(companyFolder(nOld)).empty() ||
        !fs::is_directory(fs::symlink_status(from, ec)) ||
        fs::exists(fs::symlink_status(nativeFolder(target), ec)))
        return Renumbered::Refused;
    // Copied rather than renamed, so that whatever moment a kill comes, the number the list
    // gives the company names a whole folder.
    const std::string staging = stagingFolder(nNew);
    if (!stageCompany(nullptr, companyFolder(nOld), nNew, [] {})) return Renumbered::CopyFailed;
    moveIntoPlace(staging, target);
    try {
        // The old folder goes once the list no longer names it.
        writeUnfinishedMark(from);
        dbf::WriteBatch batch({&oList.area()});
        oList.put("NUMERO", rt::Value(static_cast<int64_t>(nNew)));
        oList.COMMIT();
        batch.commit();
    } catch (...) {
        putBackReplaced(target);
        removeUnfinishedMark(from);
        throw;
    }
    removeUnfinishedMark(nativeFolder(target));
    removeOutOfSight(from);
    return Renumbered::Done;
}

}  // namespace admin
