#pragma once
// The calculator and the reminder viewer answer every button of their resource in one handler
// that dispatches on the button's name.
#include <QWidget>
#include <functional>
#include <map>
#include <string>

namespace dialogs {

// Every push button among `controls` calls `pressed` with its name when clicked. None of them
// becomes the default button: Enter belongs to the window's own keys.
void routeButtons(QWidget* window, const std::map<std::string, QWidget*>& controls,
                  std::function<void(const std::string&)> pressed);

}  // namespace dialogs
