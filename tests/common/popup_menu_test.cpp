/*
 * Checks how arrays of captions become Qt menus, how their items are numbered and how the chosen
 * number reaches the owner. buildPopup creates the menus and leaves them in GMENUS, with the
 * numbering in GIDMENU; LANZAMENU also shows the popup and passes the choice to MENUCOMMAND.
 * ScriptedDialogs answers in place of a user, so no menu waits for a click.
 */
#include "common/widgets/popup_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "platform/gui/dialog_service.h"

namespace {

using rt::Value;

class PopupMenuTest : public ::testing::Test {};

// The plain items of a menu and its submenus, depth first, as "number caption".
std::vector<std::string> numbered(const QMenu* menu) {
    // An item with a submenu adds only that submenu's items, so its own caption never shows up in
    // the list.
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            for (auto& s : numbered(a->menu()))
                out.push_back(s);
        else if (!a->isSeparator())
            out.push_back(std::to_string(common::commandOf(a)) + " " + a->text().toStdString());
    }
    return out;
}

TEST_F(PopupMenuTest, ItemsNumberedDepthFirstFromTheBase) {
    Value plain = Value::array({"Uno", "Dos", "Tres"});
    QMenu* popup = common::buildPopup(nullptr, plain, 5001);
    EXPECT_EQ(numbered(popup), (std::vector<std::string>{"5001 Uno", "5002 Dos", "5003 Tres"}));

    // The first element of an inner array is the submenu's caption and takes no number, so "A"
    // gets 5002, right after "Primero".
    Value nested = Value::array({"Primero", Value::array({"Sub", "A", "B"}), "Ultimo"});
    popup = common::buildPopup(nullptr, nested, 5001);
    EXPECT_EQ(numbered(popup),
              (std::vector<std::string>{"5001 Primero", "5002 A", "5003 B", "5004 Ultimo"}));
    ASSERT_EQ(popup->actions().size(), 3);
    EXPECT_EQ(popup->actions()[1]->text(), "Sub");
    EXPECT_EQ(popup->actions()[1]->menu(), GMENUS[2].data());
    // GIDMENU ends on the next free number: four items from 5001 leave 5005.
    EXPECT_EQ(GIDMENU, 5005);
    // Root, popup, submenu; the root holds the popup as "base".
    ASSERT_EQ(GMENUS.size(), 3u);
    EXPECT_EQ(GMENUS[1].data(), popup);
    EXPECT_EQ(GMENUS[0]->actions().at(0)->text(), "base");
}

TEST_F(PopupMenuTest, MarksInAnyOrderShapeTheItem) {
    // Leading marks are stripped from the caption: = checks the item, # disables it, % puts a
    // separator before it, and ? and [ give it an icon. Five items with two % marks make seven
    // actions.
    Value items = Value::array({"=Visto", "%#Gris", "#%=?Todo", "[Escribe", "Normal"});
    QMenu* popup = common::buildPopup(nullptr, items, 100);
    const QList<QAction*> a = popup->actions();
    ASSERT_EQ(a.size(), 7);  // two separators
    EXPECT_TRUE(a[0]->isChecked());
    EXPECT_TRUE(a[0]->isEnabled());
    EXPECT_TRUE(a[1]->isSeparator());
    EXPECT_EQ(a[2]->text(), "Gris");
    EXPECT_FALSE(a[2]->isEnabled());
    EXPECT_FALSE(a[2]->isChecked());
    EXPECT_TRUE(a[3]->isSeparator());
    EXPECT_EQ(a[4]->text(), "Todo");
    EXPECT_FALSE(a[4]->isEnabled());
    EXPECT_TRUE(a[4]->isChecked());
    EXPECT_FALSE(a[4]->icon().isNull());
    EXPECT_EQ(a[5]->text(), "Escribe");
    EXPECT_FALSE(a[5]->icon().isNull());
    EXPECT_TRUE(a[6]->icon().isNull());
    EXPECT_FALSE(a[6]->isCheckable());
    // Separators take no number, so the fifth item is 100 + 4.
    EXPECT_EQ(common::commandOf(a[6]), 104);
}

TEST_F(PopupMenuTest, OnSubmenuCaptionsOnlyTheSeparatorActs) {
    // Of the caption's three marks only % has an effect. "A" takes number 2, so "Dos" gets 3.
    Value items = Value::array({"Uno", Value::array({"%#=Sub", "A"}), "Dos"});
    QMenu* popup = common::buildPopup(nullptr, items, 1);
    const QList<QAction*> a = popup->actions();
    ASSERT_EQ(a.size(), 4);
    EXPECT_TRUE(a[1]->isSeparator());
    EXPECT_EQ(a[2]->text(), "Sub");
    EXPECT_TRUE(a[2]->isEnabled());
    EXPECT_FALSE(a[2]->isChecked());
    // Nor does the caption's mark fall on the next item.
    EXPECT_TRUE(a[3]->isEnabled());
    EXPECT_FALSE(a[3]->isChecked());
    EXPECT_EQ(common::commandOf(a[3]), 3);
}

// Records the numbers sent to it, so a test can tell a dismissed menu from a chosen item.
class Owner : public QWidget, public common::CommandTarget {
  public:
    void MENUCOMMAND(int nId) override { commands.push_back(nId); }
    std::vector<int> commands;
};

TEST_F(PopupMenuTest, ChosenNumberReachesTheOwnerAndMenusAreReplaced) {
    Owner owner;
    gui::ScriptedDialogs dialogs;
    // Only one answer is scripted, so the second popup finds none and counts as dismissed.
    dialogs.answerPopup(5003);
    Value items = Value::array({"Primero", Value::array({"Sub", "A", "B"}), "Ultimo"});
    LANZAMENU(&owner, items, 5001);
    // Taken before the second launch replaces GMENUS. A QPointer turns null when its object is
    // destroyed, which proves that the old menus are deleted and do not pile up.
    QPointer<QMenu> firstRoot = GMENUS[0];
    LANZAMENU(&owner, items, 5001);  // dismissed: nothing is sent
    EXPECT_EQ(owner.commands, std::vector<int>{5003});
    EXPECT_TRUE(firstRoot.isNull());
    EXPECT_EQ(GMENUS.size(), 3u);
    EXPECT_EQ(dialogs.calls("popup").size(), 2u);
}

}  // namespace
