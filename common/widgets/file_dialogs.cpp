/*
 * Asks the user for a file name, with variants for data files, pictures and a remembered folder.
 * The variants all go through CPIDEFICHERO, which keeps the owner window disabled while MDGETFILE
 * runs. An empty result means that no file was chosen or, for pictures, that the chosen one could
 * not be read.
 */
#include "common/widgets/file_dialogs.h"

#include <QImageReader>
#include <QWidget>

#include "common/file_names.h"
#include "common/services.h"
#include "common/texts.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"

namespace texts = common::texts;

namespace {

// Disables the owner for the life of the guard, whatever way the dialog ends.
class DisabledWhile {
  public:
    explicit DisabledWhile(QWidget* owner) : owner_(owner) {
        if (owner_) owner_->setEnabled(false);
    }
    ~DisabledWhile() {
        if (owner_) owner_->setEnabled(true);
    }
    // A copy would enable the owner when it died, while the original guard was still in force.
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

  private:
    // Not owned, may be null; the window must outlive the guard.
    QWidget* owner_;
};

}  // namespace

std::string CPIDEFICHERO(QWidget* oWindow, std::string_view cTitle, std::string_view cDir,
                         const std::vector<gui::FileFilter>& aFilters, std::string_view cFile,
                         bool lSave) {
    // It has to be a named local: an unnamed temporary would end with its own statement and enable
    // the owner before the dialog opened.
    DisabledWhile disabled(oWindow);
    return MDGETFILE(lSave, oWindow, cTitle, cDir, cFile, aFilters);
}

std::string CPIDEFICHERODBF(QWidget* oWindow, std::string_view cTitle, std::string_view cDir,
                            std::string_view cFile, bool lSave) {
    return CPIDEFICHERO(oWindow, cTitle, cDir, {{texts::FICHEROS("DE_DATOS"), "*.dbf"}}, cFile,
                        lSave);
}

std::string CPIDEFICHERODIR(QWidget* oOwner, std::string_view cTitle, std::string_view cKey,
                            const std::vector<gui::FileFilter>& aFilters, std::string_view cFile,
                            bool lSave) {
    common::GeneralParameters* parameters = common::generalParameters();
    std::string folder = parameters ? parameters->VALORCOMANDO(cKey) : std::string();
    // Nothing remembered yet: the chooser starts in the person's documents.
    std::string chosen = CPIDEFICHERO(oOwner, cTitle, folder, aFilters, cFile, lSave);
    // A cancelled dialog leaves the remembered folder as it was.
    if (!chosen.empty() && parameters) {
        // Only the folder part is kept, as the starting point for the next call with the same key.
        parameters->ESCRIBIRCOMANDO(cKey, FILEPATH(chosen));
        parameters->GRABAR();
    }
    return chosen;
}

std::string CPIDEIMAGEN(QWidget* oOwner, std::string_view cTitle, std::string_view cDir) {
    const std::vector<gui::FileFilter> filters = {
        {texts::FICHEROS("DE_IMAGEN"), "*.bmp;*.jpg;*.pcx;*.tga;*.tif;*.png;*.pct;*.dib"},
        {"BMP - OS/2 or Windows Bitmap", "*.bmp"},
        {"JPG - JPEG - JFIF Compliant", "*.jpg"},
        {"PCX - Zsoft Paintbrush", "*.pcx"},
        {"TGA - Truevision Targa", "*.tga"},
        {"TIF - Tagged Image File Format", "*.tif"},
        {"PNG - Portable Network Graphics", "*.png"},
        {"PCT - Macintosh PICT", "*.pct"},
        {"DIB - OS/2 or Windows DIB", "*.dib"},
    };
    std::string chosen = CPIDEFICHERO(oOwner, cTitle, cDir, filters, "", false);
    // A cancel returns here, so it does not bring up the unreadable-picture message.
    if (chosen.empty()) return chosen;
    QImageReader reader(QString::fromStdString(os::resolve(chosen).string()));
    // Decodes the whole picture instead of relying on its extension, so damaged files and formats
    // this Qt installation has no reader for are both refused. By now CPIDEFICHERO has enabled the
    // owner again, and the message can use it as parent.
    if (reader.read().isNull()) {
        gui::dialogs().messageBox(oOwner, gui::BoxKind::Error, "Error",
                                  texts::FICHEROS("NO_SE_ABRE"));
        return {};
    }
    return chosen;
}
