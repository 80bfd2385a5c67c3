/*
 * Connects the lower layers to this program's dialogs, general parameters, help folder and error
 * log. The parameters go through an adapter that looks up GPARGEN on each call, so it can be
 * installed before they are loaded.
 */
#include "startup/widgets/services.h"

#include "common/services.h"
#include "common/shell.h"
#include "data/globals.h"
#include "platform/gui/error_handler.h"
#include "platform/os/paths.h"
#include "startup/pargen.h"
#include "startup/widgets/wait_progress.h"

namespace startup {

namespace {

// The general parameters as the common routines remember folders in them.
class GeneralParametersOfPargen : public common::GeneralParameters {
  public:
    std::string VALORCOMANDO(std::string_view key) const override {
        // Until GPARGEN exists, reads give an empty text, writes are dropped and GRABAR answers
        // false.
        return GPARGEN ? GPARGEN->VALORCOMANDO(key) : "";
    }
    void ESCRIBIRCOMANDO(std::string_view key, std::string_view value) override {
        if (GPARGEN) GPARGEN->ESCRIBIRCOMANDO(key, value);
    }
    bool GRABAR() override {
        if (!GPARGEN) return false;
        GPARGEN->GRABAR();
        return true;
    }
};

// Lives as long as the program, because its address is handed out below.
GeneralParametersOfPargen generalParameters;

}  // namespace

void installWindows() {
    answerWaitRequests(gui::programDialogs().windows);
}

void installServices(gui::DialogService* dialogs) {
    if (!dialogs) {
        installWindows();
        dialogs = &gui::programDialogs();
    }
    gui::setDialogs(dialogs);
    common::installGeneralParameters(&generalParameters);
    common::setHelpRoot(GRAIZ);
    // GRAIZ must end in a backslash, since "bin" is appended directly.
    gui::setErrorLogPath(os::resolve(GRAIZ + "bin\\error.log"));
}

}  // namespace startup
