#pragma once
// The services this layer gives the lower ones, installed in one place when the program starts:
// the dialog service (Qt's boxes and choosers with this layer's wait window), the general
// parameters as the common routines see them, the help root and the error log.
#include "platform/gui/qt_dialogs.h"

namespace startup {

// The program's dialog service. Its wait requests drive VMENSESPERA (startup/wait_window.cpp).
// A higher layer that brings a window of its own for a request (the warning, the calculator)
// derives from it.
class ProgramDialogs : public gui::QtDialogs {
  public:
    void waitOpen(QWidget* owner, std::string_view text, bool cancel, int32_t total) override;
    void waitChange(std::string_view text, bool cancel, int32_t total) override;
    void waitHeading(std::string_view text) override;
    void waitText(std::string_view text) override;
    void waitTotal(int32_t total) override;
    void waitPosition(int64_t n) override;
    bool waitCancelled() override;
    void waitClose() override;
};

// Installs every service of this layer, the dialog service being `dialogs` (not owned) or, when
// nullptr, a ProgramDialogs. Needs GRAIZ. common::resetCommonGlobals() takes them away again.
void installServices(gui::DialogService* dialogs = nullptr);

}  // namespace startup
