// The change of a company's chart of accounts: the conversion list built from the target
// plan's rules, applied to every account the company stores, the chart rewritten, the groups
// file written, and the report of what changed. A change that fails halfway, is killed or
// fills the disk leaves every file it writes as it was.
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_set>

#include <unistd.h>

#include "admin/companies.h"
#include "admin/pgc.h"
#include "common/arrays.h"
#include "common/files.h"
#include "common/html_report.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/record_arrays.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "platform/gui/error_handler.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace admin {

namespace {

// Rows 1 to 17 of the change: a registry table and its account fields (row 9 and row 18 have
// work of their own and are listed for their order only).
struct TableStep {
    int table;
    std::vector<std::string> fields;
};
const std::vector<TableStep>& tableSteps() {
    static const std::vector<TableStep> steps = {
        {27, {"CUENTA"}},
        {1, {"CUENTA"}},
        {2, {"CUENTA"}},
        {17, {"CUENTA"}},
        {18, {"CUENTA"}},
        {39, {"CUENTA"}},
        {4, {"CLCUENTA", "TOCUENTA"}},
        {22, {"IVA_CTA", "RE_CTA"}},
        {5, {"CUENTA"}},  // and its name into AYUDA
        {26, {"CUENBIEN", "CUENDOTA", "CUENAMORT"}},
        {11, {"DIRSUBCTA"}},
        {13, {"CUENTA", "CTAIRPF", "ANTICIPO"}},
        {14, {"PRCUENTA", "TOCUENTA"}},
        {8, {"CTA_IVA", "CTA_IVA_RE"}},
        {21, {"CUENTA", "CUENTADEF"}},
        {35, {"CUENTA"}},
        {46, {"CUENTA"}},
        {10, {"CUENTA"}},  // then "C" and "P" types cut to 3 characters
    };
    return steps;
}

const std::string kCrLf = "\r\n";

// The names list as a map, for the look-ups of every record.
std::unordered_map<std::string, std::string> nameIndex(const TextPairs& aNames) {
    std::unordered_map<std::string, std::string> index;
    for (const auto& [account, name] : aNames)
        index.emplace(account, name);
    return index;
}

}  // namespace

void CLPGC::setConversion(TextPairs conversion) {
    AEQUIVALENCIAS_ = std::move(conversion);
    conversionIndex_.clear();
    for (const auto& [oldAccount, newAccount] : AEQUIVALENCIAS_)
        conversionIndex_.emplace(oldAccount, newAccount);
}

std::string CLPGC::pendingAccount() const {
    return XCUENTA(GENERAL("PENDIENTE_APLICACION"));
}

TextPairs CLPGC::_CONVIERTECUENTAS(const std::vector<std::string>& aAccounts,
                                   const TextPairs& aRules) const {
    const std::string pending = pendingAccount();
    TextPairs conversion;
    for (const std::string& value : aAccounts) {
        const TextPair* best = nullptr;
        for (const TextPair& rule : aRules) {
            const std::string& source = rule.first;
            if (source.empty() || value.compare(0, source.size(), source) != 0) continue;
            if (!best || source.size() > best->first.size()) best = &rule;
        }
        if (!best) continue;
        std::string newAccount;
        if (best->second.empty()) {
            newAccount = pending;
        } else {
            std::string target = best->second;
            if (target.size() < best->first.size())
                target = rt::padR(target, best->first.size(), '0');
            newAccount =
                XCUENTA(target + (value.size() > target.size() ? value.substr(target.size())
                                                               : std::string()));
        }
        conversion.emplace_back(XCUENTA(value), newAccount);
    }
    return conversion;
}

std::string CLPGC::_CCAMBIAUNA(std::string_view cAccount) const {
    const std::string account = XCUENTA(cAccount);
    if (account.empty()) return account;
    const auto it = conversionIndex_.find(account);
    return it == conversionIndex_.end() ? account : XCUENTA(it->second);
}

bool CLPGC::CAMBIAPLAN(QWidget* oOwner, std::string_view cSourcePlan,
                       const std::optional<PlanRow>& aTargetPlan) {
    // The change rewrites the company's tables where they lie: never through a link out of
    // the installation.
    if (!isOwnFolder(oOwner, data::companyPath())) return false;
    if (aTargetPlan) _LEEFICHERO(aTargetPlan->name, aTargetPlan->path, false);
    const std::string rulesText = V("CONVERSION", rt::upper(rt::allTrim(cSourcePlan)));
    if (rulesText.empty()) {
        MUESTRAERROR(oOwner, common::texts::COMUN("PGC_NO_CONVERSION"));
        return false;
    }
    return changePlan(oOwner, cSourcePlan, rulesText);
}

bool CLPGC::changePlan(QWidget* oOwner, std::string_view, const std::string& rulesText) {
    data::SERVIDORES& servers = *data::GSERVIDORES;
    MENSESPERA(oOwner, rt::allTrim(common::texts::COMUN("PGC_MENS_CAMBIANDO", GENERAL("TITULO"))),
               false, 0);
    std::vector<ChartRow> chart;
    TextPairs names;
    // The change converts the parameters in memory before saving them; a change that fails
    // puts back these, which the rolled-back table holds. Reading the table again would need
    // the disk that just failed, and a failed read leaves parameters that refuse every later
    // save, the next change's included.
    std::optional<startup::RPARAMETROS> parametersBefore;
    if (startup::GPARAMETROS) parametersBefore = *startup::GPARAMETROS;
    try {
        servers.CERRAR();
        // Every table the change writes, opened alone before the batch starts: the company's
        // first, so the batch's mark lies in the company folder and goes wherever the folder
        // is copied; a copy opened elsewhere then still finds its tables' change undone. (A
        // renumbering opens the company list, which rolls the batch back, before it moves the
        // folder.)
        std::vector<data::JSERVER*> tables;
        std::set<int> opened;
        for (const TableStep& s : tableSteps())
            if (opened.insert(s.table).second) tables.push_back(&servers.X(s.table));
        tables.push_back(&servers.X(3));
        // The parameters are rewritten whole: in the batch, the rewrite happens in place.
        data::JSERVER param(data::companyPath() + "Param", false, false);
        tables.push_back(&param);
        std::unique_ptr<data::JSERVER> list;
        if (pathExists(startup::companyListPath() + ".dbf")) {
            list = std::make_unique<data::JSERVER>(startup::companyListPath());
            tables.push_back(list.get());
        }
        // A name that is no file (a pipe planted in the shared folder) stays out of the batch,
        // which opens only files; the closing plan's change leaves such a name alone.
        std::vector<std::string> files;
        for (const char* name : {"plcierre.dat", "apcuentas.dat"}) {
            const std::string file = data::companyPath() + name;
            const std::filesystem::file_status status = std::filesystem::status(os::resolve(file));
            if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
                files.push_back(file);
        }
        data::TableBatch batch(tables, files);
        batch_ = &batch;
        struct Forget {
            data::TableBatch*& batch;
            ~Forget() { batch = nullptr; }
        } forget{batch_};
        convertCompany(rulesText, chart, names);
        // The report is written whole before the change counts: once it counts, a rerun finds
        // the chart converted and could not write it again. A change that does not count takes
        // its report back.
        const std::string report = INFORME(chart, names, AEQUIVALENCIAS_, false);
        try {
            batch.COMMIT();
        } catch (...) {
            std::error_code ec;
            std::filesystem::remove(os::resolve(report), ec);
            throw;
        }
        servers.CERRAR();
        param.CLOSE();
        if (list) list->CLOSE();
        EJECUTA(report, "", "open");
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        servers.CERRAR();
        if (parametersBefore) *startup::GPARAMETROS = std::move(*parametersBefore);
        FINMENSESPERA();
        gui::handleUnhandledException(oOwner, error);
        return false;
    }
    FINMENSESPERA();
    return true;
}

void CLPGC::convertCompany(const std::string& rulesText, std::vector<ChartRow>& chart,
                           TextPairs& names) {
    const TextPairs rules = _LISTAEQUIVALENCIAS(rulesText);
    names = _LISTACUENTAS();
    {
        data::JTABLE& accounts = data::GSERVIDORES->N(3);
        accounts.CLEARFILTER();
        for (accounts.GOTOP(); !accounts.EOF_(); accounts.SKIP())
            chart.push_back({accounts.RECNO(), rt::asText(accounts.FIELDGET("CUENTA")),
                             rt::asText(accounts.FIELDGET("TEXTO"))});
    }
    std::vector<std::string> values;
    values.reserve(chart.size());
    for (const ChartRow& r : chart)
        values.push_back(r.account);
    setConversion(_CONVIERTECUENTAS(values, rules));
    CCAMBIADBFS(names);
    step(22);
    CCAMBIACUENTAS(names);
    CGENERAGRUPOS();
}

void CLPGC::closeTable(int n) {
    if (!batch_) data::GSERVIDORES->DBFCIERRA(n);
}

void CLPGC::writeCompanyFile(const std::string& name, const std::string& content) {
    const std::string file = data::companyPath() + name;
    if (batch_) {
        batch_->WRITEFILE(file, content);
        return;
    }
    MDTEXTFILE out(file, true);
    if (!out.isOpen() || !out.WRITE(content))
        throw std::runtime_error("cannot write " + os::displayPath(file));
    out.CLOSE();
}

CLPGC& CLPGC::CCAMBIADBFS(const TextPairs& aNames) {
    int n = 0;
    for (const TableStep& s : tableSteps()) {
        step(++n);
        if (s.table == 5)
            CCAMBIAUNDBFTXT(aNames, 5, "CUENTA", "AYUDA");
        else
            CCAMBIAUNDBF(s.table, s.fields);
    }
    // Types "C" and "P" keep only the group of their account.
    {
        data::JTABLE& operations = data::GSERVIDORES->N(10);
        operations.SETORDER(0);
        for (operations.GOTOP(); !operations.EOF_(); operations.SKIP()) {
            const std::string type = rt::allTrim(rt::asText(operations.FIELDGET("TIPO")));
            if (type == "C" || type == "P")
                operations.put("CUENTA",
                               rt::left(rt::rTrim(rt::asText(operations.FIELDGET("CUENTA"))), 3));
        }
        closeTable(10);
    }
    step(19);
    CCAMBIACONTACTOS(2);
    CCAMBIACONTACTOS(13);
    step(20);
    CCAMBIAPLCIERRE();
    step(21);
    if (startup::RPARAMETROS* p = startup::GPARAMETROS.get()) {
        for (std::string* account :
             {&p->PTEAPLIC, &p->IVADEBE, &p->IVAHABER, &p->PYG, &p->DIFCAMBIO, &p->IRPFCUENTA,
              &p->CLVARIOS, &p->CLOCASIONALES, &p->PRVARIOS, &p->PROCASIONALES})
            *account = _CCAMBIAUNA(*account);
        p->GRABAR();
    }
    return *this;
}

CLPGC& CLPGC::CCAMBIAUNDBF(int nTable, const std::vector<std::string>& aFields) {
    data::JTABLE& table = data::GSERVIDORES->N(nTable);
    // Record order: an index on a converted field would move the records under the walk.
    table.SETORDER(0);
    std::vector<int> positions;
    for (const std::string& f : aFields)
        positions.push_back(table.FIELDPOS(f));
    for (table.GOTOP(); !table.EOF_(); table.SKIP()) {
        for (size_t i = 0; i < aFields.size(); ++i) {
            if (positions[i] <= 0) continue;
            const std::string stored = rt::asText(table.FIELDGET(positions[i]));
            if (rt::allTrim(stored).empty()) continue;
            const std::string converted = _CCAMBIAUNA(stored);
            if (converted != rt::rTrim(stored)) table.put(aFields[i], rt::Value(converted));
        }
    }
    closeTable(nTable);
    return *this;
}

CLPGC& CLPGC::CCAMBIAUNDBFTXT(const TextPairs& aNames, int nTable, std::string_view symAccount,
                              std::string_view symText) {
    const auto names = nameIndex(aNames);
    data::JTABLE& table = data::GSERVIDORES->N(nTable);
    table.SETORDER(0);
    for (table.GOTOP(); !table.EOF_(); table.SKIP()) {
        const std::string stored = rt::asText(table.FIELDGET(symAccount));
        if (rt::allTrim(stored).empty()) continue;
        const std::string converted = _CCAMBIAUNA(stored);
        table.put(symAccount, rt::Value(converted));
        if (const auto it = names.find(converted); it != names.end())
            table.put(symText, rt::Value(it->second));
    }
    closeTable(nTable);
    return *this;
}

void CLPGC::CCAMBIACONTACTOS(int nTable) {
    data::JTABLE& table = data::GSERVIDORES->N(nTable);
    table.SETORDER(0);
    for (table.GOTOP(); !table.EOF_(); table.SKIP()) {
        const std::string notes = rt::asText(table.FIELDGET("CONTACTOS"));
        if (rt::allTrim(notes).empty()) continue;
        std::vector<std::string> lines = ADIVPALABRAS(notes, kCrLf);
        for (std::string& line : lines) {
            const size_t dot = line.find(kMiddleDot);
            if (line.empty() || line.front() != 'I' || dot == std::string::npos) continue;
            line = "I" + _CCAMBIAUNA(line.substr(1, dot - 1)) + line.substr(dot);
        }
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i)
            joined += (i ? kCrLf : std::string()) + lines[i];
        if (joined != notes) table.put("CONTACTOS", rt::Value(joined));
    }
    closeTable(nTable);
}

CLPGC& CLPGC::CCAMBIAPLCIERRE() {
    // Only a file the company's closing plan can be: a pipe planted under its name in the shared
    // folder is left as it is, never waited on.
    const std::optional<std::string> content =
        os::readRegularFile(os::resolve(data::companyPath() + "plcierre.dat"));
    if (!content) return *this;
    // The empty piece after a final CR LF is not a line.
    const MIRAMEMO pieces(*content);
    std::vector<std::string> lines;
    for (size_t i = 1; i <= pieces.ELEMENTOS(); ++i)
        lines.push_back(pieces.ELEMENTO(i));
    for (std::string& line : lines)
        if (!line.empty() && (line.front() == 'U' || line.front() == 'C'))
            line = std::string(1, line.front()) + "=" +
                   _CCAMBIAUNA(line.size() > 2 ? line.substr(2) : std::string());
    std::string rewritten;
    for (const std::string& line : lines)
        rewritten += line + kCrLf;
    writeCompanyFile("plcierre.dat", rewritten);
    return *this;
}

CLPGC& CLPGC::CGENERAGRUPOS() {
    std::string content;
    for (const auto& [key, value] : _CLAVESVALORES("GRUPOS"))
        content += key + kMiddleDot + value + kCrLf;
    writeCompanyFile("apcuentas.dat", content);
    return *this;
}

CLPGC& CLPGC::CCAMBIACUENTAS(const TextPairs& aNames) {
    const auto names = nameIndex(aNames);
    // Packed below: a change's batch holds it alone already.
    data::JTABLE& chart = batch_ ? data::GSERVIDORES->N(3) : data::GSERVIDORES->X(3);
    chart.CLEARFILTER();
    chart.SETORDER(0);
    std::vector<int64_t> records;
    for (chart.GOTOP(); !chart.EOF_(); chart.SKIP())
        records.push_back(chart.RECNO());
    for (int64_t r : records) {
        chart.GOTO(r);
        const std::string account = XCUENTA(rt::asText(chart.FIELDGET("CUENTA")));
        const std::string converted = _CCAMBIAUNA(account);
        if (converted == account) continue;
        chart.put("CUENTA", rt::Value(converted));
        if (const auto it = names.find(converted); it != names.end())
            chart.put("TEXTO", rt::Value(it->second));
    }
    std::unordered_set<std::string> seen;
    for (int64_t r : records) {
        chart.GOTO(r);
        const std::string account = XCUENTA(rt::asText(chart.get("CUENTA")));
        if (!seen.insert(account).second) chart.BORRAREGISTRO();
    }
    chart.PACK();
    closeTable(3);
    return *this;
}

std::string CLPGC::INFORME(const std::vector<ChartRow>& aChartRows, const TextPairs& aNames,
                           const TextPairs& aConversion, bool lShow) {
    const auto names = nameIndex(aNames);
    std::unordered_map<std::string, std::string> conversion;
    for (const auto& [oldAccount, newAccount] : aConversion)
        conversion.emplace(oldAccount, newAccount);
    const std::string file = FICHTEMPORAL("htm");
    const std::string centre = "style=\"text-align: center;\"";
    DOCHTM doc(file, "Informe de cambios en cuentas por el cambio de PGC");
    doc.TABLA(true, "border=\"1\" cellpadding=\"3\"");
    doc.FILA(true);
    doc.CELDACABECERA("CUENTA ANTIGUA");
    doc.CELDACABECERA("CUENTA NUEVA");
    doc.CELDACABECERA("NUEVO NOMBRE");
    doc.FILA(false);
    for (const ChartRow& row : aChartRows) {
        const std::string oldAccount = XCUENTA(row.account);
        const auto it = conversion.find(oldAccount);
        if (it == conversion.end()) continue;
        const std::string& newAccount = it->second;
        const auto named = names.find(newAccount);
        const std::string newName = named != names.end() ? named->second : row.name;
        const bool accountChanged = newAccount != oldAccount;
        const bool nameChanged = rt::rTrim(newName) != rt::rTrim(row.name);
        if (!accountChanged && !nameChanged) continue;
        doc.FILA(true);
        doc.CELDA(oldAccount, centre);
        doc.CELDA(accountChanged ? newAccount : "=", centre);
        if (nameChanged)
            doc.CELDA(newName);
        else
            doc.CELDA("=", centre);
        doc.FILA(false);
    }
    doc.TABLA(false);
    if (lShow)
        doc.MUESTRA();
    else
        doc.CIERRA();
    return file;
}

bool CLPGC::CONVERSIONCUENTAS(std::string_view cSourcePlan, std::string_view cTargetPlan,
                              std::vector<std::vector<std::string>>& aRows, size_t nAccountColumn,
                              size_t nNameColumn) {
    if (cSourcePlan.empty() || cTargetPlan.empty() || cSourcePlan == kSinPlan ||
        cTargetPlan == kSinPlan || cSourcePlan == cTargetPlan)
        return false;
    if (!_LEEPGC(cTargetPlan, false)) return false;
    const std::string rulesText = V("CONVERSION", cSourcePlan);
    if (rulesText.empty()) return false;
    std::vector<std::string> values;
    for (const auto& row : aRows)
        values.push_back(nAccountColumn >= 1 && nAccountColumn <= row.size()
                             ? row[nAccountColumn - 1]
                             : std::string());
    std::unordered_map<std::string, std::string> conversion;
    for (const auto& [oldAccount, newAccount] :
         _CONVIERTECUENTAS(values, _LISTAEQUIVALENCIAS(rulesText)))
        conversion.emplace(oldAccount, newAccount);
    const auto names =
        nNameColumn ? nameIndex(_LISTACUENTAS()) : std::unordered_map<std::string, std::string>();
    for (auto& row : aRows) {
        if (nAccountColumn < 1 || nAccountColumn > row.size()) continue;
        std::string account = XCUENTA(row[nAccountColumn - 1]);
        if (const auto it = conversion.find(account); it != conversion.end()) {
            account = it->second;
            row[nAccountColumn - 1] = account;
        }
        if (nNameColumn >= 1 && nNameColumn <= row.size())
            if (const auto it = names.find(account); it != names.end())
                row[nNameColumn - 1] = it->second;
    }
    return true;
}

CLPGC& CLPGC::CONVERSIONDBF(std::string_view cSourcePlan, std::string_view cTargetPlan,
                            data::JSERVER& oServer, std::string_view symAccountField,
                            std::string_view symNameField) {
    std::vector<rt::Value> records;
    for (oServer.GOTOP(); !oServer.EOF_(); oServer.SKIP())
        records.push_back(data::ADBF2ARRAY(oServer));
    const int accountPos = oServer.FIELDPOS(symAccountField);
    const int namePos = symNameField.empty() ? 0 : oServer.FIELDPOS(symNameField);
    if (accountPos <= 0) return *this;
    std::vector<std::vector<std::string>> rows;
    for (const rt::Value& r : records) {
        std::vector<std::string> row(static_cast<size_t>(oServer.FCOUNT()) + 1);
        row[static_cast<size_t>(accountPos)] = rt::asText(r[static_cast<size_t>(accountPos) + 1]);
        if (namePos > 0)
            row[static_cast<size_t>(namePos)] = rt::asText(r[static_cast<size_t>(namePos) + 1]);
        rows.push_back(std::move(row));
    }
    if (!CONVERSIONCUENTAS(cSourcePlan, cTargetPlan, rows, static_cast<size_t>(accountPos) + 1,
                           namePos > 0 ? static_cast<size_t>(namePos) + 1 : 0))
        return *this;
    for (size_t i = 0; i < records.size(); ++i) {
        rt::Value record = records[i];
        record[static_cast<size_t>(accountPos) + 1] =
            rt::Value(rows[i][static_cast<size_t>(accountPos)]);
        if (namePos > 0)
            record[static_cast<size_t>(namePos) + 1] =
                rt::Value(rows[i][static_cast<size_t>(namePos)]);
        oServer.GOTO(record[1].asInt());
        data::ARRAY2DBF(oServer, record);
    }
    return *this;
}

}  // namespace admin
