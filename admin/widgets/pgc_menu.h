#pragma once
// The popup menu of the installed plans (the choice of a plan from a window's menu).
class QWidget;

namespace admin {

class CLPGC;

// Shows the plans' titles (and the no-chart caption last with lSinPlan) as a popup of oOwner,
// numbered from nFirstId; the owner's command handler maps number - nFirstId + 1 to the row of
// ALEELISTA(lSinPlan). False, showing nothing, when there is no plan.
bool ELIGEUNOMENU(CLPGC& oPgc, QWidget* oOwner, int nFirstId, bool lSinPlan);

}  // namespace admin
