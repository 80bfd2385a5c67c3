#pragma once
// "Clientes GoldMine": the dialog this program exists to show. The user picks the contact file
// once (remembered in the company parameter GOLDMINECLIENTES); one press of the import button
// imports the marked contacts behind a wait window, reports how many customers were added and
// ends the dialog.
#include <QDialog>
#include <string>
#include <string_view>

class QPushButton;

namespace startup {

// The "Clientes GoldMine" dialog: picks the contact file and imports its contacts as
// customers.
class VVEVUDOREVOZEZORA : public QDialog {
  public:
    // INIT: built from its resource, modal; then POSTINIT.
    explicit VVEVUDOREVOZEZORA(QWidget* owner);

    // Takes the remembered contact file when it still exists; else the import stays disabled.
    void POSTINIT();
    // Button 101: asks for the contact file and remembers it.
    void FICHIMPORTAR();
    void PONFICHERO(const std::string& cFile);
    // Button 100: the import.
    void IMPORTARCLIENTES();

    // Full path of the contact file (Windows form); "" until one is known.
    std::string CFICHERO;
    QPushButton* importButton() const { return import_; }
    QPushButton* fileButton() const { return file_; }

  private:
    QPushButton* import_ = nullptr;
    QPushButton* file_ = nullptr;
};

}  // namespace startup
