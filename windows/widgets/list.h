#pragma once
// The base list window as a window: a QDialog laid out from "jDLV" (search row) or "jDLVsinB",
// the grid over its placeholder, a JTOOLBAR with the list's buttons, the accelerators, the
// refresh timer 7150 and the deferred task, all driving ListCore. JDLVRED is the network list.
#include <QDialog>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "common/widgets/popup_menu.h"
#include "platform/gui/widgets/resource.h"
#include "windows/list.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/toolbar.h"

class QShortcut;

namespace windows {

// The list window's icon.
class IJDD : public QIcon {
  public:
    IJDD();
};

// The dialog resources "jDLV" and "jDLVsinB".
gui::DialogResource listResource(bool withSearch);

class JDLV;

// The search edit: Esc, Enter, the arrows and the page keys go to the list's PBBUSCAR.
class JDLVSLE : public QLineEdit {
  public:
    JDLVSLE(JDLV* owner, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    JDLV* owner_;
};

// The window is its own ListWindow: it is built before the core that drives it.
class JDLV : public QDialog, public ListWindow, public ListCore, public common::CommandTarget {
  public:
    JDLV(QWidget* oOwner, data::TableProtocol* oServer, ListCapabilities capabilities);
    ~JDLV() override;

    void MENUCOMMAND(int nId) override;
    // Commands are accepted from now on; the window shows and the waiting events run.
    void SHOW();
    // The search row's tip: its kinds of search separated by ";".
    void AYUDABUSQUEDA(const std::string& text);
    void REFRESH(int n) { grid().REFRESH(n); }
    void DISABLE();
    void ENABLE();
    void COLUMNAACTIVA(int n) { grid().COLUMNAACTIVA = n; }
    void SILINEACOMPLETA(bool on) { grid().SILINEACOMPLETA = on; }
    // PBBUSCAR through the standard error handler.
    void searchKey(int nKey, bool ctrl);

    JGRIDE* ODCDLV = nullptr;
    JDLVSLE* ODCBUSCAR = nullptr;
    QPushButton* OCCPBBUSCAR = nullptr;
    JTOOLBAR* toolbar() const { return toolbar_; }
    QTimer* refreshTimer() const { return timer_; }

    // WM_TAREA, the deferred task's message.
    static QEvent::Type taskEventType();

  protected:
    // ListWindow.
    QWidget* ownerWidget() override { return this; }
    void ENDWINDOW() override;
    void enableWindow(bool on) override;
    void focusGrid() override;
    void focusWindow() override;
    std::string searchText() override;
    void setSearchText(const std::string& text) override;
    void focusSearch(int caret) override;
    void buildWindow() override;
    int toolbarHeight() override;
    int toolbarWidth() override;
    startup::WindowPosition currentPosition() override;
    void moveWindow(startup::WindowPosition& p) override;
    std::optional<startup::WindowPosition> ownerPosition() override;
    void placeControls() override;
    void LANZAMENU(const rt::Value& aItems, int nFirst) override;
    bool postTask() override;
    void startTimer(int ms) override;
    void stopTimer() override;

    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool event(QEvent* e) override;

  private:
    JTOOLBAR* toolbar_ = nullptr;
    QTimer* timer_ = nullptr;
    std::vector<QShortcut*> shortcuts_;
    bool ended_ = false;
    bool closed_ = false;
};

// The network list window: it answers the network query (Alt+3) and looks at nothing on its timer.
class JDLVRED : public JDLV {
  public:
    using JDLV::JDLV;
    void MIRARED() override {}
    bool CONSULTARED() override { return true; }
};

}  // namespace windows
