#pragma once
// The labels editor (a list window over the rows it is handed) and the labels-and-marks page
// of the general-parameter dialog, whose buttons open it on the extra-field captions, the
// format labels and the marks of each table.
#include <memory>
#include <string>
#include <vector>

#include "admin/labels_marks.h"
#include "admin/widgets/pargen_pages.h"
#include "data/jtabla.h"
#include "windows/widgets/list.h"

namespace admin {

// The labels editor: a list of captions to edit, with a colour or concept column when asked.
class VETIQUETAS : public windows::JDLV {
  public:
    // The list over table (rows already in it), set up with its two tools and columns.
    VETIQUETAS(QWidget* oOwner, data::JTABLA& table, bool lColour, bool lConcept,
               const std::string& cCaption);

    rt::Value OTROS(int n) override;
    rt::Value COLUMNA(const rt::Value& symField) override;
    void GRIDPREGUNTACOLOR(const rt::Symbol& grid, bool lCurrentRow,
                           windows::RowColours& colours) override;
    // The colour of the current row, chosen with the colour chooser.
    rt::Value CAMBIACOLOR();
    // A double click never closes the editor.
    bool GRIDDOBLECLICK(const rt::Symbol&) override { return true; }

    bool SIACEPTAR = false;

  private:
    data::JTABLA& table_;
};

// The editor's table for the rows: CLAVE, ETIQUETA, CONCEPTO, COLOR.
std::unique_ptr<data::JTABLA> labelsTable(const std::vector<LabelRow>& rows);
// Shows the rows in a modal VETIQUETAS; on accept the rows take the edited labels (and
// colours or concepts) and the answer is true; otherwise they are left untouched.
bool EDICIONETIQUETAS(QWidget* oOwner, std::vector<LabelRow>& aRows, bool lColour, bool lConcept,
                      const std::string& cCaption);
// Edits the 99 format labels of the general (lGeneral) or the company store, in memory.
void ETIFORMATOS(QWidget* oOwner, bool lGeneral);

// The labels-and-marks page of the general parameters: buttons opening the labels editor.
class VPARGENETIMAR : public VPARGENPAGE {
  public:
    explicit VPARGENETIMAR(QWidget* owner);
    void BUTTONCLICK(const std::string& name) override;
    void ETIQUETA(const std::string& name);
    void ETICLIPROV(const std::string& prefix, const std::string& word);
    void MARCA(const std::string& name, const std::string& caption);
};

}  // namespace admin
