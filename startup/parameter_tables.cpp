#include "startup/parameter_tables.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "data/globals.h"
#include "data/jserver.h"
#include "data/servidores.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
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

// Flushes a finished file to the disk, so the rename that follows never publishes a table
// whose bytes are still only in the cache.
void syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string fieldText(const dbf::WorkArea& table, int pos) {
    return pos > 0 ? table.fieldGet(pos).asString() : std::string();
}

// The files of a table beside the main one: its memo and its structural index.
struct TableFiles {
    fs::path table;
    std::optional<fs::path> memo;
    std::optional<fs::path> index;
};

std::optional<fs::path> existingSibling(const fs::path& table, std::string_view ext) {
    fs::path p = dbf::siblingPath(table, ext);
    std::error_code ec;
    return fs::exists(p, ec) ? std::optional<fs::path>(p) : std::nullopt;
}

TableFiles filesOf(const fs::path& table) {
    TableFiles f{table, existingSibling(table, "fpt"), existingSibling(table, "cdx")};
    if (!f.memo) f.memo = existingSibling(table, "dbt");
    return f;
}

void removeQuietly(const TableFiles& files) {
    std::error_code ec;
    fs::remove(files.table, ec);
    if (files.memo) fs::remove(*files.memo, ec);
    if (files.index) fs::remove(*files.index, ec);
}

}  // namespace

const std::vector<dbf::FieldDef>& parameterTableStructure() {
    static const std::vector<dbf::FieldDef> structure = {
        {"ETIQUETA", 'C', static_cast<int>(parameter_records::kKeyWidth), 0},
        {"TEXTO", 'C', static_cast<int>(parameter_records::kPieceWidth), 0},
        {"MAS", 'L', 1, 0},
    };
    return structure;
}

ParameterTableFile::ParameterTableFile(std::function<std::string()> tablePath)
    : tablePath_(std::move(tablePath)) {}

std::optional<std::vector<ParameterRecord>> ParameterTableFile::readRecords() {
    const std::string windowsPath = tablePath_();
    lastReadPath_.reset();
    const fs::path file = os::resolve(windowsPath + ".dbf");
    std::error_code ec;
    std::vector<ParameterRecord> records;
    if (!fs::exists(file, ec) && !recoverMissing(windowsPath)) {
        lastReadPath_ = windowsPath;
        return records;
    }
    data::JSERVER server(os::toWindows(file), std::nullopt, true);
    dbf::WorkArea& table = server.area();
    if (!layoutReadable(table)) {
        server.CLOSE();
        onUnreadableLayout();
        return std::nullopt;
    }
    const int key = table.fieldPos("ETIQUETA");
    const int text = table.fieldPos("TEXTO");
    const int more = table.fieldPos("MAS");
    table.setOrder(0);
    for (table.goTop(); !table.eof(); table.skip())
        records.push_back({fieldText(table, key), fieldText(table, text),
                           more > 0 && table.fieldGet(more).asLogical()});
    server.CLOSE();
    lastReadPath_ = windowsPath;
    return records;
}

void ParameterTableFile::writeRecords(const std::vector<ParameterRecord>& records) {
    const std::string windowsPath = tablePath_();
    const fs::path file = os::resolve(windowsPath + ".dbf");
    if (lastReadPath_ != windowsPath)
        refuse("the parameters were not read from this table; saving would replace them", file);
    beforeSave();

    rewriteTable(
        file, parameterTableStructure(),
        [&](dbf::WorkArea& table) {
            const int key = table.fieldPos("ETIQUETA");
            const int text = table.fieldPos("TEXTO");
            const int more = table.fieldPos("MAS");
            size_t n = 0;
            for (const ParameterRecord& r : records) {
                table.append();
                if (key > 0) table.fieldPut(key, rt::Value(r.ETIQUETA));
                if (text > 0) table.fieldPut(text, rt::Value(r.TEXTO));
                if (more > 0) table.fieldPut(more, rt::Value(r.MAS));
                recordWritten(++n);
            }
        },
        [this] { beforeReplace(); });
}

void rewriteTable(const fs::path& file, const std::vector<dbf::FieldDef>& structureIfMissing,
                  const std::function<void(dbf::WorkArea&)>& fill,
                  const std::function<void()>& beforeReplace) {
    // Structure and index tags of the table in place, so the new one has the same format and
    // keeps the fields other programs of the suite may have added.
    std::vector<dbf::FieldDef> structure = structureIfMissing;
    std::vector<dbf::TagInfo> tags;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // Exclusive: nobody else may hold the table while it is replaced.
        data::JSERVER old(os::toWindows(file), false, false);
        structure = old.area().dbStruct();
        if (dbf::IndexFile* index = old.area().indexFile())
            for (dbf::IndexTag* tag : index->tags())
                tags.push_back(tag->info());
        old.CLOSE();
    } else {
        fs::create_directories(file.parent_path(), ec);
    }

    TableFiles fresh{file.parent_path() / ("~" + file.filename().string()), {}, {}};
    try {
        dbf::WorkArea::create(fresh.table, structure);
        dbf::WorkArea table;
        table.open(fresh.table, false, false);
        fill(table);
        for (const dbf::TagInfo& tag : tags)
            table.createOrder(tag.name, tag.keyExpr, tag.forExpr, tag.descending);
        table.close();
        fresh = filesOf(fresh.table);
        syncFile(fresh.table);
        if (fresh.memo) syncFile(*fresh.memo);
        if (fresh.index) syncFile(*fresh.index);
        if (beforeReplace) beforeReplace();

        // Companions first, the table last: the table's rename is the moment the new content
        // counts, and until then the old table reads as it always did.
        const TableFiles old = filesOf(file);
        if (fresh.memo) {
            const bool dbt = rt::lower(fresh.memo->extension().string()) == ".dbt";
            fs::rename(*fresh.memo,
                       old.memo ? *old.memo : dbf::siblingPath(file, dbt ? "dbt" : "fpt"));
        }
        if (fresh.index)
            fs::rename(*fresh.index, old.index ? *old.index : dbf::siblingPath(file, "cdx"));
        fs::rename(fresh.table, file);
    } catch (...) {
        removeQuietly(filesOf(fresh.table));
        throw;
    }
}

PargenTable::PargenTable() : ParameterTableFile([] { return GCOMUN + "Pargen"; }) {}

bool PargenTable::layoutReadable(const dbf::WorkArea& table) {
    return table.fCount() > 0 && table.fieldName(1) == "ETIQUETA";
}

void PargenTable::onUnreadableLayout() {
    std::ofstream marker(os::resolve(GCOMUN + "actualiza.dat"), std::ios::binary | std::ios::trunc);
    marker << "XX";
}

ParamTable::ParamTable(std::function<std::string()> companyFolder)
    : ParameterTableFile([folder = std::move(companyFolder)] {
          std::string path = folder();
          if (path.empty()) path = data::companyPath();
          return path + "Param";
      }) {}

bool ParamTable::recoverMissing(const std::string& tablePath) {
    // The open company's table is the registry's table 12: the registry tells the user it is
    // missing and puts the model table in its place, as for every company table.
    if (!data::GSERVIDORES || tablePath != data::companyPath() + "Param") return false;
    data::GSERVIDORES->N(12);
    data::GSERVIDORES->DBFCIERRA(12);
    return true;
}

void ParamTable::beforeSave() {
    if (data::GSERVIDORES && data::GSERVIDORES->SIABIERTO(12)) data::GSERVIDORES->DBFCIERRA(12);
}

}  // namespace startup
