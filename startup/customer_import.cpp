#include "startup/customer_import.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/arrays.h"
#include "common/messages.h"
#include "data/jserver.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"

namespace startup {

namespace {

constexpr int kCustomers = 2;
constexpr int kAccounts = 3;
constexpr int64_t kLastCustomerNumber = 99999;  // NUMERO is five digits
constexpr size_t kNameWidth = 128;

constexpr std::string_view kContactFields[] = {"EXT4",     "ACCOUNTNO", "COMPANY", "CONTACT",
                                               "PHONE1",   "PHONE2",    "PHONE3",  "FAX",
                                               "ADDRESS1", "CITY",      "STATE",   "ZIP"};
constexpr std::string_view kCompanionFields[] = {"ACCOUNTNO", "UCIF", "UCODIGOCLI"};

// One customer to append, worked out before anything is written.
struct NewCustomer {
    int64_t ordinal = 0;  // among the marked contacts, for the progress
    std::string name, nif, account, address, city, province, postalCode, memo;
    // Made by takeNew: no account of the chart, old or appended by this import, begins with
    // it (its own code would then be among the used ones), so seeking it cannot succeed.
    bool freshAccount = false;
};

// What makes the import refuse, worded for the user.
using ImportError = std::runtime_error;

// ABREMDX: a dBASE IV table with its production index, shared and read-only.
std::unique_ptr<data::JSERVER> ABREMDX(std::string_view file) {
    try {
        return std::make_unique<data::JSERVER>(file, true, true, "DBFMDX");
    } catch (const std::exception& e) {
        throw ImportError("No se puede abrir el fichero " + std::string(file) + ": " + e.what());
    }
}

void requireFields(const data::JSERVER& table, std::span<const std::string_view> fields,
                   std::string_view file) {
    for (std::string_view field : fields) {
        if (table.FIELDPOS(field) == 0) {
            throw ImportError("El fichero " + std::string(file) +
                              " no es un fichero de contactos de GoldMine: le falta el campo " +
                              std::string(field) + ".");
        }
    }
}

bool keyedOnAccount(const data::JSERVER& table, int order) {
    return order != 0 && rt::upper(rt::allTrim(table.area().orderKey(order))) == "ACCOUNTNO";
}

// A cut-off table or an index that disagrees with it would be read in part, in another order
// or with other companions: refused, naming the file, before anything is written. The
// ACCOUNTNO tags are what the import reads by; a tag on another key (UPPER(COMPANY), which
// another engine may upper-case otherwise) is not looked at.
void requireSound(data::JSERVER& table, std::string_view file) {
    const int order = keyedOnAccount(table, table.INDEXORD()) ? table.INDEXORD() : 0;
    const std::string problem = table.damage(order);
    if (!problem.empty()) {
        throw ImportError("El fichero " + std::string(file) +
                          " est\xE1 da\xF1"
                          "ado; no se ha importado ning\xFAn cliente (" +
                          problem + ").");
    }
}

// The companion is searched by ACCOUNTNO: its order must be keyed on it.
void requireAccountOrder(data::JSERVER& companion, std::string_view file) {
    const dbf::WorkArea& area = companion.area();
    if (keyedOnAccount(companion, area.indexOrd())) return;
    for (int order = 1; order <= area.orderCount(); ++order) {
        if (keyedOnAccount(companion, order)) {
            companion.SETORDER(order);
            return;
        }
    }
    throw ImportError("El fichero " + std::string(file) + " no tiene su \xEDndice por ACCOUNTNO.");
}

std::string text(const data::JSERVER& table, std::string_view field) {
    return table.FIELDGET(field).asString();
}

bool blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// Reads and checks everything; returns the customers to append in the order to append them.
std::vector<NewCustomer> plan(std::string_view contactFile, int64_t& firstNumber) {
    MENSESPERA(nullptr, "Leyendo cuentas ...", false, 0);
    MENSESPERAPRINCIPAL("Procesos iniciales");

    AccountCodes codes(GDIGITOSCUENTA);
    data::JTABLE& accounts = data::GSERVIDORES->N(kAccounts, 1);
    accounts.SEEK(rt::Value("430"));
    for (std::string code = accounts.get("CUENTA").asString(); code.starts_with("430");
         code = accounts.get("CUENTA").asString()) {
        codes.add(XCUENTA(code));
        accounts.SKIP(1);
    }

    data::JTABLE& customers = data::GSERVIDORES->N(kCustomers, 1);
    customers.GOBOTTOM();
    firstNumber = customers.get("NUMERO").asInt() + 1;

    MENSESPERATEXTO("Filtrando los clientes de GoldMine, con EXT4 = X");
    const std::string companionFile = companionPath(contactFile);
    auto contacts = ABREMDX(contactFile);
    requireFields(*contacts, kContactFields, contactFile);
    requireSound(*contacts, contactFile);
    contacts->SETFILTER("EXT4='X'.or.EXT4='x'");
    contacts->GOTOP();
    auto companion = ABREMDX(companionFile);
    requireFields(*companion, kCompanionFields, companionFile);
    requireAccountOrder(*companion, companionFile);
    requireSound(*companion, companionFile);
    FINMENSESPERA();

    const uint64_t marked = contacts->COUNT();
    MENSESPERA(nullptr, "Importando clientes ...", false, static_cast<int32_t>(marked));

    std::unordered_set<std::string> names;
    customers.GOTOP();
    while (!customers.EOF_()) {
        names.insert(rt::padR(customers.get("NOMBRE").asString(), kNameWidth));
        customers.SKIP(1);
    }

    std::vector<NewCustomer> plan;
    int64_t ordinal = 0;
    for (contacts->GOTOP(); !contacts->EOF_(); contacts->SKIP(1)) {
        NewCustomer c;
        c.ordinal = ++ordinal;
        std::optional<std::string> account;
        if (companion->SEEK(contacts->FIELDGET("ACCOUNTNO"))) {
            c.nif = text(*companion, "UCIF");
            account = text(*companion, "UCODIGOCLI");
            if (blank(*account)) {
                account = codes.takeNew();
                c.freshAccount = true;
            } else {
                // Later contacts must not be given the code this one brings.
                codes.add(XCUENTA(*account));
            }
        } else {
            account = codes.takeNew();
            c.freshAccount = true;
        }
        if (!account) {
            throw ImportError(
                "No quedan cuentas 430 libres para los clientes nuevos: no se ha importado "
                "ning\xFAn cliente.");
        }
        c.account = *account;
        c.name = T(rt::padR(text(*contacts, "COMPANY"), kNameWidth));
        if (names.count(c.name) != 0) continue;
        const std::string person = T(text(*contacts, "CONTACT"));
        c.address = T(text(*contacts, "ADDRESS1"));
        c.city = T(text(*contacts, "CITY"));
        c.province = T(text(*contacts, "STATE"));
        c.postalCode = text(*contacts, "ZIP");
        c.memo = contactsMemo(person, text(*contacts, "PHONE1"), text(*contacts, "PHONE2"),
                              text(*contacts, "PHONE3"), text(*contacts, "FAX"));
        plan.push_back(std::move(c));
    }
    if (firstNumber + static_cast<int64_t>(plan.size()) - 1 > kLastCustomerNumber) {
        throw ImportError(
            "No quedan n\xFAmeros de cliente libres: no se ha importado ning\xFAn cliente.");
    }
    return plan;
}

}  // namespace

AccountCodes::AccountCodes(int digits) : width_(std::max(digits - 3, 0)), limit_(0) {
    for (int i = 0; i < width_ && limit_ < 1'000'000'000'000ULL; ++i)
        limit_ = limit_ * 10 + 9;
}

std::string AccountCodes::code(uint64_t n) const {
    return "430" + rt::padL(std::to_string(n), static_cast<size_t>(width_), '0');
}

std::optional<std::string> AccountCodes::takeNew() {
    while (next_ <= limit_ && contains(code(next_)))
        ++next_;
    if (next_ > limit_) return std::nullopt;
    std::string taken = code(next_++);
    used_.insert(taken);
    return taken;
}

std::string T(std::string_view ansi) {
    return rt::cp::ansiToOem(ansi);
}

std::string contactsMemo(std::string_view person, std::string_view phone1, std::string_view phone2,
                         std::string_view phone3, std::string_view fax) {
    std::string memo;
    auto line = [&memo](char type, std::string_view value) {
        if (blank(value)) return;
        memo += type;
        memo += value;
        memo += "\r\n";
    };
    line('P', person);
    line('T', phone1);
    line('T', phone2);
    line('T', phone3);
    line('F', fax);
    return memo;
}

std::string companionPath(std::string_view contactFile) {
    const std::string file(contactFile);
    const size_t slash = file.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (!os::sameName(name, "contact1.dbf")) return file;
    const std::string wanted = file.substr(0, file.size() - name.size()) + "contact2.dbf";
    return os::toWindows(os::resolve(wanted));
}

ImportResult importCustomers(std::string_view contactFile) {
    ImportResult result;
    int64_t number = 0;
    std::vector<NewCustomer> customersToAdd;
    try {
        customersToAdd = plan(contactFile, number);
    } catch (const std::exception& e) {
        FINMENSESPERA();
        result.error = e.what();
        return result;
    }

    data::JTABLE& customers = data::GSERVIDORES->N(kCustomers, 1);
    data::JTABLE& accounts = data::GSERVIDORES->N(kAccounts, 1);
    // The customers and accounts of one import count together or not at all: a kill or a full
    // disk part-way leaves both tables as they were, and running the import again imports
    // every contact once.
    data::TableBatch batch({&customers, &accounts});
    for (const NewCustomer& c : customersToAdd) {
        MENSESPERAPOSICION(c.ordinal);
        customers.APPEND();
        customers.put("NUMERO", rt::Value(number++));
        customers.put("CUENTA", rt::Value(c.account));
        customers.put("NOMBRE", rt::Value(c.name));
        customers.put("NIF", rt::Value(c.nif));
        if (c.freshAccount || !accounts.SEEK(rt::Value(c.account))) {
            accounts.APPEND();
            accounts.put("CUENTA", rt::Value(c.account));
            accounts.put("TEXTO", rt::Value(c.name));
        }
        customers.put("DOMICILIO", rt::Value(c.address));
        customers.put("LOCALIDAD", rt::Value(c.city));
        customers.put("PROVINCIA", rt::Value(c.province));
        customers.put("COD_POSTAL", rt::Value(c.postalCode));
        if (!c.memo.empty()) customers.put("CONTACTOS", rt::Value(c.memo));
        ++result.imported;
    }
    batch.COMMIT();
    data::GSERVIDORES->DBFCIERRA(kAccounts);
    data::GSERVIDORES->DBFCIERRA(kCustomers);
    FINMENSESPERA();
    result.done = true;
    return result;
}

}  // namespace startup
