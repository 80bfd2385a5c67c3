/*
 * Moves an invoice's adjustment lines between the adjustment table and memory, and computes
 * journal entries, sums and withholding from them. LEE fills two parallel lists, the lines and
 * their record numbers; edits touch only the lines, and GRABA uses the record numbers to decide
 * which records to overwrite, add or delete. Totals and CONTABILIDAD work on the memory list
 * alone, so they include changes not yet written. LEECUENTA reads the chart of accounts and
 * supplies the texts by which the withholding line can be recognised.
 */
#include "data/adjustment_lines.h"

#include <cmath>

#include "common/arrays.h"
#include "common/numbers.h"
#include "common/services.h"
#include "data/jtable.h"
#include "data/record_arrays.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "platform/runtime/strings.h"

namespace data {
namespace {

constexpr int kAdjustments = 27;
constexpr int kAccounts = 3;
// Element of an account record holding the account's text (TEXTO).
constexpr int kAccountText = 3;

const char* flag(bool on) {
    return on ? "S" : "N";
}

bool isFlagSet(const JTABLE& t, std::string_view field) {
    return rt::exactlyEquals(t.get(field), rt::Value("S"));
}

// Decimals of the company's amounts; books in euros when no company is open.
int companyDecimals() {
    const common::CompanyParameters* p = common::companyParameters();
    return p ? p->DECIMALES() : 2;
}

template <class Keep>
double sumOf(const std::vector<AdjustmentLine>& lines, Keep keep) {
    double sum = 0;
    for (const AdjustmentLine& line : lines)
        if (keep(line)) sum += line.amount;
    return sum;
}

}  // namespace

BASEAPUNTESER::BASEAPUNTESER(std::string_view cKind)
    : kind_(cKind), pair_(rt::equals(rt::Value(cKind), rt::Value("E")) ? "CI" : "GP") {}

// The first letter of the counterpart is looked up in the pair: with "CI", "C" gives 1, "I" gives
// 2 and "G" gives 0. The position is stored, so code that changes counterpart must change it as
// well.
AdjustmentLine BASEAPUNTESER::makeLine(std::string_view cAccount, double nAmount,
                                       std::string_view cCounterpart, bool lNewEntry,
                                       bool lAffectsVat, bool lThirdParties) const {
    return {.account = XCUENTA(cAccount),
            .amount = nAmount,
            .counterpart = std::string(cCounterpart),
            .counterpartPos = static_cast<int>(rt::at(cCounterpart.substr(0, 1), pair_)),
            .newEntry = lNewEntry,
            .affectsVat = lAffectsVat,
            .thirdParties = lThirdParties};
}

BASEAPUNTESER& BASEAPUNTESER::LEE(double nInvoice, bool lClear) {
    // Reading the same invoice again without lClear keeps the lines already held and appends the
    // table's lines after them.
    if (lClear || (invoice_ && *invoice_ != nInvoice)) {
        lines_.clear();
        records_.clear();
    }
    invoice_ = nInvoice;
    JTABLE& t = GSERVIDORES->N(kAdjustments, 1);
    // The key is the kind followed by the number in eight characters, so "E" and 123 seek "E
    // 123". When nothing is found the lists stay as they are, but the object already counts as
    // holding this invoice.
    if (!t.SEEK(rt::Value(kind_ + rt::str(nInvoice, 8)))) return *this;
    // The blank end record ends the loop: its TIPO differs.
    while (rt::exactlyEquals(t.get("TIPO"), rt::Value(kind_)) &&
           t.get("NUMERO").asNumber() == nInvoice) {
        lines_.push_back(makeLine(t.get("CUENTA").asString(), t.get("IMPORTE").asNumber(),
                                  t.get("CONTRA").asString(), isFlagSet(t, "CAMBIOAS"),
                                  isFlagSet(t, "AFECTAIVA"), isFlagSet(t, "DECLTERC")));
        records_.push_back(t.RECNO());
        t.SKIP(1);
    }
    return *this;
}

// Works by position: line i takes record i, so the order of both lists must match on entry. On
// return records_ holds the numbers just written, in line order.
BASEAPUNTESER& BASEAPUNTESER::GRABA(double nInvoice) {
    invoice_ = nInvoice;
    JTABLE& t = GSERVIDORES->N(kAdjustments, 1);
    std::vector<int64_t> written;
    changeWhole(t, [&] {
        for (size_t i = 0; i < lines_.size(); ++i) {
            // A record that is gone or deleted would swallow the line: it gets a new one instead.
            const bool reuse = i < records_.size() && t.GOTO(records_[i]) && !t.DELETED();
            if (!reuse && !t.APPEND()) break;  // read-only: nothing can be written
            // The number is noted for reused and appended records alike, which keeps the new list
            // aligned with the lines.
            written.push_back(t.RECNO());
            const AdjustmentLine& line = lines_[i];
            t.put("TIPO", rt::Value(kind_));
            t.put("NUMERO", rt::Value(nInvoice));
            t.put("CUENTA", rt::Value(XCUENTA(line.account)));
            t.put("IMPORTE", rt::Value(line.amount));
            t.put("CONTRA", rt::Value(line.counterpart));
            t.put("CAMBIOAS", rt::Value(flag(line.newEntry)));
            t.put("AFECTAIVA", rt::Value(flag(line.affectsVat)));
            t.put("DECLTERC", rt::Value(flag(line.thirdParties)));
        }
        // With 3 lines and 5 old records, the first three are rewritten and the records at
        // positions 3 and 4 are deleted here.
        for (size_t i = lines_.size(); i < records_.size(); ++i) {
            if (t.GOTO(records_[i]) && !t.DELETED()) t.BORRAREGISTRO();
        }
    });
    // Replaced only now, because both loops above still need the old numbers.
    records_ = std::move(written);
    return *this;
}

// The read collects the record numbers; emptying only the lines then makes GRABA treat each of
// those records as surplus and delete it.
BASEAPUNTESER& BASEAPUNTESER::BORRA(double nInvoice) {
    LEE(nInvoice, true);
    lines_.clear();
    return GRABA(nInvoice);
}

// Copies what the table holds, not the lines in memory, so changes must be written with GRABA
// first to be included. Record numbers that can no longer be reached are skipped.
BASEAPUNTESER& BASEAPUNTESER::EXPORTA(const rt::Value&, JSERVER& oDestination) {
    JTABLE& t = GSERVIDORES->N(kAdjustments);
    for (int64_t r : records_) {
        if (!t.GOTO(r)) continue;
        const rt::Value record = ADBF2ARRAY(t);
        if (oDestination.APPEND()) ARRAY2DBF(oDestination, record);
    }
    return *this;
}

AdjustmentLine BASEAPUNTESER::AGREGAR(std::string_view cAccount, double nAmount,
                                      std::string_view cCounterpart, bool lNewEntry,
                                      bool lAffectsVat, bool lThirdParties) {
    // No record number is added: the line list grows longer than the record list, and GRABA
    // appends a record for the difference. The caller gets a copy, so changing it does not alter
    // the stored line.
    lines_.push_back(
        makeLine(cAccount, nAmount, cCounterpart, lNewEntry, lAffectsVat, lThirdParties));
    return lines_.back();
}

BASEAPUNTESER& BASEAPUNTESER::CAMBIOCUENTA(int nLine, std::string_view cAccount) {
    if (nLine > 0 && nLine <= NUMAPUNTES()) lines_[nLine - 1].account = XCUENTA(cAccount);
    return *this;
}

std::string BASEAPUNTESER::CUENTA(int nLine) const {
    if (nLine > 0 && nLine <= NUMAPUNTES()) return XCUENTA(lines_[nLine - 1].account);
    return rt::space(GDIGITOSCUENTA);
}

// The first entry exists even without lines; new-entry flags of no, yes, no, yes give 3.
int BASEAPUNTESER::NUMASIENTOS() const {
    int n = 1;
    for (const AdjustmentLine& line : lines_)
        if (line.newEntry) ++n;
    return n;
}

BASEAPUNTESER& BASEAPUNTESER::CONTABILIDAD(std::vector<JournalLine>& aLines, int nEntry) {
    int entry = 1;
    for (const AdjustmentLine& line : lines_) {
        // Counted before the comparison, so a line flagged as new belongs to the entry it opens.
        if (line.newEntry) ++entry;
        if (entry > nEntry) break;
        if (entry < nEntry) continue;
        const int p = line.counterpartPos;
        // The amount moves between lines and the total stays the same: a base line of 100 and an
        // adjustment of 15 become 85 and a new line of 15. New lines go at the end, so the base
        // lines keep positions 1 and 2.
        if (p >= 1 && static_cast<size_t>(p) <= aLines.size()) aLines[p - 1].amount -= line.amount;
        aLines.push_back({XCUENTA(line.account), line.amount});
    }
    return *this;
}

double BASEAPUNTESER::SUMAAFECTAIVA() const {
    return sumOf(lines_, [](const AdjustmentLine& line) { return line.affectsVat; });
}

double BASEAPUNTESER::SUMATIPO(std::string_view cLetter) const {
    return sumOf(lines_, [&](const AdjustmentLine& line) {
        return rt::equals(rt::Value(line.counterpart), rt::Value(cLetter));
    });
}

double BASEAPUNTESER::SUMADECLTERCEROS() const {
    return sumOf(lines_, [](const AdjustmentLine& line) { return line.thirdParties; });
}

// The accounts are searched through to the end before any text is read, so an exact match on a
// later line wins over an earlier line whose text mentions the tax. The text comparison is
// case-sensitive.
int BASEAPUNTESER::IRPFBUSCACUENTA(std::string_view cAccount) const {
    const std::string code = XCUENTA(cAccount);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].account == code) return static_cast<int>(i) + 1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string text = LEECUENTA(lines_[i].account, kAccountText).asString();
        if (text.find("IRPF") != std::string::npos || text.find("I.R.P.F") != std::string::npos)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// A result of 0 can mean either that there is no such line or that its amount is 0.
double BASEAPUNTESER::IRPFIMPORTE(std::string_view cAccount) const {
    const int i = IRPFBUSCACUENTA(cAccount);
    return i == 0 ? 0 : lines_[i - 1].amount;
}

IrpfResult BASEAPUNTESER::IRPF(double nBase, std::string_view cAccount, double nExpected) const {
    // A zero base has no percentage, and leaving here avoids dividing by it.
    if (!NOCERO3(nBase)) return {};
    const int i = IRPFBUSCACUENTA(cAccount);
    if (i == 0) return {};
    double amount = lines_[i - 1].amount;
    double percentage = amount * 100 / nBase;
    if (!NOCERO3(percentage)) return {};
    // Undoes the rounding of small amounts. With a base of 3.35, an amount of 0.50 and two
    // decimals, the computed percentage is 14.93; an expected 15 gives 0.5025, which rounds to the
    // same 0.50, so "15.00" is reported.
    if (NOCERO3(nExpected) && ESDISTINTO3(percentage, nExpected) &&
        ESIGUAL3(rt::round(nBase * nExpected / 100, companyDecimals()), amount))
        percentage = nExpected;
    // A received invoice with base 100, a line of -15 and no expected percentage gives "15.00" and
    // 15.
    if (rt::equals(rt::Value(kind_), rt::Value("R"))) {
        percentage = std::fabs(percentage);
        amount = -amount;
    }
    // Wide enough for any percentage: one of 1000 or more is shown whole, not as asterisks.
    return {rt::allTrim(rt::str(rt::round(percentage, 2), 24, 2)), amount};
}

rt::Value LEECUENTA(std::string_view cAccount, int nElement) {
    JTABLE& t = GSERVIDORES->N(kAccounts, 1);
    t.SEEK(rt::Value(cAccount));
    rt::Value record;
    if (t.EOF_() || rt::allTrim(cAccount).size() != GDIGITOSCUENTA) {
        // The blank record has the same layout as a real one, with the record number first, so
        // field n is element n + 1 in both and callers can use one index. Each blank is chosen by
        // the first letter of the field's type.
        record = rt::Value::array({rt::Value(0)});
        const rt::Value structure = t.DBSTRUCT();
        for (size_t i = 1; i <= structure.len(); ++i)
            record.add(rt::blankOf(structure[i][2].asString().front()));
    } else {
        record = ADBF2ARRAY(t);
    }
    if (nElement == 0) return record;
    if (nElement < 0 || static_cast<size_t>(nElement) > record.len()) return {};
    return record[static_cast<size_t>(nElement)];
}

}  // namespace data
