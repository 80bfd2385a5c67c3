#pragma once
// Popup menus described by nested arrays of texts. Each element is an item text or a submenu
// (an array whose element 1 is its caption and whose further elements are its items). Leading
// marks of a text, any number in any order: "%" a separator before the item, "#" disabled,
// "=" ticked, "?" the warning picture, "[" the writing picture. Plain items are numbered from
// the caller's base, depth first; submenu captions take no number, and on them only "%" acts.
#include <QPointer>
#include <cstdint>
#include <vector>

#include "platform/runtime/value.h"

class QAction;
class QMenu;
class QWidget;

namespace common {

// A window that takes menu commands by number (the numbers popups, menus, toolbars and
// accelerators share).
class CommandTarget {
  public:
    virtual ~CommandTarget() = default;
    virtual void MENUCOMMAND(int nId) = 0;
};

// The command number an item of a popup carries; 0 for separators and submenu captions.
int commandOf(const QAction* action);

// Builds the menus of aItems numbered from nFirstId without showing them (what LANZAMENU does
// before it shows the popup); answers the popup, which GMENUS holds after the root.
QMenu* buildPopup(QWidget* owner, const rt::Value& aItems, int nFirstId);

}  // namespace common

// The menus built by the last LANZAMENU, the root first; destroyed by the next one.
extern std::vector<QPointer<QMenu>> GMENUS;
// The command number the next plain item takes.
extern uint16_t GIDMENU;

// Builds one menu of the description (lSub: a submenu, whose element 1 is its caption), appends
// it to GMENUS and answers its 1-based position there.
size_t LANZAMENUUNO(const rt::Value& aItems, bool lSub);
// Shows aItems as a popup of oOwner; the chosen number reaches oOwner's MENUCOMMAND when the
// owner is a common::CommandTarget. Pending window events run before it returns.
void LANZAMENU(QWidget* oOwner, const rt::Value& aItems, int nFirstId);
