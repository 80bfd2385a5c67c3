#pragma once
// VVISORDLG: the modal preview of a print job's pages, one at a time, below a toolbar: paging,
// zoom, and printing of all pages, this page, this and the following, or a chosen list.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/widgets/popup_menu.h"
#include "data/jserver.h"
#include "printing/jprint.h"
#include "printing/page_table.h"
#include "printing/preview_launcher.h"
#include "printing/widgets/vvisor.h"

class QAction;
class QToolBar;

// The print preview dialog: pages one at a time, zoom and printing of all or some.
class VVISORDLG : public QDialog, public printing::PreviewOwner, public common::CommandTarget {
  public:
    // INIT: the empty modal dialog. Pending pages are built by the owner when it is a
    // printing::PageBuilder.
    explicit VVISORDLG(QWidget* oOwner);
    ~VVISORDLG() override;

    VVISOR* OVISOR = nullptr;
    bool SIPREPARADO = false;
    std::string CTITULO;
    data::JSERVER* OHOJAS = nullptr;
    JPRINT* OJPRINT = nullptr;  // may be null: the default printer is used
    // Builds the pending pages; null: the owner window when it is a printing::PageBuilder.
    printing::PageBuilder* OBUILDER = nullptr;
    printing::Page AORDENES_;
    printing::PageSize ATAMPAGINA{0, 0};
    bool SIPRIMERAVEZ = true;

    void SETUP(std::string cTitle, data::JSERVER* oPageTable, JPRINT* oJPrint, bool lTestF,
               bool lTestR);
    virtual void LEEHOJAACTUAL(bool lRepaint);
    void COLOCATEEN(int64_t nPage, bool lSilent = false);
    // A toolbar button or pop-up item.
    void MENUCOMMAND(int nId) override;
    void MENUAJUSTAR(int32_t nCmd);
    void MENUPARCIAL(int32_t nCmd);
    void IMPRIMIR(int64_t nFrom, int64_t nTo, const std::vector<int64_t>& aPages = {});
    std::vector<int64_t> LISTADETERMINADAS();
    // Command 3021: the PDF export of the subclass; nothing here.
    virtual void PDFCREAR() {}

    // PreviewOwner.
    const printing::Page& AORDENES() const override { return AORDENES_; }
    bool COMANDO(int32_t nCmd) override;
    void IMPRIMIRTODO() override;
    void IMPRIMIRHOJAACTUAL() override;
    void IMPRIMIRSIGUIENTES() override;
    void IMPRIMIRDETERMINADAS() override;
    void PONTEEN() override;
    void ENDDIALOG() override;

    int64_t paginaActual() const;
    int64_t paginas() const;
    // The toolbar's action of a command number, null for none.
    QAction* boton(int nId) const;
    QToolBar* barra() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void irA(int64_t nPage);
    void colocaHerramientas();
    void buildToolbar();
    JPRINT& jprint();

    QToolBar* toolbar_ = nullptr;
    std::unique_ptr<JPRINT> ownJPrint_;
};

// Makes this dialog the preview that printing::showPreview opens.
void installPreviewDialog();
