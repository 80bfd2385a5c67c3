/*
 * Holds the working copy of a user's adaptation of a target plan and shows what it would do to a
 * company. The stored value and the plan's CONVERSION rules fill two in-memory tables, cell edits
 * change them, and the tables are turned back into one stored text at the end. setupCore must run
 * first, because the later steps use the plan names and the CLPGC it keeps. Both the list of
 * accounts without equivalent and the preview read the selected company's chart, which switches
 * the global GDIGITOSCUENTA to that company's length; it stays switched until restoreDigits or the
 * destructor puts it back.
 */
#include "admin/pgc_adaptation.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "admin/companies.h"
#include "common/arrays.h"
#include "common/files.h"
#include "common/html_report.h"
#include "common/services.h"
#include "data/jserver.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace admin {

namespace {

rt::Value structure(const char* first, int firstWidth, const char* second, int secondWidth) {
    return rt::Value::array({rt::Value::array({first, "C", firstWidth, 0}),
                             rt::Value::array({second, "C", secondWidth, 0})});
}

rt::Value rowsOf(const TextPairs& pairs) {
    rt::Value rows = rt::Value::array();
    for (const auto& [a, b] : pairs)
        rows.add(rt::Value::array({rt::Value(a), rt::Value(b)}));
    return rows;
}

// A field that does not hold a string reads as empty text.
std::string cell(const data::JTABLA& table, int column) {
    const rt::Value v = table.FIELDGET(column);
    return v.isString() ? v.asString() : std::string();
}

}  // namespace

// Walks the whole table, free rows included, so callers must skip empty pairs themselves. Only the
// right side is trimmed. The record position is put back afterwards, or set to 1 when there was
// none.
TextPairs tableRows(data::JTABLA& table) {
    TextPairs rows;
    const int64_t keep = table.RECNO();
    for (table.GOTOP(); !table.EOF_(); table.SKIP())
        rows.emplace_back(rt::rTrim(cell(table, 1)), rt::rTrim(cell(table, 2)));
    table.GOTO(keep > 0 ? keep : 1);
    return rows;
}

// The length is captured here, before any company can change it.
PgcAdaptation::PgcAdaptation() : digitsOnOpen_(GDIGITOSCUENTA) {
    OCUENTAS.PONSTRU(structure("CUENTA", 12, "TEXTO", 128));
    OEQUIVALENCIAS.PONSTRU(structure("ORIGEN", 12, "DESTINO", 12));
}

PgcAdaptation::~PgcAdaptation() {
    restoreDigits();
}

void PgcAdaptation::restoreDigits() {
    GDIGITOSCUENTA = digitsOnOpen_;
}

// The members are set before the reads: LEEDATOS looks up the stored value by CPLAN and the rules
// by CPLANORIGEN, and LEEEMPRESAS compares each company's plan with CPLANORIGEN.
void PgcAdaptation::setupCore(const PlanChoice& aChoice, CLPGC* oPgc) {
    OPGC = oPgc;
    CPLAN = aChoice.plan;
    CPLANORIGEN = aChoice.source;
    LEEDATOS();
    LEEEMPRESAS();
}

// Without general parameters both lists are empty, and the tables then show only the sources the
// plan leaves open.
void PgcAdaptation::LEEDATOS() {
    common::GeneralParameters* general = common::generalParameters();
    const Adaptation stored = readAdaptation(general ? general->VALORCOMANDO(CPLAN) : "");
    LEECUENTAS(stored.accounts);
    LEEEQUIVALENCIAS(stored.equivalences);
    DBMINIMOS();
}

void PgcAdaptation::LEECUENTAS(const std::string& cAccounts) {
    TextPairs rows;
    for (const std::string& entry : ADIVPALABRAS(cAccounts, ";")) {
        const std::vector<std::string> fields = ADIVPALABRAS(entry, ",");
        // An entry that does not split into exactly two fields is dropped. writeAdaptation turns
        // "," and ";" inside names into "-", so a stored name cannot add a field.
        if (fields.size() == 2) rows.emplace_back(fields[0], fields[1]);
    }
    OCUENTAS.PONDATOS(rowsOf(rows));
    OCUENTAS.GOTOP();
}

// Stored pairs come first, then a blank-target row for each source still open. With rules
// "430,4300;555,;556," and stored "555,5550", ASINDESTINO is {555, 556} and the table gets 555 to
// 5550, then 556 with no target. ASINDESTINO keeps 555, because CUENTASSINEQUIVALENCIA checks it
// against the table's current rows.
void PgcAdaptation::LEEEQUIVALENCIAS(const std::string& cEquivalences) {
    ASINDESTINO.clear();
    for (const auto& [source, target] :
         splitEntries(OPGC ? OPGC->V("CONVERSION", CPLANORIGEN) : std::string()))
        if (target.empty()) ASINDESTINO.push_back(source);
    std::vector<std::string> left = ASINDESTINO;
    TextPairs rows;
    for (const auto& [source, target] : splitEntries(cEquivalences)) {
        if (target.empty()) continue;
        rows.emplace_back(source, target);
        left.erase(std::remove(left.begin(), left.end(), source), left.end());
    }
    for (const std::string& source : left)
        rows.emplace_back(source, "");
    OEQUIVALENCIAS.PONDATOS(rowsOf(rows));
    OEQUIVALENCIAS.GOTOP();
    DBMINIMOS();
}

// Tops up both tables so that kFreeRows rows follow the last one with text; blank rows above it
// count as used. With 3 filled rows and no others, it appends up to 24. Rows are never removed.
void PgcAdaptation::DBMINIMOS() {
    for (data::JTABLA* table : {&OCUENTAS, &OEQUIVALENCIAS}) {
        const int64_t keep = table->RECNO();
        int64_t last = 0;
        for (int64_t r = table->RECCOUNT(); r >= 1 && last == 0; --r) {
            table->GOTO(r);
            if (!rt::allTrim(cell(*table, 1)).empty() || !rt::allTrim(cell(*table, 2)).empty())
                last = r;
        }
        // A failed APPEND must end the loop, since the count would no longer grow.
        while (table->RECCOUNT() - last < kFreeRows)
            if (!table->APPEND()) break;
        table->GOTO(keep > 0 ? keep : 1);
    }
}

// Lists the companies whose "PGC" parameter equals CPLANORIGEN. One without a param.dbf or without
// that parameter is left out, and 7 digits stand when DIGITOS_CUENTA is absent.
void PgcAdaptation::LEEEMPRESAS() {
    AEMPRESAS.clear();
    for (const ListedCompany& c : listCompanies()) {
        if (c.number == 0) continue;
        const std::string params = companyFolder(c.number) + "param.dbf";
        if (!pathExists(params)) continue;
        AdaptationCompany company{c.name, c.number, 7};
        bool follows = false;
        data::JSERVER table(params, true, true);
        // The whole table is read: the parameters of this suite store the plan before the
        // subaccount length, so stopping at the plan would give every company 7 digits.
        for (table.GOTOP(); !table.EOF_(); table.SKIP()) {
            const std::string key = rt::allTrim(rt::asText(table.FIELDGET("ETIQUETA")));
            const std::string value = rt::allTrim(rt::asText(table.FIELDGET("TEXTO")));
            if (key == "DIGITOS_CUENTA")
                company.digits = static_cast<uint16_t>(rt::val(value));
            else if (key == "PGC")
                follows = value == CPLANORIGEN;
        }
        table.CLOSE();
        if (follows) AEMPRESAS.push_back(company);
    }
    // Selection counts from 1, so 0 means that no company follows the source plan.
    selected_ = AEMPRESAS.empty() ? 0 : 1;
}

// Needs a valid selection; both callers check it first.
TextPairs PgcAdaptation::companyChart() {
    const AdaptationCompany& company = AEMPRESAS[static_cast<size_t>(selected_) - 1];
    // Set before the first XCUENTA call and left in force on return, so that codes the caller
    // completes later have the same length as the chart's.
    GDIGITOSCUENTA = company.digits;
    TextPairs chart;
    const std::string file = companyFolder(company.number) + "cuentas.dbf";
    if (!pathExists(file)) return chart;
    data::JSERVER table(file, true, true);
    for (table.GOTOP(); !table.EOF_(); table.SKIP())
        chart.emplace_back(XCUENTA(rt::asText(table.FIELDGET("CUENTA"))),
                           rt::allTrim(rt::asText(table.FIELDGET("TEXTO"))));
    table.CLOSE();
    return chart;
}

// Starts from the plan's open sources and corrects them with the table as edited: a filled target
// closes a source, and a blank one opens a source the plan had covered or did not have. If only
// 555 stays open, account 5550001 is listed and 5700001 is not.
TextPairs PgcAdaptation::CUENTASSINEQUIVALENCIA() {
    if (selected_ < 1 || static_cast<size_t>(selected_) > AEMPRESAS.size()) return {};
    const TextPairs chart = companyChart();
    std::vector<std::string> sources = ASINDESTINO;
    for (const auto& [origin, target] : tableRows(OEQUIVALENCIAS)) {
        const std::string source = rt::allTrim(origin);
        if (source.empty()) continue;
        const auto it = std::find(sources.begin(), sources.end(), source);
        if (it != sources.end()) {
            if (!rt::allTrim(target).empty()) sources.erase(it);
        } else if (rt::allTrim(target).empty()) {
            // Rows count in order, so a blank row after a filled one for the same source opens it
            // again.
            sources.push_back(source);
        }
    }
    TextPairs result;
    for (const TextPair& account : chart)
        for (const std::string& source : sources)
            if (account.first.starts_with(source)) {
                result.push_back(account);
                // One match is enough; an account under both 43 and 430 is listed once.
                break;
            }
    return result;
}

void PgcAdaptation::putCell(bool lAccounts, int64_t nRow, const std::string& cField,
                            const rt::Value& xValue) {
    data::JTABLA& table = lAccounts ? OCUENTAS : OEQUIVALENCIAS;
    table.GOTO(nRow);
    table.FIELDPUT(rt::Value(cField), xValue);
    // Only the equivalences decide which accounts lack a target, so editing an account name skips
    // the recomputation.
    if (!lAccounts) RECALCULO();
    // Typing in a free row uses it up, so the free rows are topped up after each edit.
    DBMINIMOS();
}

std::string PgcAdaptation::previewReport() {
    if (selected_ < 1 || static_cast<size_t>(selected_) > AEMPRESAS.size() || !OPGC) return {};
    // Read before any XCUENTA call below, because it sets the company's digits.
    const TextPairs chart = companyChart();
    TextPairs rules = OPGC->_LISTAEQUIVALENCIAS(OPGC->V("CONVERSION", CPLANORIGEN));
    for (const auto& [origin, target] : tableRows(OEQUIVALENCIAS))
        if (!rt::allTrim(origin).empty() && !rt::allTrim(target).empty())
            rules.emplace_back(rt::allTrim(origin), rt::allTrim(target));
    // The table's rules were added after the plan's, so they win for an equal source: plan 430 to
    // 4300 and table 430 to 4310 leaves 4310.
    rules = keepLastOfEach(rules);
    TextPairs names = OPGC->_CLAVESVALORES("CUENTAS");
    for (TextPair& n : names)
        n.first = XCUENTA(n.first);
    for (const auto& [code, text] : tableRows(OCUENTAS)) {
        const std::string account = XCUENTA(code);
        const std::string name = rt::allTrim(text);
        // A row without both a code and a name changes nothing.
        if (account.empty() || name.empty()) continue;
        const auto it = std::find_if(names.begin(), names.end(),
                                     [&](const TextPair& p) { return p.first == account; });
        if (it != names.end())
            it->second = name;
        else
            names.emplace_back(account, name);
    }
    std::unordered_map<std::string, std::string> nameOf;
    // emplace keeps the first name of a repeated account, the same entry the search above
    // overwrites with the adapted name.
    for (const auto& [account, name] : names)
        nameOf.emplace(account, name);

    struct Change {
        std::string oldAccount, oldName, newAccount, newName;
    };
    // The conversion's own choice of rule (the longest source, short targets filled, no target
    // sending the account to the pending one): the person approves what the change will do.
    std::vector<std::string> accounts;
    for (const auto& [account, name] : chart)
        accounts.push_back(account);
    std::unordered_map<std::string, std::string> converted;
    for (auto& [oldAccount, newAccount] : OPGC->_CONVIERTECUENTAS(accounts, rules))
        converted.emplace(oldAccount, std::move(newAccount));
    const std::string pending = OPGC->pendingAccount();
    std::vector<Change> changes;
    for (const auto& [account, name] : chart) {
        // Starts as unchanged, so an account absent from the conversion keeps its code. Its name
        // can still change if the target plan or the adaptation names that code.
        Change c{account, name, account, name};
        if (const auto it = converted.find(XCUENTA(account)); it != converted.end())
            c.newAccount = it->second;
        if (!c.newAccount.empty())
            if (const auto it = nameOf.find(c.newAccount); it != nameOf.end())
                c.newName = it->second;
        changes.push_back(std::move(c));
    }
    // An account that finds no equivalent goes to the pending account; it is listed as such.
    const auto withoutEquivalent = [&](const Change& c) {
        // An account that was already the pending one has not lost its equivalent and is not
        // listed.
        return c.newAccount.empty() || (c.newAccount == pending && c.oldAccount != pending);
    };

    const std::string file = FICHTEMPORAL("htm");
    DOCHTM doc(file, AEMPRESAS[static_cast<size_t>(selected_) - 1].name);
    doc.ROTULO("Cuentas sin equivalencia en el nuevo PGC");
    doc.DIRECTO("<small>");
    doc.LISTA(true);
    for (const Change& c : changes)
        if (withoutEquivalent(c)) doc.LISTAELEM(c.oldAccount + " : " + c.oldName);
    doc.LISTA(false);
    doc.DIRECTO("</small>");
    doc.ROTULO("Cambios en las cuentas");
    doc.TABLA(true, "border=\"1\" cellpadding=\"3\"");
    doc.FILA(true);
    doc.CELDACABECERA("CUENTA ANTIGUA");
    doc.CELDACABECERA("CUENTA NUEVA", "bgcolor=\"#cccccc\"");
    doc.CELDACABECERA("NUEVO NOMBRE", "bgcolor=\"#cccccc\"");
    doc.CELDACABECERA("ANTIGUO NOMBRE");
    doc.FILA(false);
    const std::string centre = "style=\"text-align: center;\"";
    const std::string upperCentre = "style=\"TEXT-ALIGN: center;\"";
    for (const Change& c : changes) {
        // Accounts with no new code appear only in the first list; those sent to the pending
        // account appear in both.
        if (c.newAccount.empty()) continue;
        const bool accountChanged = c.newAccount != c.oldAccount;
        // Names are compared over 128 characters, the width of TEXTO in OCUENTAS, so a difference
        // beyond that does not count.
        const bool nameChanged =
            rt::left(rt::allTrim(c.newName), 128) != rt::left(rt::allTrim(c.oldName), 128);
        if (!accountChanged && !nameChanged) continue;
        doc.FILA(true);
        doc.CELDA(c.oldAccount, centre);
        if (accountChanged)
            doc.CELDA(c.newAccount, centre + " bgcolor=\"#cccccc\"");
        else
            doc.CELDA("=", upperCentre);
        if (nameChanged)
            doc.CELDA(c.newName, "bgcolor=\"#cccccc\"");
        else
            doc.CELDA("=", centre);
        doc.CELDA(c.oldName, upperCentre);
        doc.FILA(false);
    }
    doc.TABLA(false);
    doc.CIERRAN();
    doc.MUESTRA();
    return file;
}

// writeAdaptation drops rows lacking either field, so free rows and unanswered sources are not
// stored. Such sources come back as blank rows from the plan's rules on the next read.
std::string PgcAdaptation::adaptationValue() {
    return writeAdaptation(tableRows(OCUENTAS), tableRows(OEQUIVALENCIAS));
}

void PgcAdaptation::storeAdaptation() {
    common::GeneralParameters* general = common::generalParameters();
    if (!general) return;
    // Stored under the target plan's name, the key LEEDATOS reads; without general parameters
    // nothing is stored.
    general->ESCRIBIRCOMANDO(CPLAN, adaptationValue());
    general->GRABAR();
}

}  // namespace admin
