#pragma once
// Window-side helpers of every dialog and list: opening a file, folder, program or address the
// way the desktop does, the help of a window, the calculator, the colour chooser, selecting an
// edit's text (common/widgets/shell.h) and letting pending window events run. Programs start, and
// the calculator and the colour chooser open, through the dialog service (gui::dialogs()).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class QLineEdit;
class QWidget;

namespace common {

// The installation root (Windows form ending in "\"), where the help pages hang from
// ("bin\ayuda\"); start-up sets it with the root it found.
void setHelpRoot(std::string root);
// The optional schema viewer opened beside the help; by default
// "c:\qub\programa\ayuda\esquemas\bin\esquemas.exe".
const std::string& schemaViewerPath();
void setSchemaViewerPath(std::string path);

// Hands a document the program wrote (an export, a letter, a report page; Windows form) to the
// desktop's opener, whatever its bits and first bytes: a document in a folder others may write
// can be rewritten as a program after it was written, and must never be run. True when the
// opener started; false for a missing file.
bool openDocument(std::string_view cFile);

}  // namespace common

// Applies the verb ("open", "explore" or "" for the default, which is open) to cFile: a program
// this user may run is started with cParams split into arguments as a command line; a folder,
// a document or an address ("mailto:", "http:" ...) goes to the desktop's opener. True only
// when something was started: a missing file, a program that cannot start or a verb this
// system has no counterpart for answer false.
bool EJECUTA(std::string_view cFile, std::string_view cParams = "",
             std::string_view cVerb = "open");

// Opens the schema viewer with cTopic when it is installed, then the help page cTopic + ".htm"
// of the installation's "bin\ayuda\" folder; without that page, SINAYUDA(oOwner). True when
// the help page was opened.
bool LANZAAYUDA(std::string_view cTopic, QWidget* oOwner = nullptr);
// Tells the user that this window has no help ("SIN_AYUDA" of section VARIOS).
void SINAYUDA(QWidget* oOwner);
// Opens the calculator window, tied to oEdit when given.
void LANZACALCULADORA(QWidget* oOwner, QLineEdit* oEdit = nullptr);
// Shows the user's reminders over oOwner (lAll: every one, not only those due); the reminders
// window answers through the dialog service.
void MIRARAVISOS(QWidget* oOwner, bool lAll);
// The colour chooser preset to nRGB (0x00BBGGRR); the chosen colour, or nRGB when cancelled.
uint32_t CAMBIACOLOR(QWidget* oOwner, uint32_t nRGB);
// {red, green, blue} of a 0x00BBGGRR colour; the highest byte is ignored.
std::array<int, 3> INVRGB(uint32_t nRGB);
// Lets the pending window events run.
void LIMPIAMEMORIA();
