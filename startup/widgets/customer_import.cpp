/*
 * Lets the user choose a contact file and import its contacts as customers. The constructor builds
 * the controls and then POSTINIT looks up the remembered file; both that path and a newly chosen
 * one go through PONFICHERO, which stores the path and enables the import button. The import
 * therefore cannot be pressed until a file has been accepted. A failed import keeps the dialog
 * open with its file, while a successful one reports the result and ends the dialog.
 */
#include "startup/widgets/customer_import.h"

#include <QPushButton>
#include <QStyle>
#include <filesystem>

#include "common/arrays.h"
#include "common/widgets/file_dialogs.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "startup/customer_import.h"
#include "startup/parametros.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/wait_progress.h"

namespace startup {

namespace {

constexpr std::string_view kParameter = "GOLDMINECLIENTES";

const gui::DialogResource& dialogResource() {
    static const gui::FontSpec buttons{.face = "Microsoft Sans Serif", .points = 8, .bold = true};
    static const gui::DialogResource resource{
        .name = "VVEVUDOREVOZEZORA",
        .caption = "Clientes GoldMine",
        .x = 9,
        .y = 24,
        .width = 349,
        .height = 123,
        .backColor = gui::rgb(115, 115, 115),
        .controls = {
            {.id = 100,
             .kind = gui::ControlKind::PushButton,
             .name = "IMPORTARCLIENTES",
             .caption = "IMPORTAR ",
             .x = 12,
             .y = 89,
             .width = 321,
             .height = 13,
             .style = gui::kFlat | gui::kTabStop,
             .font = buttons},
            {.id = 101,
             .kind = gui::ControlKind::PushButton,
             .name = "FICHIMPORTAR",
             .caption = "Fichero en Goldmine con los datos de clientes",
             .x = 12,
             .y = 44,
             .width = 321,
             .height = 12,
             .style = gui::kFlat | gui::kTabStop,
             .font = buttons},
            {.id = 102,
             .kind = gui::ControlKind::FixedText,
             .name = "FIXEDTEXT1",
             .caption = "Fichero de importaci\xF3n ",
             .x = 12,
             .y = 30,
             .width = 321,
             .height = 12,
             .style = gui::kCentred,
             .font = gui::FontSpec{.face = "Microsoft Sans Serif", .points = 10, .bold = true},
             .textColor = gui::predefinedColor(7),
             .backColor = gui::rgb(60, 60, 60)},
        }};
    return resource;
}

// The error_code overload makes a failed lookup count as "not there" instead of throwing. A folder
// also gives false, since only a regular file will do.
bool fileExists(const std::string& windowsPath) {
    std::error_code ec;
    return !windowsPath.empty() && std::filesystem::is_regular_file(os::resolve(windowsPath), ec);
}

}  // namespace

VVEVUDOREVOZEZORA::VVEVUDOREVOZEZORA(QWidget* owner) : QDialog(owner) {
    setModal(true);
    auto controls = gui::buildDialog(this, dialogResource());
    // at() throws when the resource has no control of that name, so the names here must match
    // those in dialogResource().
    import_ = static_cast<QPushButton*>(controls.at("IMPORTARCLIENTES"));
    file_ = static_cast<QPushButton*>(controls.at("FICHIMPORTAR"));
    connect(import_, &QPushButton::clicked, this,
            [this] { gui::guard(this, [this] { IMPORTARCLIENTES(); }); });
    connect(file_, &QPushButton::clicked, this,
            [this] { gui::guard(this, [this] { FICHIMPORTAR(); }); });
    // Comes last because it uses both button pointers, which are null until the lines above have
    // set them.
    POSTINIT();
}

// Without company parameters the path is empty, which counts as no file. A remembered file is
// checked only for existence here; contactFileRefusal runs when a file is chosen.
void VVEVUDOREVOZEZORA::POSTINIT() {
    const std::string remembered = GPARAMETROS ? GPARAMETROS->VALORCOMANDO(kParameter) : "";
    if (fileExists(remembered)) {
        PONFICHERO(remembered);
    } else {
        import_->setEnabled(false);
    }
}

void VVEVUDOREVOZEZORA::FICHIMPORTAR() {
    const std::string chosen = CPIDEFICHERODBF(this, "Fichero a importar");
    // An empty or missing path leaves the current file and the button's state untouched.
    if (!fileExists(chosen)) return;
    // Not a contact file: said at once, and neither taken nor remembered, so no later start
    // meets it.
    if (const std::string refusal = contactFileRefusal(chosen); !refusal.empty()) {
        MUESTRAERROR(this, refusal);
        return;
    }
    // The file is taken for this dialog even when there are no company parameters to remember it
    // in.
    PONFICHERO(chosen);
    if (GPARAMETROS) {
        GPARAMETROS->ESCRIBIRCOMANDO(kParameter, chosen);
        GPARAMETROS->GRABAR();
    }
}

void VVEVUDOREVOZEZORA::PONFICHERO(const std::string& cFile) {
    CFICHERO = cFile;
    // The caption shows where the file is in this system's own path form; a path too long for
    // the button loses its middle, so the file's name stays in sight.
    const QString path = QString::fromStdString(os::toNative(cFile).string());
    // The text may use the contents width less the style's margin on both sides: 600 pixels with a
    // margin of 6 leave 588. The path is shortened for the width at this moment and is not fitted
    // again if the button is resized.
    const int room =
        file_->contentsRect().width() - 2 * file_->style()->pixelMetric(QStyle::PM_ButtonMargin);
    file_->setText(file_->fontMetrics().elidedText(path, Qt::ElideMiddle, room));
    import_->setEnabled(true);
}

void VVEVUDOREVOZEZORA::IMPORTARCLIENTES() {
    // Needs data::GSERVIDORES to exist; openInstallation makes it before START shows this dialog.
    // The call returns only when the import has ended, so the lines below see its final result.
    const ImportResult result = importCustomers(CFICHERO, *data::GSERVIDORES, GDIGITOSCUENTA);
    // The import closed its wait window whatever happened; the dialog answers again.
    setEnabled(true);
    if (!result.done) {
        MUESTRAERROR(this, result.error);
        // Not on the import button, where Enter would run the import again at once.
        file_->setFocus();
        return;
    }
    // The closing message is shown over the dialog, which ends only afterwards.
    MENSAJE(this, closingMessage(result));
    accept();
}

}  // namespace startup
