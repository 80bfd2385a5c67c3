/*
 * Fills a Qt menu and, beside it, a record of toolbar buttons. MASOPCION and MASMENU append
 * actions to the widget at once, after the inherited record has said whether a separator goes
 * first. MASTB and MASTBSEP only record, and DAMETB later replays that record into a new toolbar.
 * An item's command number is kept in its action's data and, on a click, is carried up the chain
 * of parents.
 */
#include "windows/widgets/menu.h"

#include <QMenu>
#include <QMenuBar>

#include "common/widgets/popup_menu.h"
#include "platform/gui/widgets/text.h"
#include "windows/widgets/toolbar.h"

namespace windows {

JMENU::JMENU(bool lPrincipal, QWidget* parent) : MenuRecord(lPrincipal) {
    if (lPrincipal)
        widget_ = new QMenuBar(parent);
    else
        widget_ = new QMenu(parent);
}

JMENU::~JMENU() {
    // An unparented menu is ours; a parented one goes with its window.
    if (widget_ && !widget_->parent()) delete widget_.data();
}

QMenu* JMENU::menu() const {
    return qobject_cast<QMenu*>(widget_.data());
}
QMenuBar* JMENU::menuBar() const {
    return qobject_cast<QMenuBar*>(widget_.data());
}

void JMENU::separator() {
    if (!separatorBeforeNext()) return;
    QAction* s = widget_->addAction(QString());
    s->setSeparator(true);
    s->setData(-1);
}

// addAction does not take ownership of the submenu's action, so the submenu must be kept alive by
// its own parent or by the caller.
void JMENU::MASMENU(QMenu* submenu, const std::string& cCaption) {
    separator();
    submenu->setTitle(gui::toQt(cCaption));
    QAction* a = submenu->menuAction();
    a->setData(0);
    widget_->addAction(a);
}

void JMENU::MASOPCION(int nCommand, const std::string& cCaption) {
    separator();
    QAction* a = new QAction(gui::toQt(cCaption), widget_);
    a->setData(nCommand);
    // The parents are searched at each click, so a menu given its window later still finds its
    // target; if there is none, the click does nothing. With widget_ as context the connection
    // ends with the widget, so w cannot dangle.
    QObject::connect(a, &QAction::triggered, widget_, [w = widget_.data(), nCommand] {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            if (auto* target = dynamic_cast<common::CommandTarget*>(p)) {
                target->MENUCOMMAND(nCommand);
                return;
            }
        }
    });
    widget_->addAction(a);
}

JMENU& JMENU::MASTB(int nCommand, int nBase, int nIcon, const std::string& cCaption,
                    const std::string& cTip) {
    recordTool(nCommand, nBase, nIcon, cCaption, cTip);
    return *this;
}

JMENU& JMENU::MASTBSEP() {
    recordSeparator();
    return *this;
}

JTOOLBAR* JMENU::DAMETB() const {
    auto* bar = new JTOOLBAR(nullptr);
    // Command 0 marks a separator in the record, so a button needs a nonzero command to appear
    // here.
    for (const TBItem& item : toolbarItems()) {
        if (item.command == 0)
            bar->NUEVOSEPARADOR();
        else
            bar->addUnrecordedButton(item.picture, item.command, item.caption, item.tip);
    }
    return bar;
}

std::vector<int> JMENU::itemCommands() const {
    std::vector<int> out;
    for (const QAction* a : widget_->actions())
        out.push_back(a->isSeparator() ? -1 : (a->menu() ? 0 : a->data().toInt()));
    return out;
}

}  // namespace windows
