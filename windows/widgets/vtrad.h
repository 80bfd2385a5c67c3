#pragma once
// The column caption editor: a small list over a table of one row per column of the list being
// edited, the program's caption (CLAVE) beside the user's own (NOMBRE).
#include "data/jtabla.h"
#include "windows/widgets/list.h"

class QWidget;

namespace windows {

// The column caption editor: the user's own captions for a list window's columns.
class VTRAD : public JDLV {
  public:
    // The editor over table, set up and ready to show.
    VTRAD(QWidget* oOwner, data::JTABLA& table);

    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& uValue) override;
    // New and edit do nothing; delete blanks the row's caption and keeps the row.
    rt::Value EDITA(int64_t) override { return rt::Value(); }
    rt::Value BORRA() override;
    // The editor offers no grid configuration of its own.
    void GRIDCONFIGURACION() override {}
    rt::Value COLUMNA(const rt::Value& symField) override;

  private:
    data::JTABLA& table_;
    rt::Value columns_;
};

// The editor's window as the layout memory runs it: VTRAD shown modally over table.
void showCaptionEditor(QWidget* oOwner, data::JTABLA& table);

}  // namespace windows
