#pragma once
// What the list reports bring to a program with windows: the report dialog that JFORMREPORT
// opens, and the pre-format editor and automatic pre-format text the sheet designer asks for;
// over the windows of the layers below.
namespace reports {

// Installs the windows of the layers below, then this layer's. Calling it again changes
// nothing.
void installWindows();

}  // namespace reports
