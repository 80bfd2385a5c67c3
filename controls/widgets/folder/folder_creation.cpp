/*
 * Lets the person pick a folder, and create one while picking. NUVFOLDERDIALOG::SHOW() asks
 * through the dialog service and keeps the answer in Windows form, while runFolderChooser() runs
 * the Qt window and returns a native path; in both an empty string means cancelled. The window's
 * extra button opens DLGNEWFOLDER for a name, creates the folder under the selected one and
 * selects it. Paths change form at these borders: native for Qt, Windows for createSubfolder() and
 * the stored result.
 */
#include "controls/widgets/folder/folder_creation.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "controls/folder/folder_creation.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "startup/widgets/window_translation.h"

namespace controls {

DLGNEWFOLDER::DLGNEWFOLDER(QWidget* owner) : QDialog(owner) {
    setModal(true);
    gui::DialogResource r;
    r.name = "DLGNEWFOLDER";
    r.caption = "Nueva carpeta";
    r.width = 181;
    r.height = 52;
    r.font = {"MS Shell Dlg", 8};
    // Controls and dialog share one unit: the edit runs from 7 to 174, leaving 7 on each side of
    // the 181, and Cancelar ends at 124 + 50 = 174 under its right edge.
    r.controls = {
        {103, gui::ControlKind::FixedText, "FTTEXT", "Nombre de la carpeta :", 7, 6, 167, 8, 0,
         std::nullopt, std::nullopt, std::nullopt},
        {100, gui::ControlKind::Edit, "SLENEWFOLDER", "", 7, 16, 167, 12, gui::kTabStop,
         std::nullopt, std::nullopt, std::nullopt},
        {101, gui::ControlKind::PushButton, "PBOK", "Aceptar", 70, 34, 50, 14,
         gui::kTabStop | gui::kDefault, std::nullopt, std::nullopt, std::nullopt},
        {102, gui::ControlKind::PushButton, "PBCANCEL", "Cancelar", 124, 34, 50, 14, gui::kTabStop,
         std::nullopt, std::nullopt, std::nullopt},
    };
    auto controls = gui::buildDialog(this, r);
    // The casts are unchecked, so a name or kind changed in the table above must be changed here
    // too.
    SLENEWFOLDER = static_cast<QLineEdit*>(controls["SLENEWFOLDER"]);
    SLENEWFOLDER->setMaxLength(255);
    PBOK = static_cast<QPushButton*>(controls["PBOK"]);
    PBCANCEL = static_cast<QPushButton*>(controls["PBCANCEL"]);
    FTTEXT = static_cast<QLabel*>(controls["FTTEXT"]);
    if (owner) setWindowIcon(owner->windowIcon());
    connect(PBOK, &QPushButton::clicked, this, [this] {
        // The name is stored before accept() ends exec(), and only on this path. It is not checked
        // here; NUEVACARPETA() shows the error createSubfolder() returns.
        name_ = gui::fromQt(SLENEWFOLDER->text());
        accept();
    });
    connect(PBCANCEL, &QPushButton::clicked, this, &QDialog::reject);
    startup::W(this);
}

FolderChooserWindow::FolderChooserWindow(QWidget* owner, std::string_view title,
                                         std::string_view nativeStart)
    : QFileDialog(owner) {
    setObjectName("NUVFOLDERDIALOG");
    // Qt's own dialog is required: the system's has no grid layout that could take the extra
    // button.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    if (!title.empty()) setWindowTitle(gui::toQt(title));
    if (!nativeStart.empty()) {
        const QString start = gui::nativeToQt(nativeStart);
        const QFileInfo info(start);
        // The start folder is shown selected inside its parent: "/data/docs" lists "/data" with
        // "docs" chosen.
        setDirectory(info.absolutePath());
        selectFile(info.fileName());
    }
    newFolder_ = new QPushButton(QStringLiteral("Nueva carpeta"), this);
    newFolder_->setObjectName("NUEVACARPETA");
    newFolder_->setFixedSize(95, 23);
    // rowCount() is one past the last row, so the button gets a new row at the bottom: rows 0 to 3
    // put it in row 4.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(newFolder_, grid->rowCount(), 0, Qt::AlignLeft);
    connect(newFolder_, &QPushButton::clicked, this, [this] { NUEVACARPETA(); });
}

QString FolderChooserWindow::selectedFolder() const {
    const QStringList files = selectedFiles();
    // With nothing selected, the folder being listed is the answer.
    return files.isEmpty() ? directory().absolutePath() : files.first();
}

void FolderChooserWindow::NUEVACARPETA() {
    DLGNEWFOLDER ask(this);
    CENTERWINDOW(&ask, this);
    if (ask.exec() == QDialog::Accepted) {
        // Read after the name dialog closes, and kept in native form because setDirectory() needs
        // it again below.
        const QString parentNative = selectedFolder();
        const std::string parent = os::toWindows(gui::nativeFromQt(parentNative));
        const FolderCreation made = createSubfolder(parent, ask.FOLDERNAME());
        if (!made.created) {
            gui::dialogs().messageBox(this, gui::BoxKind::Error, "Nueva carpeta", made.error);
        } else {
            // The new folder, selected at the same place.
            setDirectory(parentNative);
            // A bare name is enough, since setDirectory() has just moved to the folder that holds
            // it.
            selectFile(gui::toQt(ask.FOLDERNAME()));
        }
    }
    // Focus returns to the button whether the folder was made, failed or was cancelled.
    newFolder_->setFocus();
}

std::string runFolderChooser(QWidget* owner, std::string_view title, std::string_view start,
                             const QIcon* icon) {
    FolderChooserWindow window(owner, title, start);
    if (icon) window.setWindowIcon(*icon);
    if (window.exec() != QDialog::Accepted) return {};
    return gui::nativeFromQt(window.selectedFolder());
}

NUVFOLDERDIALOG::NUVFOLDERDIALOG(QWidget* owner, std::string prompt, std::string startFolder,
                                 int flags)
    : owner_(owner),
      prompt_(std::move(prompt)),
      startFolder_(std::move(startFolder)),
      flags_(flags) {}

bool NUVFOLDERDIALOG::SHOW() {
    // The last folder chosen wins over the one given at construction, so a repeated SHOW() goes on
    // from there.
    const std::string& start = lastPath_.empty() ? startFolder_ : lastPath_;
    // An empty start stays empty and is not resolved into a path.
    const std::string native = start.empty() ? std::string() : os::resolve(start).string();
    const std::string title = caption_.empty() ? prompt_ : caption_;
    const std::string chosen = gui::dialogs().chooseFolderWithIcon(
        owner_, title, native, icon_.isNull() ? nullptr : &icon_);
    if (chosen.empty()) {
        // Cancelling clears the result but keeps lastPath_, so the next SHOW() still opens at the
        // last choice.
        result_.clear();
        return false;
    }
    result_ = os::toWindows(chosen);
    lastPath_ = result_;
    return true;
}

bool CENTERWINDOW(QWidget* hWnd, QWidget* hWndRef) {
    if (!hWnd) return false;
    ScreenRect ref;
    if (hWndRef) {
        // The frame is measured, title bar included, since move() also places a window by its
        // frame.
        const QRect g = hWndRef->frameGeometry();
        ref = {g.x(), g.y(), g.width(), g.height()};
    } else if (const QScreen* screen = QApplication::primaryScreen()) {
        // Without a reference window the primary screen serves, less the space taken by taskbars.
        const QRect g = screen->availableGeometry();
        ref = {g.x(), g.y(), g.width(), g.height()};
    }
    const QRect own = hWnd->frameGeometry();
    const ScreenRect at = centredOn({own.x(), own.y(), own.width(), own.height()}, ref);
    hWnd->move(at.left, at.top);
    return true;
}

}  // namespace controls
