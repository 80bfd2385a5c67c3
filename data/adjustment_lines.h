#pragma once
// The adjustment lines of one issued or received invoice: further accounting lines of its
// journal entries, each with its own account and amount, whose amount is taken from one of the
// entry's two base lines (withholding tax is one of them). They are kept in the company's
// adjustment table (registry number 27) and handled here in memory: read, added, changed,
// written back, deleted, copied, added to a journal entry and summed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/value.h"

namespace data {

class JSERVER;

// One adjustment line.
struct AdjustmentLine {
    std::string account;  // normalised by XCUENTA; "" for an empty code
    double amount = 0;
    std::string counterpart;    // the base line the amount is taken from (CONTRA)
    int counterpartPos = 0;     // 1 or 2 within the object's counterpart pair, 0 for other letters
    bool newEntry = false;      // starts a new journal entry of the invoice (CAMBIOAS)
    bool affectsVat = false;    // AFECTAIVA
    bool thirdParties = false;  // counts for the declaration of operations with third parties
};

// One line of a journal entry being built; elements 1 and 2 are the entry's base lines.
struct JournalLine {
    std::string account;
    double amount = 0;
    friend bool operator==(const JournalLine&, const JournalLine&) = default;
};

// Withholding-tax percentage (as text, two decimals) and amount; {"", 0} when there is none.
struct IrpfResult {
    std::string percentage;
    double amount = 0;
    friend bool operator==(const IrpfResult&, const IrpfResult&) = default;
};

// The adjustment lines of one invoice, held in memory: read, changed, written and summed.
class BASEAPUNTESER {
  public:
    // cKind "E" for an issued invoice (counterpart pair "CI"), anything else for a received
    // one ("GP"); it is written to TIPO.
    explicit BASEAPUNTESER(std::string_view cKind);

    // Reads the invoice's lines and appends them and their record numbers to the lists. The
    // lists are emptied first when lClear is set, and also when they belong to another invoice
    // (one read or written last), so that writing this invoice never overwrites the records
    // of that one.
    BASEAPUNTESER& LEE(double nInvoice, bool lClear = false);
    // Writes the lines as the invoice's: line i over the i-th record of the list, new records
    // for the others (their numbers join the list); records beyond the last line are blanked,
    // deleted and leave the list.
    BASEAPUNTESER& GRABA(double nInvoice);
    // Deletes every line of the invoice from the table; both lists end empty.
    BASEAPUNTESER& BORRA(double nInvoice);
    // Appends a copy of each record of the list to oDestination. The first argument is not used.
    BASEAPUNTESER& EXPORTA(const rt::Value& xUnused, JSERVER& oDestination);
    // Builds a line and appends it to the line list.
    AdjustmentLine AGREGAR(std::string_view cAccount, double nAmount, std::string_view cCounterpart,
                           bool lNewEntry, bool lAffectsVat, bool lThirdParties);
    // Lines are numbered from 1; a number outside the list changes nothing.
    BASEAPUNTESER& CAMBIOCUENTA(int nLine, std::string_view cAccount);
    // GDIGITOSCUENTA blanks for a number outside the list.
    std::string CUENTA(int nLine) const;
    int NUMAPUNTES() const { return static_cast<int>(lines_.size()); }
    // 1 plus the lines that start a new entry.
    int NUMASIENTOS() const;
    // Appends the lines of entry nEntry to aLines and takes their amounts from the base line
    // they name. A line naming neither base line is added without taking its amount from one.
    BASEAPUNTESER& CONTABILIDAD(std::vector<JournalLine>& aLines, int nEntry);
    double SUMAAFECTAIVA() const;
    // Lines whose counterpart letter begins with cLetter ("" matches every line).
    double SUMATIPO(std::string_view cLetter) const;
    double SUMADECLTERCEROS() const;
    // Number of the withholding-tax line: the first with that account, else the first whose
    // account's text in the chart holds "IRPF" or "I.R.P.F"; 0 when none.
    int IRPFBUSCACUENTA(std::string_view cAccount) const;
    double IRPFIMPORTE(std::string_view cAccount) const;
    // Percentage and amount of the withholding; an expected percentage that reproduces the
    // line's amount at the company's decimals is reported in place of the computed one.
    // Received invoices report a positive percentage and the amount with its sign changed.
    IrpfResult IRPF(double nBase, std::string_view cAccount, double nExpected) const;

    const std::vector<AdjustmentLine>& lines() const { return lines_; }
    // Record numbers in the adjustment table, aligned by position with the lines.
    const std::vector<int64_t>& records() const { return records_; }
    const std::string& kind() const { return kind_; }
    const std::string& counterpartPair() const { return pair_; }

  private:
    AdjustmentLine makeLine(std::string_view cAccount, double nAmount,
                            std::string_view cCounterpart, bool lNewEntry, bool lAffectsVat,
                            bool lThirdParties) const;

    std::vector<AdjustmentLine> lines_;
    std::vector<int64_t> records_;
    std::string kind_;
    std::string pair_;
    std::optional<double> invoice_;  // the invoice the lists were last read or written as
};

// The account of the chart of accounts as a record array {record number, CUENTA, TEXTO, ...};
// the blank record (number 0, every field blank) when the chart does not hold the code as given
// or the code, trimmed, does not have GDIGITOSCUENTA characters. nElement 0 gives the whole
// record, another number that element, nil beyond the record.
rt::Value LEECUENTA(std::string_view cAccount, int nElement = 0);

}  // namespace data
