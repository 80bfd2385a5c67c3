#include "platform/gui/widgets/command_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace gui {

namespace {

// Sees each key after the shortcuts had their turn, and drops what would be typed with Alt.
class CommandKeys : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(e);
        const Qt::KeyboardModifiers held = key->modifiers();
        // Ctrl with Alt is AltGr on some keyboards, which types characters such as "@" and "€".
        if (!(held & Qt::AltModifier) || (held & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        const QString text = key->text();
        return !text.isEmpty() && text.front().isPrint();
    }
};

}  // namespace

void installCommandKeys() {
    static QPointer<CommandKeys> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app) return;
    installed = new CommandKeys(app);
    app->installEventFilter(installed);
}

}  // namespace gui
