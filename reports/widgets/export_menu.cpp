/*
 * Shows the engine's export menu from command 7001, provided exportMenu answers an array.
 */
#include "reports/widgets/export_menu.h"

#include "common/widgets/popup_menu.h"

namespace reports {

void EXPORTARMENU(ReportEngine& oReport) {
    const rt::Value menu = oReport.exportMenu();
    if (menu.isArray()) LANZAMENU(oReport.OWINDOW, menu, 7001);
}

}  // namespace reports
