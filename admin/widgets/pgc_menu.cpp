/*
 * Copies the plans' titles into a runtime array and hands it to LANZAMENU.
 */
#include "admin/widgets/pgc_menu.h"

#include "admin/pgc.h"
#include "common/widgets/popup_menu.h"
#include "platform/runtime/value.h"

namespace admin {

bool ELIGEUNOMENU(CLPGC& oPgc, QWidget* oOwner, int nFirstId, bool lSinPlan) {
    const std::vector<std::string> titles = oPgc.menuItems(lSinPlan);
    if (titles.empty()) return false;
    // The order is kept, because a command number identifies its row by position.
    rt::Value items = rt::Value::array();
    for (const std::string& t : titles)
        items.add(t);
    LANZAMENU(oOwner, items, nFirstId);
    return true;
}

}  // namespace admin
