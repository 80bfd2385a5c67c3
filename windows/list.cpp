/*
 * Sets up a list over a grid and a table server, and governs when it may work or close. Set-up
 * records the options, has listToolRows make the buttons, and asks the ListWindow to build itself
 * and start the refresh timer. busy_ and closing_ are the shared state: set-up leaves the list
 * busy, CREAPROCESO claims it, and CLOSE refuses until it is free.
 */
#include "windows/list.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/shell.h"
#include "data/jserver.h"
#include "data/record_arrays.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "startup/pargen.h"
#include "startup/video.h"
#include "windows/data_dialog.h"
#include "windows/grid_columns.h"
#include "windows/list_toolbar.h"

namespace windows {

// Becomes the owner of the grid, and reaches window actions such as timers and posted tasks
// through window_.
ListCore::ListCore(GridCore& grid, ListWindow& window, data::TableProtocol* oServer,
                   ListCapabilities capabilities)
    : grid_(grid), window_(window), server_(oServer), caps_(capabilities) {
    grid_.setOwner(this);
    grid_.NOMBREGRID = rt::Symbol{"DLV"};
    if (startup::GVIDEO) {
        const auto& v = *startup::GVIDEO;
        frame = {v.BORDEX, v.BORDEY, v.CABECERAY, v.MAXCLX, v.MAXCLY};
    }
}

bool ListCore::readOnly() const {
    return server_ && server_->isTable() && server_->SOLOLECTURA();
}

void ListCore::SETUP(bool lEdit, bool lFinal, const rt::Value& aSubmenu, bool lPrint,
                     const std::string& cHelpTopic, const rt::Value& aTools,
                     const std::optional<std::string>& cAccelerator,
                     std::optional<bool> lStandard) {
    // SETUPA leaves this flag alone, so callers going there directly can keep it set.
    feminineNew = false;
    SETUPA(lEdit, lFinal, aSubmenu, lPrint, cHelpTopic, aTools, cAccelerator, lStandard);
}

void ListCore::SETUPA(bool lEdit, bool lFinal, const rt::Value& aSubmenu, bool lPrint,
                      const std::string& cHelpTopic, const rt::Value& aTools,
                      const std::optional<std::string>& cAccelerator,
                      std::optional<bool> lStandard) {
    SIAPPFINAL = lFinal;
    SIEDITAR = lEdit;
    SIIMPRIMIR = lPrint && caps_.IMPRIME;
    closing_ = false;
    if (!cHelpTopic.empty()) helpTopic_ = cHelpTopic;
    busy_ = true;  // until SHOW
    GR_LIMPIA();
    accelerators_ = cAccelerator.value_or("LanzaUnaAyuda");
    noSubmenu_ = aSubmenu.isNil();
    if (!noSubmenu_) submenu_ = aSubmenu;
    // With no explicit choice, passing any tools at all, even an empty array, turns the standard
    // buttons off.
    const bool standard = lStandard.value_or(aTools.isNil());
    const startup::DLVCONFDEFECTO& look = startup::listLook();

    // Relies on SIIMPRIMIR and noSubmenu_ having been set above; the window is built only once the
    // rows exist.
    toolRows_ = listToolRows({.standard = standard,
                              .final = lFinal,
                              .edit = lEdit,
                              .readOnly = readOnly(),
                              .feminineNew = feminineNew,
                              .print = SIIMPRIMIR,
                              .filter = caps_.CONFFILTRO,
                              .submenu = !noSubmenu_},
                             aTools, look);

    window_.buildWindow();
    if (startup::GREFRESCORED > 0) {
        // Seconds to milliseconds: 30 becomes 30000.
        timerMs_ = startup::GREFRESCORED * 1000;
        window_.startTimer(timerMs_);
    }
}

void ListCore::SETUPALT(const std::string& cHelpTopic, bool lChooser, const rt::Value& aTools,
                        const std::optional<std::string>& cAccelerator, const rt::Value& aSubmenu) {
    rt::Value rows = rt::Value::array();
    std::optional<std::string> accelerator = cAccelerator;
    // A chooser's accept and cancel rows go ahead of the caller's tools.
    if (lChooser) {
        // Untranslated, the first with a leading blank, as every chooser has always shown them.
        rows.add(rt::Value::array({CMD_ELEGIR, 9, " Aceptar", "", true}));
        rows.add(rt::Value::array({CMD_CANCELAR, 10, "Cancelar", "", true}));
        if (!accelerator) accelerator = "MenuJDDW";
    }
    if (aTools.isArray())
        for (size_t i = 1; i <= aTools.len(); ++i)
            rows.add(aTools[i].clone());
    SETUPA(false, false, aSubmenu, false, cHelpTopic, rows, accelerator, std::nullopt);
}

void ListCore::TAREA(std::string method) {
    task_ = std::move(method);
    // When the window cannot post the task, it runs here and now, before TAREA returns.
    if (!window_.postTask()) runTask();
}

void ListCore::runTask() {
    if (!task_.empty()) window_.runMethod(task_);
}

// Tests and takes the busy flag in one call; on false the caller has not got it.
bool ListCore::CREAPROCESO() {
    if (busy_) return false;
    busy_ = true;
    return true;
}

bool ListCore::CLOSE() {
    if (busy_) return false;
    window_.stopTimer();
    timerMs_ = 0;
    // A list already ending keeps its result; otherwise closing counts as no choice and clears it.
    if (!closing_) {
        closing_ = true;
        GR_LIMPIA();
    }
    if (grid_.edit().editorOpen()) grid_.STOPEDIT(true);
    return true;
}

// Splits the text at semicolons, so \"a;b\" shows two indented lines under the heading.
std::string ListCore::searchTip(const std::string& text) {
    std::string tip = "Tipos de b\xFAsqueda :\r\n     ";
    for (char c : text) {
        if (c == ';')
            tip += "\r\n     ";
        else
            tip += c;
    }
    return tip;
}

}  // namespace windows
