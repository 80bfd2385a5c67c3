#pragma once
// The widget half of the window-side helpers (common/shell.h).
class QLineEdit;

// Gives the edit the focus with all its text selected.
void SLEPRIMERO(QLineEdit* oEdit);
