#pragma once
// The suite's one way to tell, ask and report, and to show that long work is under way: the
// process-wide procedures every layer calls by their names, over the dialog service
// (gui::dialogs()). Box titles come from section VARIOS of the translation service. A null
// owner means the window the user works in.
#include <cstdint>
#include <string_view>

class QWidget;

// Information box with one OK button; always true.
bool MENSAJE(QWidget* owner, std::string_view text);
// Yes/No question; true exactly when the user answers Yes.
bool PREGUNTA(QWidget* owner, std::string_view text);
// Shared body: true when the box returns Yes, otherwise !question.
bool LMIRA(QWidget* owner, std::string_view text, bool question);
// Error box; answers what the box returned (the window system's number).
int MUESTRAERROR(QWidget* owner, std::string_view text);

// The wait window. Opens it over owner (closing one that is open), always true.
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
