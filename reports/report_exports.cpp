// Exports of a report's data: dBASE files of the printed columns or of the totals, and export
// scripts of the installation run by the generator through a job key file.
#include "reports/report_exports.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "common/arrays.h"
#include "common/engine_failure.h"
#include "common/file_dialogs.h"
#include "common/file_names.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/services.h"
#include "common/texts.h"
#include "data/globals.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/format.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "reports/report_engine.h"
#include "startup/parametros.h"
#include "startup/pargen.h"

namespace texts = common::texts;

namespace reports {

namespace {

ReportJobFactory& jobFactory() {
    static ReportJobFactory factory;
    return factory;
}
const common::ResetRegistration resetJobFactory([] { jobFactory() = {}; });

// Language-driver mark of DOS code page 850 (byte 29 of the header).
constexpr char kCodePageOem850 = 0x02;

// The folder part of a Windows-form path, with its final "\".
std::string folderOf(const std::string& path) {
    const size_t pos = path.find_last_of("\\/");
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string scriptFolder(std::string_view cName) {
    return GRAIZ + "exten\\" + std::string(cName) + "\\";
}

// The numeric value of a printed number text: thousands separators out, "." as decimal point.
// The separator grouping the digits is the one the number texts were written with; when it is
// the decimal character too, only the last one is the decimal point. A text that is the
// overflow mark stands for no amount it could hold: infinite, which a numeric field writes as
// its own overflow mark, where reading the asterisks as a number would give 0.
double printedNumber(const std::string& text) {
    const std::string t = rt::allTrim(text);
    if (t.find('*') != std::string::npos) return HUGE_VAL;
    const char decimal = GSIGNODECIMAL.empty() ? '.' : GSIGNODECIMAL.front();
    const char thousands = rt::settings().thousandSep;
    const size_t lastDecimal = t.rfind(decimal);
    std::string plain;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == decimal && i == lastDecimal)
            plain += '.';
        else if (t[i] != thousands && t[i] != decimal &&
                 (GSIGNOMILES.empty() || t[i] != GSIGNOMILES.front()))
            plain += t[i];
    }
    return rt::val(plain);
}

// Field names of exported tables from the columns' keys: at most ten characters, unique.
std::vector<std::string> exportFieldNames(const std::vector<const CLCOLREPORT*>& columns) {
    std::vector<std::string> names;
    std::set<std::string> used;
    for (const CLCOLREPORT* c : columns) {
        std::string base = rt::left(rt::upper(c->SCLAVE.name), dbf::kMaxFieldNameLength);
        if (base.empty()) base = "CAMPO";
        std::string name = base;
        for (int i = 1; used.count(name); ++i) {
            const std::string suffix = std::to_string(i);
            name = rt::left(base, dbf::kMaxFieldNameLength - suffix.size()) + suffix;
        }
        used.insert(name);
        names.push_back(name);
    }
    return names;
}

// The widest numeric field a dBASE table holds.
constexpr int kMaxNumericWidth = 20;

// A numeric field that the table can hold: width 1..20, decimals fitting it.
dbf::FieldDef numericField(std::string name, int width, int decimals) {
    width = std::clamp(width, 1, kMaxNumericWidth);
    decimals = std::clamp(decimals, 0, std::max(0, width - 2));
    return {std::move(name), 'N', width, decimals};
}

// Copies the data records of the report data table into `out`, control records left out:
// printed texts, numbers of "N" columns as values, and (dates true) texts of "F" columns as
// dates; oem: texts in code page 850.
void copyDataRecords(data::JSERVER& source, dbf::WorkArea& out,
                     const std::vector<const CLCOLREPORT*>& columns, bool dates, bool oem) {
    int64_t position = 0;
    for (source.GOTOP(); !source.EOF_(); source.SKIP(1)) {
        if (source.FIELDGET("SIDCON").asLogical()) continue;
        MENSESPERAPOSICION(++position);
        out.append();
        for (size_t k = 0; k < columns.size(); ++k) {
            const std::string text =
                rt::allTrim(source.FIELDGET(static_cast<int>(k + 1)).asString());
            const int field = static_cast<int>(k + 1);
            if (columns[k]->CTIPO == "N")
                out.fieldPut(field, rt::Value(printedNumber(text)));
            else if (dates && columns[k]->CTIPO == "F")
                out.fieldPut(field, rt::Value(rt::ctod(text)));
            else
                out.fieldPut(field, rt::Value(oem ? rt::cp::ansiToOem(text) : text));
        }
    }
}

// One field per printed column, made by `field` from the column, its export name and its
// width in the report data table.
std::vector<dbf::FieldDef> exportStructure(
    data::JSERVER& source, const std::vector<const CLCOLREPORT*>& columns,
    const std::function<dbf::FieldDef(const CLCOLREPORT&, std::string, int)>& field) {
    const std::vector<std::string> names = exportFieldNames(columns);
    const rt::Value sourceStructure = source.DBSTRUCT();
    std::vector<dbf::FieldDef> structure;
    for (size_t k = 0; k < columns.size(); ++k)
        structure.push_back(
            field(*columns[k], names[k], static_cast<int>(sourceStructure[k + 1][3].asInt())));
    return structure;
}

}  // namespace

// The file the user chooses to create, in the suite's Windows form; "" when cancelled.
std::string chooseFileToCreate(QWidget* owner, const std::string& title, const std::string& folder,
                               std::vector<gui::FileFilter> filters, const std::string& name) {
    gui::FileRequest request;
    request.title = title;
    request.save = true;
    request.fileName = name;
    request.filters = std::move(filters);
    request.folder = folder;
    return askForFile(owner, std::move(request));
}

std::string& exportFolder() {
    static std::string folder = [] {
        return startup::GPARGEN ? startup::GPARGEN->VALORCOMANDO("IMP_EXPOR") : std::string();
    }();
    return folder;
}

void setReportJobFactory(ReportJobFactory factory) {
    jobFactory() = std::move(factory);
}

rt::Value MENUEXTENSIONES(std::string_view cName, const rt::Value& aBase, int32_t nChosen,
                          std::string_view cContext) {
    rt::Value menu = aBase.isArray() ? aBase.clone() : rt::Value::array();
    const std::string folder = scriptFolder(cName);
    for (const os::DirEntry& e : os::listDirectory(folder + "*.py")) {
        const std::string file = e.path.filename().string();
        const std::string base = file.substr(0, file.size() - 3);
        const std::filesystem::path ok = os::resolve(folder + base + ".ok");
        if (std::filesystem::exists(ok)) {
            if (cContext.empty()) continue;
            // A pipe planted in the shared folder is not waited on: no companion, no script.
            const std::optional<std::string> text = os::readRegularFile(ok);
            const std::vector<std::string> words =
                splitKeepingEmpty(splitLines(text.value_or("")).front(), formats::kDot);
            if (std::find(words.begin(), words.end(), std::string(cContext)) == words.end())
                continue;
        }
        menu.add(rt::Value(menu.len() > 0 ? "%" + base : base));
    }
    if (nChosen == 0) return menu;
    if (nChosen < 1 || static_cast<size_t>(nChosen) > menu.len()) return rt::Value("");
    const rt::Value& entry = menu[static_cast<size_t>(nChosen)];
    if (!entry.isString()) return rt::Value("");
    return rt::Value(rt::strTran(entry.asString(), "%", "") + ".py");
}

std::pair<std::string, std::string> DESTINOEXTENSIONES(QWidget* oDialog,
                                                       const std::string& cDatFile,
                                                       const std::string& cDefaultName) {
    std::string chosen;
    std::string fourth;
    const std::optional<std::string> text = os::readRegularFile(os::resolve(cDatFile));
    for (const std::string& line : splitLines(text.value_or(""))) {
        const std::vector<std::string> f = splitKeepingEmpty(line, formats::kDot);
        if (f.size() != 4) continue;
        fourth = rt::lower(f[3]);
        if (rt::upper(f[0]) != "EXTENSION") continue;
        const std::string name =
            rt::strTran(rt::allTrim(cDefaultName), ".", " ") + rt::subStr(f[1], 2);
        chosen = chooseFileToCreate(oDialog, texts::FORM("NOMBRE_FICHERO_CREAR"), exportFolder(),
                                    {gui::FileFilter{f[1], f[2]}}, name);
        if (!chosen.empty()) {
            exportFolder() = folderOf(chosen);
            if (startup::GPARGEN) {
                startup::GPARGEN->ESCRIBIRCOMANDO("IMP_EXPOR", exportFolder());
                startup::GPARGEN->GRABAR();
            }
        }
        break;
    }
    return {chosen, fourth};
}

rt::Value ReportEngine::exportMenu() const {
    if (ASELIMPRIMIR.empty()) return rt::Value();
    bool totals = false;
    for (size_t k = 1; k <= ASELIMPRIMIR.size(); ++k)
        totals = totals || (printed(k).CTIPO == "N" && printed(k).SISUMAR);
    rt::Value base = rt::Value::array(
        {rt::Value::array({texts::FORM("EN_FORMATO_DBF_XBASE"), texts::FORM("DATOS"),
                           (totals ? "" : "#") + texts::FORM("TOTALES")})});
    return MENUEXTENSIONES("report", base, 0, CCONTEXTO);
}

void ReportEngine::EXPORTAREXEC(int32_t k) {
    CREAFICHERO();
    if (SIRELEER) return;
    if (k == 1)
        EXPORTARDBF();
    else if (k == 2)
        EXPORTARDBFTOTALES();
    else
        EXPORTAREXT(k - 2);
}

std::vector<const CLCOLREPORT*> ReportEngine::printedColumns() const {
    std::vector<const CLCOLREPORT*> columns;
    for (size_t k = 1; k <= ASELIMPRIMIR.size(); ++k)
        columns.push_back(&printed(k));
    return columns;
}

std::string ReportEngine::defaultExportName() const {
    const std::string prefix =
        startup::GPARAMETROS ? startup::GPARAMETROS->INICIALEXP : std::string();
    return BIENNOMFICHERO(rt::allTrim(prefix) + CTITULOFICHERO());
}

std::string ReportEngine::CTITULOFICHERO() const {
    const std::string title = BIENNOMFICHERO(rt::strTran(rt::allTrim(CTITULOTRABAJO), ".", "_"));
    return title.empty() ? texts::FORM("DATOS") : title;
}

std::string ReportEngine::chooseExportFile(const std::string& defaultName) const {
    const std::string file = chooseFileToCreate(
        OWINDOW, texts::FORM("NOMBRE_FICHERO"), exportFolder(),
        {gui::FileFilter{common::texts::FICHEROS("DE_DATOS"), "*.dbf"}}, defaultName);
    if (file.empty()) return {};
    if (std::filesystem::exists(os::resolve(file)) && !LSOBREESCRIBIR(file)) return {};
    exportFolder() = folderOf(file);
    return file;
}

namespace {

// An export is built apart and put in place of the chosen file once complete: a failure
// leaves the user's file as it was. The failure's text, "" when the file was replaced.
std::string replaceExport(const std::string& file,
                          const std::function<void(const std::filesystem::path&)>& build) {
    const std::filesystem::path target = os::resolve(file);
    try {
        // A table open here or in another program, the report's own among them, is in use, and
        // its memo and index files with it: putting the export in their place would pull them
        // from under whoever reads them.
        const std::string extension = rt::lower(target.extension().string());
        const std::filesystem::path table =
            extension == ".cdx" || extension == ".mdx" || extension == ".fpt" || extension == ".dbt"
                ? dbf::siblingPath(target, "dbf")
                : target;
        if (dbf::File held = dbf::openIfThere(table, dbf::File::Mode::ReadOnly, "EXPORTAR");
            held.isOpen() && !held.lockShare(true))
            dbf::raise(dbf::kGenShared, target.filename().string() + " is in use by another",
                       "EXPORTAR", target, rt::kOsSharingViolation);
        // Built where no one else may write, then copied into the file made beside the chosen
        // one through its descriptor alone: the chosen folder may be one others write, who
        // could swap the name of a table built there for a link to their victim meanwhile.
        if (os::replaceFileBuiltApart(target, "export.dbf",
                                      [&](const std::filesystem::path& built) {
                                          build(built);
                                          return true;
                                      }))
            return {};
    } catch (const std::exception& e) {
        return common::loggedEngineFailure(e);
    }
    return common::texts::COMUN("NO_SE_HA_PODIDO_CREAR", os::displayPath(file));
}

}  // namespace

void ReportEngine::EXPORTARDBF() {
    const std::string file = chooseExportFile(defaultExportName());
    if (file.empty()) return;
    const std::vector<const CLCOLREPORT*> columns = printedColumns();
    data::JSERVER source(CFICHERODATOS);
    const std::vector<dbf::FieldDef> structure =
        exportStructure(source, columns, [](const CLCOLREPORT& c, std::string name, int dataWidth) {
            const int width = std::max(dataWidth, static_cast<int>(std::lround(c.DANCHO * 0.58)));
            if (c.CTIPO == "N") return numericField(std::move(name), width, c.MIRADECIMALES());
            return dbf::FieldDef{std::move(name), 'C', std::clamp(width, 1, 254), 0};
        });
    MENSESPERA(OWINDOW, texts::FORM("CONVIRTIENDO_FORMATO_DBF"), false,
               static_cast<int32_t>(source.LASTREC()));
    const std::string error = replaceExport(file, [&](const std::filesystem::path& partial) {
        dbf::WorkArea::create(partial, structure);
        {
            std::fstream header(partial, std::ios::in | std::ios::out | std::ios::binary);
            header.seekp(29);
            header.put(kCodePageOem850);
        }
        dbf::WorkArea out;
        out.open(partial, false);
        copyDataRecords(source, out, columns, false, true);
        out.close();
    });
    FINMENSESPERA();
    if (!error.empty()) MUESTRAERROR(OWINDOW, error);
    source.CLOSE();
}

void ReportEngine::EXPORTARDBFTOTALES() {
    // The field takes the most decimals of the summed columns and the width of the widest total,
    // fourteen characters at least: a total it could not hold would be stored as the overflow
    // mark, which reads as no amount.
    int decimals = 2;
    for (size_t k = 1; k <= ASELIMPRIMIR.size(); ++k)
        if (printed(k).NSUMAR) decimals = std::max(decimals, printed(k).MIRADECIMALES());
    decimals = std::min(decimals, kMaxNumericWidth - 2);
    std::vector<std::pair<rt::Value, double>> rows;
    int width = 14;
    if (AREGISTROSTOT.front().second > 0) {
        data::JSERVER totals(CFICHEROTOTALES);
        for (totals.GOTOP(); !totals.EOF_(); totals.SKIP(1)) {
            const double total = printedNumber(totals.FIELDGET("TOTAL").asString());
            const std::string digits = rt::fixedText(total, decimals);
            if (digits.empty() || static_cast<int>(digits.size()) > kMaxNumericWidth) {
                const std::string name = rt::allTrim(totals.FIELDGET("CONCEPTO").asString());
                totals.CLOSE();
                MUESTRAERROR(OWINDOW, texts::FORM("TOTAL_NO_CABE_DBF", name));
                return;
            }
            width = std::max(width, static_cast<int>(digits.size()));
            rows.emplace_back(totals.FIELDGET("CONCEPTO"), total);
        }
        totals.CLOSE();
    }
    const std::string file = chooseExportFile(
        BIENNOMFICHERO((startup::GPARAMETROS ? rt::allTrim(startup::GPARAMETROS->INICIALEXP) : "") +
                       texts::FORM("TOTALES_DE", CTITULOFICHERO())));
    if (file.empty()) return;
    const std::string error = replaceExport(file, [&](const std::filesystem::path& partial) {
        dbf::WorkArea::create(partial, {{"CONCEPTO", 'C', 30, 0}, {"TOTAL", 'N', width, decimals}});
        dbf::WorkArea out;
        out.open(partial, false);
        for (const auto& [name, total] : rows) {
            out.append();
            out.fieldPut(1, name);
            out.fieldPut(2, rt::Value(total));
        }
        out.close();
    });
    if (!error.empty()) MUESTRAERROR(OWINDOW, error);
}

void ReportEngine::EXPORTAREXT(int32_t n) {
    const std::string script =
        MENUEXTENSIONES("report", rt::Value::array(), n, CCONTEXTO).asString();
    if (script.empty()) return;
    const std::string defaultName = defaultExportName();
    const std::string dat = scriptFolder("report") + rt::strTran(rt::lower(script), ".py", ".dat");
    std::string destination;
    if (std::filesystem::exists(os::resolve(dat))) {
        destination = DESTINOEXTENSIONES(OWINDOW, dat, defaultName).first;
        if (destination.empty()) return;
    }

    const std::vector<const CLCOLREPORT*> columns = printedColumns();
    data::JSERVER source(CFICHERODATOS);
    const std::vector<dbf::FieldDef> structure =
        exportStructure(source, columns, [](const CLCOLREPORT& c, std::string name, int dataWidth) {
            const int width = std::max(dataWidth, static_cast<int>(c.NANCHODBF));
            if (c.CTIPO == "F") return dbf::FieldDef{std::move(name), 'D', 8, 0};
            if (c.CTIPO == "N") return numericField(std::move(name), width + 5, c.MIRADECIMALES());
            return dbf::FieldDef{std::move(name), 'C', std::clamp(width, 1, 254), 0};
        });
    const std::string dataFile = data::DBFTEMPORALBASE();
    try {
        dbf::WorkArea::create(data::tablePath(dataFile), structure);
        dbf::WorkArea out;
        out.open(data::tablePath(dataFile), false);
        MENSESPERA(OWINDOW, texts::FORM("PREPARANDO_DATOS"), false,
                   static_cast<int32_t>(source.LASTREC()));
        copyDataRecords(source, out, columns, true, false);
        out.close();
    } catch (const std::exception& e) {
        FINMENSESPERA();
        source.CLOSE();
        MUESTRAERROR(OWINDOW, common::loggedEngineFailure(e));
        return;
    }
    source.CLOSE();

    std::unique_ptr<ReportJob> job = jobFactory() ? jobFactory()() : nullptr;
    if (!job || !job->CREAFICHERO()) {
        FINMENSESPERA();
        return;
    }
    const std::string C = "C";
    job->GRABA(C, "ORIGEN", rt::Value(scriptFolder("report") + script));
    job->GRABA(C, "DESTINO", rt::Value(destination));
    job->GRABA(C, "DECIMALES", rt::Value(companyDecimals()));
    job->GRABA(C, "FDATOS", rt::Value(dataFile));
    for (size_t k = 0; k < columns.size(); ++k) {
        const CLCOLREPORT& c = *columns[k];
        const std::string n1 = "." + std::to_string(k + 1);
        job->GRABA(C, "CABECERA" + n1, rt::Value(c.CCABECERA));
        job->GRABA(C, "ALINEACION" + n1, rt::Value(c.CADALINEACION()));
        job->GRABA(C, "ANCHO" + n1, rt::Value(static_cast<int64_t>(c.NANCHODBF)));
        job->GRABA(C, "SUMAR" + n1, rt::Value(c.SISUMAR ? "S" : "N"));
        job->GRABA(C, "TIPO" + n1, rt::Value(c.CTIPO));
        job->GRABA(C, "PUNTOS" + n1, rt::Value(c.SIPUNTOS ? "S" : "N"));
        job->GRABA(C, "DECIMALES" + n1, rt::Value(c.MIRADECIMALES()));
    }
    job->GRABACOMUNES();
    job->CIERRA();
    FINMENSESPERA();
    job->LANZA(destination);
}

}  // namespace reports
