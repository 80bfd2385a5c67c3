#pragma once
// The suite's folder chooser: the window system's folder dialog (non-native, folders only) with
// a caption, an icon, a start on the folder chosen last, and a "Nueva carpeta" button that
// creates a folder under the selected one and shows it selected. Choosing goes through the
// dialog service, so tests script the answer.
#include <QDialog>
#include <QFileDialog>
#include <QIcon>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace controls {

// Asks the name of a new folder.
class DLGNEWFOLDER : public QDialog {
  public:
    explicit DLGNEWFOLDER(QWidget* owner);
    // The name typed when accepted (CP1252).
    const std::string& FOLDERNAME() const { return name_; }
    QLineEdit* SLENEWFOLDER;
    QPushButton* PBOK;
    QPushButton* PBCANCEL;
    QLabel* FTTEXT;

  private:
    std::string name_;
};

// The chooser window that the program's dialog service shows for every folder choice.
class FolderChooserWindow : public QFileDialog {
  public:
    FolderChooserWindow(QWidget* owner, std::string_view title, std::string_view nativeStart);
    QPushButton* newFolderButton() const { return newFolder_; }
    // Runs the "Nueva carpeta" button: asks the name, creates the folder under the selected one
    // and selects it; a refused name or a failure is shown in an error box.
    void NUEVACARPETA();
    // The folder selected now (native).
    QString selectedFolder() const;

  private:
    QPushButton* newFolder_;
};

// Shows FolderChooserWindow modally with the icon (nullptr: none of its own); the chosen native
// folder, "" when cancelled.
std::string runFolderChooser(QWidget* owner, std::string_view title, std::string_view start,
                             const QIcon* icon);

// The folder chooser: pick a folder, or make a new one under the selected folder.
class NUVFOLDERDIALOG {
  public:
    // Owner, prompt, start folder (Windows form) and browse flags, as the platform's folder
    // dialog takes them.
    NUVFOLDERDIALOG(QWidget* owner, std::string prompt, std::string startFolder, int flags = 0);

    const std::string& CAPTION() const { return caption_; }
    void CAPTION(std::string caption) { caption_ = std::move(caption); }
    const QIcon& ICON() const { return icon_; }
    void ICON(QIcon icon) { icon_ = std::move(icon); }
    const std::string& __LASTPATH() const { return lastPath_; }
    void __LASTPATH(std::string path) { lastPath_ = std::move(path); }

    // True when a folder was chosen; RESULT() is then its path in the suite's Windows form.
    bool SHOW();
    const std::string& RESULT() const { return result_; }

  private:
    QWidget* owner_;
    std::string prompt_, startFolder_, caption_, lastPath_, result_;
    int flags_;
    QIcon icon_;
};

// Centres hWnd on hWndRef, or on the screen's work area when hWndRef is null.
bool CENTERWINDOW(QWidget* hWnd, QWidget* hWndRef);

}  // namespace controls
