/*
 * Lets the user edit captions in a modal list whose edits go straight into the caller's table,
 * with no copy kept here. The constructor sets up the toolbar before the two columns, and the
 * overrides then write or read single fields by name. They share the table's current record, which
 * GRIDPONVALOR may move.
 */
#include "windows/widgets/vtrad.h"

#include "common/texts.h"
#include "controls/field_specs.h"
#include "platform/gui/widgets/text.h"
#include "windows/data_dialog.h"
#include "windows/grid_columns.h"

namespace texts = common::texts;

namespace windows {

namespace {

rt::Value editorColumns() {
    constexpr int kText = 1, kLeft = 2, kMaskedEdit = 1, kNotEditable = 5;
    return rt::Value::array({
        rt::Value::array({rt::Symbol{"CLAVE"}, kText, 25, texts::VREGISTROS("CB_CABECERA"), kLeft,
                          kNotEditable, rt::Value()}),
        rt::Value::array({rt::Symbol{"NOMBRE"}, kText, 45, texts::VREGISTROS("CB_CAMBIAR_A"), kLeft,
                          kMaskedEdit, fieldSpecValue(std::make_shared<controls::FSTRAD>())}),
    });
}

// The command comes before the picture, the reverse of JTOOLBAR::NUEVO. Key GRABAR takes its tip
// from GRABAR_TIP, so a new key needs both texts.
rt::Value toolRow(int nCommand, int nPicture, const char* key) {
    return rt::Value::array({nCommand, nPicture, texts::VREGISTROS(key),
                             texts::VREGISTROS(std::string(key) + "_TIP"), true});
}

}  // namespace

VTRAD::VTRAD(QWidget* oOwner, data::JTABLA& table)
    : JDLV(oOwner, &table, {}), table_(table), columns_(editorColumns()) {
    MINLINEASRECCOUNT(3);
    setWindowTitle(gui::toQt(texts::VREGISTROS("CB_TITULO")));
    SETUP(
        true, true, rt::Value(), false, "Trad",
        rt::Value::array({toolRow(CMD_ELEGIR, 9, "GRABAR"), toolRow(CMD_CANCELAR, 10, "CANCELAR")}),
        std::nullopt, false);
    SETUPVIDEO(rt::Value("TRA"), columns_, 2);
    SILINEACOMPLETA(false);
    grid().edit().DIREDICION = 2;
    COLUMNAACTIVA(2);
}

void VTRAD::GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField,
                         const rt::Value& uValue) {
    // The record pointer stays on nRecno afterwards; it is not put back.
    if (table_.RECNO() != nRecno) table_.GOTO(nRecno);
    table_.FIELDPUT(rt::Value(symField.asString()), uValue);
}

// Blanks NOMBRE on the current record, leaving CLAVE untouched.
rt::Value VTRAD::BORRA() {
    table_.FIELDPUT(rt::Value("NOMBRE"), rt::Value(""));
    return false;
}

// True only for exactly "S"; "s" or a blank gives false.
rt::Value VTRAD::COLUMNA(const rt::Value& symField) {
    return table_.FIELDGET(rt::Value(symField.asString())).asString() == "S";
}

// exec blocks until the window closes, so table must outlive only this call.
void showCaptionEditor(QWidget* oOwner, data::JTABLA& table) {
    VTRAD editor(oOwner, table);
    editor.exec();
}

}  // namespace windows
