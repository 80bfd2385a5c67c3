#pragma once
// The export menu of a report, shown over the report's window.
#include "reports/report_engine.h"

namespace reports {

// Shows the export menu; the chosen item k reaches the owner window as command 7000 + k, which
// the report dialog hands to EXPORTAREXEC(k). Nothing when no column is printed.
void EXPORTARMENU(ReportEngine& oReport);

}  // namespace reports
