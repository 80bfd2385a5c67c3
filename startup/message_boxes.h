#pragma once
// The suite's one way to tell, ask and report: information, question and error boxes, and the
// modal cancel confirmation. Titles come from section VARIOS of the translation service.
#include <string_view>

#include <QDialog>

class QWidget;

namespace startup {

// Information box with one OK button; always true.
bool MENSAJE(QWidget* owner, std::string_view text);
// Yes/No question; true exactly when the user answers Yes.
bool PREGUNTA(QWidget* owner, std::string_view text);
// Shared body: true when the box returns Yes, otherwise !question.
bool LMIRA(QWidget* owner, std::string_view text, bool question);
// Error box; answers what the box returned (the window system's number).
int MUESTRAERROR(QWidget* owner, std::string_view text);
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
