// The dialog resources of the element editors: their controls laid out by id, name and place.
#include "designer/widgets/element_editors.h"

#include "designer/widgets/dialog_parts.h"
#include "formats/sheet.h"

namespace designer {

namespace {

using gui::ControlKind;

// Every other helper here except label ends in this one, so a change to how tabStop is called
// reaches combos, edits and picture buttons alike.
gui::ControlResource control(int id, ControlKind kind, const char* name, const char* caption, int x,
                             int y, int w, int h) {
    return tabStop(id, kind, name, caption, x, y, w, h);
}

// The height stays at 12 and the caption empty. The choices are not part of the resource: the
// editors fill them later by the control's name, as fillStyleLists does for FUENTE.
gui::ControlResource combo(int id, const char* name, int x, int y, int w) {
    return control(id, ControlKind::ComboBox, name, "", x, y, w, 12);
}

gui::ControlResource edit(int id, const char* name, int x, int y, int w = 40) {
    return control(id, ControlKind::Edit, name, "", x, y, w, 12);
}

gui::ControlResource picture(int id, const char* name, const char* caption, int x, int y) {
    return control(id, ControlKind::PictureButton, name, caption, x, y, 14, 12);
}

// Goes through rightLabel and not control, so a label gets no place in the tab order from tabStop
// and its text ends beside the field to its right.
gui::ControlResource label(int id, const char* name, const char* caption, int x, int y,
                           int w = 34) {
    return rightLabel(id, name, caption, x, y, w);
}

// Leaves the control list empty. The builders below first assign r.controls and then append to it
// through the row helpers; an assignment made after a helper would drop what the helper had added.
gui::DialogResource base(const char* name, const char* caption, int w, int h) {
    gui::DialogResource r;
    r.name = name;
    r.caption = caption;
    r.width = w;
    r.height = h;
    r.font = {"MS Shell Dlg", 8};
    return r;
}

// The colour swatch between its change and black buttons, in its group at (x, y).
void colourBox(gui::DialogResource& r, int x, int y, int idGroup, int idChange, int idSwatch,
               int idBlack) {
    // The group is 92 wide and its parts stand at fixed offsets. With x = 5 the change button
    // covers 10 to 24, the swatch 27 to 73, the black button 77 to 91, and the frame ends at 97.
    r.controls.push_back(groupBox(idGroup, "GROUPBOX11", "Color", x, y, 92, 30));
    r.controls.push_back(picture(idChange, "CAMBIACOLOR", "", x + 5, y + 12));
    // A text without caption that just reserves the place and the name COLOR. Its style holds the
    // edge alone, without the tab stop flag, so the keyboard passes from one button to the other.
    r.controls.push_back({.id = idSwatch,
                          .kind = ControlKind::FixedText,
                          .name = "COLOR",
                          .x = x + 22,
                          .y = y + 12,
                          .width = 46,
                          .height = 12,
                          .style = gui::kStaticEdge});
    r.controls.push_back(picture(idBlack, "BORRACOLOR", "", x + 72, y + 12));
}

// The print order list in its group of width w at (x, y).
void orderBox(gui::DialogResource& r, int x, int y, int w, int idGroup, int idOrder) {
    // Accented captions are written as single Latin-1 bytes, here F3 for the accented o, and not
    // as UTF-8.
    r.controls.push_back(groupBox(idGroup, "GROUPBOX12", "Orden de impresi\xF3n", x, y, w, 30));
    // The list keeps a margin of 5 on both sides of its group: a group 96 wide gets a list 86
    // wide.
    r.controls.push_back(combo(idOrder, "ORDEN", x + 5, y + 12, w - 10));
}

// The colour, order and modifier row the text-like editors share, at height y.
void colourRow(gui::DialogResource& r, int y, int idGroupColour, int idChange, int idSwatch,
               int idBlack, int idGroupOrder, int idOrder, std::optional<int> idGroupModifier,
               std::optional<int> idModifier) {
    colourBox(r, 5, y, idGroupColour, idChange, idSwatch, idBlack);
    orderBox(r, 100, y, 96, idGroupOrder, idOrder);
    // The group's id alone decides whether the modifier is laid out, and the list's id is then
    // read without a test of its own. A caller gives both ids or neither.
    if (idGroupModifier) {
        r.controls.push_back(
            groupBox(*idGroupModifier, "GROUPBOX13", "Modificador", 199, y, 116, 30));
        r.controls.push_back(combo(*idModifier, "MODIFICADOR", 204, y + 12, 106));
    }
}

// Font, alignment, bold and italic at height y: ids of the four groups and four lists and the
// "+" button.
struct StyleIds {
    // Filled by position in the resources below, and all members are plain ints, so the compiler
    // does not notice two swapped ids. In {108, 102, 126, ...} the font group is 108, the font
    // list 102 and the "+" button 126.
    int groupFont, font, plus, groupAlign, align, groupBold, bold, groupItalic, italic;
};
// Takes two rows of 30 with a gap of 3 between them, 63 in height. Callers start the next row 66
// further down: 37 leads to 103, and 55 to 121.
void styleRows(gui::DialogResource& r, int y, const StyleIds& ids) {
    r.controls.push_back(groupBox(ids.groupFont, "GROUPBOX1", "Tipo de letra", 5, y, 150, 30));
    r.controls.push_back(combo(ids.font, "FUENTE", 10, y + 12, 122));
    r.controls.push_back(picture(ids.plus, "TIPOLETRAMAS", "+", 136, y + 12));
    r.controls.push_back(groupBox(ids.groupAlign, "GROUPBOX3", "Alineaci\xF3n", 158, y, 157, 30));
    r.controls.push_back(combo(ids.align, "ALINEACION", 163, y + 12, 147));
    r.controls.push_back(groupBox(ids.groupBold, "GROUPBOX4", "Negrita", 5, y + 33, 150, 30));
    r.controls.push_back(combo(ids.bold, "NEGRITA", 10, y + 45, 140));
    r.controls.push_back(groupBox(ids.groupItalic, "GROUPBOX5", "Cursiva", 158, y + 33, 157, 30));
    r.controls.push_back(combo(ids.italic, "CURSIVA", 163, y + 45, 147));
}

}  // namespace

// The position, width and rows-occupied row of texts and variables at height y, by ids.
struct PlaceIds {
    // Also filled by position: the frame, then label and field in turn. In {114, 115, 101, 116,
    // 102, ...} the row is edited in 101 and the column in 102.
    int groupPlace, rowLabel, row, columnLabel, column, groupWidth, width, groupRows, rows;
};
// The edit names FILA, COLUMNA, ANCHO and NUMFILAS are the ones textEdits masks and showTextFields
// fills, so a name changed here has to change there too.
void placeRow(gui::DialogResource& r, int y, const PlaceIds& ids) {
    r.controls.push_back(groupBox(ids.groupPlace, "GROUPBOX8", "Posici\xF3n", 5, y, 180, 30));
    r.controls.push_back(label(ids.rowLabel, "FIXEDTEXT1", "Fila :", 8, y + 12, 26));
    r.controls.push_back(edit(ids.row, "FILA", 36, y + 12));
    r.controls.push_back(label(ids.columnLabel, "FIXEDTEXT2", "Columna :", 78, y + 12, 54));
    r.controls.push_back(edit(ids.column, "COLUMNA", 136, y + 12));
    r.controls.push_back(groupBox(ids.groupWidth, "GROUPBOX7", "Anchura", 188, y, 62, 30));
    r.controls.push_back(edit(ids.width, "ANCHO", 193, y + 12, 52));
    r.controls.push_back(groupBox(ids.groupRows, "GROUPBOX10", "Filas ocupadas", 253, y, 62, 30));
    r.controls.push_back(edit(ids.rows, "NUMFILAS", 258, y + 12, 52));
}

// Ids are unique within one dialog and mean nothing outside it: 105 is the width here and the font
// list in the text dialog. The editors therefore reach their controls by name.
gui::DialogResource apuntesResource() {
    gui::DialogResource r = base("VFAPUNTES", "Columna de apuntes", 320, 172);
    r.controls = {groupBox(109, "GROUPBOX2", "Campo", 5, 4, 310, 30),
                  combo(100, "CAMPO", 10, 16, 300)};
    styleRows(r, 37, {108, 102, 126, 110, 101, 111, 103, 112, 107});
    // The style rows start at 37 and take 66 with their gap. This row ends at 133, and the colour
    // row follows at 136.
    const int y = 103;
    // A detail column has no FILA field, and it adds MASFILAS and the record change box, so this
    // row is laid out by hand instead of through placeRow.
    r.controls.push_back(groupBox(113, "GROUPBOX6", "Desde columna", 5, y, 58, 30));
    r.controls.push_back(edit(104, "COLUMNA", 10, y + 12));
    r.controls.push_back(groupBox(114, "GROUPBOX7", "Anchura", 66, y, 58, 30));
    r.controls.push_back(edit(105, "ANCHO", 71, y + 12));
    r.controls.push_back(groupBox(115, "GROUPBOX8", "Salto Filas", 127, y, 58, 30));
    r.controls.push_back(edit(106, "MASFILAS", 132, y + 12));
    r.controls.push_back(groupBox(119, "GROUPBOX10", "Filas ocup", 188, y, 58, 30));
    r.controls.push_back(edit(118, "NUMFILAS", 193, y + 12));
    r.controls.push_back(groupBox(116, "GROUPBOX9", "Cambio registro", 249, y, 66, 30));
    r.controls.push_back(
        control(117, ControlKind::CheckBox, "CAMBIOREGISTRO", "Si", 255, y + 13, 40, 10));
    colourRow(r, 136, 122, 120, 121, 123, 124, 125, 127, 128);
    return r;
}

gui::DialogResource textosResource() {
    gui::DialogResource r = base("VFTEXTOS", "Texto", 320, 172);
    // The edit ends at 256 to leave room for the multi-line button at 260, which ends at 310 as
    // the full-width lists of the other editors do.
    r.controls = {
        groupBox(109, "GROUPBOX2", "Texto", 5, 4, 310, 30), edit(100, "TEXTO", 10, 16, 246),
        control(119, ControlKind::PushButton, "MULTILINEA", "Multi-Linea", 260, 16, 50, 12)};
    styleRows(r, 37, {108, 105, 126, 110, 104, 111, 106, 112, 107});
    placeRow(r, 103, {114, 115, 101, 116, 102, 113, 103, 118, 117});
    colourRow(r, 136, 122, 120, 121, 123, 124, 125, 127, 128);
    return r;
}

gui::DialogResource variablesResource() {
    gui::DialogResource r = base("VFVARIABLES", "Variable", 320, 205);
    // The three lists share one rectangle at (5, 38) on purpose. VFVARIABLES::HABILITA hides them
    // all and shows the one of the current mode, so just one is seen at a time. The added row
    // pushes the style rows down to 55, against 37 in the other two dialogs.
    r.controls = {
        groupBox(111, "GROUPBOX2", "Variables", 5, 4, 102, 30),
        picture(121, "PBVARIABLES", "", 10, 16),
        groupBox(119, "GROUPBOX6", "Variables generales", 110, 4, 102, 30),
        picture(122, "PBGENERALES", "", 115, 16),
        groupBox(120, "GROUPBOX9", "Etiquetas de empresa", 215, 4, 100, 30),
        picture(123, "PBEMPRESA", "", 220, 16),
        combo(100, "VARIABLE", 5, 38, 310),
        combo(101, "GENERAL", 5, 38, 310),
        combo(102, "EMPRESA", 5, 38, 310),
    };
    styleRows(r, 55, {110, 106, 132, 112, 109, 113, 107, 114, 108});
    placeRow(r, 121, {116, 117, 103, 118, 104, 115, 105, 125, 124});
    colourRow(r, 154, 128, 126, 127, 129, 130, 131, 133, 134);
    return r;
}

gui::DialogResource lineasResource() {
    gui::DialogResource r = base("VFLINEAS", "Forma", 260, 140);
    const gui::FontSpec big{"MS Sans Serif", 10};
    // The labels of the coordinates take a larger font than the dialog's own, which label has no
    // parameter for, so it is set on the finished resource.
    auto place = [&](int id, const char* name, const char* caption, int x, int y, int w) {
        gui::ControlResource c = label(id, name, caption, x, y, w);
        c.font = big;
        return c;
    };
    r.controls = {
        groupBox(119, "GROUPBOX4", "Forma", 5, 4, 122, 30),
        combo(100, "FORMA", 10, 16, 112),
        groupBox(110, "GROUPBOX2", "Tipo", 130, 4, 125, 30),
        [&] {
            // Built in a lambda called on the spot, because the list needs its own font and still
            // has to sit between its neighbours in the initialiser.
            gui::ControlResource tipo =
                control(101, ControlKind::ComboBox, "TIPO", "", 135, 16, 115, 12);
            tipo.font = gui::FontSpec{"Times New Roman", 8};
            return tipo;
        }(),
        groupBox(112, "GROUPBOX5", "Desde", 5, 37, 122, 46),
        place(113, "FIXEDTEXT1", "Fila :", 8, 50, 50),
        edit(102, "DFILA", 62, 50),
        place(114, "FIXEDTEXT2", "Columna :", 8, 66, 50),
        edit(103, "DCOLUMNA", 62, 66),
        groupBox(109, "GROUPBOX1", "Hasta", 130, 37, 125, 46),
        place(115, "FIXEDTEXT3", "Fila :", 133, 50, 50),
        edit(105, "HFILA", 187, 50),
        place(116, "FIXEDTEXT5", "Columna :", 133, 66, 50),
        edit(106, "HCOLUMNA", 187, 66),
        groupBox(111, "GROUPBOX3", "Grosor", 5, 86, 60, 30),
        edit(104, "GROSOR", 10, 98, 50),
    };
    // The colour and the order beside the thickness.
    colourBox(r, 68, 86, 118, 107, 117, 108);
    // A line has no modifier, so the two boxes are placed directly and not through colourRow. The
    // colour group ends at 160 and this one runs from 163 to 255, level with the groups above.
    orderBox(r, 163, 86, 92, 120, 121);
    return r;
}

gui::DialogResource graficosResource() {
    gui::DialogResource r = base("VFGRAFICOS", "Imagen", 260, 132);
    // The first caption is split in two literals because a hex escape takes in every hex digit
    // that follows: joined, the f of "fico" would become part of the escape. The two proportion
    // buttons share one caption and are told apart by name, AJUSTAALTO under the height and
    // AJUSTAANCHO under the width.
    r.controls = {
        groupBox(105, "GROUPBOX2",
                 "Fichero Gr\xE1"
                 "fico",
                 5, 4, 250, 30),
        combo(110, "FICHERO", 10, 16, 150),
        control(100, ControlKind::PushButton, "BUSCAR", "Buscar", 164, 16, 42, 12),
        control(111, ControlKind::PushButton, "BORRAR", "Borrar", 209, 16, 42, 12),
        groupBox(107, "GROUPBOX7", "Fila", 5, 37, 60, 30),
        edit(101, "FILA", 10, 49, 50),
        groupBox(109, "GROUPBOX9", "Columna", 68, 37, 60, 30),
        edit(102, "COLUMNA", 73, 49, 50),
        groupBox(112, "GROUPBOX12", "Orden de impresi\xF3n", 131, 37, 124, 30),
        combo(113, "ORDEN", 136, 49, 114),
        groupBox(106, "GROUPBOX6", "Alto", 5, 70, 123, 46),
        edit(103, "ALTO", 10, 82, 50),
        control(115, ControlKind::PushButton, "AJUSTAALTO", "Misma proporci\xF3n que el original",
                10, 98, 113, 13),
        groupBox(108, "GROUPBOX8", "Ancho", 131, 70, 124, 46),
        edit(104, "ANCHO", 136, 82, 50),
        control(114, ControlKind::PushButton, "AJUSTAANCHO", "Misma proporci\xF3n que el original",
                136, 98, 114, 13),
    };
    return r;
}

}  // namespace designer
