#pragma once
// VFORMREPORT: the modal dialog in which the user shapes a list report (printed columns and
// their look, titles, printer and orientation, numbering, date) and previews, prints, prints
// totals or exports it. One object holds the dialog and the report engine.
#include <QColor>
#include <memory>
#include <string>
#include <vector>

#include "data/jtabla.h"
#include "reports/column_selection.h"
#include "reports/report_engine.h"
#include "reports/report_layouts.h"
#include "windows/widgets/data_dialog.h"
#include "windows/widgets/grid.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace controls {
class RUNDELSLE;
}

namespace reports {

// The list report dialog: columns, titles, printer and look, then preview, print or export.
class VFORMREPORT : public windows::JDDWSINRED, public windows::GridOwner {
  public:
    explicit VFORMREPORT(QWidget* oOwner);
    ~VFORMREPORT() override;

    // The entry's arguments, toolbar rows and set-up; the caller then shows it modally.
    void open(ReportRequest request);
    void SETUP2(int32_t nOrientation);
    // Translates the window (captions and tooltips by control name).
    void POSTINIT();

    std::string CTITULOGENERAL() const;
    void CTITULOGENERAL(const std::string& c);
    std::string CTITULOTRABAJO() const;
    void CTITULOTRABAJO(const std::string& c);
    std::string CTITULOFICHERO();

    bool TOOLS(int n) override;
    rt::Value OTROS(int n) override;
    void IMPRESORA();
    void PONNOMBREIMPRESORA();
    bool MIRADRIVER();
    // A click on one of the orientation buttons (1 portrait, 2 landscape).
    void BUTTONCLICK(int nOrientation);
    void PREFORMATO();
    // The sheet list of the pre-formats; a sheet chosen there becomes the report's.
    void EDITARPREFORMATOS();
    // Shows the chosen pre-format (automatic when the list lacks it) and takes its gap.
    void PONPREFORMATO();

    // Saved layouts: the menu (n 0) or its item n.
    void FORMATOS(int32_t n = 0);
    void FORMATOSMENU();
    void FORMATOSLEER(size_t n);
    void FORMATOSCREAR();
    void FORMATOSMODIFICAR(size_t n);
    void FORMATOSNOMBRE(size_t n);
    void FORMATOSBORRAR(size_t n);
    std::vector<SavedLayout> AFORMATOS;

    void MAS();
    void MASTODOS();
    void MENOS();
    void MENOSTODOS();
    void ARRIBA();
    void ABAJO();
    void REFRESCA(size_t nRow = 0);
    void ACTUALIZARLV();
    void PONANCHOTOTAL();

    // The grid's owner side.
    rt::Value COLUMNA(const rt::Value& symField) override;
    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override;
    void GRIDBUSCAR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField) override;
    bool GRIDDOBLECLICK(const rt::Symbol& grid) override;

    ReportEngine engine;
    ColumnSelection selection{engine};
    double DANCHOPAPEL = 210.0;
    // The total width's colour above the page width, and within it.
    QColor OCOLOREXCESO{Qt::red};
    QColor OCOLORNORMAL{Qt::black};
    std::vector<std::string> ASINO;
    std::vector<std::string> AALINEACIONES;

    windows::JGRIDE* grid() const { return grid_; }
    QTreeWidget* offered() const { return offered_; }
    QLabel* totalWidthLabel() const { return total_; }
    QLabel* printerLabel() const { return printerName_; }
    bool portrait() const;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void SETUPGRID();
    // Puts the grid table in step with the printed columns and redraws.
    void syncTable();
    // Copies the edits into the engine before it reads the data.
    void takeEdits();
    void focusGrid();
    // The grid's current row becomes the selection's.
    void takeGridRow();
    // The dialog's state as a layout text (asks whether to keep the titles).
    std::string currentLayoutText();
    std::optional<std::string> askName(const std::string& initial);

    std::unique_ptr<JPRINT> printer_;
    data::JTABLA table_;
    windows::JGRIDE* grid_ = nullptr;
    QTreeWidget* offered_ = nullptr;
    QLineEdit* general_ = nullptr;
    QLineEdit* job_ = nullptr;
    controls::RUNDELSLE* date_ = nullptr;
    controls::RUNDELSLE* firstPage_ = nullptr;
    QLineEdit* totalPages_ = nullptr;
    QLabel* printerName_ = nullptr;
    QLabel* preformatName_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* maxWidth_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    rt::Value gridColumns_;
};

// Makes JFORMREPORT open this dialog.
void installFormReportDialog();

}  // namespace reports
