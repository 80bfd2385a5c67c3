/*
 * Opens programs, documents, addresses and help pages for the windows, and passes the calculator,
 * reminders and colour requests on to the dialog service. EJECUTA sorts its target into address,
 * runnable program or anything else, and the last goes to the desktop's opener if it exists.
 * LANZAAYUDA builds on EJECUTA, using the help root and viewer path kept here for the whole
 * process.
 */
#include "common/shell.h"

#include <filesystem>
#include <vector>

#include "common/process.h"
#include "common/services.h"
#include "common/texts.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/headless_dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"

namespace common {

namespace {

const std::string kDefaultSchemaViewer = "c:\\qub\\programa\\ayuda\\esquemas\\bin\\esquemas.exe";

std::string helpRoot;
std::string schemaViewer = kDefaultSchemaViewer;

// Lets resetCommonGlobals() put both paths back, so a root or viewer set by one test does not
// reach the next.
const ResetRegistration resetShell([] {
    helpRoot.clear();
    schemaViewer = kDefaultSchemaViewer;
});

bool startProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
    return gui::dialogs().startProgram(program, args);
}

// "mailto:", "http:", "file:"...: a scheme of two or more letters, so that "c:" stays a drive.
bool isAddress(std::string_view text) {
    size_t colon = text.find(':');
    // A colon at position 1, as in "c:\docs", is a drive; "http:" has it at 4 and passes.
    if (colon == std::string_view::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!rt::isAlpha(text[i]) && text[i] != '+' && text[i] != '-' && text[i] != '.')
            return false;
    return true;
}

// The error_code form answers false for a path that cannot be examined, where the plain form would
// throw.
bool existsNative(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

bool openWithDesktop(const std::filesystem::path& target) {
    if (!existsNative(target)) return false;
    return startProgram(gui::kDesktopOpener, {target.string()});
}

}  // namespace

bool openDocument(std::string_view cFile) {
    const std::string file = rt::allTrim(cFile);
    return !file.empty() && openWithDesktop(os::resolve(file));
}

void setHelpRoot(std::string root) {
    helpRoot = std::move(root);
}
const std::string& schemaViewerPath() {
    return schemaViewer;
}
void setSchemaViewerPath(std::string path) {
    schemaViewer = std::move(path);
}

}  // namespace common

bool EJECUTA(std::string_view cFile, std::string_view cParams, std::string_view cVerb) {
    const std::string verb = rt::lower(rt::allTrim(cVerb));
    // Other verbs, such as "print", end here before anything is started.
    if (verb != "" && verb != "open" && verb != "explore") return false;
    const std::string file = rt::allTrim(cFile);
    if (file.empty()) return false;
    const std::filesystem::path& opener = gui::kDesktopOpener;
    // Tested before os::resolve, since an address is not a file path.
    if (common::isAddress(file)) return common::startProgram(opener, {rt::cp::ansiToUtf8(file)});

    std::filesystem::path target = os::resolve(file);
    const bool bareName = file.find_first_of("\\/:") == std::string::npos;
    // A file found under the resolved name wins over a program of the same name in PATH.
    if (bareName && !common::existsNative(target) && os::isRunnable(rt::cp::ansiToUtf8(file)))
        target = rt::cp::ansiToUtf8(file);  // a program found through PATH
    std::error_code ec;
    // Folders are ruled out first because their execute bit means permission to enter, not to run.
    if (!std::filesystem::is_directory(target, ec) && os::isRunnable(target)) {
        std::vector<std::string> args;
        for (const std::string& a : splitCommandLine(cParams))
            args.push_back(rt::cp::ansiToUtf8(a));
        return common::startProgram(target, args);
    }
    return common::openWithDesktop(target);
}

bool LANZAAYUDA(std::string_view cTopic, QWidget* oOwner) {
    const std::string viewer = common::schemaViewerPath();
    // The viewer is an extra: whether it starts does not affect the result, which depends on the
    // page alone.
    if (!viewer.empty() && common::existsNative(os::resolve(viewer)))
        EJECUTA(viewer, cTopic, "open");
    // No backslash is added after helpRoot, so the root must already end in one.
    const std::string page = common::helpRoot + "bin\\ayuda\\" + std::string(cTopic) + ".htm";
    if (!common::existsNative(os::resolve(page))) {
        SINAYUDA(oOwner);
        return false;
    }
    return EJECUTA(page, "", "open");
}

void SINAYUDA(QWidget* oOwner) {
    gui::dialogs().messageBox(oOwner, gui::BoxKind::Information,
                              common::texts::VARIOS("MENSAJES_INFORMACION"),
                              common::texts::VARIOS("SIN_AYUDA"));
}

void LANZACALCULADORA(QWidget* oOwner, QLineEdit* oEdit) {
    gui::dialogs().calculator(oOwner, oEdit);
}

void MIRARAVISOS(QWidget* oOwner, bool lAll) {
    gui::dialogs().reminders(oOwner, lAll);
}

uint32_t CAMBIACOLOR(QWidget* oOwner, uint32_t nRGB) {
    // The chooser gets the colour without its highest byte, but a cancel returns nRGB with that
    // byte intact.
    return gui::dialogs().chooseColor(oOwner, nRGB & 0xFFFFFF).value_or(nRGB);
}

// Red is the lowest byte: 0x00FF8040 gives {64, 128, 255}.
std::array<int, 3> INVRGB(uint32_t nRGB) {
    return {static_cast<int>(nRGB & 0xFF), static_cast<int>((nRGB >> 8) & 0xFF),
            static_cast<int>((nRGB >> 16) & 0xFF)};
}

void LIMPIAMEMORIA() {
    gui::dialogs().processEvents();
}
