#pragma once
// The two dialogs of the option bands: VBANDAS, the band editor (name, buttons in a grid with
// their descriptions and captions, a live preview as its toolbar, the main window's menu as
// its own to add options), and VBANDASIMG, the picture chooser (every picture of the standard
// strip, in bands of twenty). Both answer through GR_DATOS.
#include <QDialog>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "common/widgets/popup_menu.h"
#include "data/jtabla.h"
#include "platform/gui/widgets/resource.h"
#include "windows/band_editor.h"
#include "windows/grid.h"

class QLineEdit;
class QMenuBar;
class QPushButton;
class QVBoxLayout;

namespace windows {

class JGRIDE;
class JMENU;
class JTOOLBAR;

// The resources "vBandas" and "vBandasImg".
gui::DialogResource bandEditorResource();
gui::DialogResource pictureChooserResource();

// The band editor: a band's name and its buttons, with a live preview.
class VBANDAS : public QDialog, public GridOwner, public common::CommandTarget {
  public:
    // Over oOwner; `menu` is the owner's menu, which the editor shows as its own.
    VBANDAS(QWidget* oOwner, const JMENU* menu);
    ~VBANDAS() override;

    // Translates the captions and tips.
    void POSTINIT();
    // The name, a copy of the band's rows and the catalogue (not copied); clears GR_DATOS.
    void SETUP(const std::string& cName, const std::vector<OptionRow>& aRows,
               const std::vector<OptionRow>& aCatalogue);

    // Grid events.
    rt::Value COLUMNA(const rt::Value& symField) override;
    std::optional<rt::Value> GRIDTOMAVALOR(const rt::Symbol& grid, int64_t nRow,
                                           const rt::Value& symField) override;
    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRow, const rt::Value& symField,
                      const rt::Value& xValue) override;

    // The buttons. Each first keeps a caption being typed in the grid.
    void MENOS();
    void ARRIBA();
    void ABAJO();
    // GR_DATOS := {name, rows} and the dialog ends; a blank name or fewer than two buttons
    // shows the error and keeps it open.
    void ACEPTAR();
    void CANCELAR();
    // An item of the editor's menu: the option that sends command k is added.
    void MENUCOMMAND(int k) override;
    // The picture of row nRow chosen in the picture chooser.
    void CAMBIAICONO(int nRow);
    // The preview rebuilt: one button per row, commands from 1001; a click on one changes its
    // picture. The dialog then spans the screen's width at its own top.
    void PONTOOLBAR();

    JGRIDE* DLV = nullptr;
    QLineEdit* NOMBRE = nullptr;
    QWidget* control(const std::string& name) const;
    JTOOLBAR* preview() const { return preview_; }
    QMenuBar* menuBar() const { return menuBar_; }
    const std::vector<OptionRow>& rows() const { return core_.rows(); }
    data::JTABLA& table() { return table_; }

  private:
    void keepTyping();
    void afterChange(int64_t row);
    void copyMenu(const JMENU* menu);

    QWidget* body_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QPointer<JTOOLBAR> preview_;
    const JMENU* menu_ = nullptr;
    std::map<std::string, QWidget*> controls_;
    BandEditorCore core_;
    data::JTABLA table_;
    rt::Value columns_;
};

// The picture chooser of the band editor: every picture of the standard strip.
class VBANDASIMG : public QDialog, public common::CommandTarget {
  public:
    explicit VBANDASIMG(QWidget* oOwner);
    // Clears GR_DATOS; the pictures of the standard strip in bands "F1", "F21", ... of twenty.
    void SETUP();
    // GR_DATOS := {k}, the picture's number, and the dialog ends.
    void MENUCOMMAND(int k) override;
    // The bands, in order.
    std::vector<JTOOLBAR*> bands() const;
};

}  // namespace windows
