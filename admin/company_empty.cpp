#include "admin/companies.h"
#include "admin/company_work.h"

#include <optional>
#include <set>

#include "common/messages.h"
#include "common/numbers.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace admin {

using namespace detail;
using data::GSERVIDORES;

bool VACIAEMPRESA(int32_t nNumber, bool lTotal, rt::Date dDate) {
    const std::string folder = companyFolder(nNumber);
    if (!isOwnFolder(nullptr, folder)) return false;
    try {
        emptyCompanyFolder(folder, lTotal, dDate, true);
    } catch (const WorkRefused& e) {
        MUESTRAERROR(nullptr, e.what());
        return false;
    }
    return true;
}

namespace {

// Deletes the lines of one document kind whose document numbers are listed, then packs.
void deleteLinesOf(const std::string& kind, const std::set<int64_t>& documents) {
    data::JTABLE& lines = GSERVIDORES->N(35);
    walkRecords(lines, [&](data::JSERVER& t) {
        if (rt::rTrim(t.FIELDGET("TALBARAN").asString()) == kind &&
            documents.count(intOf(t, "ALBARAN")))
            t.BORRAREGISTRO();
    });
    lines.PACK();
}

// The invoiced delivery notes of table nTable go, with their lines of kind cKind.
void removeInvoicedNotes(data::JTABLE& notes, const std::string& kind) {
    std::vector<int64_t> invoiced;
    walkRecords(notes, [&](data::JSERVER& t) {
        if (numberOf(t, "FACTURA") > 0) invoiced.push_back(t.RECNO());
    });
    if (invoiced.empty()) return;
    std::set<int64_t> numbers;
    for (int64_t r : invoiced) {
        notes.GOTO(r);
        numbers.insert(intOf(notes, "NUMERO"));
        notes.BORRAREGISTRO();
    }
    notes.PACK();
    deleteLinesOf(kind, numbers);
}

// Table n, open for this process alone. A table of a running batch already is, and is not
// reopened: that would take it out of the batch.
data::JTABLE& exclusiveTable(int n) {
    if (GSERVIDORES->SIABIERTO(n) && data::TableBatch::includes(GSERVIDORES->N(n)))
        return GSERVIDORES->N(n);
    return GSERVIDORES->X(n);
}

void zapTable(int n) {
    exclusiveTable(n).ZAP();
}

// An amount a partial emptying carries over must fit the field it goes to: one that does not
// would be stored as the overflow mark, which reads 0, and a bank's balance or an article's
// stock would be lost without a word. Checked before anything changes.
void refuseCarriedAmount(int table, std::string_view what, double amount, int target,
                         std::string_view field) {
    const data::FieldDef* f = GSERVIDORES->N(target).definition().field(field);
    if (f == nullptr || rt::fixedText(amount, f->decimals).size() <= static_cast<size_t>(f->length))
        return;
    const data::JTABLE& t = GSERVIDORES->N(table);
    throw WorkRefused(
        GSERVIDORES->TITFICHERO(table) + " " + std::to_string(intOf(t, "NUMERO")) + " (" +
        rt::allTrim(t.FIELDGET("NOMBRE").asString()) + "): " + std::string(what) + " " +
        rt::strTran(rt::fixedText(amount, f->decimals), ".", GSIGNODECIMAL) +
        " no cabe en el campo " + std::string(field) + " de " + GSERVIDORES->TITFICHERO(target) +
        " (" + std::to_string(f->length) + " caracteres). No se ha hecho nada.");
}

void refuseCarriedAmountsTooWide() {
    walkRecords(GSERVIDORES->N(1), [](data::JSERVER& t) {
        refuseCarriedAmount(1, "el saldo", numberOf(t, "SALDOINI") + numberOf(t, "SALDOACT"), 1,
                            "SALDOINI");
    });
    walkRecords(GSERVIDORES->N(28), [](data::JSERVER& t) {
        const double stock =
            numberOf(t, "QINVENT") + numberOf(t, "QCOMPRAS") - numberOf(t, "QVENTAS");
        if (NOCERO3(stock)) refuseCarriedAmount(28, "la existencia", stock, 35, "CANTIDAD");
    });
}

// Every table an emptying writes, Param apart.
constexpr int kEmptiedTables[] = {26, 14, 4,  22, 27, 7,  5,  9,  11, 15, 16, 21, 17,
                                  18, 42, 46, 30, 31, 32, 40, 47, 33, 34, 35, 36, 1};

}  // namespace

namespace detail {

void emptyCompanyFolder(const std::string& folder, bool lTotal, rt::Date dDate, bool asOneBatch) {
    CompanyContextGuard guard;
    rt::settings().exclusive = true;
    guard.enter(folder);

    if (!lTotal) refuseCarriedAmountsTooWide();
    startup::RPARAMETROS parameters;
    parameters.PATH = folder;
    parameters.LEER();
    // A listed company emptied where it lies is emptied whole or not at all, whatever stops
    // the work; a staged copy needs no batch, as it counts only once moved into place.
    std::vector<data::JSERVER*> tables;
    std::optional<data::JSERVER> param;
    std::optional<data::TableBatch> batch;
    if (asOneBatch) {
        for (int n : kEmptiedTables)
            tables.push_back(&GSERVIDORES->X(n));
        param.emplace(folder + "Param", false, false);
        tables.push_back(&*param);
        batch.emplace(tables, std::vector<std::string>{});
    }

    if (lTotal) {
        zapTable(26);
    } else {
        data::JTABLE& goods = GSERVIDORES->N(26);
        data::JTABLE& received = GSERVIDORES->N(14, 1);
        walkRecords(goods, [&](data::JSERVER& t) {
            const double invoice = numberOf(t, "RECIBIDA");
            if (invoice <= 0) return;
            if (numberOf(t, "PROVEEDOR") == 0 && received.SEEK(rt::Value(invoice)))
                t.FIELDPUT("PROVEEDOR", received.FIELDGET("PROVEEDOR"));
            t.FIELDPUT("RECIBIDA", rt::Value(0));
        });
    }
    for (int n : {4, 14, 22, 27, 7, 5, 9, 11, 15, 16, 21, 17, 18, 42, 46})
        zapTable(n);

    parameters.SOLOLECTURA = false;
    parameters.FECHAFINAL = rt::Date();
    parameters.FECHAINICIO = rt::Date();
    parameters.GRABAR(false);

    VACIAFACTURACION(lTotal, dDate);

    walkRecords(GSERVIDORES->N(1), [&](data::JSERVER& t) {
        t.FIELDPUT("SALDOINI",
                   rt::Value(lTotal ? 0.0 : numberOf(t, "SALDOINI") + numberOf(t, "SALDOACT")));
        t.FIELDPUT("SALDOACT", rt::Value(0.0));
    });
    if (batch) batch->COMMIT();
    GSERVIDORES->CERRAR();
}

}  // namespace detail

void VACIAFACTURACION(bool lTotal, rt::Date dDate) {
    if (lTotal) {
        for (int n : {30, 31, 32, 40, 47, 33, 34, 35, 36})
            zapTable(n);
        return;
    }
    removeInvoicedNotes(GSERVIDORES->N(30), "E");
    removeInvoicedNotes(exclusiveTable(31), "R");
    zapTable(34);

    data::JTABLE& lines = GSERVIDORES->N(35);
    walkRecords(lines, [](data::JSERVER& t) {
        const std::string kind = rt::rTrim(t.FIELDGET("TALBARAN").asString());
        if (kind == "%" || kind == "T") t.BORRAREGISTRO();
    });
    lines.PACK();

    data::JTABLE& inventory = GSERVIDORES->N(34);
    inventory.APPEND();
    const int64_t document = inventory.RECNO();
    inventory.FIELDPUT("NUMERO", rt::Value(1));
    inventory.FIELDPUT("TIPO", rt::Value("T"));
    inventory.FIELDPUT("CNUMERO", rt::Value(1));
    inventory.FIELDPUT("FECHA", rt::Value(dDate));

    int64_t count = 0;
    walkRecords(GSERVIDORES->N(28), [&](data::JSERVER& article) {
        const double stock = numberOf(article, "QINVENT") + numberOf(article, "QCOMPRAS") -
                             numberOf(article, "QVENTAS");
        if (!NOCERO3(stock)) return;
        lines.APPEND();
        lines.FIELDPUT("ALBARAN", rt::Value(1));
        lines.FIELDPUT("TALBARAN", rt::Value("T"));
        lines.FIELDPUT("FECHA", rt::Value(dDate));
        lines.FIELDPUT("TIPO", rt::Value("0"));
        lines.FIELDPUT("ARTICULO", article.FIELDGET("NUMERO"));
        lines.FIELDPUT("TEXTO", article.FIELDGET("NOMBRE"));
        lines.FIELDPUT("CANTIDAD", rt::Value(stock));
        ++count;
    });
    inventory.GOTO(document);
    inventory.FIELDPUT("APUNTES", rt::Value(count));
    zapTable(32);
}

}  // namespace admin
