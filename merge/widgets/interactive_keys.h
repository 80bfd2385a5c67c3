#pragma once
// The small dialog that asks the value of an interactive merge key: the key's prompt in a
// coloured band, one masked edit for a text of up to 128 characters or a number of 14 digits
// with the key's decimals, Aceptar and Cancelar.
#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/field_spec.h"
#include "platform/runtime/value.h"

class QLabel;
class QPushButton;

namespace controls {
class RUNDELSLE;
}

namespace merge {

// The field field description of the value: FSINTERACTIVA of the given type, length and decimals.
class FSINTERACTIVA : public gui::FIELDSPEC {
  public:
    FSINTERACTIVA(std::string cType, int nLength, int nDecimals)
        : gui::FIELDSPEC("FSINTERACTIVA", std::move(cType), nLength, nDecimals) {}
};

// The dialog that asks the user the value of one interactive merge key.
class VINTERACTIVA : public QDialog {
  public:
    explicit VINTERACTIVA(QWidget* oOwner);

    // Shows the prompt and gives the edit the field description for the type; ACEPTADA false.
    void SETUP(std::string_view cPrompt, std::string_view cTipo, int nDecimales);
    void ACEPTAR();
    void CANCELAR();

    bool ACEPTADA = false;
    std::string TIPO;
    rt::Value VALOR;
    int DECIMALES = 0;

    // The value edit's field field description.
    std::shared_ptr<const gui::FIELDSPEC> VALORSPEC;
    controls::RUNDELSLE* VALOREDIT = nullptr;  // the value (100)
    QLabel* CLAVE = nullptr;                   // the prompt (103)
    QPushButton* ACEPTARBUTTON = nullptr;
    QPushButton* CANCELARBUTTON = nullptr;
};

}  // namespace merge
