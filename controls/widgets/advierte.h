#pragma once
// The warning window: a text on a dark red dialog with "Continuar", optionally "Si, cancelar",
// and "No volver a mostrar esta advertencia". Callers reach it through the dialog service's
// warning(), so tests script the answer.
#include <QDialog>
#include <string>
#include <string_view>

#include "platform/gui/dialog_service.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace controls {

// The warning window: a text with Continuar, an optional cancel and "do not show again".
class VADVIERTE : public QDialog {
  public:
    explicit VADVIERTE(QWidget* owner);
    // True until the user presses "Continuar".
    bool CANCELADO = true;
    void SEGUIR();
    void CANCELAR();

    QPushButton* OCCCANCELAR;
    QCheckBox* ODCNOMOSTRAR;
    QPlainTextEdit* ODCTEXTO;
    QPushButton* OCCSEGUIR;
};

// Shows the warning modally: {cancelled, "do not show again" ticked}.
gui::WarningAnswer ADVIERTE(QWidget* oOwner, std::string_view cText, bool lCanCancel);

}  // namespace controls
