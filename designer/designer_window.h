#pragma once
// The logic of the sheet designer window (VMODELO) without any window: set-up, the command
// router, zoom, new-element and configuration menus, the context menu and its action table,
// marking through pick lists, reordering the detail columns, the clipboard, and the checks on
// accepting and closing. The Qt window (designer/widgets) supplies what only a window does
// through DesignerShell.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "designer/designer_view.h"
#include "formats/sheet.h"
#include "platform/runtime/value.h"

namespace designer {

// The process-wide paste offset, in rows and columns; 0 at load and when a sheet is opened.
extern double GDESPLAZAPEGAR;
void GDESPLAZAPEGAR_VALORINICIAL();
void GCOPIARPEGAR_VALORINICIAL();

// The shape list of lines and shapes: {caption, shape code}.
std::vector<std::pair<std::string, int32_t>> AFORMASGRAFICAS();

// One toolbar button: picture of the strip, command, caption and tooltip keys, separator after.
struct ToolButton {
    int32_t nPicture = 0;
    int32_t nCommand = 0;
    std::string cCaption;
    std::string cTooltip;
    int32_t nSeparators = 0;
};

// What only the window does.
class DesignerShell {
  public:
    virtual ~DesignerShell() = default;
    virtual void CAPTION(const std::string& cText) { (void)cText; }
    // LANZAMENU: the popup; the choice comes back through MENUCOMMAND.
    virtual void MENU(const rt::Value& aItems, int32_t nFirst) {
        (void)aItems;
        (void)nFirst;
    }
    virtual void ENDDIALOG() {}
    virtual void REPINTA() {}
    virtual void REPINTAAREA(int32_t nIzq, int32_t nSup, int32_t nDer, int32_t nInf) {
        (void)nIzq, (void)nSup, (void)nDer, (void)nInf;
        REPINTA();
    }
    virtual void BOTON(int32_t nCommand, bool lEnable) {
        (void)nCommand;
        (void)lEnable;
    }
    // The view's zoom command (the preview's ZOOM).
    virtual void ZOOM(int32_t nCommand) { (void)nCommand; }
    // The test print of the orders; an error message when the printer could not be opened.
    virtual std::optional<std::string> IMPRIMIR(const formats::DesignerOrders& aOrdenes) {
        (void)aOrdenes;
        return std::nullopt;
    }
    // The pre-format dialog; true when it left a result.
    virtual bool PREFORMATO() { return false; }
    // The reorder dialog over {initial position, caption} rows: the former row numbers in
    // their new order, nothing when the order did not change.
    virtual std::optional<std::vector<int32_t>> ORDENAR(
        const std::vector<std::pair<std::string, std::string>>& aRows) {
        (void)aRows;
        return std::nullopt;
    }
    virtual void CLOSEIMAGES() {}
    virtual void CURSOR(int32_t nCode) { (void)nCode; }
    virtual QWidget* VENTANA() const { return nullptr; }
};

// The actions of the context and new-element menus, in the order BDEJECUTA tests them.
enum class Accion : int32_t {
    Propiedades,
    AlinearIzq,
    AlinearDer,
    AlinearArriba,
    AlinearAbajo,
    MismoTam,
    CentrarH,
    CentrarV,
    SeparacionesH,
    SeparacionesV,
    Fuente,
    NegritaPoner,
    NegritaQuitar,
    Alineacion,
    NuevoApunte,
    NuevaForma,
    NuevoTexto,
    NuevaVariable,
    NuevaImagen,
    Firma,
    CuadroManual,
    CuadroSencillo,
    CuadroSencilloSS,
    CuadroSencilloSC,
    CuadroGris,
    CuadroPijama,
    MarcarTodos,
    MarcarElegir,
    MarcarFondo,
    DesmarcarTodos,
    DesmarcarElegir,
    DesmarcarCampos,
    DesmarcarFormas,
    DesmarcarTextos,
    DesmarcarVariables,
    DesmarcarGraficos,
    Borrar,
    Copiar,
    Cortar,
    Pegar,
    Preformato,
    Count
};

class DesignerWindow : public DesignerHost {
  public:
    explicit DesignerWindow(DesignerShell& oShell);

    void VMODELO_VALORESINICIALES();
    void SETUP(std::string cNombre, formats::FORMATOHOJA& oFormato, bool lEditable,
               int32_t nTipoPreformato);
    // The toolbar as SETUP builds it.
    std::vector<ToolButton> TOOLBAR() const;

    formats::FORMATOHOJA* FORMATO = nullptr;
    std::unique_ptr<DesignerView> OVISTA;
    std::string CNOMBRE;
    bool SIGRABAR = false;
    bool SIMOVIMIENTOS = false;
    bool SIPREFORMATO_ = false;
    int32_t NTIPOPREFORMATO = 0;
    bool SIEDITABLE = false;
    bool SISETUPHECHO = false;
    bool SIPRIMERAVEZ = true;
    bool SITERMINANDO = false;
    std::array<int32_t, static_cast<size_t>(Accion::Count)> ACCIONES{};

    formats::DesignerOrders& AORDENES() { return OVISTA->AORDENES; }

    void MENUCOMMAND(int32_t nId);
    void MENUAJUSTAR(int32_t nId);
    void CONFIGURA(int32_t nId);
    void NUEVO();
    void IMPRIMIR();
    void LEEORDENES();
    bool CONTROLERRORES();
    void TERMINAR(bool lGrabar);
    // The frame's close: true when the window may close.
    bool CLOSE();
    // Something was changed and the sheet or its name now differs from what SETUP was given:
    // a change undone, or a change back, leaves nothing to save or to give up.
    bool changed() const;
    // The help topic of F1.
    std::string AYUDA() const;

    // Context menu and selection.
    void BDACERO();
    void BDEJECUTA(int32_t nCommand);
    // The menu BOTONDERECHO shows, its action table filled.
    rt::Value MENUCONTEXTUAL();
    std::vector<std::vector<std::string>> GENERALISTATODOS();
    void SELECCIONAR(bool lMarcar);
    void SELECCIONARTODOS(bool lMarcar);
    void DESELECCIONAR(int32_t nKind1, int32_t nKind2 = -1);
    void SELECCIONARUNFONDO();
    void ORDENARAPUNTES();

    // DesignerHost.
    void MARCACAMBIO() override { SIMOVIMIENTOS = true; }
    void REPINTA() override { shell_.REPINTA(); }
    void REPINTAAREA(int32_t nIzq, int32_t nSup, int32_t nDer, int32_t nInf) override {
        shell_.REPINTAAREA(nIzq, nSup, nDer, nInf);
    }
    void BOTON(int32_t nCommand, bool lEnable) override { shell_.BOTON(nCommand, lEnable); }
    bool SIPREFORMATO() const override { return SIPREFORMATO_; }
    void PREFORMATO() override;
    bool COPIAR() override;
    void CORTAR() override;
    void PEGAR() override;
    void BOTONDERECHO() override;
    std::vector<std::vector<std::string>> GENERALISTA(
        const std::vector<int32_t>& aIndices) override;
    QWidget* VENTANA() const override { return shell_.VENTANA(); }
    void CLOSEIMAGES() override { shell_.CLOSEIMAGES(); }
    void CURSOR(int32_t nCode) override { shell_.CURSOR(nCode); }

  private:
    std::string openedText_;  // the sheet's stored text and name as SETUP was given them
    std::string openedName_;
    int32_t& accion(Accion a) { return ACCIONES[static_cast<size_t>(a)]; }
    // The action a menu command number stands for in ACCIONES; nothing for another number.
    std::optional<Accion> accionDe(int32_t nCommand) const;
    // BDEJECUTA by group of the menus: each runs its group's actions and answers whether the
    // action was one of them.
    bool ejecutaHerramienta(Accion a);   // properties and the edit tools over the marks
    bool ejecutaNuevo(Accion a);         // a new element, the signature
    bool ejecutaCuadro(Accion a);        // the table frames, by hand or generated
    bool ejecutaMarcas(Accion a);        // marking and unmarking
    bool ejecutaPortapapeles(Accion a);  // delete, clipboard and the pre-format
    // A number typed in a one-value dialog; nothing when cancelled or not a number.
    std::optional<double> pideNumero(std::string_view cCaption, std::string_view cPrompt,
                                     double nInitial, int32_t nDecimals);
    DesignerShell& shell_;
};

}  // namespace designer
