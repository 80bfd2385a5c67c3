/*
 * Supplies a fixed list of font names and passes two font choices on to the dialog service, which
 * runs the dialogs.
 */
#include "common/fonts.h"

const std::vector<std::string> GFUENTESSTANDARD = {
    "Courier 8 pts",      "Courier 10 pts",     "Courier 12 pts",     "Times Roman 8 pts",
    "Times Roman 10 pts", "Times Roman 12 pts", "Times Roman 14 pts", "Times Roman 18 pts",
    "Times Roman 24 pts", "Helvetica 8 pts",    "Helvetica 10 pts",   "Helvetica 12 pts",
    "Helvetica 14 pts",   "Helvetica 18 pts",   "Helvetica 24 pts",   "Sistema 8 pts",
};

const std::vector<std::string>& NOMBREFUENTESSTANDARD() {
    return GFUENTESSTANDARD;
}

std::optional<ChosenFont> ELIGEPRINTFONT(QWidget* oWindow) {
    std::optional<ChosenFont> chosen = gui::dialogs().chooseFont(oWindow, true);
    // Cancelled, without a face or without a positive size all become nullopt, so the caller needs
    // a single test before printing.
    if (!chosen || chosen->face.empty() || chosen->points <= 0) return std::nullopt;
    return chosen;
}

std::optional<ChosenFont> MDCHOOSEWINFONT(QWidget* hWnd) {
    return gui::dialogs().chooseFont(hWnd, false);
}
