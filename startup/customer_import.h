#pragma once
// The GoldMine customer import without its window: reads the customer accounts "430" and the
// last customer number, the marked contacts of contact1.dbf with their companions in
// contact2.dbf, and appends the new customers and accounts to the open company's tables.
//
// Everything is read and checked before the first write, so a file that is not a contact
// file, a missing or damaged companion, a code that does not fit, a company table declaring a
// code page the import cannot write, or running out of free account codes or customer numbers
// leaves the company's tables untouched.
//
// Texts are stored in the code page each company table declares: the contact file's Windows
// text as it is, or its DOS form (T) in a table that declares DOS text.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace data {
class BASESERVIDORES;
}

namespace startup {

// The customer accounts "430" + running number in use, with the search for the next free one.
// A hashed set and a cursor give the same codes as trying 1, 2, 3... against the whole list
// for every new customer: codes are only ever added, so the first free number never falls.
class AccountCodes {
  public:
    // digits: the company's subaccount length (GDIGITOSCUENTA), at least 4.
    explicit AccountCodes(int digits);
    // A code as XCUENTA gives it.
    void add(const std::string& code) { used_.insert(code); }
    bool contains(const std::string& code) const { return used_.count(code) != 0; }
    // BUSCANUEVACUENTA: the first "430" + number not in use, now in use; nothing when every
    // number of the available width is taken.
    std::optional<std::string> takeNew();

  private:
    std::string code(uint64_t n) const;
    int width_;
    uint64_t limit_;  // numbers from 1 to limit_ fit the width
    uint64_t next_ = 1;
    std::unordered_set<std::string> used_;
};

// T(): a text from the ANSI to the OEM character set, same length.
std::string T(std::string_view ansi);

// The CONTACTOS memo: "P" + person, "T" + each phone, "F" + fax, one line each with CR LF,
// empty values (blanks only) left out.
std::string contactsMemo(std::string_view person, std::string_view phone1, std::string_view phone2,
                         std::string_view phone3, std::string_view fax);

// The companion's path: contact1.dbf's name turned into contact2.dbf, found whatever the
// letter case on disk. A file of another name is its own companion.
std::string companionPath(std::string_view contactFile);

// One customer to append, worked out before anything is written.
struct NewCustomer {
    int64_t ordinal = 0;  // among the marked contacts, for the progress
    // Texts in the form their table keeps them: the name and the rest for the customer
    // table, accountText (the same name) for the chart of accounts.
    std::string name, nif, account, address, city, province, postalCode, memo, accountText;
    // Made by takeNew: no account of the chart, old or appended by this import, begins with
    // it (its own code would then be among the used ones), so seeking it cannot succeed.
    bool freshAccount = false;
};

// What one import will write.
struct ImportPlan {
    int64_t firstNumber = 1;  // NUMERO of the first new customer; the others follow it
    int64_t marked = 0;       // contacts marked for export
    int64_t unnamed = 0;      // marked contacts left out for a blank COMPANY
    std::vector<NewCustomer> customers;
};

// A refusal, worded for the user (CP1252): the file named in its native form, the engine's
// own detail after it.
class ImportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ImportResult {
    bool done = false;     // false: the import stopped, `error` says why
    int64_t imported = 0;  // customers written (also when it stopped half-way)
    int64_t unnamed = 0;   // marked contacts left out for a blank COMPANY
    std::string error;     // CP1252, for the user
};

// Why the chosen file cannot be the contact file, worded for the user (CP1252); empty when it
// can. A table of the company's own folder is refused without being opened (this program holds
// those tables), any other file when it lacks a field the import reads.
std::string contactFileRefusal(std::string_view contactFile);

// The closing message of a finished import: the customers imported, and the contacts left out
// for want of a company name when there were any.
std::string closingMessage(const ImportResult& result);

// Reads and checks everything; nothing is written. `servers` is the open company's registry,
// `accountDigits` its subaccount length. Throws ImportError when the import is refused: a company
// folder that is a link or holds one (common::foreignFolderText), a file that cannot be opened
// or read, one that is not a contact file, a companion code longer than the account field, no
// free account code or customer number.
ImportPlan planImport(std::string_view contactFile, data::BASESERVIDORES& servers,
                      uint16_t accountDigits);

// Appends the planned customers and their missing accounts. Never throws: a failure stops the
// writing and is reported in the result with the count written before it.
ImportResult writeImport(const ImportPlan& plan, data::BASESERVIDORES& servers);

// IMPORTARCLIENTES without the window: the plan, then its writing; the contact file is a
// Windows-form path. Shows its progress in the wait window (MENSESPERA) over the window the
// user works in. Never throws, and the wait window is closed whatever happens.
ImportResult importCustomers(std::string_view contactFile, data::BASESERVIDORES& servers,
                             uint16_t accountDigits);

}  // namespace startup
