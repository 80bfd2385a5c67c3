/*
 * Shows one picture file in its own resizable window, read and decoded during construction. The
 * window starts at the picture's size and draws it unscaled; once it is resized, its width sets
 * the scale and its height follows through imageFit. adjusting_ marks the sizes the code sets
 * itself, so that resizeEvent does not answer them. CLOSE releases the picture once, whichever way
 * the window ends.
 */
#include "dialogs/widgets/image_fit.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QImageReader>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/messages.h"
#include "common/texts.h"
#include "dialogs/image_fit.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "startup/widgets/window_position.h"
#include "windows/widgets/list.h"

namespace dialogs {

VIMAGEN::VIMAGEN(QWidget* oOwner, const std::string& cFile) : QDialog(oOwner) {
    setModal(false);
    gui::DialogResource r;
    r.name = "VIMAGEN";
    r.x = 41;
    r.y = 23;
    r.width = 168;
    r.height = 145;
    r.font = {"MS Shell Dlg", 8};
    gui::buildDialog(this, r);
    // A sizing border: the resource's size is only the first one.
    setMinimumSize(1, 1);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString());
    setWindowIcon(windows::IJDD());
    std::optional<LoadedFile> file = ZDIBLEEPTR(cFile);
    if (!file) {
        MUESTRAERROR(oOwner, common::texts::VARIOS("IMAGEN_ED_ERROR"));
    } else {
        PDIB = std::move(file->bytes);
        picture_ = std::move(file->picture);
        LBITMAP = true;
        adjusting_ = true;
        resize(picture_.size());
        adjusting_ = false;
    }
    setWindowTitle(gui::toQt(common::texts::VARIOS("IMAGEN_ED_TITULO")));
}

std::optional<VIMAGEN::LoadedFile> VIMAGEN::ZDIBLEEPTR(const std::string& cFile) {
    std::ifstream in(os::resolve(cFile), std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    // The stream was opened at its end, so tellg gives the size. A failed tellg gives -1, and this
    // test turns it away along with an empty file.
    if (size <= 0) return std::nullopt;
    in.seekg(0);
    LoadedFile loaded;
    loaded.bytes.resize(static_cast<qsizetype>(size));
    if (!in.read(loaded.bytes.data(), size) || in.gcount() != size) return std::nullopt;
    QBuffer buffer(&loaded.bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader refuses pictures above its allocation limit, so a huge header cannot exhaust
    // memory; a truncated or foreign file reads as no picture.
    QImageReader reader(&buffer);
    // Formats without a signature (TGA) are known by the file's extension.
    const std::filesystem::path name(os::resolve(cFile));
    // The dot is dropped and the case lowered, so .TGA becomes tga. Without an extension the
    // reader decides by content alone.
    if (name.has_extension())
        reader.setFormat(QByteArray::fromStdString(name.extension().string().substr(1)).toLower());
    // A stored rotation is applied while reading, so the size the window takes is that of the
    // upright picture.
    reader.setAutoTransform(true);
    if (!reader.read(&loaded.picture) || loaded.picture.isNull()) return std::nullopt;
    return loaded;
}

void VIMAGEN::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (measured_) return;
    measured_ = true;
    // The frame's extra width and height are measured once, after the first show, when the window
    // has its frame.
    CX = frameGeometry().width() - width();
    CY = frameGeometry().height() - height();
}

void VIMAGEN::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (adjusting_ || !LBITMAP || !isVisible()) return;
    // An event that reports the picture's own size keeps the unscaled drawing. After the first
    // real change LSTRETCH stays set, even if the window returns to that size.
    if (!LSTRETCH && size() == picture_.size()) return;
    LSTRETCH = true;
    const ImageFit fit = imageFit(picture_.width(), picture_.height(), width());
    if (fit.height != height()) {
        adjusting_ = true;
        resize(width(), fit.height);
        adjusting_ = false;
    }
    update();
}

void VIMAGEN::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    if (!LBITMAP) return;
    QPainter painter(this);
    if (!LSTRETCH) {
        painter.drawImage(0, 0, picture_);
        return;
    }
    const ImageFit fit = imageFit(picture_.width(), picture_.height(), width());
    painter.scale(fit.factor, fit.factor);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(0, 0, picture_);
}

// Reached from both closeEvent and done, so SICERRADA lets only the first call act. The position
// is taken while the window still has its final place.
void VIMAGEN::CLOSE() {
    if (SICERRADA) return;
    APOS = MIRAPOSWINDOW(this);
    picture_ = QImage();
    PDIB.clear();
    LBITMAP = false;
    SICERRADA = true;
}

void VIMAGEN::closeEvent(QCloseEvent* e) {
    CLOSE();
    QDialog::closeEvent(e);
}

// Esc ends a dialog through reject and done, so the release is made here as well as in closeEvent.
void VIMAGEN::done(int r) {
    CLOSE();
    QDialog::done(r);
}

}  // namespace dialogs
