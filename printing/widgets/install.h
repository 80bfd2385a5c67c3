#pragma once
// What this layer brings to a program with windows: the machine's printers, faces and image
// readers, and the preview that printing::showPreview opens; over the windows of the layers
// below.
namespace printing {

// Installs the windows of the layers below, then this layer's. Calling it again changes
// nothing.
void installWindows();

}  // namespace printing
