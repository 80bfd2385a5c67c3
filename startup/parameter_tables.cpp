#include "startup/parameter_tables.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "data/globals.h"
#include "data/jserver.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/tables/table_groups.h"
#include "platform/dbf/table_builder.h"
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

std::string fieldText(const dbf::WorkArea& table, int pos) {
    return pos > 0 ? table.fieldGet(pos).asString() : std::string();
}

}  // namespace

const std::vector<dbf::FieldDef>& parameterTableStructure() {
    static const std::vector<dbf::FieldDef> structure =
        data::engineStructure(data::tables::kParameterTableFields);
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

    startup::rewriteTable(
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
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // Opened exclusively first, so a table another program holds asks whether to retry.
        data::JSERVER old(os::toWindows(file), false, true);
        old.CLOSE();
    }
    dbf::rewriteTable(file, structureIfMissing, fill, beforeReplace);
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
