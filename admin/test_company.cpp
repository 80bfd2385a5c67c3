/*
 * Builds the test company as a copy of an existing one with its names and free texts replaced. The
 * copy is made and masked in a staging folder, moved into place, and only then entered in the
 * company list; if the list cannot be written, the folder it replaced is put back. Masking runs
 * table by table and gathers the placeholder names of clients and suppliers by account, which the
 * chart of accounts then takes over, so the chart has to come after them.
 */
#include "admin/companies.h"
#include "admin/company_work.h"

#include <map>
#include <optional>

#include "common/files.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "platform/dbf/file_io.h"
#include "platform/os/files.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace admin {

using namespace detail;
using data::GSERVIDORES;

std::string maskText(const std::string& cText) {
    // Trailing blanks are dropped first, so the mask keeps the length of the text and not of the
    // field: "Calle 5" padded to 20 gives seven X, and a blank field gives an empty string.
    return std::string(rt::rTrim(cText).size(), 'X');
}

data::JTABLE& PRIVSERVER(int nTable) {
    data::JTABLE& t = GSERVIDORES->N(nTable);
    // Record order, so that rewriting an indexed field cannot move records under a walk.
    t.SETORDER(0);
    t.GOTO(1);
    return t;
}

void PRIVATIZA(data::JSERVER& oTable, std::string_view cField) {
    oTable.FIELDPUT(cField, rt::Value(maskText(oTable.FIELDGET(cField).asString())));
}

void PRIVATIZAN(data::JSERVER& oTable, std::string_view cField, const std::string& cText) {
    oTable.FIELDPUT(cField, rt::Value(cText));
}

namespace {

// What the test company rewrites in one table: a placeholder name and the masked fields.
struct PrivateFields {
    // Registry number of the table, as GSERVIDORES takes it.
    int table;
    // Takes a readable name in place of a mask; set together with placeholderKey, the key of its
    // text.
    const char* placeholderField;  // nullptr: none
    const char* placeholderKey;
    std::vector<const char*> masked;
    // CONTACTOS is emptied and not masked, so not even the length or number of its lines remains.
    bool clearsContacts = false;
};

// Table 3 is absent because its names come from the placeholders given to tables 2 and 13. Table 2
// must stay ahead of 13, since the first placeholder for an account is the one kept. A new table
// or field that holds personal text has to be added here, or the test company will show it as it
// was.
const std::vector<PrivateFields>& privateTables() {
    static const std::vector<PrivateFields> tables = {
        {1, "NOMBRE", "PRIV_BANCO", {"SUCURSAL", "NUMCTA", "NOTAS"}},
        {2,
         "NOMBRE",
         "PRIV_CLIENTE",
         {"COMERCIAL", "DOMICILIO", "LOCALIDAD", "PROVINCIA", "COD_POSTAL", "AP_CORREOS", "NIF",
          "BANCO_NOM", "BANCO_SUC", "BANCO_DIG", "BANCO_TIT", "NOTAS"},
         true},
        {4, nullptr, nullptr, {"NOTAS"}},
        {5, nullptr, nullptr, {"AYUDA"}},
        {7, nullptr, nullptr, {"TEXTO", "NOTAS"}},
        {9, nullptr, nullptr, {"TEXTO", "NOTAS"}},
        {13,
         "NOMBRE",
         "PRIV_PROVEEDOR",
         {"COMERCIAL", "DOMICILIO", "LOCALIDAD", "PROVINCIA", "COD_POSTAL", "AP_CORREOS", "NIF",
          "NOTAS"},
         true},
        {14, nullptr, nullptr, {"NOTAS"}},
        {15, nullptr, nullptr, {"TEXTO"}},
        // Free texts that hold names and addresses as well.
        {18, nullptr, nullptr, {"TEXTO", "NOTAS"}},
        {26, nullptr, nullptr, {"NOMBRE", "NOTAS"}},
        {35, nullptr, nullptr, {"TEXTO", "TEXTO2"}},
        {36, nullptr, nullptr, {"TEXTO", "TEXTO2"}},
        {28, nullptr, nullptr, {"NOMBRE", "CODIGO", "EAN13", "NOTAS"}},
        {29, nullptr, nullptr, {"DATO"}},
        {30, nullptr, nullptr, {"NOTAS"}},
        {31, nullptr, nullptr, {"NOTAS"}},
        {32, nullptr, nullptr, {"NOTAS"}},
        {33, nullptr, nullptr, {"NOTAS"}},
        {40, nullptr, nullptr, {"NOTAS"}},
        {34, nullptr, nullptr, {"NOTAS"}},
        {37, "TEXTO", "PRIV_FAMILIA", {}},
        {38, nullptr, nullptr, {"TEXTO"}},
        {45, nullptr, nullptr, {"NOMBRE", "ETIQUETA"}},
        {42, nullptr, nullptr, {"TEXTO"}},
        {43, nullptr, nullptr, {"CONCEPTO"}},
        {39, nullptr, nullptr, {"TEXTO"}},
    };
    return tables;
}

bool tableFilePresent(int nTable) {
    // Looks in the current company's folder, so the company context must already be the staging
    // folder.
    return !os::listDirectory(data::companyPath() + GSERVIDORES->NOMFICHERO(nTable) + ".dbf")
                .empty();
}

}  // namespace

namespace {

// Replaces every personal or commercial text of the company on the search path, and the
// identity in its parameters (folder cFolder).
void anonymiseCompany(const std::string& cFolder, const std::string& cName) {
    std::map<std::string, std::string> partyNames;  // CUENTA -> placeholder, first one kept
    for (const PrivateFields& p : privateTables()) {
        if (!tableFilePresent(p.table)) continue;
        data::JTABLE& t = PRIVSERVER(p.table);
        // Entries without a key get an empty placeholder, which the walk does not use because
        // their placeholderField is null too.
        const std::string placeholder = p.placeholderKey ? texts::EMPRESAS(p.placeholderKey) : "";
        walkRecords(t, [&](data::JSERVER& row) {
            // Leaves the whole record numbered -1 of table 1 as it is, its masked fields included.
            if (p.table == 1 && intOf(row, "NUMERO") == -1) return;
            if (p.placeholderField) {
                // The record's own NUMERO fills the placeholder.
                const std::string text =
                    common::fillPlaceholders(placeholder, {std::to_string(intOf(row, "NUMERO"))});
                PRIVATIZAN(row, p.placeholderField, text);
                // If client 7 and supplier 12 share an account, emplace keeps the client's text
                // and the chart shows that one. CUENTA itself is not masked, so it still matches
                // the chart later.
                if (p.table == 2 || p.table == 13)
                    partyNames.emplace(rt::rTrim(row.FIELDGET("CUENTA").asString()), text);
            }
            for (const char* field : p.masked)
                if (row.FIELDPOS(field) > 0) PRIVATIZA(row, field);
            if (p.clearsContacts) PRIVATIZAN(row, "CONTACTOS", "");
        });
        // Written afresh, so no replaced text stays in a freed memo block or an index node.
        t.PACK();
        GSERVIDORES->DBFCIERRA(p.table);
    }
    if (tableFilePresent(3)) {
        data::JTABLE& accounts = PRIVSERVER(3);
        walkRecords(accounts, [&](data::JSERVER& row) {
            // Accounts with no client or supplier behind them keep their name. Trailing blanks are
            // trimmed here as in the map's keys; otherwise fields of different widths would not
            // match.
            const auto it = partyNames.find(rt::rTrim(row.FIELDGET("CUENTA").asString()));
            if (it != partyNames.end()) PRIVATIZAN(row, "TEXTO", it->second);
        });
        accounts.PACK();
    }
    GSERVIDORES->CERRAR();

    // A separate object, so the parameters in memory of the company being worked on are not
    // overwritten. PATH has to be set before LEER, as it names the folder to read.
    startup::RPARAMETROS parameters;
    parameters.PATH = cFolder;
    parameters.LEER();
    parameters.EMPRESA = cName;
    for (std::string* field :
         {&parameters.IDNOMBRE, &parameters.IDCOMERCIAL, &parameters.IDDOMICILIO,
          &parameters.IDLOCALIDAD, &parameters.IDPROVINCIA, &parameters.IDCOD_POSTAL,
          &parameters.IDAP_CORREOS, &parameters.IDEMAIL, &parameters.IDTELEFONO,
          &parameters.IDCOLONIA, &parameters.IDESTADO, &parameters.IDNIF,
          &parameters.IDADMINISTRADOR})
        *field = maskText(*field);
    parameters.GRABAR(false);
}

}  // namespace

bool makeTestCompany(QWidget* oOwner, data::FEMPRESAS& oList, int32_t nSource,
                     const std::string& cCurrency) {
    const std::string name = texts::EMPRESAS("EMPRESA_PRUEBAS");
    // The walk must see every row, as rows hidden by the filter would be missing from the
    // rewritten list. The filter is put back on the refusal below as well as after the walk.
    const std::string filter = oList.FILTER();
    oList.CLEARFILTER();
    // Only an earlier test company gives way: a real company numbered 950 is never replaced.
    std::vector<rt::Value> rows;
    bool listed = false;
    for (oList.GOTOP(); !oList.EOF_(); oList.SKIP()) {
        if (intOf(oList, "NUMERO") != kTestCompany) {
            // The same column order as the test company's row added further down: number, name,
            // currency, HISTORICO.
            rows.push_back(rt::Value::array({oList.get("NUMERO"), oList.get("NOMBRE"),
                                             oList.get("MONEDA"), oList.get("HISTORICO")}));
            continue;
        }
        const std::string listedName = rt::rTrim(oList.get("NOMBRE").asString());
        if (listedName != name) {
            if (!filter.empty()) oList.SETFILTER(filter);
            MUESTRAERROR(oOwner, texts::EMPRESAS("EL_950_NO_ES_EMPRESA_PRUEBAS", listedName));
            return false;
        }
        listed = true;
    }
    if (!filter.empty()) oList.SETFILTER(filter);
    const std::string target = companyFolder(kTestCompany);
    if (!isOwnFolder(oOwner, target)) return false;
    // Lives until the function returns, so the source stays held through the copying, the masking
    // and the move.
    std::optional<CompanyHold> hold;
    if (!holdCopySource(oOwner, nSource, hold)) return false;
    MENSESPERA(oOwner, texts::EMPRESAS("CREANDO_EMPRESA_PRUEBAS_COPIA_ACTUAL"), false, 0);

    // Copied and anonymised out of sight, so no one ever finds a listed 950 holding real
    // names, and QUB950 keeps nothing an earlier test company left.
    const std::string staging = stagingFolder(kTestCompany);
    const bool copied = stageCompany(oOwner, companyFolder(nSource), kTestCompany, [&] {
        CAMBIOMENSESPERA(texts::EMPRESAS("PRIVATIZANDO"), false, 0);
        {
            // This inner block ends the guard, and with it the stay in the staging folder, before
            // the zip files are deleted.
            CompanyContextGuard guard;
            // Masking packs the tables, and PACK needs a table opened for exclusive use, so this
            // is set before any of them is opened.
            rt::settings().exclusive = true;
            guard.enter(staging);
            anonymiseCompany(staging, name);
        }
        // A zip copied along from the source is not reached by the masking and could still hold
        // the real names.
        BORRADIREXT(staging, "zip");
    });
    if (!copied) return false;
    // An earlier test company's folder is kept aside until the list is written, which is what lets
    // the catch below put it back.
    moveIntoPlace(staging, target, true);
    try {
        // The row moves to the end of the list, as a new company's does.
        if (listed) {
            rows.push_back(
                rt::Value::array({rt::Value(static_cast<int64_t>(kTestCompany)), rt::Value(name),
                                  rt::Value(cCurrency), rt::Value(false)}));
            rewriteCompanyList(oList, rows);
            if (!filter.empty()) oList.SETFILTER(filter);
        } else {
            appendCompanyRow(oList, kTestCompany, name, cCurrency);
        }
    } catch (...) {
        putBackReplaced(target);
        throw;
    }
    // From here there is no way back: the mark and the replaced folder go only once both the
    // folder and its list row are in place.
    removeUnfinishedMark(nativeFolder(target));
    dbf::removeTree(hiddenBeside(nativeFolder(target), kReplacedSuffix));
    FINMENSESPERA();
    return true;
}

}  // namespace admin
