#pragma once
// The framework's menu for a program's main window: a popup (QMenu) or, for a principal menu, a
// menu bar (QMenuBar), built group by group with the separators placed for the caller, and the
// toolbar data of its commands (MenuRecord), from which DAMETB builds a ready toolbar. Choosing
// an item sends its command to the nearest CommandTarget among the menu's parents.
#include <QPointer>
#include <string>
#include <vector>

#include "windows/menu.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace windows {

class JTOOLBAR;

// The main window's menu (menu bar or popup) and the toolbar data of its commands.
class JMENU : public MenuRecord {
  public:
    // lPrincipal: a menu bar. The menu widget belongs to `parent` (a main window takes a menu
    // bar through setMenuBar).
    explicit JMENU(bool lPrincipal = false, QWidget* parent = nullptr);
    JMENU(const JMENU&) = delete;
    JMENU& operator=(const JMENU&) = delete;
    ~JMENU();

    // A group: a submenu under its caption.
    void MASMENU(QMenu* submenu, const std::string& cCaption);
    // A group that is one item.
    void MASMENU(int nItem, const std::string& cCaption) { MASOPCION(nItem, cCaption); }
    void MASOPCION(int nCommand, const std::string& cCaption);
    JMENU& MASTB(int nCommand, int nBase, int nIcon, const std::string& cCaption,
                 const std::string& cTip);
    JMENU& MASTBSEP();
    // A new toolbar, attached to no window, over the standard strip.
    JTOOLBAR* DAMETB() const;

    // The popup, or null for a menu bar; the menu bar, or null for a popup.
    QMenu* menu() const;
    QMenuBar* menuBar() const;
    QWidget* widget() const { return widget_; }
    // The commands of the top-level items in order; -1 for separators, 0 for a submenu.
    std::vector<int> itemCommands() const;

  private:
    void separator();
    QPointer<QWidget> widget_;
};

}  // namespace windows
