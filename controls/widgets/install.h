#pragma once
// What this layer's windows answer of the program's dialog service: the suite's own warning
// window and folder chooser, over the wait window of start-up.
namespace controls {

// Installs start-up's windows, then this layer's. Calling it again changes nothing.
void installWindows();

}  // namespace controls
