#pragma once
// VIMAGEN: a modeless window showing one picture file, at its natural size until the user
// resizes it, then across the window's width with its proportions kept. After it closes the
// caller reads SICERRADA and APOS.
#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <optional>
#include <string>

#include "startup/window_position.h"

namespace dialogs {

// A window showing one picture file, scaled to the window's width once resized.
class VIMAGEN : public QDialog {
  public:
    // Builds the window over oOwner and loads cFile; a file that is no readable picture is
    // reported over the owner and leaves the window empty. The caller shows it.
    VIMAGEN(QWidget* oOwner, const std::string& cFile);

    // The file's bytes and its picture; nothing when it cannot be read whole or decoded.
    struct LoadedFile {
        QByteArray bytes;
        QImage picture;
    };
    static std::optional<LoadedFile> ZDIBLEEPTR(const std::string& cFile);

    bool LBITMAP = false;
    bool LSTRETCH = false;
    bool SICERRADA = false;
    int CX = 0;
    int CY = 0;
    startup::WindowPosition APOS;
    const QImage& picture() const { return picture_; }

    // The standard close command.
    void FILECLOSE() { close(); }
    void done(int r) override;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void CLOSE();

    QByteArray PDIB;
    QImage picture_;
    bool adjusting_ = false;
    bool measured_ = false;
};

}  // namespace dialogs
