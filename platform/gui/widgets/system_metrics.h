#pragma once
// The window system's metrics as Qt reads them from the primary screen and the style.
#include "platform/gui/system_metrics.h"

namespace gui {

// The primary screen's metrics and the style's; all 0 without a GUI application. Qt's, in
// platform_gui_widgets: headless code asks gui::dialogs().screenMetrics().
SystemMetrics systemMetrics();

}  // namespace gui
