#pragma once
// The framework's command numbers, shared by data dialogs, list windows, menus, toolbars and
// accelerator tables; the accelerator tables; and a toolbar button as windows describe it.
#include <string>
#include <string_view>
#include <vector>

namespace windows {

enum : int {
    CMD_TERMINAR = 1,
    CMD_ELEGIR = 2,
    CMD_CANCELAR = 3,
    CMD_NUEVO = 4,
    CMD_EDITAR = 5,
    CMD_BORRAR = 6,
    CMD_IMPRIMIR = 7,
    CMD_INICIO = 8,
    CMD_FINAL = 9,
    CMD_OTROS = 11,
    CMD_CONFIGURAR = 14,
    CMD_FILTRAR = 500,
    CMD_AYUDA = 7200,
    CMD_AYUDAFECHA = 7201,
    CMD_CALCULADORA = 7300,
    CMD_AVISOS = 7301,
    CMD_CONSULTARED = 7302,
};

// Popup numbering: further options from 5001 (OTROS(n - 5000)), grid configuration 4951..4999.
constexpr int kFirstFurtherOption = 5001;
constexpr int kFirstConfigurationItem = 4951;
constexpr int kLastConfigurationItem = 4999;

// One accelerator: a key sequence in Qt's portable text form and its command.
struct Accelerator {
    const char* keys;
    int command;
};

// The accelerator table of that name ("MenuJDDW", "LanzaUnaAyuda"); empty for an unknown name.
const std::vector<Accelerator>& acceleratorTable(std::string_view name);

// A toolbar button: picture number in the strip, command, caption, tip, separator after it.
struct ToolRow {
    int picture = 0;
    int command = 0;
    std::string caption;
    std::string tip;
    bool separator = false;
    friend bool operator==(const ToolRow&, const ToolRow&) = default;
};

// The screen code of a data dialog: "E" and two digits below 100, else three digits.
std::string dialogScreenCode(int nScreen);
// The screen code of a list: a number as three digits, a text unchanged.
std::string listScreenCode(int nScreen);

}  // namespace windows
