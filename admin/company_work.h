#pragma once
// What the company writers share: walking a table's records, and the way a company folder is
// made, replaced and removed under hidden names, so that whatever moment a kill comes the
// installation shows a company whole or not at all.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "admin/companies.h"
#include "data/jtable.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error.h"

class QWidget;

namespace admin::detail {

// The company folders of the root as {name as on disk, number}, in name order.
std::vector<std::pair<std::string, int32_t>> companyFolderEntries();

inline int64_t intOf(const data::JSERVER& t, std::string_view field) {
    return t.FIELDGET(field).asInt();
}
inline double numberOf(const data::JSERVER& t, std::string_view field) {
    return t.FIELDGET(field).asNumber();
}

// Every record of a table in record order, deleted ones skipped; the next record's number is
// fixed before f acts on the current one, so f may delete it.
template <typename F>
void walkRecords(data::JSERVER& t, F f) {
    t.SETORDER(0);
    const int64_t last = t.LASTREC();
    for (int64_t r = 1; r <= last; ++r) {
        t.GOTO(r);
        if (t.DELETED()) continue;
        f(t);
    }
}

// Writes a small flag file of exactly the given bytes.
void writeFlag(const std::string& windowsPath, std::string_view bytes);

// A company folder is worked on under a name no scan of the root takes for a company, and
// becomes the company only by one rename once whole; the mark inside it stays until the list
// says so too. A folder the list is about to drop carries the mark as well. So a marked
// folder is whole and done when listed, and a leftover to remove when not.
inline constexpr const char* kUnfinishedMark = ".a_medias";
inline constexpr const char* kStagingSuffix = ".nueva";
// A folder on its way out is first put out of sight by one rename, so that a removal cut short
// never leaves part of a company to be listed again; the next run removes what is left.
inline constexpr const char* kRemovalSuffix = ".borrar";
// The folder a replacement pushes aside. It comes back when the replacement never counted.
inline constexpr const char* kReplacedSuffix = ".vieja";

// The hidden name a root entry takes while it is replaced or removed.
std::filesystem::path hiddenBeside(const std::filesystem::path& folder, const char* suffix);
// A company's staging folder (Windows form ending in "\\").
std::string stagingFolder(int32_t number);
// The native path of a folder given in Windows form ending in "\\".
std::filesystem::path nativeFolder(const std::string& windowsFolder);
void writeUnfinishedMark(const std::filesystem::path& folder);
void removeUnfinishedMark(const std::filesystem::path& folder);
// The staged folder becomes the company's, and counts once its row is written. When replacing,
// a folder already there is pushed aside (kReplacedSuffix); the caller removes it once the new
// one counts.
void moveIntoPlace(const std::string& staging, const std::string& target, bool replacing = false);
// Appends the row that makes a company count, whole or not at all.
void appendCompanyRow(data::FEMPRESAS& oList, int32_t nNumber, const std::string& cName,
                      const std::string& cCurrency);
// Removes a root folder: out of sight by one rename, then file by file.
void removeOutOfSight(const std::filesystem::path& folder);
// The folder moved into place goes, and what moveIntoPlace pushed aside comes back, when the
// work fails before the new folder counts.
void putBackReplaced(const std::string& target);
// Work refused before it changed anything; what() is the person's message.
class WorkRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Empties a company folder (VACIAEMPRESA); a listed company's as one batch. Throws WorkRefused,
// the folder untouched, when an amount carried over would not fit its field.
void emptyCompanyFolder(const std::string& folder, bool lTotal, rt::Date dDate, bool asOneBatch);

// An error met in a staged copy, naming the company's own file instead: the copy is the
// company's files byte for byte, and the person knows no hidden staging folder.
rt::RuntimeError namingSource(const rt::RuntimeError& e, const std::string& staging,
                              const std::string& source);

// A company folder made out of sight: cSource's files copied into nNumber's staging folder,
// marked unfinished, then work(). False, the staging folder gone, when the copy
// failed; it goes too whatever work throws.
template <typename F>
bool stageCompany(QWidget* oOwner, const std::string& cSource, int32_t nNumber, F work) {
    const std::string staging = stagingFolder(nNumber);
    std::error_code ec;
    std::filesystem::remove_all(nativeFolder(staging), ec);
    try {
        if (!copyCompanyFiles(oOwner, cSource, staging)) {
            std::filesystem::remove_all(nativeFolder(staging), ec);
            return false;
        }
        writeUnfinishedMark(nativeFolder(staging));
        work();
    } catch (const rt::RuntimeError& e) {
        std::filesystem::remove_all(nativeFolder(staging), ec);
        throw namingSource(e, staging, cSource);
    } catch (...) {
        std::filesystem::remove_all(nativeFolder(staging), ec);
        throw;
    }
    return true;
}

}  // namespace admin::detail
