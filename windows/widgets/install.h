#pragma once
// What this layer's windows answer for the program: the editor of a list's column captions that
// the layout memory opens, over the windows of controls and start-up.
namespace windows {

// Installs the windows of the layers below, then this layer's; before start-up makes the layout
// memory. Calling it again changes nothing.
void installWindows();

}  // namespace windows
