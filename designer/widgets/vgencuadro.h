#pragma once
// VGENCUADRO: the dialog in which the user sets up the ruled table frame around the detail
// columns: the header row, the header texts' font, bold, italic and alignment, the kind and
// thickness of every line, and each column's title in the grid.
#include <optional>

#include "data/jtabla.h"
#include "formats/table_frames.h"
#include "windows/grid.h"
#include "windows/widgets/data_dialog.h"

namespace windows {
class JGRIDE;
}

namespace designer {

// The dialog that sets up the ruled table frame around a sheet's detail columns.
class VGENCUADRO : public windows::JDDWSINRED, public windows::GridOwner {
  public:
    explicit VGENCUADRO(QWidget* oOwner);
    ~VGENCUADRO() override;

    void SETUP2(formats::FORMATOHOJA& oSheet);
    void PREPARAGRID();
    void LCTODASIGUAL();
    void LATODASIGUAL();
    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override;
    void _GRABADATOS() override;
    void POSTINIT();

    // The generator left by an accepted dialog.
    const std::optional<formats::CLGENCUADRO>& result() const { return result_; }
    windows::JGRIDE* grid() const { return grid_; }
    data::JTABLA* titles() { return table_.get(); }

  private:
    // The chosen item numbers and thicknesses of the five lines of a group (prefix "LC" or
    // "LA"), and copying the first to the others.
    void allAlike(const char* prefix);
    int32_t item(const std::string& name) const;
    int32_t thickness(const std::string& name) const;

    formats::FORMATOHOJA* sheet_ = nullptr;
    windows::JGRIDE* grid_ = nullptr;
    std::unique_ptr<data::JTABLA> table_;
    rt::Value columns_;
    std::optional<formats::CLGENCUADRO> result_;
};

gui::DialogResource gencuadroResource();

}  // namespace designer
