#pragma once
// The dialog service of a program without windows, the default of platform/gui/dialog_service.h:
// boxes go to the standard error, every question gets its refusing button, every chooser is
// cancelled. A headless tool installs it on purpose where start-up would otherwise install the
// windows' service.
#include "platform/gui/dialog_service.h"

namespace gui {

DialogService& headlessDialogs();

}  // namespace gui
