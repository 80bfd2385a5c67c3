#include "startup/widgets/start.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "common/command_line.h"
#include "common/dates.h"
#include "common/engine_failure.h"
#include "common/files.h"
#include "common/info_bag.h"
#include "common/messages.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/command_keys.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/clll.h"
#include "startup/network.h"
#include "startup/numbering.h"
#include "startup/parametros.h"
#include "startup/pargen.h"
#include "startup/video.h"
#include "startup/widgets/customer_import.h"
#include "startup/widgets/services.h"
#include "startup/widgets/window_translation.h"

namespace startup {

std::unique_ptr<CLLL> GLLL;

namespace {

const common::ResetRegistration resetLll([] { GLLL.reset(); });

void fixDataSettings() {
    rt::Settings& s = rt::settings();
    s.deleted = true;
    s.exclusive = true;
    s.ansi = true;
    s.epoch = 1950;
    s.dateFormat = rt::DateFormat::British;
    s.errorLog = true;
}

// Texts Qt 6 renamed or added after its Spanish catalogue was made: the kinds of the file
// chooser's entries ("Folder", "Drive"), now asked for under the icon provider's name, and the
// print dialog's double-sided printing and page list.
class RenamedQtTexts : public QTranslator {
  public:
    RenamedQtTexts(const QTranslator& qt, QObject* parent) : QTranslator(parent), qt_(qt) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0)
            return qt_.translate("QFileDialog", sourceText, disambiguation, n);
        if (qstrcmp(context, "QPrintSettingsOutput") != 0) return QString();
        struct Text {
            const char* now;
            const char* before;  // the same text as the catalogue knows it
            const char* spanish;
        };
        static constexpr Text kPrintTexts[] = {
            {"Double Sided Printing", "Duplex Printing", nullptr},
            {"Off", "None", nullptr},
            {"Long side binding", "Long side", nullptr},
            {"Short side binding", "Short side", nullptr},
            {"Pages", nullptr, "Páginas"},
            {"Specify pages or ranges separated by commas. Ranges are specified by two numbers "
             "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
             nullptr,
             "Páginas o intervalos separados por comas; un intervalo son dos números "
             "separados por un guion. Por ejemplo, 3,5-7,9 imprime las páginas 3, 5, 6, 7 y "
             "9."},
        };
        for (const Text& t : kPrintTexts) {
            if (qstrcmp(sourceText, t.now) != 0) continue;
            if (t.spanish) return QString::fromUtf8(t.spanish);
            return qt_.translate(context, t.before, disambiguation, n);
        }
        return QString();
    }

  private:
    const QTranslator& qt_;
};

// Qt's own texts (the buttons of the boxes, the file dialog) in the program's language, and
// its dates and numbers in the program's form.
void installQtTranslations() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    // The QApplication gave the C library the environment's numbers; the suite's own number
    // routines read and write them with a point.
    std::setlocale(LC_NUMERIC, "C");
    static QTranslator* translator = nullptr;
    if (translator != nullptr || QCoreApplication::instance() == nullptr) return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Spanish, QLocale::Spain), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        QCoreApplication::installTranslator(new RenamedQtTexts(*translator, translator));
    }
}

}  // namespace

uint32_t companyNumberFromCommandLine() {
    const double n = rt::val(LEECOMANDO(1));
    return n >= 1 && n <= 4294967295.0 ? static_cast<uint32_t>(n) : 0;
}

std::string companyFolder(uint32_t nEmpresa) {
    return GRAIZ + "QUB" + rt::padL(std::to_string(nEmpresa), 3, '0') + "\\";
}

std::optional<std::string> companyRefusal(uint32_t nEmpresa) {
    const std::string folder = companyFolder(nEmpresa);
    std::error_code ec;
    if (nEmpresa <= 0xFFFF && std::filesystem::is_directory(os::resolve(folder), ec)) {
        // The tables are opened only as the installation's own files, never through a link: a
        // folder that is or holds one is refused here, naming it, before a table fails to open.
        if (std::string foreign = common::foreignFolderText(folder); !foreign.empty())
            return foreign;
        return std::nullopt;
    }
    return "La empresa " + std::to_string(nEmpresa) + " no existe: no se encuentra la carpeta " +
           os::displayPath(folder) + ".";
}

void ABREEMPRESA(uint16_t nEmpresa) {
    GPARAMETROS->NUMEMPRESA = nEmpresa;
    GPARAMETROS->PATH = companyFolder(nEmpresa);
    data::setCompanyPath(GPARAMETROS->PATH);
    GPARAMETROS->LEER();
}

bool openInstallation(const std::string& root, uint32_t company, gui::DialogService* dialogs) {
    installQtTranslations();
    gui::installCommandKeys();
    GRAIZ = root;
    GLLL = std::make_unique<CLLL>(GRAIZ + "bin\\");
    common::installTranslator(GLLL.get());
    gui::setErrorWording(common::engineFailureText);
    setWindowTexts(GLLL.get());
    installServices(dialogs);
    _TFECHAS();
    GTMP = GRAIZ + "tmp\\";
    GCOMUN = GRAIZ + "Comun\\";
    // A number that names no company folder opens nothing: the registry would otherwise fill a
    // folder of its own with model tables, a company no company list knows.
    if (const std::optional<std::string> refusal = companyRefusal(company)) {
        MUESTRAERROR(nullptr, *refusal);
        return false;
    }
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    GINFO = CLINFO();
    INIRED();
    fixDataSettings();
    GVIDEO = std::make_unique<DATOSVIDEO>(GCOMUN + "Video");
    GPARGEN = std::make_unique<RPARGEN>();
    GPARGEN->LEER();
    rt::settings().century = GPARGEN->SIGLO;
    GPARAMETROS = std::make_unique<RPARAMETROS>();
    ABREEMPRESA(static_cast<uint16_t>(company));
    INIGSPLANTILLAS();
    return true;
}

bool START(const std::filesystem::path& programFolder, gui::DialogService* dialogs) {
    const uint32_t company = companyNumberFromCommandLine();
    if (company == 0) return false;

    // The program lives in the installation's bin folder: the root is that folder less "bin\".
    std::string folder = os::toWindows(programFolder);
    if (!folder.ends_with("\\")) folder += "\\";
    if (!openInstallation(folder.substr(0, folder.size() >= 4 ? folder.size() - 4 : 0), company,
                          dialogs))
        return false;
    {
        VVEVUDOREVOZEZORA dialog(nullptr);
        dialog.exec();
    }
    data::GSERVIDORES->CERRAR();
    return true;
}

}  // namespace startup
