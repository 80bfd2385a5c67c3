#pragma once
// What this layer brings to a program with windows: the window for the value of an interactive
// merge key, the preview that exports to PDF and the job of a list report's script export; over
// the windows of the layers below. The program's one call before start-up.
namespace merge {

// Installs the windows of the layers below, then this layer's. Calling it again changes
// nothing.
void installWindows();

}  // namespace merge
