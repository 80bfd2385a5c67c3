#pragma once
// The boxes of the windows: the error on a field and the modal cancel confirmation, beside the
// information, question and error boxes every layer calls (common/messages.h).
#include <QDialog>
#include <string_view>

#include "common/messages.h"

class QWidget;

namespace startup {

using ::LMIRA;
using ::MENSAJE;
using ::MUESTRAERROR;
using ::PREGUNTA;

// Error box, then the control gets the focus (an edit with its whole text selected).
int MUESTRAERRORF(QWidget* owner, std::string_view text, QWidget* control);

// "¿ Cancelamos ?" with SI and NO.
class VMENSCANCELAR : public QDialog {
  public:
    explicit VMENSCANCELAR(QWidget* owner);
    // Closing the box any other way than its buttons does not confirm discarding work.
    bool RESPUESTA = false;
    void SI();
    void NO();
};

// Shows VMENSCANCELAR modally and answers its RESPUESTA.
bool MENSCANCELAR(QWidget* owner);

}  // namespace startup
