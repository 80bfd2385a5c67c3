/*
 * Runs a data dialog's life through virtual hooks. SETUP records the screen, toolbar and
 * accelerators and then has the window built, EXPOSE does the work of the first paint, COMANDO
 * handles each command, and CLOSE stores the position. The working and closing flags make
 * TRABAJANDO true while a command runs or the dialog is ending. SETUP's push of the screen code is
 * matched by CLOSE's pop, so the two have to be paired.
 */
#include "windows/data_dialog.h"

#include "common/dialog_result.h"
#include "common/services.h"
#include "common/shell.h"
#include "common/texts.h"
#include "startup/video.h"
#include "windows/flag_guard.h"

namespace texts = common::texts;

namespace windows {

bool GAYUDALANZADA = false;

namespace {
const common::ResetRegistration resetHelpLaunched([] { GAYUDALANZADA = false; });
}  // namespace

namespace {

bool isEmptyArrayOrNil(const rt::Value& v) {
    return v.isNil() || (v.isArray() && v.len() == 0);
}

}  // namespace

void DataDialogCore::SETUP(int nScreen, const rt::Value& aSubmenu, const rt::Value& aTools,
                           const std::string& cHelpTopic) {
    screenCode_ = dialogScreenCode(nScreen);
    if (startup::GVIDEO) startup::GVIDEO->PUSHSECUENCIA(screenCode_);
    screen_ = nScreen;
    firstShow_ = true;
    // An empty topic leaves the one already set.
    if (!cHelpTopic.empty()) helpTopic_ = cHelpTopic;
    GR_LIMPIA();
    allowServerClose_ = false;
    fieldKeys_ = true;
    const bool standard = isEmptyArrayOrNil(aTools);
    // A dialog with its own tools gets the table without Alt+A and Alt+C, as it has no standard
    // accept and cancel buttons.
    accelerators_ = standard ? "MenuJDDW" : "LanzaUnaAyuda";
    if (!aSubmenu.isNil()) submenu_ = aSubmenu;
    toolRows_.clear();
    if (standard) {
        toolRows_.push_back({9, CMD_ELEGIR, "&" + texts::GENERAL("ACEPTAR"), "", true});
        toolRows_.push_back({10, CMD_CANCELAR, "&" + texts::GENERAL("CANCELAR"), "", true});
    } else {
        for (size_t i = 1; i <= aTools.len(); ++i) {
            // A tool row is command, picture, caption, tip; the first two change places because
            // ToolRow starts with the picture.
            const rt::Value& row = aTools[i];
            if (!row.isArray()) continue;
            auto at = [&](size_t k) { return k <= row.len() ? row[k] : rt::Value(); };
            toolRows_.push_back({static_cast<int>(at(2).asInt()), static_cast<int>(at(1).asInt()),
                                 at(3).asString(), at(4).asString(), true});
        }
    }
    if (!aSubmenu.isNil()) toolRows_.push_back({58, CMD_OTROS, texts::GENERAL("OTROS"), "", true});
    // Last, because the window is built from the rows and accelerator table chosen above.
    buildWindow();
}

void DataDialogCore::COMANDO(int nCommand) {
    working_ = true;
    ClearOnThrow workingGuard(working_);
    if (nCommand == CMD_CANCELAR) {
        bool go = !confirmCancel_ || confirmCancel();
        if (go) {
            // Asked only once the confirmation has passed. No answer means the subclass has no
            // such hook, and cancelling goes on.
            if (const auto answer = CONTROLALCANCELAR()) go = *answer;
        }
        if (go) {
            GR_LIMPIA();
            closing_ = true;
            _TERMINAR();
        }
    } else if (nCommand == CMD_ELEGIR) {
        closing_ = true;
        ClearOnThrow closingGuard(closing_);
        auto stop = [this] { closing_ = working_ = false; };
        // Accepting runs in a fixed order: check, lock, save, unlock, then ask whether to
        // continue. A failed check or lock stops before anything is saved, and a true _SIGUE keeps
        // the dialog open after saving. A hook that returns nothing lets the sequence proceed.
        if (const auto ok = CONTROLERRORES(); ok && !*ok) {
            stop();
            return;
        }
        if (!BLOQUEA()) {
            stop();
            return;
        }
        _GRABADATOS();
        DESBLOQUEA();
        if (const auto more = _SIGUE(); more && *more) {
            stop();
            return;
        }
        _TERMINAR();
    } else if (nCommand == CMD_AYUDA) {
        if (helpTopic_.empty())
            SINAYUDA(ownerWidget());
        else
            LANZAAYUDA(helpTopic_, ownerWidget());
    } else if (nCommand == CMD_AYUDAFECHA) {
        AYUDA();
    } else if (nCommand == CMD_CALCULADORA) {
        LANZACALCULADORA();
    } else if (nCommand == CMD_AVISOS) {
        MIRARAVISOS(ownerWidget(), true);
    } else if (nCommand == CMD_CONSULTARED) {
        CONSULTARED();
    } else if (nCommand == CMD_OTROS) {
        LANZAMENU(submenu_, kFirstFurtherOption);
    } else if (nCommand > 5000) {
        // Named commands above 5000, such as CMD_AYUDA (7200), have to be tested before this
        // branch or they would land here. 5003 calls OTROS(3), while 500 goes to TOOLS.
        OTROS(nCommand - 5000);
    } else {
        TOOLS(nCommand);
    }
    working_ = false;
}

void guardedHelpRequest(const std::function<void()>& openHelp) {
    if (GAYUDALANZADA) return;
    GAYUDALANZADA = true;
    // The destructor clears the flag even when openHelp throws; otherwise later help requests
    // would be ignored.
    struct Reset {
        ~Reset() { GAYUDALANZADA = false; }
    } reset;
    openHelp();
}

void DataDialogCore::helpRequest() {
    guardedHelpRequest([this] { COMANDO(CMD_AYUDA); });
}

void DataDialogCore::EXPOSE() {
    if (!firstShow_) return;
    takeFocus();
    // Cleared before the hook runs, so a paint that arrives during LAPRIMERAVEZ does not start it
    // again.
    firstShow_ = false;
    LAPRIMERAVEZ();
    if (startup::GVIDEO) {
        if (auto p = startup::placement::restoreOrigin(currentPosition(),
                                                       startup::GVIDEO->storedOrigin()))
            moveWindow(*p);
    }
}

void DataDialogCore::CLOSE() {
    closing_ = true;
    working_ = true;
    if (startup::GVIDEO) {
        // The position is stored while this dialog's screen code is still on the chain; the pop
        // comes after.
        startup::GVIDEO->AGREGAVENTANA(currentPosition());
        startup::GVIDEO->POPSECUENCIA();
    }
}

void DataDialogCore::LANZACALCULADORA() {
    ::LANZACALCULADORA(ownerWidget(), nullptr);
}

// Keys 13, 38 and 40 are Enter, Up and Down. In a chain of three, Enter on edit 1 focuses 2, Enter
// on 3 accepts, Down on 3 goes to the next control, and Up on 1 does nothing. An edit outside 1 to
// n gives None.
ChainMove chainMove(int p, int n, int key) {
    if (p < 1 || p > n) return {};
    if (key == 38) return p > 1 ? ChainMove{ChainStep::Focus, p - 1} : ChainMove{};
    if (key != 13 && key != 40) return {};
    if (p < n) return {ChainStep::Focus, p + 1};
    return key == 13 ? ChainMove{ChainStep::Accept, 0} : ChainMove{ChainStep::NextControl, 0};
}

}  // namespace windows
