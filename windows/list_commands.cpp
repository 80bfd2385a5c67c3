/*
 * Runs the list's commands on the current record and turns key presses, double clicks and right
 * clicks into those commands. Grid events and search keys lead to COMANDO or TERMINAR; COMANDO
 * calls the subclass hooks EDITA, BORRA, IMPRIME and OTROS with the window disabled, then
 * repositions the table and refreshes the grid where needed. busy_ and closing_ are shared by
 * these paths: COMANDO refuses work while either is set, so a command that ran must leave busy_
 * clear. The table's record pointer is shared too, and a choice leaves its record in GR_DATOS.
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
#include "windows/flag_guard.h"
#include "windows/grid_columns.h"

// The list's commands, its search row and the grid's events.
namespace windows {

namespace {

// Disables the window while a hook runs and enables it again whatever happens.
template <typename Enable>
class DisabledScope {
  public:
    // The window is enabled again where the scope ends, so the braces around a hook call put that
    // before the focus calls that follow.
    explicit DisabledScope(Enable enable) : enable_(enable) { enable_(false); }
    ~DisabledScope() { enable_(true); }
    DisabledScope(const DisabledScope&) = delete;
    DisabledScope& operator=(const DisabledScope&) = delete;

  private:
    Enable enable_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Commands

void ListCore::goLastIfOff() {
    if (server_ && !server_->ESTAENUNREGISTRO()) server_->GOBOTTOM();
}

// Shared end of the commands that leave the switch with break. Those that return from inside it
// skip this and clear busy_ themselves.
void ListCore::commonEnding() {
    goLastIfOff();
    GR_LIMPIA();
    busy_ = false;
}

rt::Value ListCore::COMANDO(int nCommand) {
    if (busy_ || closing_) return rt::Value();
    busy_ = true;  // for the length of the command; an error leaves it clear
    ClearOnThrow busy(busy_);
    // An open cell editor is ended before a command can move the record pointer under it.
    if (grid_.edit().editorOpen()) grid_.STOPEDIT(true);
    auto enable = [this](bool on) { window_.enableWindow(on); };
    switch (nCommand) {
        case CMD_INICIO:
        case CMD_FINAL:
            if (server_) nCommand == CMD_INICIO ? server_->GOTOP() : server_->GOBOTTOM();
            grid_.REFRESH(3);
            busy_ = false;
            return true;
        case CMD_NUEVO: {
            rt::Value answer;
            {
                DisabledScope scope(enable);
                answer = EDITA(0);
            }
            // A positive number is the record to stand on: 57 goes to record 57 and repaints. A
            // logical answer leaves grid and focus alone.
            if (answer.isNumeric() && answer.asInt() > 0 && server_) server_->GOTO(answer.asInt());
            if (!answer.isLogical()) {
                grid_.REFRESH(2);
                window_.focusGrid();
            }
            break;
        }
        case CMD_EDITAR:
            _EDITAR();
            window_.focusGrid();
            break;
        case CMD_BORRAR:
            if (server_ && server_->ESTAENUNREGISTRO()) {
                const int64_t r = server_->RECNO();
                const int order = server_->INDEXORD();
                // The neighbour is found before the hook runs, while the record is still in the
                // order. With records 3, 7, 9 in order, standing on 7 gives n = 9; on 9 the skip
                // runs off the end, so it returns to 9 and steps back to 7.
                server_->SKIP(1);
                if (server_->EOF_()) {
                    server_->GOTO(r);
                    server_->SKIP(-1);
                }
                const int64_t n = server_->RECNO();
                server_->GOTO(r);
                rt::Value answer;
                {
                    DisabledScope scope(enable);
                    answer = BORRA();
                }
                // True moves to the neighbour n, false goes back to r, and an answer that is not
                // logical is taken as a record number.
                if (answer.isLogical())
                    server_->GOTO(answer.asLogical() ? n : r);
                else
                    server_->GOTO(answer.asInt());
                if (server_->DELETED()) {
                    server_->SKIP(1);
                    if (server_->EOF_()) server_->GOBOTTOM();
                }
                server_->SETORDER(order);
            }
            window_.focusGrid();
            grid_.REFRESH(2);
            break;
        case CMD_IMPRIMIR: {
            // Printing may move the pointer and change the order, so both are kept and put back; r
            // is 0 without a table.
            const int64_t r = server_ ? server_->RECNO() : 0;
            const int order = server_ ? server_->INDEXORD() : 0;
            {
                DisabledScope scope(enable);
                IMPRIME();
            }
            GR_LIMPIA();
            if (server_) {
                if (r > 0) server_->GOTO(r);
                server_->SETORDER(order);
            }
            window_.focusGrid();
            break;
        }
        case CMD_TERMINAR:
        case CMD_CANCELAR:
            TERMINAR(false);
            busy_ = false;
            return true;
        case CMD_ELEGIR:
            TERMINAR(true);
            // TERMINAR(true) returns early when no record is current and leaves the window open,
            // so busy_ has to be cleared here as well.
            busy_ = false;
            return true;
        case CMD_OTROS:
            // Cleared before the menu opens, because a command sent from the menu would be refused
            // while busy_ is set.
            busy_ = false;
            window_.LANZAMENU(submenu_, kFirstFurtherOption);
            return true;
        case CMD_CONFIGURAR: {
            busy_ = false;
            DisabledScope scope(enable);
            GRIDCONFIGURACION(0);
            return true;
        }
        case CMD_FILTRAR:
            // The filter button is there because the subclass can filter: it runs its filter.
            if (caps_.CONFFILTRO) CONFFILTRO();
            break;
        case CMD_AYUDA:
            if (helpTopic_.empty())
                SINAYUDA(window_.ownerWidget());
            else
                LANZAAYUDA(helpTopic_, window_.ownerWidget());
            break;
        case CMD_CALCULADORA:
            LANZACALCULADORA(window_.ownerWidget(), nullptr);
            break;
        case CMD_AVISOS:
            MIRARAVISOS(window_.ownerWidget(), true);
            break;
        case CMD_CONSULTARED:
            CONSULTARED();
            break;
        case CMD_AYUDAFECHA:
            break;  // the date help belongs to the date-range dialog alone
        default:
            if (nCommand >= kFirstConfigurationItem && nCommand <= kLastConfigurationItem) {
                DisabledScope scope(enable);
                GRIDCONFIGURACION(nCommand - 4950);
            } else if (nCommand > 5000) {
                busy_ = false;
                rt::Value answer;
                {
                    DisabledScope scope(enable);
                    answer = OTROS(nCommand - 5000);
                }
                // The text TERMINAR from the hook ends the window without commonEnding, so
                // GR_LIMPIA is not called on this path.
                if (answer.isString() && answer.asString() == "TERMINAR") {
                    closing_ = true;
                    window_.ENDWINDOW();
                    return true;
                }
                window_.focusGrid();
            }
            break;
    }
    commonEnding();
    return true;
}

void ListCore::TERMINAR(bool lChoose) {
    if (lChoose) {
        // A choice needs a current record. Without one the pointer goes to the last record and the
        // window stays open.
        if (!server_ || !server_->ESTAENUNREGISTRO()) {
            goLastIfOff();
            return;
        }
        GR_DATOS = data::ADBF2ARRAY(*server_);
    } else {
        GR_LIMPIA();
    }
    // Set before ENDWINDOW, so that commands arriving while the window ends are refused.
    closing_ = true;
    busy_ = false;
    window_.ENDWINDOW();
}

void ListCore::_EDITAR() {
    if (SIEDITAR && server_ && server_->ESTAENUNREGISTRO()) {
        const std::function<void()> restorePosition = server_->keepPosition();
        rt::Value answer;
        {
            auto enable = [this](bool on) { window_.enableWindow(on); };
            DisabledScope scope(enable);
            answer = EDITA(server_->RECNO());
        }
        // The old position comes back first; a positive answer then overrides it with the record
        // the hook names.
        if (restorePosition) restorePosition();
        if (answer.isNumeric() && answer.asInt() > 0) {
            server_->GOTO(answer.asInt());
            grid_.REFRESH(2);
        } else {
            grid_.REFRESH(1);
        }
        GR_LIMPIA();
    }
    data::JSERVER::commitAll();
}

void ListCore::PBBUSCAR(int nKey, bool ctrlDown) {
    if (!server_) return;
    if (nKey == VK_NEXT || nKey == VK_PRIOR) {
        // At least one row, so the keys still move when the grid reports none. With 12 rows, Page
        // Down skips 12 records and falls back to the last one if that passes the end.
        const int rows = std::max(grid_.page().ROWCOUNT, 1);
        server_->SKIP(nKey == VK_NEXT ? rows : -rows);
        if (nKey == VK_NEXT && server_->EOF_()) server_->GOBOTTOM();
        if (nKey == VK_PRIOR && server_->BOF()) server_->GOTOP();
        grid_.REFRESH(3);
        return;
    }
    if (nKey == VK_ESCAPE) {
        TERMINAR(false);
        return;
    }
    if (nKey == VK_RETURN && ctrlDown) {
        GRIDDOBLECLICK(grid_.NOMBREGRID);
        return;
    }
    // Blank text turns the arrows into single-record moves and Enter into a double click, the
    // latter unless the current column is editable.
    const std::string text = rt::allTrim(window_.searchText());
    if (text.empty()) {
        if (nKey == VK_DOWN) {
            server_->SKIP(1);
            if (server_->EOF_()) server_->GOBOTTOM();
            grid_.REFRESH(3);
        } else if (nKey == VK_UP) {
            server_->SKIP(-1);
            if (server_->BOF()) server_->GOTOP();
            grid_.REFRESH(3);
        } else if (nKey == VK_RETURN && !grid_.edit().SICOLEDITABLE()) {
            GRIDDOBLECLICK(grid_.NOMBREGRID);
        }
        return;
    }
    if (nKey == VK_RETURN || nKey == VK_DOWN) {
        if (BUSCA(text)) grid_.REFRESH(3);
        window_.focusSearch(static_cast<int>(window_.searchText().size()));
    } else if (nKey == VK_UP) {
        window_.focusGrid();
    }
}

// ---------------------------------------------------------------------------------------------
// Grid events

bool ListCore::GRIDTECLAPULSADA(const rt::Symbol& grid, int nKey, const std::optional<TypedCell>&) {
    if (nKey == 13) {
        GRIDDOBLECLICK(grid);
    } else if (nKey > 31 && caps_.BUSCA) {
        // A typed character starts a new search: m becomes M, replaces the search text and goes to
        // BUSCAAZ, and the focus moves to the search row for the next letter.
        const std::string letter = rt::upper(std::string(1, static_cast<char>(nKey)));
        window_.setSearchText(letter);
        BUSCAAZ(letter[0]);
        window_.focusSearch(1);
    }
    return true;
}

bool ListCore::GRIDTECLACONTROL(const rt::Symbol& grid, int nKey) {
    if (nKey == VK_RETURN) {
        // Enter counts as a double click in a grid that is not editable, or when RETURNELIGESNE is
        // set and the column is not editable.
        if (!grid_.SIEDITABLE || (RETURNELIGESNE && !grid_.edit().SICOLEDITABLE()))
            GRIDDOBLECLICK(grid);
        else
            grid_.edit().VETESIGUIENTE();
    } else if (nKey == VK_ESCAPE) {
        if (!GRIDESCAPE()) TERMINAR(false);
    }
    return true;
}

bool ListCore::GRIDDOBLECLICK(const rt::Symbol&) {
    // A browsing list edits, if both the list and the look allow it; a chooser takes the record
    // and ends.
    if (SIAPPFINAL) {
        if (SIEDITAR && startup::listLook().SIEDITAR) COMANDO(CMD_EDITAR);
    } else {
        COMANDO(CMD_ELEGIR);
    }
    return true;
}

bool ListCore::GRIDBOTONDERECHO(const rt::Symbol&) {
    if (!BOTONDERECHO() && SIEDITAR && startup::listLook().SIEDITAR) COMANDO(CMD_EDITAR);
    return true;
}

void ListCore::GRIDPONVALOR(const rt::Symbol&, int64_t nRecord, const rt::Value& symField,
                            const rt::Value& xValue) {
    // A look-up cell ends with nil after the look-up stored its own result: nil is no value.
    if (!server_ || xValue.isNil()) return;
    // The pointer stays on nRecord afterwards. A field position of 0 writes nothing.
    server_->GOTO(nRecord);
    if (const int pos = server_->FIELDPOS(symField.asString())) server_->FIELDPUT(pos, xValue);
}

}  // namespace windows
