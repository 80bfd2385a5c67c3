#pragma once
// E-mail sending through the user's own mail program, and the mail clipboard dialog that helps
// the user paste what the program could not be handed (Foxmail, a "mailto:" link).
#include <QDialog>
#include <string>
#include <string_view>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace merge {

// Puts a text (CP1252) on the clipboard as plain text.
void COPYTEXTO(std::string_view cText);

// The mail clipboard dialog: copies address, subject, file and text for the mail program.
class VPORTAPAPELES : public QDialog {
  public:
    explicit VPORTAPAPELES(QWidget* oOwner);
    void SETUP(std::string_view cDestino, std::string_view cAsunto, std::string_view cFichero,
               std::string_view cMensaje);
    void Show() { exec(); }
    void COPDESTINO();
    void COPASUNTO();
    void COPFICHERO();
    void COPMENSAJE();
    void CANCELAR() { reject(); }
    void AYUDA();
    // The edit's text; a written value is also kept in the dialog's own field.
    std::string MENSAJE() const;
    void MENSAJE(std::string_view cText);

    QLabel* DESTINO = nullptr;
    QLabel* ASUNTO = nullptr;
    QLabel* FICHERO = nullptr;
    QPlainTextEdit* MENSAJEEDIT = nullptr;
    std::string CMENSAJE;

  private:
    QPushButton* button(const char* name) const;
};

// Shows the mail clipboard dialog modally.
void PORTAPAPELES(QWidget* oOwner, std::string_view cDestino, std::string_view cAsunto,
                  std::string_view cFichero, std::string_view cMensaje);

// Chooses the way and sends: true when Simple MAPI was tried or Foxmail was started, false when
// the "mailto:" link was used.
bool MAILENVIA(QWidget* oOwner, std::string_view cDestino, std::string_view cAsunto,
               std::string_view cFichero, std::string_view cMensaje);
// False when no Foxmail program is registered; otherwise starts it with the file, shows the
// clipboard dialog and answers true.
bool MAILENVIAFOXMAIL(QWidget* oOwner, std::string_view cDestino, std::string_view cAsunto,
                      std::string_view cFichero, std::string_view cMensaje);
// Opens the "mailto:" link, shows the clipboard dialog; true. A recipient that is not an
// address is refused with a message, and the answer is false.
bool MAILENVIAYOQUESE(QWidget* oOwner, std::string_view cDestino, std::string_view cAsunto,
                      std::string_view cFichero, std::string_view cMensaje);

}  // namespace merge
