#include "startup/customer_import.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/arrays.h"
#include "common/engine_failure.h"
#include "common/files.h"
#include "common/messages.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "data/table_info.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/error_handler.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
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

// Contacts listed by name in a refusal; the rest are counted.
constexpr size_t kListedContacts = 10;

// The form a company table keeps the contacts' texts in: the Windows text the contact file
// holds, where the table declares Windows text, and the DOS form where it declares the DOS
// set or nothing (the suite reads a table not marked as Windows text as DOS text). Text in
// any other code page would be written against the table's own declaration: refused.
class StoredText {
  public:
    StoredText(const data::JSERVER& table, std::string_view file) {
        switch (data::declaredText(table)) {
            case data::DeclaredText::Ansi:
                dos_ = false;
                return;
            case data::DeclaredText::Dos850:
            case data::DeclaredText::Undeclared:
                dos_ = true;
                return;
            case data::DeclaredText::Other:
                break;
        }
        throw ImportError("El fichero " + os::displayPath(file) +
                          " guarda sus textos en una p\xE1gina de c\xF3"
                          "digos que la importaci\xF3n no sabe escribir; no se ha importado "
                          "ning\xFAn cliente.");
    }
    std::string stored(std::string_view windowsText) const {
        return dos_ ? T(windowsText) : std::string(windowsText);
    }

  private:
    bool dos_ = false;
};

// A company table's file as the user knows it.
std::string companyFile(data::BASESERVIDORES& servers, int table) {
    return data::companyPath() + servers.NOMFICHERO(table) + ".dbf";
}

// An engine error as a refusal in Spanish naming the file in the system's own form, what went
// wrong after it.
ImportError failureOn(std::string_view failure, std::string_view file, const std::exception& e) {
    return ImportError(std::string(failure) + " " + os::displayPath(file) + ".\r\n" +
                       common::loggedEngineFailure(e));
}

// Runs one step on a file: an engine error becomes a refusal (failureOn).
template <class F>
auto onFile(std::string_view failure, std::string_view file, F step) -> decltype(step()) {
    try {
        return step();
    } catch (const ImportError&) {
        throw;
    } catch (const std::exception& e) {
        throw failureOn(failure, file, e);
    }
}

// A refusal is already worded for the person; anything else is worded here.
std::string refusalText(const std::exception& e) {
    return dynamic_cast<const ImportError*>(&e) ? std::string(e.what())
                                                : common::loggedEngineFailure(e);
}

constexpr std::string_view kCannotOpen = "No se puede abrir el fichero";
constexpr std::string_view kCannotRead = "No se puede leer el fichero";
constexpr std::string_view kCannotWrite = "No se puede escribir en el fichero";

// The company's tables are opened to be written: one the person may read but not write is
// said to be that, not unreadable.
data::JTABLE& openForWriting(data::BASESERVIDORES& servers, int table, std::string_view file) {
    try {
        return servers.N(table, 1);
    } catch (const std::exception& e) {
        const bool denied = errorInfoOf(e).osCode == rt::kOsAccessDenied;
        throw failureOn(denied ? kCannotWrite : kCannotOpen, file, e);
    }
}

// A table of the company's own folder is no contact file, and opening it as one would meet the
// hold this program keeps on the company's tables (a "file in use" question that never ends).
bool inCompanyFolder(std::string_view file) {
    std::error_code ec;
    const std::filesystem::path folder = os::resolve(data::companyPath());
    return !data::companyPath().empty() &&
           std::filesystem::equivalent(os::resolve(file).parent_path(), folder, ec);
}

void refuseCompanyTable(std::string_view file) {
    if (inCompanyFolder(file)) {
        throw ImportError("El fichero " + os::displayPath(file) +
                          " es una tabla de la empresa, no un fichero de contactos de GoldMine "
                          "(contact1.dbf).");
    }
}

// ABREMDX: a dBASE IV table with its production index, shared and read-only.
std::unique_ptr<data::JSERVER> ABREMDX(std::string_view file) {
    return onFile(kCannotOpen, file,
                  [&] { return std::make_unique<data::JSERVER>(file, true, true, "DBFMDX"); });
}

void requireFields(const data::JSERVER& table, std::span<const std::string_view> fields,
                   std::string_view file) {
    for (std::string_view field : fields) {
        if (table.FIELDPOS(field) == 0) {
            throw ImportError("El fichero " + os::displayPath(file) +
                              " no es un fichero de contactos de GoldMine: le falta el campo " +
                              std::string(field) + ".");
        }
    }
}

bool keyedOnAccount(const data::JSERVER& table, int order) {
    return order != 0 && rt::upper(rt::allTrim(table.ORDKEY(order))) == "ACCOUNTNO";
}

// A cut-off table or an index that disagrees with it would be read in part, in another order
// or with other companions: refused, naming the file, before anything is written. The
// ACCOUNTNO tags are what the import reads by; a tag on another key (UPPER(COMPANY), which
// another engine may upper-case otherwise) is not looked at.
void requireSound(data::JSERVER& table, std::string_view file) {
    const int order = keyedOnAccount(table, table.INDEXORD()) ? table.INDEXORD() : 0;
    const std::string problem = table.damage(order);
    if (!problem.empty()) {
        // The engine words what it found in English, for the developer: the error log keeps it.
        rt::ErrorInfo found;
        found.genCode = data::kGenDamaged;
        found.description = problem;
        found.operation = "CHECK";
        found.fileName = os::resolve(file).string();
        gui::logError(found);
        throw ImportError("El fichero " + os::displayPath(file) +
                          " est\xE1 da\xF1"
                          "ado; no se ha importado ning\xFAn cliente.");
    }
}

// The companion is searched by ACCOUNTNO: its order must be keyed on it.
void requireAccountOrder(data::JSERVER& companion, std::string_view file) {
    if (keyedOnAccount(companion, companion.INDEXORD())) return;
    for (int order = 1; order <= companion.ORDCOUNT(); ++order) {
        if (keyedOnAccount(companion, order)) {
            companion.SETORDER(order);
            return;
        }
    }
    throw ImportError("El fichero " + os::displayPath(file) +
                      " no tiene su \xEDndice por ACCOUNTNO.");
}

std::string text(const data::JSERVER& table, std::string_view field) {
    return table.FIELDGET(field).asString();
}

// Searches of a companion whose record holds another account than its key, and the pause
// between two of them: long enough for the contact manager to finish writing a change.
constexpr int kCompanionSearches = 20;
constexpr std::chrono::milliseconds kCompanionPause{50};

// The companion of an account: false when contact2 has none. The contact manager writes a
// changed record before its keys, so for a moment a key may lead to a record that now holds
// another account: that record is not this contact's companion, and taking it would give the
// contact another's tax number and code. The search is made again while the other program
// finishes; an index that keeps leading elsewhere is refused.
bool findCompanion(data::JSERVER& companion, const rt::Value& accountNo, std::string_view file) {
    const std::string wanted = rt::rTrim(accountNo.asString());
    for (int search = 1;; ++search) {
        if (!onFile(kCannotRead, file, [&] { return companion.SEEK(accountNo); })) return false;
        if (rt::rTrim(text(companion, "ACCOUNTNO")) == wanted) return true;
        if (search == kCompanionSearches) break;
        gui::dialogs().pause(kCompanionPause);
    }
    throw ImportError("El \xEDndice del fichero " + os::displayPath(file) +
                      " no lleva al contacto " + wanted +
                      " sino a otro: el fichero est\xE1 da\xF1"
                      "ado o lo est\xE1 cambiando otro programa; no se ha importado "
                      "ning\xFAn cliente.");
}

bool blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// The width of a character field of an open table; 0 when it has no such field.
size_t fieldWidth(const data::JSERVER& table, std::string_view field) {
    const rt::Value structure = table.DBSTRUCT();
    for (size_t i = 1; i <= structure.len(); ++i)  // rows {name, type, length, decimals}
        if (rt::upper(structure[i][1].asString()) == field)
            return static_cast<size_t>(structure[i][3].asInt());
    return 0;
}

// A companion code that the account field would cut: two such codes differing only beyond
// the field would become one account shared by two customers.
struct LongCode {
    std::string accountNo, company, code;
};

[[noreturn]] void refuseLongCodes(const std::vector<LongCode>& codes, size_t width) {
    std::string message =
        "Los c\xF3"
        "digos de cliente (UCODIGOCLI) de estos contactos tienen "
        "m\xE1s de " +
        std::to_string(width) + " caracteres y no caben en la cuenta:";
    for (size_t i = 0; i < codes.size() && i < kListedContacts; ++i)
        message += "\r\n" + rt::allTrim(codes[i].accountNo) + " " + rt::allTrim(codes[i].company) +
                   ": " + codes[i].code;
    if (codes.size() > kListedContacts)
        message += "\r\ny " + std::to_string(codes.size() - kListedContacts) + " m\xE1s.";
    message += "\r\nNo se ha importado ning\xFAn cliente.";
    throw ImportError(message);
}

// Closing a table also removes its control file ("2.g"), which would otherwise stay in the
// company folder as the mark of a table left open.
void closeTables(data::BASESERVIDORES& servers) {
    for (int table : {kAccounts, kCustomers}) {
        try {
            servers.DBFCIERRA(table);
        } catch (const std::exception&) {
            // The first error is the one to report; this table closes as far as it can.
        }
    }
}

}  // namespace

ImportPlan planImport(std::string_view contactFile, data::BASESERVIDORES& servers,
                      uint16_t accountDigits) {
    // The company's tables are written in place: a folder holding links would have the import
    // write wherever they lead.
    if (const std::string foreign = common::foreignFolderText(data::companyPath());
        !foreign.empty())
        throw ImportError(foreign);
    refuseCompanyTable(contactFile);
    ImportPlan plan;
    MENSESPERA(nullptr, "Leyendo cuentas ...", false, 0);
    MENSESPERAPRINCIPAL("Procesos iniciales");

    const std::string accountsFile = companyFile(servers, kAccounts);
    const std::string customersFile = companyFile(servers, kCustomers);
    openForWriting(servers, kAccounts, accountsFile);
    openForWriting(servers, kCustomers, customersFile);
    AccountCodes codes(accountDigits);
    onFile(kCannotRead, accountsFile, [&] {
        data::JTABLE& accounts = servers.N(kAccounts, 1);
        accounts.SEEK(rt::Value("430"));
        for (std::string code = accounts.get("CUENTA").asString(); code.starts_with("430");
             code = accounts.get("CUENTA").asString()) {
            codes.add(XCUENTA(code, accountDigits));
            accounts.SKIP(1);
        }
    });

    size_t accountWidth = 0;
    std::unordered_set<std::string> names;
    onFile(kCannotRead, customersFile, [&] {
        data::JTABLE& customers = servers.N(kCustomers, 1);
        customers.GOBOTTOM();
        plan.firstNumber = customers.get("NUMERO").asInt() + 1;
        accountWidth = fieldWidth(customers, "CUENTA");
    });
    onFile(kCannotRead, accountsFile, [&] {
        const size_t chartWidth = fieldWidth(servers.N(kAccounts, 1), "CUENTA");
        if (chartWidth != 0 && (accountWidth == 0 || chartWidth < accountWidth))
            accountWidth = chartWidth;
    });

    const StoredText customersText = onFile(kCannotRead, customersFile, [&] {
        return StoredText(servers.N(kCustomers, 1), customersFile);
    });
    const StoredText accountsText = onFile(kCannotRead, accountsFile, [&] {
        return StoredText(servers.N(kAccounts, 1), accountsFile);
    });

    MENSESPERATEXTO("Filtrando los clientes de GoldMine, con EXT4 = X");
    const std::string companionFile = companionPath(contactFile);
    auto contacts = ABREMDX(contactFile);
    requireFields(*contacts, kContactFields, contactFile);
    requireSound(*contacts, contactFile);
    onFile(kCannotRead, contactFile, [&] {
        contacts->SETFILTER("EXT4='X'.or.EXT4='x'");
        contacts->GOTOP();
    });
    auto companion = ABREMDX(companionFile);
    requireFields(*companion, kCompanionFields, companionFile);
    requireAccountOrder(*companion, companionFile);
    requireSound(*companion, companionFile);
    FINMENSESPERA();

    plan.marked =
        onFile(kCannotRead, contactFile, [&] { return static_cast<int64_t>(contacts->COUNT()); });
    MENSESPERA(nullptr, "Importando clientes ...", false, static_cast<int32_t>(plan.marked));

    onFile(kCannotRead, customersFile, [&] {
        data::JTABLE& customers = servers.N(kCustomers, 1);
        customers.GOTOP();
        while (!customers.EOF_()) {
            names.insert(rt::padR(customers.get("NOMBRE").asString(), kNameWidth));
            customers.SKIP(1);
        }
    });

    std::vector<LongCode> longCodes;
    int64_t ordinal = 0;
    // The contact manager may give a contact the walk has passed a key further on: the walk
    // then comes to its record again, which must not make it two customers.
    std::unordered_set<int64_t> walked;
    onFile(kCannotRead, contactFile, [&] { contacts->GOTOP(); });
    for (; !onFile(kCannotRead, contactFile, [&] { return contacts->EOF_(); });
         onFile(kCannotRead, contactFile, [&] { contacts->SKIP(1); })) {
        if (!walked.insert(contacts->RECNO()).second) continue;
        ++ordinal;
        const std::string company = rt::padR(text(*contacts, "COMPANY"), kNameWidth);
        const std::string dosName = T(company);
        const std::string name = customersText.stored(company);
        // The account is worked out before the contact is known to be new: a contact left
        // out still uses up the new code it was given, and the next new contact gets the code
        // after it.
        std::optional<std::string> account;
        std::string nif, brought;  // brought: the companion's own code, trimmed
        bool fresh = false;
        const rt::Value accountNo = contacts->FIELDGET("ACCOUNTNO");
        if (findCompanion(*companion, accountNo, companionFile)) {
            nif = text(*companion, "UCIF");
            account = text(*companion, "UCODIGOCLI");
            if (blank(*account)) {
                account = codes.takeNew();
                fresh = true;
            } else {
                brought = rt::rTrim(*account);
                // As the account field holds it, whatever the width of the contact's field.
                if (accountWidth != 0) account = rt::padR(brought, accountWidth);
                // Later contacts must not be given the code this one brings.
                codes.add(XCUENTA(*account, accountDigits));
            }
        } else {
            account = codes.takeNew();
            fresh = true;
        }
        // A customer nobody could find by name: the contact manager's individual contacts
        // have no company.
        if (blank(company)) {
            ++plan.unnamed;
            continue;
        }
        // A name an earlier import left in the DOS form is the same customer too. Running out
        // of codes does not matter for a contact left out.
        if (names.count(name) != 0 || names.count(dosName) != 0) continue;
        if (accountWidth != 0 && brought.size() > accountWidth)
            longCodes.push_back({accountNo.asString(), text(*contacts, "COMPANY"), brought});
        if (!account) {
            throw ImportError(
                "No quedan cuentas 430 libres para los clientes nuevos: no se ha importado "
                "ning\xFAn cliente.");
        }

        NewCustomer c;
        c.ordinal = ordinal;
        c.name = name;
        c.accountText = accountsText.stored(company);
        c.nif = nif;
        c.freshAccount = fresh;
        c.account = *account;
        c.address = customersText.stored(text(*contacts, "ADDRESS1"));
        c.city = customersText.stored(text(*contacts, "CITY"));
        c.province = customersText.stored(text(*contacts, "STATE"));
        c.postalCode = text(*contacts, "ZIP");
        c.memo = contactsMemo(customersText.stored(text(*contacts, "CONTACT")),
                              text(*contacts, "PHONE1"), text(*contacts, "PHONE2"),
                              text(*contacts, "PHONE3"), text(*contacts, "FAX"));
        plan.customers.push_back(std::move(c));
    }
    if (!longCodes.empty()) refuseLongCodes(longCodes, accountWidth);
    if (plan.firstNumber + static_cast<int64_t>(plan.customers.size()) - 1 > kLastCustomerNumber) {
        throw ImportError(
            "No quedan n\xFAmeros de cliente libres: no se ha importado ning\xFAn cliente.");
    }
    return plan;
}

ImportResult writeImport(const ImportPlan& plan, data::BASESERVIDORES& servers) {
    ImportResult result;
    const std::string customersFile = companyFile(servers, kCustomers);
    const std::string accountsFile = companyFile(servers, kAccounts);
    int64_t appended = 0;
    bool committed = false;
    try {
        data::JTABLE& customers = onFile(kCannotWrite, customersFile, [&]() -> data::JTABLE& {
            return servers.N(kCustomers, 1);
        });
        data::JTABLE& accounts = onFile(kCannotWrite, accountsFile,
                                        [&]() -> data::JTABLE& { return servers.N(kAccounts, 1); });
        // The customers and accounts of one import count together or not at all: a failure, a
        // kill or a full disk part-way leaves both tables as they were, and running the import
        // again imports every contact once.
        std::optional<data::TableBatch> batch;
        onFile(kCannotWrite, customersFile, [&] {
            batch.emplace(std::initializer_list<data::JSERVER*>{&customers, &accounts});
        });
        int64_t number = plan.firstNumber;
        for (const NewCustomer& c : plan.customers) {
            MENSESPERAPOSICION(c.ordinal);
            onFile(kCannotWrite, customersFile, [&] {
                customers.APPEND();
                customers.put("NUMERO", rt::Value(number++));
                customers.put("CUENTA", rt::Value(c.account));
                customers.put("NOMBRE", rt::Value(c.name));
                customers.put("NIF", rt::Value(c.nif));
            });
            onFile(kCannotWrite, accountsFile, [&] {
                if (c.freshAccount || !accounts.SEEK(rt::Value(c.account))) {
                    accounts.APPEND();
                    accounts.put("CUENTA", rt::Value(c.account));
                    accounts.put("TEXTO", rt::Value(c.accountText));
                }
            });
            onFile(kCannotWrite, customersFile, [&] {
                customers.put("DOMICILIO", rt::Value(c.address));
                customers.put("LOCALIDAD", rt::Value(c.city));
                customers.put("PROVINCIA", rt::Value(c.province));
                customers.put("COD_POSTAL", rt::Value(c.postalCode));
                if (!c.memo.empty()) customers.put("CONTACTOS", rt::Value(c.memo));
            });
            ++appended;
        }
        onFile(kCannotWrite, customersFile, [&] { batch->COMMIT(); });
        committed = true;
        result.imported = appended;
        result.unnamed = plan.unnamed;
        onFile(kCannotWrite, accountsFile, [&] { servers.DBFCIERRA(kAccounts); });
        onFile(kCannotWrite, customersFile, [&] { servers.DBFCIERRA(kCustomers); });
        result.done = true;
    } catch (const std::exception& e) {
        result.error =
            refusalText(e) + (committed ? "\r\nLos " + std::to_string(result.imported) +
                                              " clientes importados quedaron grabados."
                                        : std::string("\r\nNo se ha importado ning\xFAn cliente."));
        closeTables(servers);
    }
    FINMENSESPERA();
    return result;
}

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

std::string contactFileRefusal(std::string_view contactFile) {
    try {
        refuseCompanyTable(contactFile);
        auto contacts = ABREMDX(contactFile);
        requireFields(*contacts, kContactFields, contactFile);
    } catch (const std::exception& e) {
        return refusalText(e);
    }
    return {};
}

std::string closingMessage(const ImportResult& result) {
    std::string message = "Se han importado : " + std::to_string(result.imported) + " clientes";
    if (result.unnamed == 1) {
        message += "\r\nNo se ha importado 1 contacto por no tener nombre de empresa (COMPANY).";
    } else if (result.unnamed > 1) {
        message += "\r\nNo se han importado " + std::to_string(result.unnamed) +
                   " contactos por no tener nombre de empresa (COMPANY).";
    }
    return message;
}

ImportResult importCustomers(std::string_view contactFile, data::BASESERVIDORES& servers,
                             uint16_t accountDigits) {
    ImportPlan plan;
    try {
        plan = planImport(contactFile, servers, accountDigits);
    } catch (const std::exception& e) {
        closeTables(servers);
        FINMENSESPERA();
        ImportResult refused;
        refused.error = refusalText(e);
        return refused;
    }
    return writeImport(plan, servers);
}

}  // namespace startup
