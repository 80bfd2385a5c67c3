#pragma once
// The framework's toolbar: flat, 16 x 16 pictures cut from one picture strip, caption beside the
// picture, and the list of the buttons it was given (ATOOLS) so a window can remove one by its
// command or rebuild the set. Pressing a button sends the command to the owner window's
// MENUCOMMAND.
#include <QPixmap>
#include <QToolBar>
#include <functional>
#include <string_view>
#include <vector>

#include "windows/commands.h"

class QShortcut;

namespace windows {

// The standard strip: 125 pictures of 16 x 16, 2000 x 16.
class BMPTOOLBAR : public QPixmap {
  public:
    BMPTOOLBAR();
};

// The print preview's and designer's strip: 21 pictures, 336 x 16.
class ITOOLBAR : public QPixmap {
  public:
    ITOOLBAR();
};

// Picture n (from 1) of a strip: the 16 x 16 square whose left edge is at 16 (n - 1); an empty
// square for a number beyond the strip.
QPixmap stripPicture(const QPixmap& strip, int n);

// The framework's toolbar: buttons with pictures cut from one strip, sending commands.
class JTOOLBAR : public QToolBar {
  public:
    // A toolbar on oOwner over `strip` (the standard strip when null).
    explicit JTOOLBAR(QWidget* oOwner, const QPixmap& strip = QPixmap());

    // Appends a button (and a separator after it when lSeparator) and records the row.
    void NUEVO(int nPicture, int nCommand, const std::string& cCaption, const std::string& cTip,
               bool lSeparator);
    void NUEVO(const ToolRow& row) {
        NUEVO(row.picture, row.command, row.caption, row.tip, row.separator);
    }
    // Removes the first recorded button with that command and one separator.
    void BORRA(int nCommand);
    // Removes every recorded button (with the separators recorded after them).
    void REINICIA();
    void ANUEVO(const std::vector<ToolRow>& aRows);
    void PONTOOLS(const std::vector<ToolRow>& aRows);
    // A separator, not recorded.
    void NUEVOSEPARADOR();
    // A button that stays out of ATOOLS (NUEVATOOL of the data dialog).
    QAction* addUnrecordedButton(int nPicture, int nCommand, const std::string& cCaption,
                                 const std::string& cTip);
    // The right edge, in pixels, of the last item.
    int ANCHO();

    const std::vector<ToolRow>& ATOOLS() const { return rows_; }
    // The command of each item in order, 0 for separators.
    std::vector<int> itemCommands() const;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* makeButton(int nPicture, int nCommand, const std::string& cCaption,
                        const std::string& cTip);
    void shadeFromBackground();
    void removeCommand(int nCommand);
    void removeSeparator();
    QPixmap strip_;
    std::vector<ToolRow> rows_;
};

// A toolbar over the print preview's and designer's picture strip.
class JITOOLBAR : public JTOOLBAR {
  public:
    explicit JITOOLBAR(QWidget* oOwner);
};

// A toolbar on `window` with one leading separator, then the rows.
JTOOLBAR* newToolbar(QWidget* window, const std::vector<ToolRow>& rows);

// The frame of every framework window: no maximise or minimise box, its icon, the accelerators
// of `table` running `command`, and F1 (the window system's help request) running `help`.
// Answers the shortcuts made.
std::vector<QShortcut*> setUpFrame(QWidget* window, const QIcon& icon, std::string_view table,
                                   const std::function<void(int)>& command,
                                   const std::function<void()>& help);

}  // namespace windows
