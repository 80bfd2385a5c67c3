#pragma once
// What this layer brings to a program with windows: the sheet designer's element editors, frame
// dialog, document-format editor and sheet list; over the windows of the layers below.
namespace designer {

// Installs the windows of the layers below, then this layer's. Calling it again changes
// nothing.
void installWindows();

}  // namespace designer
