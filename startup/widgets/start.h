#pragma once
// The program's entry: the company number from the command line, the process-wide services in
// their fixed order, the company opened, the customer-import dialog shown modally, then every
// company table closed.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace gui {
class DialogService;
}

namespace startup {

class CLLL;
// The translation service over the installation's bin folder.
extern std::unique_ptr<CLLL> GLLL;

// The company number: the numeric value of the first command-line argument (common's
// LEECOMANDO); 0 when there is none, it is not a number or it is quoted.
uint32_t companyNumberFromCommandLine();

// Qt's own texts in Spanish, the process-wide services in their fixed order over an
// installation root (Windows form, ending in "\\"), then the company opened: what START does before
// its dialog, and all that the gallery and the headless tools need to open a company's windows.
// `dialogs` is a dialog service of the caller's (not owned; a headless or scripted one), or when
// nullptr the program's one with the windows its highest layer's installWindows() set, start-up's
// wait window at least. A company that cannot be opened (companyRefusal) is reported in an error
// box and false is answered.
bool openInstallation(const std::string& root, uint32_t company,
                      gui::DialogService* dialogs = nullptr);

// START: programFolder is the folder of the program file (the installation's bin folder).
// Returns at once, touching nothing, when the company number is 0. True when the import dialog
// ran; false when there was no company to open or it could not be opened (its box shown), so the
// program ends as a failure.
bool START(const std::filesystem::path& programFolder, gui::DialogService* dialogs = nullptr);

// The company folder of a number: root + "QUB" + the number padded to three digits.
std::string companyFolder(uint32_t nEmpresa);
// Why a company number cannot be opened, for the user (CP1252): above 65535 or without its
// folder, or a folder that is or holds a link to another place. Nothing when it can.
std::optional<std::string> companyRefusal(uint32_t nEmpresa);

// Opens a company in the existing company parameters: number, folder, default search path of
// the tables, then its parameters read.
void ABREEMPRESA(uint16_t nEmpresa);

}  // namespace startup
