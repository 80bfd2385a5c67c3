/*
 * Looks up accelerator tables by name and formats screen numbers as codes. The tables are static
 * and built on the first call, so the returned references stay valid between calls. Names must
 * match exactly, including case.
 */
#include "windows/commands.h"

#include <cstdio>

namespace windows {

const std::vector<Accelerator>& acceleratorTable(std::string_view name) {
    static const std::vector<Accelerator> menuJddw = {
        {"Alt+1", CMD_CALCULADORA},        {"Alt+2", CMD_AVISOS},
        {"Alt+3", CMD_CONSULTARED},        {"Alt+A", CMD_ELEGIR},
        {"Alt+C", CMD_CANCELAR},           {"Alt+H", CMD_AYUDA},
        {"Ctrl+Shift+F10", CMD_AYUDAFECHA}};
    static const std::vector<Accelerator> lanzaUnaAyuda = {{"Alt+1", CMD_CALCULADORA},
                                                           {"Alt+2", CMD_AVISOS},
                                                           {"Alt+3", CMD_CONSULTARED},
                                                           {"Alt+H", CMD_AYUDA}};
    // The small input dialogs: accept is 1 and cancel 2 there.
    static const std::vector<Accelerator> altJLee = {
        {"Alt+A", 1}, {"Alt+C", 2}, {"Alt+1", CMD_CALCULADORA}, {"Alt+2", CMD_AVISOS}};
    // Static like the others, because an unknown name also gets a reference, which must not point
    // at a local that has gone.
    static const std::vector<Accelerator> none;
    if (name == "MenuJDDW") return menuJddw;
    if (name == "LanzaUnaAyuda") return lanzaUnaAyuda;
    if (name == "ALTJLEE") return altJLee;
    return none;
}

// 7 gives "E07" and 100 gives "100". Three digits are a minimum, so 1234 stays "1234".
std::string dialogScreenCode(int nScreen) {
    char buffer[16];
    if (nScreen < 100)
        std::snprintf(buffer, sizeof buffer, "E%02d", nScreen);
    else
        std::snprintf(buffer, sizeof buffer, "%03d", nScreen);
    return buffer;
}

// 7 gives "007", distinct from a dialog's "E07"; from 100 up both functions give the same code.
std::string listScreenCode(int nScreen) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", nScreen);
    return buffer;
}

}  // namespace windows
