#pragma once
// The one wait window of the process: a heading, a text line, an optional progress bar with its
// percentage and an optional cancel button, over the window that started long work (disabled
// while it shows). The MENSESPERA procedures reach it through the dialog service, which
// start-up's installWindows (startup/widgets/services.h) points at it.
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string_view>

#include "common/messages.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "startup/wait_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace startup {

// The wait window: a heading, a text, an optional progress bar and cancel button.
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

// Makes this window the one the service's wait requests drive.
void answerWaitRequests(gui::LayerWindows& windows);

using ::CAMBIOMENSESPERA;
using ::FINMENSESPERA;
using ::MENSESPERA;
using ::MENSESPERACANCELADO;
using ::MENSESPERAPOSICION;
using ::MENSESPERAPRINCIPAL;
using ::MENSESPERATEXTO;
using ::MENSESPERATOTAL;

}  // namespace startup
