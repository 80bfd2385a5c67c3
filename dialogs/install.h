#pragma once
// The program's dialog service with this layer's windows: one value is asked in VJLEE, the
// pick lists shown in VALTLISTA, the calculator and the reminders opened in their windows. Each
// main() installs it before start-up.
#include "controls/advierte.h"

namespace dialogs {

class SuiteDialogs : public controls::ControlsDialogs {
  public:
    std::optional<std::string> askValue(QWidget* owner, const gui::ValueRequest& request) override;
    std::vector<int64_t> pickRows(QWidget* owner, const gui::PickRequest& request) override;
    // The tape calculator, tied to a number edit when given.
    void calculator(QWidget* owner, QLineEdit* edit) override;
    // The reminder check: the viewer when a reminder is due, or always with lAll.
    void reminders(QWidget* owner, bool lAll) override;
};

// The one service of the program, to hand to start-up (startup::START, openInstallation).
gui::DialogService* install();

}  // namespace dialogs
