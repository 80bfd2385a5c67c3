/*
 * Builds popup menus from nested arrays, shows them and passes the chosen command number to the
 * owner window. LANZAMENU calls buildPopup, which destroys the previous menus, creates a root menu
 * and lets LANZAMENUUNO fill the popup, calling itself for submenus. GMENUS keeps the menus of the
 * current description and GIDMENU counts their commands; both are shared by the whole process, so
 * building one popup ends the one before it.
 */
#include "common/widgets/popup_menu.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <string_view>

#include "common/services.h"
#include "common/shell.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/text.h"

std::vector<QPointer<QMenu>> GMENUS;
uint16_t GIDMENU = 0;

namespace common {

namespace {

// Goes from the last menu built back to the root. A QPointer turns null when Qt has already
// deleted its menu, for instance along with the owner window, and deleting null does nothing.
void destroyMenus() {
    // Submenus belong to the root, so deleting the root takes them along.
    for (auto it = GMENUS.rbegin(); it != GMENUS.rend(); ++it)
        delete it->data();
    GMENUS.clear();
}

const ResetRegistration resetMenus([] {
    destroyMenus();
    GIDMENU = 0;
});

struct Marks {
    bool separator = false;
    bool disabled = false;
    bool ticked = false;
    QStyle::StandardPixmap picture{};
    bool hasPicture = false;
    std::string caption;
};

Marks readMarks(std::string_view text) {
    Marks m;
    // Marks are peeled off until another character comes: "%#Borrar" gives a separator, a disabled
    // item and the caption "Borrar". With both picture marks the later one wins.
    while (!text.empty() &&
           std::string_view("%#=?[").find(text.front()) != std::string_view::npos) {
        switch (text.front()) {
            case '%':
                m.separator = true;
                break;
            case '#':
                m.disabled = true;
                break;
            case '=':
                m.ticked = true;
                break;
            case '?':
                m.picture = QStyle::SP_MessageBoxWarning;
                m.hasPicture = true;
                break;
            default:
                m.picture = QStyle::SP_FileDialogDetailedView;
                m.hasPicture = true;
                break;
        }
        text.remove_prefix(1);
    }
    m.caption = text;
    return m;
}

QIcon pictureIcon(QStyle::StandardPixmap picture) {
    const char* themeName =
        picture == QStyle::SP_MessageBoxWarning ? "dialog-warning" : "document-edit";
    return QIcon::fromTheme(QString::fromLatin1(themeName),
                            QApplication::style()->standardIcon(picture));
}

}  // namespace

int commandOf(const QAction* action) {
    return action ? action->data().toInt() : 0;
}

QMenu* buildPopup(QWidget* owner, const rt::Value& aItems, int nFirstId) {
    GIDMENU = static_cast<uint16_t>(nFirstId);
    // The old menus must go before the new root comes, because LANZAMENUUNO takes GMENUS.front()
    // as the parent of what it builds.
    destroyMenus();
    GMENUS.emplace_back(new QMenu(owner));
    const size_t popup = LANZAMENUUNO(aItems, false);
    QMenu* menu = GMENUS[popup - 1];
    menu->setTitle(QStringLiteral("base"));
    GMENUS.front()->addMenu(menu);
    return menu;
}

}  // namespace common

size_t LANZAMENUUNO(const rt::Value& aItems, bool lSub) {
    QMenu* parent = GMENUS.empty() ? nullptr : GMENUS.front().data();
    auto* menu = new QMenu(parent);
    GMENUS.emplace_back(menu);
    // Taken before the loop, because nested calls append their own menus and the size would then
    // point at one of those.
    const size_t position = GMENUS.size();
    if (!aItems.isArray()) return position;
    for (size_t i = lSub ? 2 : 1; i <= aItems.len(); ++i) {
        const rt::Value& element = aItems[i];
        const bool submenu = element.isArray();
        const rt::Value& textValue = submenu && element.len() > 0 ? element[1] : element;
        const common::Marks marks =
            common::readMarks(textValue.isString() ? textValue.asString() : std::string_view());
        if (marks.separator) menu->addSeparator();
        if (submenu) {
            // The other marks name a command number that belongs to no item yet.
            const size_t sub = LANZAMENUUNO(element, true);
            QMenu* child = GMENUS[sub - 1];
            child->setTitle(gui::toQt(marks.caption));
            menu->addMenu(child);
            continue;
        }
        QAction* item = menu->addAction(gui::toQt(marks.caption));
        // With base 100, the elements A, [Sub, B, C], D number A 100, B 101, C 102 and D 103,
        // since the nested call advances the same counter.
        item->setData(int{GIDMENU});
        if (marks.ticked) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        if (marks.hasPicture) item->setIcon(common::pictureIcon(marks.picture));
        if (marks.disabled) item->setEnabled(false);
        ++GIDMENU;
    }
    return position;
}

void LANZAMENU(QWidget* oOwner, const rt::Value& aItems, int nFirstId) {
    QMenu* popup = common::buildPopup(oOwner, aItems, nFirstId);
    // Events run while the popup shows and may destroy the owner; the QPointer then reads null and
    // the command is dropped.
    QPointer<QWidget> owner(oOwner);
    const std::optional<int> chosen = gui::dialogs().popupMenu(*popup, oOwner);
    if (chosen && owner) {
        if (auto* target = dynamic_cast<common::CommandTarget*>(owner.data()))
            target->MENUCOMMAND(*chosen);
    }
    LIMPIAMEMORIA();
}
