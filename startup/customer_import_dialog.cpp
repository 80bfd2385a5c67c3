/*
 * Modal dialog that lets the user choose a contact file and import its customers. A path comes
 * either from the stored parameter, read at construction, or from the file picker; both routes
 * check that the file exists and then go through PONFICHERO, which keeps it in CFICHERO and
 * enables the import button. The button stays disabled until then, so the import starts from a
 * path that has passed that check.
 */
#include "startup/customer_import_dialog.h"

#include <QPushButton>
#include <filesystem>

#include "common/file_dialogs.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/resource.h"
#include "platform/gui/text.h"
#include "platform/os/paths.h"
#include "startup/customer_import.h"
#include "startup/message_boxes.h"
#include "startup/parametros.h"
#include "startup/wait_window.h"

namespace startup {

namespace {

constexpr std::string_view kParameter = "GOLDMINECLIENTES";

// Built once, on the first call, and shared afterwards. The constructor finds the two buttons by
// the control names given here, so a renamed control must be renamed there too.
const gui::DialogResource& dialogResource() {
    static const gui::DialogResource resource = [] {
        const gui::FontSpec buttons{"Microsoft Sans Serif", 8, true};
        gui::DialogResource r;
        r.name = "VVEVUDOREVOZEZORA";
        r.caption = "Clientes GoldMine";
        r.x = 9, r.y = 24, r.width = 349, r.height = 123;
        r.backColor = gui::rgb(115, 115, 115);
        r.controls = {
            {100,
             gui::ControlKind::PushButton,
             "IMPORTARCLIENTES",
             "IMPORTAR ",
             12,
             89,
             321,
             13,
             gui::kFlat | gui::kTabStop,
             buttons,
             {},
             {}},
            {101,
             gui::ControlKind::PushButton,
             "FICHIMPORTAR",
             "Fichero en Goldmine con los datos de clientes",
             12,
             44,
             321,
             12,
             gui::kFlat | gui::kTabStop,
             buttons,
             {},
             {}},
            {102, gui::ControlKind::FixedText, "FIXEDTEXT1", "Fichero de importaci\xF3n ", 12, 30,
             321, 12, gui::kCentred, gui::FontSpec{"Microsoft Sans Serif", 10, true},
             gui::predefinedColor(7), gui::rgb(60, 60, 60)},
        };
        return r;
    }();
    return resource;
}

// An empty path is false before it is resolved. The error_code overload makes a failed file query
// count as false instead of throwing, and a directory is false as well.
bool fileExists(const std::string& windowsPath) {
    std::error_code ec;
    return !windowsPath.empty() && std::filesystem::is_regular_file(os::resolve(windowsPath), ec);
}

}  // namespace

VVEVUDOREVOZEZORA::VVEVUDOREVOZEZORA(QWidget* owner) : QDialog(owner) {
    setModal(true);
    auto controls = gui::buildDialog(this, dialogResource());
    import_ = static_cast<QPushButton*>(controls.at("IMPORTARCLIENTES"));
    file_ = static_cast<QPushButton*>(controls.at("FICHIMPORTAR"));
    // Exceptions must not escape a Qt slot, so both handlers run inside gui::guard.
    connect(import_, &QPushButton::clicked, this,
            [this] { gui::guard(this, [this] { IMPORTARCLIENTES(); }); });
    connect(file_, &QPushButton::clicked, this,
            [this] { gui::guard(this, [this] { FICHIMPORTAR(); }); });
    // Must come last: it uses import_ and file_, which are set above.
    POSTINIT();
}

void VVEVUDOREVOZEZORA::POSTINIT() {
    // Without GPARAMETROS the path is empty, which fileExists rejects, so the dialog opens with
    // importing disabled.
    const std::string remembered = GPARAMETROS ? GPARAMETROS->VALORCOMANDO(kParameter) : "";
    if (fileExists(remembered)) {
        PONFICHERO(remembered);
    } else {
        import_->setEnabled(false);
    }
}

void VVEVUDOREVOZEZORA::FICHIMPORTAR() {
    const std::string chosen = CPIDEFICHERODBF(this, "Fichero a importar");
    // A rejected choice leaves the current file, caption and stored parameter as they were.
    if (!fileExists(chosen)) return;
    PONFICHERO(chosen);
    // Stored at the moment of choosing, so the path is remembered even if the import is never run.
    if (GPARAMETROS) {
        GPARAMETROS->ESCRIBIRCOMANDO(kParameter, chosen);
        GPARAMETROS->GRABAR();
    }
}

void VVEVUDOREVOZEZORA::PONFICHERO(const std::string& cFile) {
    CFICHERO = cFile;
    // The caption shows where the file is in this system's own path form.
    file_->setText(QString::fromStdString(os::toNative(cFile).string()));
    import_->setEnabled(true);
}

void VVEVUDOREVOZEZORA::IMPORTARCLIENTES() {
    const ImportResult result = importCustomers(CFICHERO);
    if (!result.done) {
        // Nothing was written: the user can pick another file.
        MUESTRAERROR(this, result.error);
        return;
    }
    MENSAJE(this, "Se han importado : " + std::to_string(result.imported) + " clientes");
    accept();
}

}  // namespace startup
