#include "admin/companies.h"
#include "admin/company_work.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/engine_failure.h"
#include "common/texts.h"
#include "data/globals.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"

namespace texts = common::texts;

namespace admin {

namespace fs = std::filesystem;

using namespace detail;

namespace {

// The first folder under `folder` whose name begins with ".", looked for as deletions for good
// walk the tree (links are not followed); empty when there is none.
fs::path hiddenSubfolder(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (!fs::is_directory(e.symlink_status(ec))) continue;
        if (e.path().filename().string()[0] == '.') return e.path();
        if (fs::path found = hiddenSubfolder(e.path()); !found.empty()) return found;
    }
    return {};
}

// The first folder of the tree, the folder itself first, out of which this user may not remove
// entries; empty when everything can go. Links are not followed. A company it would leave half
// removed stays whole and recoverable instead.
fs::path lockedFolder(const fs::path& folder) {
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return folder;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (!fs::is_directory(e.symlink_status(ec))) continue;
        if (fs::path found = lockedFolder(e.path()); !found.empty()) return found;
    }
    return {};
}

// Why a folder was kept, in the person's words: what could not be deleted and the cause.
std::string keptBecause(const std::string& companyFolder, const std::string& cause) {
    return texts::EMPRESAS("NO_SE_HAN_PODIDO_ELIMINAR_DATOS_EMPRESA_BORRADA") + " (" +
           os::displayPath(companyFolder) + ") " + cause;
}

}  // namespace

PurgeResult purgeUnlistedCompanies(const std::vector<int32_t>& listed) {
    PurgeResult result;
    const fs::path root = os::resolve(GRAIZ);
    // By the name found, never by one rebuilt from the number: "QUB12X" is company 12 too,
    // and another folder may answer to "QUB012" whatever its case.
    for (const auto& [name, n] : companyFolderEntries()) {
        if (std::find(listed.begin(), listed.end(), n) != listed.end()) continue;
        // Deletion for good leaves hidden folders alone: their company folder stays whole
        // with them rather than emptied around them.
        if (const fs::path hidden = hiddenSubfolder(root / name); !hidden.empty()) {
            result.kept.push_back(
                texts::EMPRESAS("CARPETA_OCULTA_NO_BORRADA", os::displayPath(GRAIZ + name),
                                rt::cp::utf8ToAnsi(fs::relative(hidden, root / name).string())));
            continue;
        }
        if (const fs::path locked = lockedFolder(root / name); !locked.empty()) {
            result.kept.push_back(
                keptBecause(GRAIZ + name, common::namingFile(texts::FICHEROS("MOTOR_SIN_PERMISO"),
                                                             rt::cp::utf8ToAnsi(locked.string()))));
            continue;
        }
        // A program working on the company (it may be opened unlisted) would go on writing
        // into files removed under it.
        const CompanyHold hold(GRAIZ + name + "\\");
        if (!hold.held()) {
            result.kept.push_back(keptBecause(
                GRAIZ + name, common::namingFile(texts::FICHEROS("MOTOR_EN_USO"),
                                                 rt::cp::utf8ToAnsi(hold.inUse().string()))));
            continue;
        }
        try {
            removeOutOfSight(root / name);
        } catch (const rt::RuntimeError& e) {
            // What is left out of sight is removed by the next run (clearInterruptedWork).
            result.kept.push_back(keptBecause(GRAIZ + name, common::loggedEngineFailure(e)));
            continue;
        }
        result.removed.push_back(GRAIZ + name + "\\");
    }
    return result;
}

}  // namespace admin
