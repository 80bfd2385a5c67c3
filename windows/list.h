#pragma once
// The base list window without its window: toolbar rows and accelerators of the three setup
// operations, the columns and remembered layout of SETUPVIDEO, the sizing arithmetic, and the
// command handler, search keys, grid events and configuration popup with the busy and closing
// guards. It owns no grid: it drives the grid core the window gives it. The window it drives
// answers ListWindow (windows/list_window.h); the Qt window is windows/widgets/list.h. The
// toolbar's buttons are chosen in list_toolbar.h; the layout and configuration live in
// list_layout.cpp, the commands, search row and grid events in list_commands.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/table_protocol.h"
#include "platform/runtime/value.h"
#include "startup/window_position.h"
#include "windows/commands.h"
#include "windows/grid.h"
#include "windows/list_window.h"

namespace windows {

// What a C++ base cannot ask its subclass before the subclass exists: which of the methods
// that change the list's make-up the subclass implements.
struct ListCapabilities {
    bool BUSCA = false;       // a search row ("jDLV")
    bool IMPRIME = false;     // printing can be offered
    bool CONFFILTRO = false;  // the filter button
};

// The frame's measures the sizing uses: the layout memory's, or defaults before start-up.
struct ListFrame {
    int BORDEX = 4, BORDEY = 4, CABECERAY = 20, MAXCLX = 1024, MAXCLY = 738;
};

// Where PANTALLAPONCONTROLES puts the controls, in client pixels from the top left.
struct ListControls {
    GridRect grid;
    GridRect searchEdit;    // empty without a search row
    GridRect searchButton;  // empty without a search row
};

class ListCore : public GridOwner {
  public:
    // The core drives `window`, which must outlive it; it calls none of the window's hooks
    // before SETUPA.
    ListCore(GridCore& grid, ListWindow& window, data::TableProtocol* oServer,
             ListCapabilities capabilities);
    ~ListCore() override = default;
    ListCore(const ListCore&) = delete;
    ListCore& operator=(const ListCore&) = delete;

    // --- construction and layout
    void SETUP(bool lEdit, bool lFinal, const rt::Value& aSubmenu, bool lPrint,
               const std::string& cHelpTopic, const rt::Value& aTools,
               const std::optional<std::string>& cAccelerator = std::nullopt,
               std::optional<bool> lStandard = std::nullopt);
    void SETUPA(bool lEdit, bool lFinal, const rt::Value& aSubmenu, bool lPrint,
                const std::string& cHelpTopic, const rt::Value& aTools,
                const std::optional<std::string>& cAccelerator = std::nullopt,
                std::optional<bool> lStandard = std::nullopt);
    void SETUPALT(const std::string& cHelpTopic, bool lChooser, const rt::Value& aTools,
                  const std::optional<std::string>& cAccelerator, const rt::Value& aSubmenu);
    // cScreen a number or a text; the widths of aDLV become pixels in the caller's array.
    void SETUPVIDEO(const rt::Value& cScreen, const rt::Value& aDLV, int nCols,
                    bool lNoLayout = false);
    void MINLINEAS(int nRows) { wantedRows_ = nRows; }
    void MINLINEASRECCOUNT(int nMinimum = 3);
    int MAXREGPANTALLA() const;
    int PANTALLAALTO(int nRows) const;
    int PANTALLAANCHO();
    void PANTALLAINICIO();
    void PANTALLAPONCONTROLES();
    void PANTALLACAMBIOALTO();
    void PANTALLACOLDEFECTO();
    bool PANTALLAREHACERANCHO() override;
    // The first paint's work; later calls do nothing.
    void EXPOSE();
    // The window is shown: commands are accepted from now on.
    void shown() { busy_ = false; }

    // --- commands
    // nil when refused, else true.
    rt::Value COMANDO(int nCommand);
    void MENUCOMMAND(int nCommand) { COMANDO(nCommand); }
    void TERMINAR(bool lChoose);
    void _EDITAR();
    // The search row's keys; Enter with Ctrl down acts as a double click.
    void PBBUSCAR(int nKey = 13, bool ctrlDown = false);
    void GRIDCONFIGURACION(int nItem);
    void GRIDCONFIGURACION() override { GRIDCONFIGURACION(0); }
    bool hasGRIDCONFIGURACION() const override { return true; }
    // Stores the method and posts WM_TAREA; runTask runs it when the message arrives.
    void TAREA(std::string method);
    void runTask();
    bool CREAPROCESO();
    void FINPROCESO() { busy_ = false; }
    bool TRABAJANDO() const { return busy_; }
    // A tick of the refresh timer.
    void timerTick() { MIRARED(); }
    // Closing asked: false while busy (refused); otherwise the window may close.
    bool CLOSE();
    // After the window closed: the layout stored when the look saves automatically, and the
    // screen code popped.
    void closed();
    // The window's position, rows and visible columns into the layout memory.
    void storeLayout();
    // The search row's tip: "Tipos de búsqueda :" and one indented line per part.
    static std::string searchTip(const std::string& text);

    // --- grid events
    bool GRIDTECLAPULSADA(const rt::Symbol& grid, int nKey,
                          const std::optional<TypedCell>&) override;
    bool GRIDTECLACONTROL(const rt::Symbol& grid, int nKey) override;
    bool GRIDBOTONDERECHO(const rt::Symbol& grid) override;
    bool GRIDDOBLECLICK(const rt::Symbol& grid) override;
    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecord, const rt::Value& symField,
                      const rt::Value& xValue) override;

    // --- hooks of the subclass
    // Always sent.
    virtual bool BUSCA(const std::string& /*cText*/) { return false; }
    virtual rt::Value EDITA(int64_t /*nRecord*/) { return rt::Value(); }
    virtual rt::Value BORRA() { return rt::Value(); }
    virtual void IMPRIME() {}
    virtual rt::Value OTROS(int /*n*/) { return rt::Value(); }
    virtual void CONFFILTRO() {}
    virtual void MIRARED() {}
    // Sent only when implemented: false means the subclass has none.
    virtual bool BUSCAAZ(char /*cLetter*/) { return false; }
    virtual bool GRIDESCAPE() { return false; }
    virtual bool BOTONDERECHO() { return false; }
    virtual bool LAPRIMERAVEZ() { return false; }
    virtual bool CONSULTARED() { return false; }

    // --- state
    data::TableProtocol* DB() const { return server_; }
    GridCore& grid() { return grid_; }
    const ListCapabilities& capabilities() const { return caps_; }
    const std::vector<ToolRow>& toolRows() const { return toolRows_; }
    const std::string& acceleratorName() const { return accelerators_; }
    const std::string& screenCode() const { return screenCode_; }
    const std::string& windowName() const { return windowName_; }
    const std::string& helpTopic() const { return helpTopic_; }
    const rt::Value& submenu() const { return submenu_; }
    int wantedRows() const { return wantedRows_; }
    bool closing() const { return closing_; }
    bool layoutRemembered() const { return remembered_; }
    // The refresh timer's period in ms; 0 when none runs.
    int timerPeriod() const { return timerMs_; }
    const ListControls& controlPlaces() const { return places_; }
    ListFrame frame;

    int ALTURAREGGRID = 0;
    int ALTURACABGRID = 0;
    bool SIAPPFINAL = false;
    bool SIEDITAR = false;
    bool SIIMPRIMIR = false;
    bool RETURNELIGESNE = false;
    bool FOCOINICIALBUSQUEDA = true;
    bool feminineNew = true;

  private:
    void commonEnding();
    void goLastIfOff();
    bool readOnly() const;
    rt::Value configurationMenu();

    GridCore& grid_;
    ListWindow& window_;
    data::TableProtocol* server_;
    ListCapabilities caps_;
    std::vector<ToolRow> toolRows_;
    std::string accelerators_;
    std::string screenCode_;
    std::string windowName_ = "JDLV";
    std::string helpTopic_;
    rt::Value submenu_;
    rt::Value columns_;
    std::string task_;
    int defaultColumns_ = 0;
    int wantedRows_ = 6;
    int fixedHeight_ = 0;
    int timerMs_ = 0;
    bool firstShow_ = true;
    bool busy_ = false;
    bool closing_ = false;
    bool remembered_ = false;
    bool noSubmenu_ = false;
    ListControls places_;
};

}  // namespace windows
