/*
 * Gives the editor a fixed-size copy of the application list and writes it back cleaned, each
 * application keeping its row number.
 */
#include "admin/other_apps.h"

#include "platform/runtime/strings.h"

namespace admin {

namespace {
constexpr char kMiddleDot = '\xB7';
}

std::vector<startup::OtraAplicacion> otherAppRows(const startup::RPARGEN& store) {
    std::vector<startup::OtraAplicacion> rows = store.OTRASAPLICACIONES;
    // Pads a short list with empty rows and cuts a longer one.
    rows.resize(kOtherAppRows);
    return rows;
}

void copyOtherApps(const std::vector<startup::OtraAplicacion>& rows, startup::RPARGEN& store) {
    // Clearing first means that rows skipped below, or not supplied, end up free.
    store.OTRASAPLICACIONES.assign(kOtherAppRows, {});
    for (size_t i = 0; i < rows.size() && i < kOtherAppRows; ++i) {
        std::string name = rt::rTrim(rows[i].nombre);
        const std::string command = rt::rTrim(rows[i].comando);
        if (name.empty() || command.empty()) continue;
        for (char& c : name)
            if (c == kMiddleDot) c = '.';
        store.OTRASAPLICACIONES[i] = {name, command};
    }
}

bool storableCommand(std::string_view command) {
    return command.find(kMiddleDot) == std::string_view::npos;
}

}  // namespace admin
