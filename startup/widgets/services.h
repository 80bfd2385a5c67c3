#pragma once
// The services this layer gives the lower ones, installed in one place when the program starts:
// the dialog service (Qt's boxes and choosers with this layer's wait window), the general
// parameters as the common routines see them, the help root and the error log.
#include "platform/gui/widgets/qt_dialogs.h"

namespace startup {

// This layer's windows for the program's dialog service (gui::programDialogs()): the wait
// window (startup/widgets/wait_progress.h). The first of the chain of installWindows() that each
// layer with windows has, each calling the one below; a program calls that of its highest layer
// once, before start-up. Calling it again changes nothing.
void installWindows();

// Installs every service of this layer, the dialog service being `dialogs` (not owned) or, when
// nullptr, the program's service with at least this layer's windows. Needs GRAIZ.
// common::resetCommonGlobals() takes them away again.
void installServices(gui::DialogService* dialogs = nullptr);

}  // namespace startup
