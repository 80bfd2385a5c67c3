/*
 * Builds the toolbar's rows from what the list offers and what the look permits; the order in
 * which rows are pushed is the order returned. No state is kept between calls, so a change in the
 * choice or the look needs a new call.
 */
#include "windows/list_toolbar.h"

#include <string>

#include "common/texts.h"
#include "windows/data_dialog.h"

namespace texts = common::texts;

namespace windows {

namespace {

// A row that is too short, or is not an array, yields nil instead of a read past its end.
rt::Value toolValue(const rt::Value& row, size_t k) {
    return row.isArray() && k <= row.len() ? row[k] : rt::Value();
}

}  // namespace

std::vector<ToolRow> listToolRows(const ListToolChoice& choice, const rt::Value& aTools,
                                  const startup::DLVCONFDEFECTO& look) {
    std::vector<ToolRow> rows;
    // The tip's text key is derived from the caption's: EDITAR also looks up EDITAR_TIP.
    auto row = [&rows](int picture, int command, const char* key, bool separator) {
        rows.push_back({picture, command, texts::VREGISTROS(key),
                        texts::VREGISTROS(std::string(key) + "_TIP"), separator});
    };
    if (choice.standard) {
        if (choice.final) {
            row(52, CMD_TERMINAR, "TERMINAR", true);
        } else {
            row(9, CMD_ELEGIR, "ELEGIR", false);
            row(10, CMD_CANCELAR, "CANCELAR", true);
        }
        const bool canNew = choice.edit && !choice.readOnly && look.SINUEVO;
        const bool canDelete = choice.edit && !choice.readOnly && look.SIBORRAR;
        if (canNew) {
            // Built without the helper because both captions share NUEVO_TIP; the helper would
            // look up NUEVA_TIP.
            rows.push_back({6, CMD_NUEVO, texts::VREGISTROS(choice.feminineNew ? "NUEVA" : "NUEVO"),
                            texts::VREGISTROS("NUEVO_TIP"), false});
        }
        // Editing is still offered for a read-only table. Its separator is left out when the
        // delete button follows, which brings its own.
        if (choice.edit && look.SIEDITAR) row(7, CMD_EDITAR, "EDITAR", !canDelete);
        if (canDelete) row(8, CMD_BORRAR, "BORRAR", true);
        if (choice.print && look.SIIMPRIMIR) row(12, CMD_IMPRIMIR, "IMPRIMIR", true);
        row(2, CMD_INICIO, "INICIO", false);
        row(5, CMD_FINAL, "FINAL", true);
    }
    if (aTools.isArray()) {
        for (size_t i = 1; i <= aTools.len(); ++i) {
            const rt::Value& t = aTools[i];
            // The given rows hold the command first and the picture second, the reverse of
            // ToolRow.
            rows.push_back({static_cast<int>(toolValue(t, 2).asInt()),
                            static_cast<int>(toolValue(t, 1).asInt()), toolValue(t, 3).asString(),
                            toolValue(t, 4).asString(), toolValue(t, 5).asLogical()});
        }
    }
    if (choice.filter) row(107, CMD_FILTRAR, "FILTRAR", true);
    if (look.SIICOCONFIGURACION) row(75, CMD_CONFIGURAR, "CONFIGURAR", true);
    if (choice.submenu && look.SIOTROS) row(58, CMD_OTROS, "OTROS", true);
    return rows;
}

}  // namespace windows
