#pragma once
// The toolbar of a list window: which buttons it shows, in which order, for what the list
// offers and what the list look allows.
#include <vector>

#include "platform/runtime/value.h"
#include "startup/list_look.h"
#include "windows/commands.h"

namespace windows {

// What the list offers, as the list's setup decided it.
struct ListToolChoice {
    bool standard = true;     // the standard buttons come before the given ones
    bool final = false;       // a browsing list (TERMINAR) rather than a chooser
    bool edit = false;        // new, edit and delete may be offered
    bool readOnly = false;    // a read-only table: neither new nor delete
    bool feminineNew = true;  // "NUEVA" rather than "NUEVO"
    bool print = false;
    bool filter = false;
    bool submenu = false;
};

// The rows of the toolbar: the standard buttons (when chosen), then aTools ({command, picture,
// caption, tip, separator} each), then filter, configuration and further options.
std::vector<ToolRow> listToolRows(const ListToolChoice& choice, const rt::Value& aTools,
                                  const startup::DLVCONFDEFECTO& look);

}  // namespace windows
