#pragma once
// Alt with a character is a command key, as on the window system the suite was written for: a
// window's accelerators and its controls' mnemonics take it, and where none does it types
// nothing. Qt hands such a key on to the focused control as a typed character, so a field would
// take "c" for an Alt+C its window has no command for, and a grid would start editing with it.
namespace gui {

// Puts that rule in force for the whole application, once; a QApplication must exist.
void installCommandKeys();

}  // namespace gui
