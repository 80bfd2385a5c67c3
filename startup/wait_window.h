#pragma once
// The one wait window of the process: a heading, a text line, an optional progress bar with its
// percentage and an optional cancel button, over the window that started long work (disabled
// while it shows).
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string_view>

class QLabel;
class QProgressBar;
class QPushButton;

namespace startup {

// The percentage arithmetic of the bar: position * 100 / total with MulDiv rounding, capped at
// 100, never moving back until a new total is set.
class WaitProgress {
  public:
    void setTotal(int32_t total) {
        total_ = total;
        highest_ = 0;
    }
    int32_t total() const { return total_; }
    // The percentage to show for position n, or -1 when the bar stays as it is.
    int shownPercentage(int64_t n);

  private:
    int32_t total_ = 0;
    int32_t highest_ = 0;
};

class VMENSESPERA : public QDialog {
  public:
    explicit VMENSESPERA(QWidget* owner);

    // Enables the owner again and ends the window.
    void TERMINAR();
    void PONTOTAL(int32_t n);
    void POSICION(int64_t n);
    void PRINCIPAL(std::string_view text);
    void TEXTO(std::string_view text);
    bool SICANCELADO() const { return LCANCELADO; }
    // The cancel button: cancels only when the user confirms.
    void CANCELAR();

    // Text line and the visibility of the cancel button, bar and percentage.
    void showCancel(bool visible);
    void showProgress(bool visible);

    QLabel* ODCFIXEDTEXT4 = nullptr;
    QLabel* ODCTEXTO = nullptr;
    QPushButton* OCCCANCELAR = nullptr;
    QProgressBar* ODCPB = nullptr;
    QLabel* ODCPORCENTAJE = nullptr;
    QLabel* ODCPRINCIPAL = nullptr;
    bool LCANCELADO = false;

  private:
    QPointer<QWidget> owner_;
    WaitProgress progress_;
};

// The open wait window, or nullptr.
VMENSESPERA* GMENSESPERA();

// Opens the wait window over owner (closing one that is open), always true.
bool MENSESPERA(QWidget* owner, std::string_view text, bool cancel, int32_t total);
void CAMBIOMENSESPERA(std::string_view text, bool cancel, int32_t total);
void MENSESPERAPRINCIPAL(std::string_view text);
void MENSESPERATEXTO(std::string_view text);
void MENSESPERAPOSICION(int64_t n);
void MENSESPERATOTAL(int32_t total);
// Lets waiting events run (a click on cancel among them), then answers whether the user
// confirmed cancelling; false when no wait window is open.
bool MENSESPERACANCELADO();
void FINMENSESPERA();

}  // namespace startup
