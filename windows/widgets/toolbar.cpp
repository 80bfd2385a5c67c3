#include "windows/widgets/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>

#include "common/widgets/popup_menu.h"
#include "controls/widgets/images/pictures.h"
#include "platform/gui/widgets/text.h"

namespace windows {
namespace {
constexpr const char* kUntipped = "suiteUntipped";
}  // namespace

BMPTOOLBAR::BMPTOOLBAR()
    : QPixmap(
          QPixmap::fromImage(controls::loadBitmapResource("BMPTOOLBAR", QApplication::palette()))) {
}

ITOOLBAR::ITOOLBAR()
    : QPixmap(
          QPixmap::fromImage(controls::loadBitmapResource("ITOOLBAR", QApplication::palette()))) {}

QPixmap stripPicture(const QPixmap& strip, int n) {
    if (n >= 1 && n <= strip.width() / 16) return strip.copy(16 * (n - 1), 0, 16, 16);
    // A number the strip does not hold shows nothing, in the place of a picture.
    QPixmap empty(16, 16);
    empty.fill(Qt::transparent);
    return empty;
}

JTOOLBAR::JTOOLBAR(QWidget* oOwner, const QPixmap& strip)
    : QToolBar(oOwner), strip_(strip.isNull() ? BMPTOOLBAR() : strip) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    shadeFromBackground();
}

void JTOOLBAR::showEvent(QShowEvent* event) {
    shadeFromBackground();
    QToolBar::showEvent(event);
}

// Flat: the buttons show their face only under the pointer. A style sheet cuts the toolbar off
// its window's palette and draws the separators in the application's shades, a white bar on a
// window with a dark brush of its own, so the sheet names the shades of the window's background.
void JTOOLBAR::shadeFromBackground() {
    const QColor back = (parentWidget() ? parentWidget() : this)->palette().color(QPalette::Window);
    const QString sheet = QStringLiteral(
                              "QToolBar { border: none; } QToolBar::separator { width: 0px; "
                              "margin: 6px 2px; border-left: 1px solid %1; border-right: 1px "
                              "solid %2; }")
                              .arg(back.darker(110).name(), back.lighter(110).name());
    if (styleSheet() != sheet) setStyleSheet(sheet);
}

// Qt shows an action's caption as its tip when it has none of its own; a button given an empty
// tip shows none.
bool JTOOLBAR::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip)
        if (auto* button = qobject_cast<QToolButton*>(watched))
            if (button->defaultAction() && button->defaultAction()->property(kUntipped).toBool())
                return true;
    return QToolBar::eventFilter(watched, event);
}

QAction* JTOOLBAR::makeButton(int nPicture, int nCommand, const std::string& cCaption,
                              const std::string& cTip) {
    QAction* action = addAction(QIcon(stripPicture(strip_, nPicture)), gui::toQt(cCaption));
    action->setData(nCommand);
    action->setToolTip(cTip.empty() ? QString() : gui::toQt(cTip));
    action->setProperty(kUntipped, cTip.empty());
    connect(action, &QAction::triggered, this, [this, nCommand] {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* target = dynamic_cast<common::CommandTarget*>(w)) {
                target->MENUCOMMAND(nCommand);
                return;
            }
        }
    });
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
        button->setAutoRaise(true);
        button->installEventFilter(this);
    }
    return action;
}

void JTOOLBAR::NUEVO(int nPicture, int nCommand, const std::string& cCaption,
                     const std::string& cTip, bool lSeparator) {
    rows_.push_back({nPicture, nCommand, cCaption, cTip, lSeparator});
    makeButton(nPicture, nCommand, cCaption, cTip);
    if (lSeparator) NUEVOSEPARADOR();
}

QAction* JTOOLBAR::addUnrecordedButton(int nPicture, int nCommand, const std::string& cCaption,
                                       const std::string& cTip) {
    return makeButton(nPicture, nCommand, cCaption, cTip);
}

void JTOOLBAR::NUEVOSEPARADOR() {
    QAction* s = addSeparator();
    s->setData(0);
}

void JTOOLBAR::removeCommand(int nCommand) {
    for (QAction* a : actions()) {
        if (!a->isSeparator() && a->data().toInt() == nCommand) {
            removeAction(a);
            a->deleteLater();
            return;
        }
    }
}

void JTOOLBAR::removeSeparator() {
    for (QAction* a : actions()) {
        if (a->isSeparator()) {
            removeAction(a);
            a->deleteLater();
            return;
        }
    }
}

void JTOOLBAR::BORRA(int nCommand) {
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
        if (it->command != nCommand) continue;
        removeCommand(nCommand);
        rows_.erase(it);
        // One separator goes whether or not the row added one, as the suite always did.
        removeSeparator();
        return;
    }
}

void JTOOLBAR::REINICIA() {
    for (const ToolRow& row : rows_) {
        removeCommand(row.command);
        if (row.separator) removeSeparator();
    }
    rows_.clear();
}

void JTOOLBAR::ANUEVO(const std::vector<ToolRow>& aRows) {
    REINICIA();
    PONTOOLS(aRows);
}

void JTOOLBAR::PONTOOLS(const std::vector<ToolRow>& aRows) {
    for (const ToolRow& row : aRows)
        NUEVO(row);
}

int JTOOLBAR::ANCHO() {
    const QList<QAction*> items = actions();
    if (items.isEmpty()) return 0;
    // Laid out or not, the items need the toolbar's own size hint; once shown, the last
    // item's right edge tells the same.
    int right = sizeHint().width();
    if (isVisible()) {
        if (QWidget* w = widgetForAction(items.back()))
            right = std::max(right, w->geometry().right() + 1);
    }
    return right;
}

std::vector<int> JTOOLBAR::itemCommands() const {
    std::vector<int> out;
    for (QAction* a : actions())
        out.push_back(a->isSeparator() ? 0 : a->data().toInt());
    return out;
}

JITOOLBAR::JITOOLBAR(QWidget* oOwner) : JTOOLBAR(oOwner, ITOOLBAR()) {}

JTOOLBAR* newToolbar(QWidget* window, const std::vector<ToolRow>& rows) {
    auto* bar = new JTOOLBAR(window);
    bar->NUEVOSEPARADOR();
    bar->PONTOOLS(rows);
    return bar;
}

std::vector<QShortcut*> setUpFrame(QWidget* window, const QIcon& icon, std::string_view table,
                                   const std::function<void(int)>& command,
                                   const std::function<void()>& help) {
    window->setWindowFlags((window->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint) &
                           ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    window->setWindowIcon(icon);
    std::vector<QShortcut*> made;
    for (const Accelerator& a : acceleratorTable(table)) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(a.keys)), window);
        const int n = a.command;
        QObject::connect(s, &QShortcut::activated, window, [command, n] { command(n); });
        made.push_back(s);
    }
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
    QObject::connect(f1, &QShortcut::activated, window, help);
    made.push_back(f1);
    return made;
}

}  // namespace windows
