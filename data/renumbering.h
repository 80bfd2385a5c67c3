#pragma once
// Renumbering of internal numbers: the rows of a registered table get the numbers 1, 2, 3, ...
// in record order in their field NUMERO, and the references other tables keep to those rows are
// corrected through a list of old and new numbers. A wait window must be open: every step
// writes its heading or text there.
//
// Calling order: PROCESA on the table to renumber; DEPENDIENTE and DEPENDIENTEMENOS once per
// dependent table and field; FINAL. Each PROCESA empties and refills the list, so the
// references to a table are corrected before the next PROCESA.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/lists.h"

namespace data {

// Renumbers a table's internal numbers and corrects the references other tables keep.
class RECREARINTERNOS {
  public:
    // Creates the list of old and new numbers (a temporary indexed table in GTMP).
    // Throws rt::RuntimeError when it cannot be created.
    RECREARINTERNOS();
    ~RECREARINTERNOS();
    RECREARINTERNOS(const RECREARINTERNOS&) = delete;
    RECREARINTERNOS& operator=(const RECREARINTERNOS&) = delete;

    // Renumbers registered table n, reopened exclusively, in record order; with cFilter only
    // the rows it keeps. Hidden rows (deleted, outside the filter) keep their numbers, and a
    // filtered run passes over the numbers the rows outside the filter keep, so no two live
    // rows end with the same number. True when some number changed. When a new number would
    // not fit the field or a key of the table, nothing is written, the list stays empty, the
    // error is shown and refusal() tells it. Throws rt::RuntimeError for a table without a
    // numeric field NUMERO.
    bool PROCESA(int n, std::string_view cFilter = {});
    // In registered table n (rows kept by cFilter when not empty), every positive value of the
    // field that is an old number of the list becomes its new number. Refused as a whole, like
    // PROCESA, when a new value would not fit the field or a key of that table. Throws
    // rt::RuntimeError for a field the table does not have or that is not numeric.
    RECREARINTERNOS& DEPENDIENTE(int n, std::string_view cField, std::string_view cFilter = {});
    RECREARINTERNOS& DEPENDIENTE(int n, int nField, std::string_view cFilter = {});
    // The same for references stored negated: -old becomes -new; no filter.
    RECREARINTERNOS& DEPENDIENTEMENOS(int n, std::string_view cField);
    RECREARINTERNOS& DEPENDIENTEMENOS(int n, int nField);
    // Closes the list and forgets it; the other steps then do nothing.
    RECREARINTERNOS& FINAL();

    // Why the last step wrote nothing; "" when it was not refused.
    const std::string& refusal() const { return refusal_; }

  private:
    // The field is cField, or field nField when cField is empty.
    RECREARINTERNOS& correct(int n, std::string_view cField, int nField, std::string_view cFilter,
                             bool negated);
    void refuse(std::string text);

    std::unique_ptr<LISTAORDENADA> list_;
    int64_t highest_ = 0;  // the highest new number of the list
    std::string refusal_;
};

}  // namespace data
