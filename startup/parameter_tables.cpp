/*
 * Binds the parameter records to table files, with a rule that a save must follow a successful
 * read of the same path. readRecords notes the path in lastReadPath_, and both save routes compare
 * it with the path in force before they touch the file. PargenTable and ParamTable supply the path
 * and override hooks for layout, recovery and closing.
 */
#include "startup/parameter_tables.h"

#include <filesystem>
#include <system_error>

#include "data/globals.h"
#include "data/jserver.h"
#include "data/servidores.h"
#include "data/tables/table_groups.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace startup {
namespace {

[[noreturn]] void refuse(const std::string& description, const fs::path& file) {
    rt::ErrorInfo info;
    info.description = description;
    info.operation = "GRABARCOMANDOS";
    info.fileName = os::toWindows(file);
    throw rt::RuntimeError(std::move(info));
}

// A position not above 0 reads as an empty text, so a table lacking the field can still be loaded.
std::string fieldText(const data::JSERVER& table, int pos) {
    return pos > 0 ? table.FIELDGET(pos).asString() : std::string();
}

}  // namespace

ParameterTableFile::ParameterTableFile(std::function<std::string()> tablePath)
    : tablePath_(std::move(tablePath)) {}

std::optional<std::vector<ParameterRecord>> ParameterTableFile::readRecords() {
    const std::string windowsPath = tablePath_();
    // Cleared before anything can fail, so an exception or an unreadable layout blocks saving
    // until a later read succeeds.
    lastReadPath_.reset();
    const fs::path file = os::resolve(windowsPath + ".dbf");
    std::error_code ec;
    std::vector<ParameterRecord> records;
    if (!fs::exists(file, ec) && !recoverMissing(windowsPath)) {
        // A missing table counts as read: there is nothing to lose, and the first save may create
        // it.
        lastReadPath_ = windowsPath;
        return records;
    }
    data::JSERVER table(os::toWindows(file), std::nullopt, true);
    if (!layoutReadable(table)) {
        table.CLOSE();
        onUnreadableLayout();
        return std::nullopt;
    }
    const int key = table.FIELDPOS("ETIQUETA");
    const int text = table.FIELDPOS("TEXTO");
    const int more = table.FIELDPOS("MAS");
    // Order 0 is the physical order, which decode relies on to find each continuation piece right
    // after its predecessor.
    table.SETORDER(0);
    for (table.GOTOP(); !table.EOF_(); table.SKIP(1))
        records.push_back({fieldText(table, key), fieldText(table, text),
                           more > 0 && table.FIELDGET(more).asLogical()});
    table.CLOSE();
    lastReadPath_ = windowsPath;
    return records;
}

bool ParameterTableFile::updateRecords(
    const std::function<std::vector<ParameterRecord>(std::vector<ParameterRecord>)>& change) {
    const std::string windowsPath = tablePath_();
    const fs::path file = os::resolve(windowsPath + ".dbf");
    // Checked before the locked read, because that read sets lastReadPath_ itself and would make
    // the check inside writeRecords pass for a table never loaded before.
    refuseUnread(windowsPath, file);
    // From the read to the replacement: the table's own file is replaced by each save.
    const os::FolderLock lock(file.parent_path());
    return ParameterRecordSource::updateRecords(change);
}

void ParameterTableFile::refuseUnread(const std::string& windowsPath, const fs::path& file) const {
    // The path is worked out anew at each call, so if the folder changes between load and save,
    // the settings of one folder are not written over those of another.
    if (lastReadPath_ != windowsPath)
        refuse("the parameters were not read from this table; saving would replace them", file);
}

void ParameterTableFile::writeRecords(const std::vector<ParameterRecord>& records) {
    const std::string windowsPath = tablePath_();
    const fs::path file = os::resolve(windowsPath + ".dbf");
    refuseUnread(windowsPath, file);
    // Has to come before the rewrite, so that a table held open elsewhere is closed before its
    // file is replaced.
    beforeSave();

    data::JSERVER::REWRITE(
        windowsPath + ".dbf", data::tables::kParameterTableFields,
        [&](data::TableWriter& table) {
            const int key = table.FIELDPOS("ETIQUETA");
            const int text = table.FIELDPOS("TEXTO");
            const int more = table.FIELDPOS("MAS");
            size_t n = 0;
            for (const ParameterRecord& r : records) {
                table.APPEND();
                table.FIELDPUT(key, rt::Value(r.ETIQUETA));
                table.FIELDPUT(text, rt::Value(r.TEXTO));
                table.FIELDPUT(more, rt::Value(r.MAS));
                recordWritten(++n);
            }
        },
        [this] { beforeReplace(); });
}

// GCOMUN is read at each call, not at construction, so the table follows a change of the common
// folder.
PargenTable::PargenTable() : ParameterTableFile([] { return GCOMUN + "Pargen"; }) {}

bool PargenTable::layoutReadable(const data::JSERVER& table) {
    // The field count is tested first, so a table without fields is never asked for the name of
    // field 1.
    return table.FCOUNT() > 0 && table.FIELDNAME(1) == "ETIQUETA";
}

void PargenTable::onUnreadableLayout() {
    os::writeInPlace(os::resolve(GCOMUN + "actualiza.dat"), "XX");
}

ParamTable::ParamTable(std::function<std::string()> companyFolder)
    : ParameterTableFile([folder = std::move(companyFolder)] {
          std::string path = folder();
          // The fallback is chosen per call: once the function gives a folder, that one is used.
          if (path.empty()) path = data::companyPath();
          return path + "Param";
      }) {}

bool ParamTable::recoverMissing(const std::string& tablePath) {
    // The open company's table is the registry's table 12: the registry tells the user it is
    // missing and puts the model table in its place, as for every company table.
    if (!data::GSERVIDORES || tablePath != data::companyPath() + "Param") return false;
    data::GSERVIDORES->N(12);
    // Closed again because true sends readRecords on to open the file itself.
    data::GSERVIDORES->DBFCIERRA(12);
    return true;
}

void ParamTable::beforeSave() {
    if (data::GSERVIDORES && data::GSERVIDORES->SIABIERTO(12)) data::GSERVIDORES->DBFCIERRA(12);
}

}  // namespace startup
