#pragma once
// The look-up of an account in the explanatory table of the company's chart of accounts
// (pgc.dbf: CUENTA, NOMBRE, TEXTO), falling back to shorter beginnings of the typed code so a
// subaccount shows its group's explanation.
#include <memory>
#include <string>
#include <string_view>

namespace data {
class JSERVER;
}

namespace admin {

// The explanatory table for the company's plan (Windows form): the plan folder's pgc.dbf,
// then "local\", then "bin\"; the 1990 plan's when none of them exists.
std::string explanatoryTable(std::string_view cPlan);

struct LookupResult {
    bool found = false;
    std::string label;  // code ". " name, both trimmed; the typed text when not found
    std::string text;   // the explanation, or the not-found message
};

class PgcLookup {
  public:
    // Opens the table (the table layer reports a failure).
    explicit PgcLookup(const std::string& cFile);
    ~PgcLookup();
    PgcLookup(const PgcLookup&) = delete;
    PgcLookup& operator=(const PgcLookup&) = delete;

    // True when a record's CUENTA begins with the first nLength characters of cText; the table
    // stays on it.
    bool BUSCAUNA(std::string_view cText, size_t nLength);
    // The typed text looked up, shortened one character at a time down to one. REQUIRES: the
    // trimmed text is not empty.
    LookupResult lookup(std::string_view cTyped);
    void CLOSE();

  private:
    std::unique_ptr<data::JSERVER> table_;
};

}  // namespace admin
