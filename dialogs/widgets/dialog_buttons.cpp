/*
 * Connects the push buttons of a control map to one handler and skips the other widgets.
 */
#include "dialogs/widgets/dialog_buttons.h"

#include <QPushButton>

namespace dialogs {

void routeButtons(QWidget* window, const std::map<std::string, QWidget*>& controls,
                  std::function<void(const std::string&)> pressed) {
    for (const auto& [name, widget] : controls) {
        if (auto* b = qobject_cast<QPushButton*>(widget)) {
            b->setAutoDefault(false);
            // The name is copied into the lambda, so it outlives the map; the connection ends with
            // the window.
            QObject::connect(b, &QPushButton::clicked, window, [pressed, n = name] { pressed(n); });
        }
    }
}

}  // namespace dialogs
