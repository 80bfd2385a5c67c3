/*
 * Collects menu commands as toolbar records and turns them into a flat item list.
 */
#include "windows/menu.h"

namespace windows {

bool MenuRecord::separatorBeforeNext() {
    if (SIINICIO) {
        // The flag is spent by the first call, so only later groups of a popup get a separator.
        SIINICIO = false;
        return false;
    }
    return !SIPRINCIPAL;
}

void MenuRecord::recordTool(int32_t nCommand, int32_t nBase, int32_t nIcon,
                            const std::string& cCaption, const std::string& cTip) {
    ATB.push_back({nCommand, {nBase, nIcon, cCaption, cTip}});
}

std::vector<TBItem> MenuRecord::toolbarItems() const {
    std::vector<TBItem> items{{}};
    for (const TBEntry& e : ATB) {
        if (e.isSeparator()) {
            items.push_back({});
            continue;
        }
        items.push_back({e.command, e.data.NICON, e.data.CROTULO, e.data.CTIP});
        // Neighbouring separators are kept, so a recorded one after a button gives two.
        items.push_back({});
    }
    return items;
}

}  // namespace windows
