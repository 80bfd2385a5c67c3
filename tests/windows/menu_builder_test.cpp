// The main menu's separator rule and toolbar record, headless and over Qt.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QToolTip>

#include "common/widgets/popup_menu.h"
#include "windows/widgets/menu.h"
#include "windows/widgets/toolbar.h"

namespace windows {
namespace {

// Checks the rules of MenuRecord on its own, then the Qt menus and toolbars built by JMENU. The
// record decides whether a separator goes before the next entry and keeps the toolbar buttons in
// order. Choosing an entry, in the menu or on the toolbar, sends its command number to the owner's
// MENUCOMMAND. In itemCommands a menu separator shows as -1 and a toolbar separator as 0.
TEST(MenuRecord, SeparatorsGoBetweenGroupsOfAPopupOnly) {
    MenuRecord popup;
    // The question changes the record: the first call answers false and leaves SIINICIO false, and
    // later calls answer true.
    EXPECT_FALSE(popup.separatorBeforeNext());
    EXPECT_FALSE(popup.SIINICIO);
    EXPECT_TRUE(popup.separatorBeforeNext());
    EXPECT_TRUE(popup.separatorBeforeNext());
    // Built with true, the record stands for a menu bar, and repeated calls keep answering false.
    MenuRecord bar(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(bar.separatorBeforeNext());
}

TEST(MenuRecord, ToolbarLayoutFollowsTheRecord) {
    MenuRecord m;
    // Even with nothing recorded the layout holds one empty item, which is a separator.
    EXPECT_EQ(m.toolbarItems(), std::vector<TBItem>{{}});
    m.recordTool(19220, 5, 34, "Clientes", "");
    EXPECT_EQ(m.ATB[0], (TBEntry{19220, {5, 34, "Clientes", ""}}));
    // The button sits between two separators. The 5 stays in the record and is not passed on to
    // the toolbar item.
    EXPECT_EQ(m.toolbarItems(), (std::vector<TBItem>{{}, {19220, 34, "Clientes", ""}, {}}));
    m.recordSeparator();
    m.recordTool(19221, 6, 35, "Facturas", "Emitidas");
    const auto items = m.toolbarItems();
    // Separator, button, separator, separator (the recorded one), button, separator.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[2].command, 0);
    EXPECT_EQ(items[3].command, 0);
    EXPECT_EQ(items[4], (TBItem{19221, 35, "Facturas", "Emitidas"}));
}

// Keeps the command numbers that reach the window, in order of arrival.
class CommandWindow : public QMainWindow, public common::CommandTarget {
  public:
    void MENUCOMMAND(int n) override { commands.push_back(n); }
    std::vector<int> commands;
};

TEST(JMENU, PopupGroupsAreSeparatedAndItemsSendTheirCommand) {
    CommandWindow owner;
    JMENU menu(false, &owner);
    auto* sub = new QMenu(menu.menu());
    menu.MASMENU(sub, "Ficheros");
    menu.MASOPCION(19220, "Clientes");
    menu.MASMENU(7, "Salir");
    // A submenu has no command and counts as 0. The list reads submenu, separator, Clientes,
    // separator, Salir.
    EXPECT_EQ(menu.itemCommands(), (std::vector<int>{0, -1, 19220, -1, 7}));
    EXPECT_EQ(menu.menu()->actions()[0]->text(), "Ficheros");
    // Separators are actions too, so Clientes is at index 2, not 1.
    menu.menu()->actions()[2]->trigger();
    EXPECT_EQ(owner.commands, std::vector<int>{19220});
}

TEST(JMENU, MenuBarTakesNoSeparators) {
    CommandWindow owner;
    auto* menu = new JMENU(true, &owner);
    owner.setMenuBar(menu->menuBar());
    menu->MASMENU(new QMenu(menu->menuBar()), "Ficheros");
    menu->MASMENU(new QMenu(menu->menuBar()), "Ventas");
    menu->MASOPCION(9, "Ayuda");
    EXPECT_EQ(menu->itemCommands(), (std::vector<int>{0, 0, 9}));
    // A JMENU made as a bar has no popup to hand out.
    EXPECT_EQ(menu->menu(), nullptr);
    // The window took ownership of the bar in setMenuBar and is still alive here, so the JMENU
    // must go without taking the bar with it.
    delete menu;
}

TEST(JMENU, DametbBuildsAnUnattachedToolbarWithTips) {
    CommandWindow owner;
    JMENU menu(false, &owner);
    // The toolbar comes without a parent, so the caller owns it until a window takes it.
    std::unique_ptr<JTOOLBAR> empty(menu.DAMETB());
    EXPECT_EQ(empty->itemCommands(), std::vector<int>{0});
    // MASTB checks nothing against the menu: 19220 has no item.
    menu.MASTB(19220, 5, 34, "Clientes", "").MASTBSEP().MASTB(19221, 6, 35, "Facturas", "Tip");
    JTOOLBAR* bar = menu.DAMETB();
    EXPECT_EQ(bar->parent(), nullptr);
    // The zeros are the leading separator, the one after the first button, the one from MASTBSEP
    // and the one after the second button.
    EXPECT_EQ(bar->itemCommands(), (std::vector<int>{0, 19220, 0, 0, 19221, 0}));
    EXPECT_TRUE(bar->ATOOLS().empty());
    EXPECT_EQ(bar->actions()[4]->toolTip(), "Tip");
    // Hands the toolbar over to the window, which deletes it from now on.
    owner.addToolBar(bar);
    owner.show();
    // Hovered, the button with a tip shows it and the one with an empty tip shows nothing, not
    // its caption.
    const auto hover = [&](int item) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions()[item]));
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        // Sending the help event directly avoids waiting for the hover delay.
        QCoreApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The button without a tip goes first, because a tip already on screen could be taken for its
    // own.
    EXPECT_EQ(hover(1), "");
    EXPECT_EQ(hover(4), "Tip");
    // The command reaches the owner although the menu itself has no item 19220.
    bar->actions()[1]->trigger();
    EXPECT_EQ(owner.commands, std::vector<int>{19220});
}

}  // namespace
}  // namespace windows
