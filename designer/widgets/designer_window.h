#pragma once
// The sheet designer window (VMODELO) and its drawing view (VMODELOV): thin Qt shells over the
// designer's logic. The view is the print preview drawing the designer's test page, with the
// boxes recorded while it paints, the marks over it, and the pointer and keys handed to the
// logic; the window holds the toolbar and answers what only a window does.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "common/widgets/popup_menu.h"
#include "designer/designer_window.h"
#include "printing/jprint.h"
#include "printing/widgets/vvisor.h"

class QRubberBand;
class QToolBar;
class QAction;

namespace designer {

class VMODELO;

// The sheet designer's drawing view: the preview of the test page with the marks over it.
class VMODELOV : public VVISOR {
  public:
    VMODELOV(VMODELO* oOwner, DesignerView& oCore);

    // The preview's geometry handed to the logic.
    void sync();
    // The band of the current drag on screen, when one is shown.
    const QRubberBand* band() const { return band_; }

    void ZOOM(int32_t nCmd) override;
    int32_t X2PIX(int32_t n, int32_t nDir = 1) override;
    int32_t Y2PIX(int32_t n, int32_t nDir = 1) override;
    void MUESTRA() override;
    void MARCAORDEN(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) override;
    void TECLAPULSADA(int32_t nKey) override;
    void WRITETEXT(int32_t x, int32_t y, int32_t w, int32_t h, std::string_view cText,
                   uint32_t nColor, unsigned nFlags) override;
    void MUESTRADATO(const formats::DesignerOrder& o);
    void MUESTRAPREFORMATO();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void readModifiers();
    void showBand();
    VMODELO* owner_;
    DesignerView& core_;
    printing::SinglePageOwner noPage_;
    QRubberBand* band_ = nullptr;
};

// The sheet designer window: the toolbar and the view over the designer's logic.
class VMODELO : public QDialog, public DesignerShell, public common::CommandTarget {
  public:
    explicit VMODELO(QWidget* oParent = nullptr);
    ~VMODELO() override;

    // SETUP: oJPrint empty takes the default printer's setup.
    void SETUP(const std::string& cNombre, formats::FORMATOHOJA& oFormato,
               std::optional<JPRINT> oJPrint, bool lEditable, int32_t nTipoPreformato);

    DesignerWindow logic;
    VMODELOV* OVISTA = nullptr;
    std::optional<JPRINT> OJPRINT;
    printing::PageSize ATAMDM{2100, 2970};
    QToolBar* toolbar() const { return toolbar_; }
    // The toolbar button of a command, nullptr for none.
    QAction* boton(int32_t nCommand) const;
    // The last popup shown (its items as LANZAMENU got them).
    const rt::Value& lastMenu() const { return lastMenu_; }

    void MENUCOMMAND(int nId) override { logic.MENUCOMMAND(nId); }

    // DesignerShell.
    void CAPTION(const std::string& cText) override;
    void MENU(const rt::Value& aItems, int32_t nFirst) override;
    void ENDDIALOG() override;
    void REPINTA() override;
    void REPINTAAREA(int32_t nIzq, int32_t nSup, int32_t nDer, int32_t nInf) override;
    void BOTON(int32_t nCommand, bool lEnable) override;
    void ZOOM(int32_t nCommand) override;
    std::optional<std::string> IMPRIMIR(const formats::DesignerOrders& aOrdenes) override;
    bool PREFORMATO() override;
    void CLOSEIMAGES() override;
    void CURSOR(int32_t nCode) override;
    std::optional<std::vector<int32_t>> ORDENAR(
        const std::vector<std::pair<std::string, std::string>>& aRows) override;
    QWidget* VENTANA() const override { return const_cast<VMODELO*>(this); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void place();
    QToolBar* toolbar_ = nullptr;
    rt::Value lastMenu_;
};

}  // namespace designer
