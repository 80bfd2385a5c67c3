#pragma once
// A small modeless search box that a window opens over its upper-right corner: the user types a
// text and the box hands it to its owner, which searches in what it shows.
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace controls {

// What the owner of a search box offers.
class SearchOwner {
  public:
    virtual ~SearchOwner() = default;
    virtual void BUSCAR(const std::string& cText) = 0;
    // Told true when a box is set up over the owner and false when it closes.
    virtual void SIBUSCARABIERTA(bool open) = 0;
};

// The small search box a window opens to take a text to search for in what it shows.
class VJBUSCAR : public QDialog {
  public:
    // REQUIRES: oOwner is a QWidget that implements SearchOwner.
    explicit VJBUSCAR(QWidget* oOwner);
    void POSTINIT();
    // Hands the edit's text, without leading and trailing blanks, to the owner.
    void BUSCAR();
    void TERMINAR();

    bool SIPORCOLOCAR = false;
    QLineEdit* TEXTO;
    QPushButton* TERMINARBUTTON;
    QPushButton* BUSCARBUTTON;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void place();
    void tellOwnerClosed();
    QWidget* ownerWindow_;
    SearchOwner* owner_;
};

}  // namespace controls
