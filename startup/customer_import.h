#pragma once
// The GoldMine customer import without its window: reads the customer accounts "430" and the
// last customer number, the marked contacts of contact1.dbf with their companions in
// contact2.dbf, and appends the new customers and accounts to the open company's tables.
//
// Everything is read and checked before the first write, so a file that is not a contact
// file, a missing or damaged companion, or running out of free account codes or customer
// numbers leaves the company's tables untouched.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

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

struct ImportResult {
    bool done = false;  // false: nothing was written, `error` says why
    int64_t imported = 0;
    std::string error;  // CP1252, for the user
};

// IMPORTARCLIENTES without the window: the contact file is a Windows-form path. Needs the
// company open (GSERVIDORES, GDIGITOSCUENTA). Shows its progress in the wait window (MENSESPERA),
// over the window the user works in.
ImportResult importCustomers(std::string_view contactFile);

}  // namespace startup
