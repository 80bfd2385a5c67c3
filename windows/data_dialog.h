#pragma once
// The base data-entry dialog without its window: screen code, toolbar rows and accelerators of
// SETUP, and the command handler that decides which of the subclass's hooks run and when. The
// Qt dialog (windows/widgets/data_dialog.h) supplies the window side through the protected
// virtuals.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/value.h"
#include "startup/window_position.h"
#include "windows/commands.h"

class QWidget;

namespace windows {

// Process-wide: a help request of the window system is being handled. Data dialogs, lists and
// the sheet designer share it.
extern bool GAYUDALANZADA;

// Runs openHelp for a help request of the window system unless one is being handled: only
// the request in hand is guarded, so F1 opens help every time it is pressed.
void guardedHelpRequest(const std::function<void()>& openHelp);

class DataDialogCore {
  public:
    DataDialogCore() = default;
    virtual ~DataDialogCore() = default;
    DataDialogCore(const DataDialogCore&) = delete;
    DataDialogCore& operator=(const DataDialogCore&) = delete;

    // Screen code (pushed on the layout memory's chain), help topic, dialog result, key
    // handling, accelerators, submenu and toolbar; then the window builds itself.
    void SETUP(int nScreen, const rt::Value& aSubmenu, const rt::Value& aTools,
               const std::string& cHelpTopic);
    // The command handler; every command number reaches it.
    void COMANDO(int nCommand);
    void MENUCOMMAND(int nCommand) { COMANDO(nCommand); }
    // The window system's help request (F1): help opens unless one is being handled.
    void helpRequest();
    // Work of the first paint: focus, LAPRIMERAVEZ, remembered origin. Later calls do nothing.
    void EXPOSE();
    // Work of closing: flags set, position stored, screen code popped.
    void CLOSE();

    void CONMENSCANCELAR() { confirmCancel_ = true; }
    const rt::Value& SUBMENU() const { return submenu_; }
    void SUBMENU(const rt::Value& aSubmenu) { submenu_ = aSubmenu; }
    bool TRABAJANDO() const { return closing_ || working_; }
    bool ACTIVA() const { return !TRABAJANDO(); }
    const std::string& helpTopic() const { return helpTopic_; }
    const std::string& screenCode() const { return screenCode_; }
    int screenNumber() const { return screen_; }
    bool firstShow() const { return firstShow_; }
    // What SETUP chose: the toolbar rows after its leading separator, the accelerator table,
    // and whether Enter and the arrows move between fields.
    const std::vector<ToolRow>& toolRows() const { return toolRows_; }
    const std::string& acceleratorName() const { return accelerators_; }
    bool fieldKeys() const { return fieldKeys_; }
    bool allowServerClose() const { return allowServerClose_; }

    int32_t NUEVORECNO = 0;

    // Hooks. Always sent: the defaults are the network layer's (every lock granted).
    virtual bool BLOQUEA() { return true; }
    virtual void _GRABADATOS() {}
    virtual void DESBLOQUEA() {}
    virtual void CONSULTARED() {}
    virtual rt::Value OTROS(int /*n*/) { return rt::Value(); }
    // Sent only when implemented: nullopt / false means the subclass has no such method.
    virtual std::optional<bool> CONTROLERRORES() { return std::nullopt; }
    virtual std::optional<bool> _SIGUE() { return std::nullopt; }
    virtual std::optional<bool> CONTROLALCANCELAR() { return std::nullopt; }
    virtual bool LAPRIMERAVEZ() { return false; }
    virtual bool TOOLS(int /*n*/) { return false; }
    // The date-range dialog answers its date help; others do nothing.
    virtual void AYUDA() {}

  protected:
    // The window side.
    virtual QWidget* ownerWidget() { return nullptr; }
    // The library dialog ends (ENDWINDOW).
    virtual void _TERMINAR() = 0;
    // Asks whether to discard the work (MENSCANCELAR); true goes on cancelling.
    virtual bool confirmCancel() = 0;
    // The calculator, handed the focused numeric edit when there is one.
    virtual void LANZACALCULADORA();
    // The submenu as a popup whose items come back to COMANDO numbered from nFirst.
    virtual void LANZAMENU(const rt::Value& aItems, int nFirst) = 0;
    // Builds icon, accelerators and toolbar from what SETUP chose.
    virtual void buildWindow() {}
    virtual void takeFocus() {}
    virtual startup::WindowPosition currentPosition() { return {}; }
    virtual void moveWindow(startup::WindowPosition& /*p*/) {}

  private:
    std::string helpTopic_;
    std::string screenCode_;
    std::string accelerators_;
    rt::Value submenu_;
    std::vector<ToolRow> toolRows_;
    int screen_ = 0;
    bool firstShow_ = false;
    bool working_ = false;
    bool closing_ = false;
    bool confirmCancel_ = false;
    bool fieldKeys_ = false;
    bool allowServerClose_ = true;
};

// Where Enter, Up and Down move in a chain of n edits from edit p (1-based).
enum class ChainStep { None, Focus, Accept, NextControl };
struct ChainMove {
    ChainStep step = ChainStep::None;
    int target = 0;  // the edit to focus, for Focus
};
ChainMove chainMove(int p, int n, int key);

}  // namespace windows
