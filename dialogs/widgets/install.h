#pragma once
// What this layer's windows answer of the program's dialog service: one value is asked in
// VJLEE, pick lists shown in VALTLISTA, the calculator and the reminders opened in their
// windows; over the windows of the layers below.
namespace dialogs {

// Installs the windows of the layers below, then this layer's. Calling it again changes
// nothing.
void installWindows();

}  // namespace dialogs
