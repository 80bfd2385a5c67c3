#pragma once
// VPREFORMATO: the modal dialog in which the user sets how a sheet draws a list report's table
// (frame, position, gap, margin, the fonts of the four row kinds) and the sheet's detail rows.
// It edits a copy of the sheet's pre-format element and writes it back only on accept.
#include <string>

#include "formats/elements.h"
#include "formats/sheet.h"
#include "reports/preformat_editor.h"
#include "windows/widgets/data_dialog.h"

class QComboBox;

namespace controls {
class RUNDELSLE;
}
namespace windows {
class JLISTVIEW;
}

namespace reports {

// The dialog that sets how a sheet draws a list report's table and its detail rows.
class VPREFORMATO : public windows::JDDWSINRED {
  public:
    explicit VPREFORMATO(QWidget* oOwner);

    void SETUP2(formats::FORMATOHOJA& oSheet);
    void ESCRIBELV();
    // A double click in the style list on a column (1 to 5) of the selected row.
    void LISTVIEWMOUSEBUTTONDOUBLECLICK(int nColumn);
    void EDTIPOLETRA(int32_t nRow);
    void EDNEGRITA(int32_t nRow);
    void EDCURSIVA(int32_t nRow);
    void EDCOLOR(int32_t nRow);
    // The user picked an entry in the frame-style list.
    void LISTBOXSELECT();

    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;

    formats::CLFMPREFORMATO OCOPIAPREFORMATO;
    formats::FORMATOHOJA* OHOJA = nullptr;
    uint32_t NCOLORRECUADRO = 0;

    windows::JLISTVIEW* fonts() const { return fonts_; }
    QComboBox* frameStyle() const { return frame_; }
    QComboBox* position() const { return position_; }
    controls::RUNDELSLE* edit(const std::string& name) const;

  private:
    PreformatEdits edits() const;
    // The pick list over the sheet's three style texts; the chosen line or 0.
    int32_t chooseStyle(const char* key);
    QComboBox* frame_ = nullptr;
    QComboBox* position_ = nullptr;
    windows::JLISTVIEW* fonts_ = nullptr;
};

// Opens the editor over a sheet as the sheet designer does; true when accepted.
bool editPreformat(QWidget* oOwner, formats::FORMATOHOJA& oSheet);

}  // namespace reports
