/*
 * Starts the program for one company and runs its main dialog until it closes. START takes the
 * company number from the command line and the root folder from the program's own,
 * openInstallation fills the global objects in an order where later steps use earlier ones, and
 * ABREEMPRESA points the parameters and data at the company's folder. Without a company number
 * nothing is opened.
 */
#include "startup/start.h"

#include <memory>
#include <string>

#include "common/command_line.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/info_bag.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/clll.h"
#include "startup/customer_import_dialog.h"
#include "startup/network.h"
#include "startup/numbering.h"
#include "startup/parametros.h"
#include "startup/pargen.h"
#include "startup/services.h"
#include "startup/video.h"
#include "startup/window_translation.h"

namespace startup {

std::unique_ptr<CLLL> GLLL;

namespace {

void fixDataSettings() {
    rt::Settings& s = rt::settings();
    s.deleted = true;
    s.exclusive = true;
    s.ansi = true;
    s.epoch = 1950;
    s.dateFormat = rt::DateFormat::British;
    s.errorLog = true;
}

}  // namespace

uint32_t companyNumberFromCommandLine() {
    // The range is tested before the cast because converting a double that uint32_t cannot hold is
    // undefined. A fraction is cut, so 3.7 gives 3.
    const double n = rt::val(LEECOMANDO(1));
    return n >= 1 && n <= 4294967295.0 ? static_cast<uint32_t>(n) : 0;
}

void ABREEMPRESA(uint16_t nEmpresa) {
    GPARAMETROS->NUMEMPRESA = nEmpresa;
    // Company 7 under the root "C:\APP\" gives "C:\APP\QUB007\". GPARAMETROS must already exist,
    // and its path is set before LEER runs.
    GPARAMETROS->PATH = GRAIZ + "QUB" + rt::padL(std::to_string(nEmpresa), 3, '0') + "\\";
    data::setCompanyPath(GPARAMETROS->PATH);
    GPARAMETROS->LEER();
}

void openInstallation(const std::string& root, uint16_t company, gui::DialogService* dialogs) {
    GRAIZ = root;
    // The folders are built by plain joining, so root must end in a backslash.
    GLLL = std::make_unique<CLLL>(GRAIZ + "bin\\");
    common::installTranslator(GLLL.get());
    setWindowTexts(GLLL.get());
    installServices(dialogs);
    _TFECHAS();
    GTMP = GRAIZ + "tmp\\";
    GCOMUN = GRAIZ + "Comun\\";
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    GINFO = CLINFO();
    INIRED();
    fixDataSettings();
    GVIDEO = std::make_unique<DATOSVIDEO>(GCOMUN + "Video");
    GPARGEN = std::make_unique<RPARGEN>();
    GPARGEN->LEER();
    // The century setting comes from the general parameters, so it can only follow their LEER.
    rt::settings().century = GPARGEN->SIGLO;
    GPARAMETROS = std::make_unique<RPARAMETROS>();
    ABREEMPRESA(company);
    INIGSPLANTILLAS();
}

void START(const std::filesystem::path& programFolder, gui::DialogService* dialogs) {
    const uint32_t company = companyNumberFromCommandLine();
    if (company == 0) return;

    // The program lives in the installation's bin folder: the root is that folder less "bin\".
    std::string folder = os::toWindows(programFolder);
    if (!folder.ends_with("\\")) folder += "\\";
    // "C:\APP\bin\" has 11 characters and keeps its first 7, "C:\APP\". A folder shorter than 4
    // characters gives an empty root.
    openInstallation(folder.substr(0, folder.size() >= 4 ? folder.size() - 4 : 0),
                     static_cast<uint16_t>(company & 0xFFFF), dialogs);
    {
        // The inner block destroys the dialog before the servers are closed.
        VVEVUDOREVOZEZORA dialog(nullptr);
        dialog.exec();
    }
    data::GSERVIDORES->CERRAR();
}

}  // namespace startup
