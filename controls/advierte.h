#pragma once
// The warning window: a text on a dark red dialog with "Continuar", optionally "Si, cancelar",
// and "No volver a mostrar esta advertencia". Callers reach it through the dialog service's
// warning(), so tests script the answer.
#include <QDialog>
#include <string>
#include <string_view>

#include "platform/gui/dialog_service.h"
#include "startup/services.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace controls {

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

// The program's dialog service with this layer's windows: the suite's own warning window and
// folder chooser.
class ControlsDialogs : public startup::ProgramDialogs {
  public:
    gui::WarningAnswer warning(QWidget* owner, std::string_view text, bool canCancel) override;
    std::string chooseFolder(QWidget* owner, std::string_view title,
                             std::string_view start) override;
    std::string chooseFolderWithIcon(QWidget* owner, std::string_view title, std::string_view start,
                                     const QIcon* icon) override;
};

}  // namespace controls
