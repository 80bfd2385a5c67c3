#pragma once
// The dialog service of a program without windows, the default of platform/gui/dialog_service.h:
// boxes go to the standard error after the program's name, every question gets its refusing
// button, every chooser is cancelled, and a document is named rather than opened. A headless
// tool installs it on purpose where start-up would otherwise install the windows' service.
#include <filesystem>

#include "platform/gui/dialog_service.h"

namespace gui {

// The desktop's opener of documents, folders and addresses. A program without windows names
// the document it would open on its standard output instead.
inline const std::filesystem::path kDesktopOpener = "xdg-open";

DialogService& headlessDialogs();

}  // namespace gui
