#include "designer/widgets/element_editors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/file_dialogs.h"
#include "common/file_names.h"
#include "common/files.h"
#include "common/shell.h"
#include "controls/edit/rundelsle.h"
#include "controls/field_specs.h"
#include "controls/images/pictures.h"
#include "data/globals.h"
#include "designer/designer_window.h"
#include "designer/report_services.h"
#include "designer/widgets/dialog_parts.h"
#include "designer/widgets/format_windows.h"
#include "designer/widgets/vgencuadro.h"
#include "dialogs/input_dialogs.h"
#include "formats/form_texts.h"
#include "formats/modifiers.h"
#include "formats/sheet.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/text.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "startup/message_boxes.h"
#include "startup/parametros.h"
#include "startup/pargen.h"
#include "startup/window_translation.h"

namespace designer {

namespace {

using formats::formText;
using gui::ControlKind;

gui::ControlResource control(int id, ControlKind kind, const char* name, const char* caption, int x,
                             int y, int w, int h) {
    return tabStop(id, kind, name, caption, x, y, w, h);
}

gui::ControlResource combo(int id, const char* name, int x, int y, int w) {
    return control(id, ControlKind::ComboBox, name, "", x, y, w, 12);
}

gui::ControlResource edit(int id, const char* name, int x, int y, int w = 40) {
    return control(id, ControlKind::Edit, name, "", x, y, w, 12);
}

gui::ControlResource picture(int id, const char* name, const char* caption, int x, int y) {
    return control(id, ControlKind::PictureButton, name, caption, x, y, 14, 12);
}

gui::ControlResource label(int id, const char* name, const char* caption, int x, int y,
                           int w = 34) {
    return rightLabel(id, name, caption, x, y, w);
}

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
    r.controls.push_back(groupBox(idGroup, "GROUPBOX11", "Color", x, y, 92, 30));
    r.controls.push_back(picture(idChange, "CAMBIACOLOR", "", x + 5, y + 12));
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
    r.controls.push_back(groupBox(idGroup, "GROUPBOX12", "Orden de impresi\xF3n", x, y, w, 30));
    r.controls.push_back(combo(idOrder, "ORDEN", x + 5, y + 12, w - 10));
}

// The colour, order and modifier row the text-like editors share, at height y.
void colourRow(gui::DialogResource& r, int y, int idGroupColour, int idChange, int idSwatch,
               int idBlack, int idGroupOrder, int idOrder, std::optional<int> idGroupModifier,
               std::optional<int> idModifier) {
    colourBox(r, 5, y, idGroupColour, idChange, idSwatch, idBlack);
    orderBox(r, 100, y, 96, idGroupOrder, idOrder);
    if (idGroupModifier) {
        r.controls.push_back(
            groupBox(*idGroupModifier, "GROUPBOX13", "Modificador", 199, y, 116, 30));
        r.controls.push_back(combo(*idModifier, "MODIFICADOR", 204, y + 12, 106));
    }
}

// Font, alignment, bold and italic at height y: ids of the four groups and four lists and the
// "+" button.
struct StyleIds {
    int groupFont, font, plus, groupAlign, align, groupBold, bold, groupItalic, italic;
};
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

std::vector<std::pair<std::string, std::string>> orderPairs() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [caption, value] : AHOJAORDEN())
        out.emplace_back(caption, std::to_string(value));
    return out;
}

QWidget* ownerOf(formats::FORMATOHOJA& sheet) {
    if (sheet.WOWNER)
        if (QWidget* w = sheet.WOWNER->ownerWindow()) return w;
    return QApplication::activeWindow();
}

std::string formOr(std::string_view key, std::string_view fallback) {
    const std::string text = formText(key);
    return text.empty() ? std::string(fallback) : text;
}

}  // namespace

// ---- resources ----------------------------------------------------------------------------

// The position, width and rows-occupied row of texts and variables at height y, by ids.
struct PlaceIds {
    int groupPlace, rowLabel, row, columnLabel, column, groupWidth, width, groupRows, rows;
};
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

gui::DialogResource apuntesResource() {
    gui::DialogResource r = base("VFAPUNTES", "Columna de apuntes", 320, 172);
    r.controls = {groupBox(109, "GROUPBOX2", "Campo", 5, 4, 310, 30),
                  combo(100, "CAMPO", 10, 16, 300)};
    styleRows(r, 37, {108, 102, 126, 110, 101, 111, 103, 112, 107});
    const int y = 103;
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
    orderBox(r, 163, 86, 92, 120, 121);
    return r;
}

gui::DialogResource graficosResource() {
    gui::DialogResource r = base("VFGRAFICOS", "Imagen", 260, 132);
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

// ---- HOJACOLOR ----------------------------------------------------------------------------

HOJACOLOR::HOJACOLOR(QWidget* oWindow, QWidget* oFixedText, uint32_t nColor)
    : window_(oWindow), control_(oFixedText) {
    PONCOLOR(nColor);
}

void HOJACOLOR::PONCOLOR(uint32_t nColor) {
    NCOLOR = nColor;
    if (!control_) return;
    const std::array<int, 3> rgb = INVRGB(nColor);
    QPalette palette = control_->palette();
    palette.setColor(QPalette::Window, QColor(rgb[0], rgb[1], rgb[2]));
    control_->setPalette(palette);
    control_->setAutoFillBackground(true);
    control_->update();
}

void HOJACOLOR::CAMBIACOLOR() {
    PONCOLOR(::CAMBIACOLOR(window_, NCOLOR));
}

// ---- ElementEditor ------------------------------------------------------------------------

ElementEditor::ElementEditor(QWidget* oOwner, const gui::DialogResource& resource)
    : JDDWSINRED(oOwner, resource) {
    struct Picture {
        const char* name;
        QPixmap picture;
    };
    const Picture pictures[] = {
        {"CAMBIACOLOR", controls::BMPBUSCAR()}, {"BORRACOLOR", controls::BMPMENOS()},
        {"TIPOLETRAMAS", controls::BMPMAS()},   {"PBVARIABLES", controls::BMPBUSCAR()},
        {"PBGENERALES", controls::BMPBUSCAR()}, {"PBEMPRESA", controls::BMPBUSCAR()}};
    for (const Picture& p : pictures)
        if (auto* b = qobject_cast<QPushButton*>(control(p.name))) {
            b->setText(QString());
            b->setIcon(QIcon(p.picture));
        }
    if (auto* b = control("CAMBIACOLOR")) b->setToolTip(QStringLiteral("Cambia el color"));
    if (auto* b = control("BORRACOLOR")) b->setToolTip(QStringLiteral("Pone como color el negro"));
    onButtonOf<ElementEditor>("CAMBIACOLOR", &ElementEditor::CAMBIACOLOR);
    onButtonOf<ElementEditor>("BORRACOLOR", &ElementEditor::BORRACOLOR);
    onButtonOf<ElementEditor>("TIPOLETRAMAS", &ElementEditor::TIPOLETRAMAS);
    setWindowTitle(gui::toQt(resource.caption));
}

ElementEditor::~ElementEditor() = default;

void ElementEditor::POSTINIT() {
    startup::W(this);
}

void ElementEditor::connectButton(const std::string& name, std::function<void()> run) {
    if (auto* b = qobject_cast<QPushButton*>(control(name)))
        connect(b, &QPushButton::clicked, this,
                [this, run = std::move(run)] { gui::guard(this, run); });
}

void ElementEditor::maskedEdit(const std::string& name,
                               std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    maskedInPlace(controls_, name, std::move(fieldSpec));
}

QComboBox* ElementEditor::combo(const std::string& name) const {
    return qobject_cast<QComboBox*>(control(name));
}

controls::RUNDELSLE* ElementEditor::edit(const std::string& name) const {
    return dynamic_cast<controls::RUNDELSLE*>(control(name));
}

void ElementEditor::fillTexts(const std::string& name, const std::vector<std::string>& items) {
    QComboBox* c = combo(name);
    if (!c) return;
    c->clear();
    for (const std::string& item : items)
        c->addItem(gui::toQt(item));
}

void ElementEditor::fillPairs(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& items) {
    QComboBox* c = combo(name);
    if (!c) return;
    c->clear();
    for (const auto& [caption, v] : items)
        c->addItem(gui::toQt(caption), gui::toQt(v));
}

void ElementEditor::fillOrder() {
    fillPairs("ORDEN", orderPairs());
}

void ElementEditor::fillModifiers() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const formats::CatalogueRow& m : formats::FMMODIFICADORES())
        rows.emplace_back(m.caption, m.value);
    fillPairs("MODIFICADOR", rows);
}

int32_t ElementEditor::item(const std::string& name) const {
    const QComboBox* c = combo(name);
    return c ? c->currentIndex() + 1 : 0;
}

std::string ElementEditor::value(const std::string& name) const {
    const QComboBox* c = combo(name);
    if (!c || c->currentIndex() < 0) return {};
    return gui::fromQt(c->currentData().toString());
}

void ElementEditor::setItem(const std::string& name, int32_t n) {
    if (QComboBox* c = combo(name)) c->setCurrentIndex(n >= 1 && n <= c->count() ? n - 1 : -1);
}

void ElementEditor::setValue(const std::string& name, const std::string& v) {
    // A value the list lacks shows no choice; accepting then asks for one.
    if (QComboBox* c = combo(name)) c->setCurrentIndex(c->findData(gui::toQt(v)));
}

double ElementEditor::number(const std::string& name) const {
    controls::RUNDELSLE* e = edit(name);
    return e ? e->VALUE().asNumber() : 0.0;
}

void ElementEditor::showNumber(const std::string& name, double v) {
    if (controls::RUNDELSLE* e = edit(name)) e->USUALVALUE(rt::Value(v));
}

void ElementEditor::fillStyleLists(const std::vector<std::string>& aAlignments,
                                   const std::vector<std::string>& aFontNames,
                                   const std::vector<std::string>& aYesNo) {
    fillTexts("ALINEACION", aAlignments);
    fillTexts("FUENTE", aFontNames);
    fillTexts("NEGRITA", aYesNo);
    fillTexts("CURSIVA", aYesNo);
    fillOrder();
    fillModifiers();
}

template <class E>
void ElementEditor::showStyleFields(const E& e) {
    showNumber("COLUMNA", e.DCOLUMNA);
    showNumber("ANCHO", e.DANCHO);
    setItem("ALINEACION", e.NALINEACION);
    setItem("FUENTE", e.NFONT);
    setItem("NEGRITA", e.NNEGRITA);
    setItem("CURSIVA", e.NCURSIVA);
    showNumber("NUMFILAS", e.NFILASOCUPADAS);
    makeSwatch(e.NCOLOR);
    setValue("ORDEN", std::to_string(e.NORDEN));
    setValue("MODIFICADOR", e.CMODIFICADOR);
}

template <class E>
void ElementEditor::writeStyleFields(E& e) {
    e.DCOLUMNA = number("COLUMNA");
    e.DANCHO = number("ANCHO");
    e.NALINEACION = item("ALINEACION");
    e.NFONT = item("FUENTE");
    e.NNEGRITA = item("NEGRITA");
    e.NCURSIVA = item("CURSIVA");
    e.NFILASOCUPADAS = static_cast<int32_t>(number("NUMFILAS"));
    e.NCOLOR = swatch()->NCOLOR;
    e.NORDEN = static_cast<int32_t>(rt::val(value("ORDEN")));
    e.CMODIFICADOR = value("MODIFICADOR");
    GR_DATOS = rt::Value::array({true});
}

void ElementEditor::showTextFields(const formats::TextElementFields& e) {
    showNumber("FILA", e.DFILA);
    showStyleFields(e);
}

void ElementEditor::writeTextFields(formats::TextElementFields& e) {
    e.DFILA = number("FILA");
    writeStyleFields(e);
}

void ElementEditor::textEdits() {
    for (const char* name : {"FILA", "COLUMNA", "ANCHO"})
        maskedEdit(name, std::make_shared<controls::FE5_2>());
    maskedEdit("NUMFILAS", std::make_shared<controls::FE3N>());
}

void ElementEditor::makeSwatch(uint32_t nColor) {
    swatch_ = std::make_unique<HOJACOLOR>(this, control("COLOR"), nColor);
}

void ElementEditor::CAMBIACOLOR() {
    if (swatch_) swatch_->CAMBIACOLOR();
}

void ElementEditor::BORRACOLOR() {
    if (swatch_) swatch_->PONCOLOR(0);
}

void ElementEditor::TIPOLETRAMAS() {
    if (!sheet_) return;
    const auto n = static_cast<int32_t>(sheet_->ACADFUENTES.size());
    const int32_t font = sheet_->CAMBIOFUENTES(this, n, 1);
    if (font <= 0) return;
    fillTexts("FUENTE", sheet_->ACADFUENTES);
    setItem("FUENTE", font);
}

bool ElementEditor::passes(const Check& refusal) {
    if (!refusal) return true;
    const std::string text = formOr(refusal->key, refusal->key);
    if (refusal->focus.empty())
        MUESTRAERROR(this, text);
    else
        startup::MUESTRAERRORF(this, text, control(refusal->focus));
    return false;
}

// ---- VFAPUNTES ----------------------------------------------------------------------------

VFAPUNTES::VFAPUNTES(QWidget* oOwner) : ElementEditor(oOwner, apuntesResource()) {
    for (const char* name : {"COLUMNA", "ANCHO", "MASFILAS"})
        maskedEdit(name, std::make_shared<controls::FE5_2>());
    maskedEdit("NUMFILAS", std::make_shared<controls::FE3N>());
    POSTINIT();
}

void VFAPUNTES::SETUP2(formats::CLFMAPUNTE& oElement, const std::vector<std::string>& aAlignments,
                       const std::vector<std::string>& aFontNames,
                       const std::vector<std::string>& aYesNo, formats::FORMATOHOJA& oSheet) {
    element_ = &oElement;
    sheet_ = &oSheet;
    std::vector<std::string> fields;
    int32_t chosen = 0;
    for (size_t i = 0; i < oSheet.ACAPUNTES.size(); ++i) {
        fields.push_back(oSheet.ACAPUNTES[i].CTEXTO);
        if (oSheet.ACAPUNTES[i].SCAMPO == oElement.SCAMPO) chosen = static_cast<int32_t>(i + 1);
    }
    fillTexts("CAMPO", fields);
    // A field the document does not offer stays unchosen: accepting asks for one instead of
    // silently printing another field.
    setItem("CAMPO", chosen);
    fillStyleLists(aAlignments, aFontNames, aYesNo);
    showStyleFields(oElement);
    showNumber("MASFILAS", oElement.DMASFILAS);
    if (auto* box = qobject_cast<QCheckBox*>(control("CAMBIOREGISTRO")))
        box->setChecked(oElement.CCAMBIOREGISTRO == "S");
}

std::optional<bool> VFAPUNTES::CONTROLERRORES() {
    return passes(checkApunte(item("CAMPO"), sheet_ ? sheet_->ACAPUNTES.size() : 0, number("ANCHO"),
                              number("COLUMNA")));
}

void VFAPUNTES::_GRABADATOS() {
    formats::CLFMAPUNTE& e = *element_;
    // CONTROLERRORES has refused a column with no field.
    const int32_t field = item("CAMPO");
    if (field < 1 || static_cast<size_t>(field) > sheet_->ACAPUNTES.size()) return;
    e.SCAMPO = sheet_->ACAPUNTES[static_cast<size_t>(field - 1)].SCAMPO;
    e.DMASFILAS = number("MASFILAS");
    const auto* box = qobject_cast<QCheckBox*>(control("CAMBIOREGISTRO"));
    e.CCAMBIOREGISTRO = box && box->isChecked() ? "S" : "N";
    writeStyleFields(e);
}

// ---- VFTEXTOS -----------------------------------------------------------------------------

VFTEXTOS::VFTEXTOS(QWidget* oOwner) : ElementEditor(oOwner, textosResource()) {
    textEdits();
    onButtonOf<VFTEXTOS>("MULTILINEA", &VFTEXTOS::MULTILINEA);
    POSTINIT();
}

void VFTEXTOS::SETUP2(formats::CLFMTEXTO& oElement, const std::vector<std::string>& aAlignments,
                      const std::vector<std::string>& aFontNames,
                      const std::vector<std::string>& aYesNo, formats::FORMATOHOJA& oSheet) {
    fillStyleLists(aAlignments, aFontNames, aYesNo);
    element_ = &oElement;
    sheet_ = &oSheet;
    showTextFields(oElement);
    PONTEXTO(designer::fullText(oElement.CTEXTO));
}

void VFTEXTOS::PONTEXTO(const std::string& cText) {
    full_ = cText;
    const ShownText shown = designer::PONTEXTO(cText);
    multiline_ = shown.multiline;
    if (auto* e = qobject_cast<QLineEdit*>(control("TEXTO"))) {
        e->setEnabled(!multiline_);
        e->setText(gui::toQt(shown.shown));
    }
}

void VFTEXTOS::MULTILINEA() {
    const auto* e = qobject_cast<QLineEdit*>(control("TEXTO"));
    const std::string text = multiline_ || !e ? full_ : gui::fromQt(e->text());
    const rt::Value answer = dialogs::LEEMEMO(this, "Texto", text);
    if (answer.isString()) PONTEXTO(answer.asString());
}

std::optional<bool> VFTEXTOS::CONTROLERRORES() {
    const auto* e = qobject_cast<QLineEdit*>(control("TEXTO"));
    return passes(checkTexto(e ? gui::fromQt(e->text()) : std::string(), number("FILA"),
                             number("COLUMNA"), number("ANCHO")));
}

void VFTEXTOS::_GRABADATOS() {
    formats::CLFMTEXTO& e = *element_;
    const auto* edit = qobject_cast<QLineEdit*>(control("TEXTO"));
    e.CTEXTO = storedText(multiline_ || !edit ? full_ : gui::fromQt(edit->text()));
    writeTextFields(e);
}

// ---- VFVARIABLES --------------------------------------------------------------------------

namespace {

constexpr const char* kVariableLists[] = {"VARIABLE", "GENERAL", "EMPRESA"};

// The list offering the variables of a mode: "V" the document's, "G" general, "E" company;
// nullptr for another mode.
const char* listOf(std::string_view mode) {
    return mode == "V" ? "VARIABLE" : mode == "G" ? "GENERAL" : mode == "E" ? "EMPRESA" : nullptr;
}

}  // namespace

VFVARIABLES::VFVARIABLES(QWidget* oOwner) : ElementEditor(oOwner, variablesResource()) {
    textEdits();
    onButtonOf<VFVARIABLES>("PBVARIABLES", &VFVARIABLES::PBVARIABLES);
    onButtonOf<VFVARIABLES>("PBGENERALES", &VFVARIABLES::PBGENERALES);
    onButtonOf<VFVARIABLES>("PBEMPRESA", &VFVARIABLES::PBEMPRESA);
    POSTINIT();
}

void VFVARIABLES::SETUP2(formats::CLFMVARIABLE& oElement, formats::FORMATOHOJA& oSheet) {
    element_ = &oElement;
    sheet_ = &oSheet;
    using Rows = std::vector<std::pair<std::string, std::string>>;
    Rows document, general, company;
    for (const formats::OfferedVariable& v : oSheet.ACVARIABLES)
        document.emplace_back(v.caption, v.name);
    if (startup::GPARGEN)
        for (const startup::ParameterLabel& l : startup::GPARGEN->ETIQUETAS())
            general.emplace_back(l.label, l.key);
    for (const formats::CatalogueRow& r : formats::FMVARIABLESX())
        general.emplace_back(r.caption, r.value);
    if (startup::GPARAMETROS)
        for (const startup::ParameterLabel& l : startup::GPARAMETROS->ETIQUETAS())
            company.emplace_back(l.label, l.key);
    for (const formats::CatalogueRow& r : formats::FMVARIABLESID())
        company.emplace_back(r.caption, r.value);
    fillPairs("VARIABLE", document);
    fillPairs("GENERAL", general);
    fillPairs("EMPRESA", company);
    fillStyleLists(oSheet.AALINEACION, oSheet.ACADFUENTES, oSheet.ANC);
    for (const char* list : kVariableLists)
        setItem(list, 0);
    const std::string source(1, variableSource(oElement.CVARIABLE));
    setValue(listOf(source), oElement.CVARIABLE);
    HABILITA(source);
    showTextFields(oElement);
}

void VFVARIABLES::HABILITA(const std::string& cMode) {
    mode_ = cMode;
    for (const char* list : kVariableLists)
        if (QWidget* w = control(list)) w->hide();
    if (const char* shown = listOf(cMode))
        if (QWidget* w = control(shown)) w->show();
}

std::optional<bool> VFVARIABLES::CONTROLERRORES() {
    const char* list = listOf(mode_);
    const std::string current = value(list ? list : "VARIABLE");
    if (!passes(checkVariable(number("FILA"), number("COLUMNA"), number("ANCHO"), current)))
        return false;
    chosen_ = current;
    return true;
}

void VFVARIABLES::_GRABADATOS() {
    formats::CLFMVARIABLE& e = *element_;
    e.CVARIABLE = chosen_;
    writeTextFields(e);
}

// ---- VFLINEAS -----------------------------------------------------------------------------

VFLINEAS::VFLINEAS(QWidget* oOwner) : ElementEditor(oOwner, lineasResource()) {
    for (const char* name : {"DFILA", "DCOLUMNA", "HFILA", "HCOLUMNA"})
        maskedEdit(name, std::make_shared<controls::FE5_2>());
    if (auto* e = qobject_cast<QLineEdit*>(control("GROSOR"))) {
        e->setInputMask(QStringLiteral("9999"));
        e->setMaxLength(4);
    }
    POSTINIT();
}

void VFLINEAS::SETUP2(formats::CLFMLINEA& oElement) {
    element_ = &oElement;
    fillTexts("TIPO", ALINEASGRAFICAS());
    std::vector<std::pair<std::string, std::string>> shapes;
    for (const auto& [caption, code] : AFORMASGRAFICAS())
        shapes.emplace_back(caption, std::to_string(code));
    fillPairs("FORMA", shapes);
    fillOrder();
    setItem("TIPO", oElement.NTIPOLINEA);
    if (auto* e = qobject_cast<QLineEdit*>(control("GROSOR")))
        e->setText(QString::number(oElement.NGROSOR));
    showNumber("DFILA", oElement.DDESDEFILA);
    showNumber("DCOLUMNA", oElement.DDESDECOLUMNA);
    showNumber("HFILA", oElement.DHASTAFILA);
    showNumber("HCOLUMNA", oElement.DHASTACOLUMNA);
    setValue("FORMA", std::to_string(oElement.NFORMA >= 2 ? oElement.NFORMA : 1));
    makeSwatch(oElement.NCOLOR);
    setValue("ORDEN", std::to_string(oElement.NORDEN));
}

namespace {

int32_t thickness(const QWidget* w) {
    const auto* e = qobject_cast<const QLineEdit*>(w);
    return e ? static_cast<int32_t>(rt::val(gui::fromQt(e->text()))) : 0;
}

}  // namespace

std::optional<bool> VFLINEAS::CONTROLERRORES() {
    return passes(checkLinea(number("DFILA"), number("HFILA"), number("DCOLUMNA"),
                             number("HCOLUMNA"), thickness(control("GROSOR"))));
}

void VFLINEAS::_GRABADATOS() {
    formats::CLFMLINEA& e = *element_;
    e.NTIPOLINEA = item("TIPO");
    e.NGROSOR = thickness(control("GROSOR"));
    e.DDESDEFILA = number("DFILA");
    e.DDESDECOLUMNA = number("DCOLUMNA");
    e.DHASTAFILA = number("HFILA");
    e.DHASTACOLUMNA = number("HCOLUMNA");
    e.NFORMA = static_cast<int32_t>(rt::val(value("FORMA")));
    e.NCOLOR = swatch()->NCOLOR;
    e.NORDEN = static_cast<int32_t>(rt::val(value("ORDEN")));
    GR_DATOS = rt::Value::array({true});
}

// ---- VFGRAFICOS ---------------------------------------------------------------------------

VFGRAFICOS::VFGRAFICOS(QWidget* oOwner) : ElementEditor(oOwner, graficosResource()) {
    for (const char* name : {"FILA", "COLUMNA", "ALTO", "ANCHO"})
        maskedEdit(name, std::make_shared<controls::FE5_2>());
    onButtonOf<VFGRAFICOS>("BUSCAR", &VFGRAFICOS::BUSCAR);
    onButtonOf<VFGRAFICOS>("BORRAR", &VFGRAFICOS::BORRAR);
    onButtonOf<VFGRAFICOS>("AJUSTAALTO", &VFGRAFICOS::AJUSTAALTO);
    onButtonOf<VFGRAFICOS>("AJUSTAANCHO", &VFGRAFICOS::AJUSTAANCHO);
    POSTINIT();
}

void VFGRAFICOS::SETUP2(formats::CLFMGRAFICO& oElement, double nProportion) {
    element_ = &oElement;
    k_ = nProportion;
    showNumber("FILA", oElement.DFILA);
    showNumber("COLUMNA", oElement.DCOLUMNA);
    showNumber("ANCHO", oElement.DANCHO);
    showNumber("ALTO", oElement.DALTO);
    fillOrder();
    setValue("ORDEN", std::to_string(oElement.NORDEN));
    folder_ = GRAIZ + "fotos\\form\\";
    MIRAFICHEROS(oElement.CFICHERO);
}

std::vector<std::string> VFGRAFICOS::pictureFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(os::resolve(folder_), ec))
        if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void VFGRAFICOS::MIRAFICHEROS(std::optional<std::string> cFile) {
    const std::vector<std::string> names = pictureFiles();
    const std::string chosen = cFile ? *cFile : value("FICHERO");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const std::string& n : names)
        rows.emplace_back(n, n);
    fillPairs("FICHERO", rows);
    setValue("FICHERO", chosen);
}

namespace {

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void VFGRAFICOS::BUSCAR() {
    const std::string path = CPIDEIMAGEN(this, formText("FICHERO_GRAFICO"), GRAIZ);
    if (path.empty()) return;
    const std::string name = CNOMFICHERO(path);
    const std::filesystem::path source = os::resolve(path);
    const std::filesystem::path target = os::resolve(folder_ + name);
    std::error_code ec;
    // A file chosen inside the folder itself is already there.
    if (!std::filesystem::equivalent(source, target, ec)) {
        // Other sheets may show the picture of that name: replace it only when asked to.
        if (std::filesystem::exists(target, ec) && fileBytes(source) != fileBytes(target) &&
            !PREGUNTA(this, formText("SUSTITUIR_GRAFICO", name)))
            return;
        if (!COPIAFICHERO(path, folder_ + name)) {
            MUESTRAERROR(this, formText("NO_SE_COPIA_GRAFICO", name));
            MIRAFICHEROS();
            return;
        }
    }
    MIRAFICHEROS(name);
}

void VFGRAFICOS::BORRAR() {
    const std::vector<std::string> names = pictureFiles();
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        this, gui::PickRequest::ofLines(formText("ELIJA_GRAFICO_BORRAR"), names, 30));
    if (chosen.empty()) return;
    const std::string name = names[static_cast<size_t>(chosen.front() - 1)];
    // Other sheets may still print the picture.
    if (!PREGUNTA(this, formText("BORRAMOS_GRAFICO", name))) return;
    if (!BORRAFICHERO(folder_ + name)) MUESTRAERROR(this, formText("NO_SE_BORRA_GRAFICO", name));
    MIRAFICHEROS();
}

double VFGRAFICOS::pictureRatio() const {
    const std::string file = value("FICHERO");
    return file.empty() ? 0.0 : PROPORCIONBMP(folder_ + file);
}

void VFGRAFICOS::AJUSTAALTO() {
    if (const auto h = fitHeight(number("ANCHO"), pictureRatio(), k_)) showNumber("ALTO", *h);
}

void VFGRAFICOS::AJUSTAANCHO() {
    if (const auto w = fitWidth(number("ALTO"), pictureRatio(), k_)) showNumber("ANCHO", *w);
}

std::optional<bool> VFGRAFICOS::CONTROLERRORES() {
    return passes(checkGrafico(number("FILA"), number("COLUMNA"), number("ANCHO"), number("ALTO"),
                               value("FICHERO")));
}

void VFGRAFICOS::_GRABADATOS() {
    formats::CLFMGRAFICO& e = *element_;
    e.CFICHERO = value("FICHERO");
    e.DFILA = number("FILA");
    e.DCOLUMNA = number("COLUMNA");
    e.DANCHO = number("ANCHO");
    e.DALTO = number("ALTO");
    e.NORDEN = static_cast<int32_t>(rt::val(value("ORDEN")));
    GR_DATOS = rt::Value::array({true});
}

// ---- the installed dialogs ----------------------------------------------------------------

namespace {

// Editor D over the sheet's window, set up with its screen code and help topic and then with
// the arguments its SETUP2 takes.
template <class D, class... Args>
void runEditor(formats::FORMATOHOJA& sheet, int screen, const char* helpTopic, Args&&... args) {
    D dialog(ownerOf(sheet));
    dialog.SETUP(screen, rt::Value(), rt::Value(), helpTopic);
    dialog.SETUP2(std::forward<Args>(args)...);
    dialog.exec();
}

}  // namespace

void DesignerEditors::VFLINEAS(formats::FORMATOHOJA& sheet, formats::CLFMLINEA& element) {
    runEditor<designer::VFLINEAS>(sheet, 110, "FormatosHojaELineas", element);
}

void DesignerEditors::VFTEXTOS(formats::FORMATOHOJA& sheet, formats::CLFMTEXTO& element) {
    runEditor<designer::VFTEXTOS>(sheet, 114, "FormatosHojaETextos", element, sheet.AALINEACION,
                                  sheet.ACADFUENTES, sheet.ANC, sheet);
}

void DesignerEditors::VFAPUNTES(formats::FORMATOHOJA& sheet, formats::CLFMAPUNTE& element) {
    runEditor<designer::VFAPUNTES>(sheet, 109, "FormatosHojaEApuntes", element, sheet.AALINEACION,
                                   sheet.ACADFUENTES, sheet.ANC, sheet);
}

void DesignerEditors::VFVARIABLES(formats::FORMATOHOJA& sheet, formats::CLFMVARIABLE& element) {
    runEditor<designer::VFVARIABLES>(sheet, 111, "FormatosHojaEVariables", element, sheet);
}

void DesignerEditors::VFGRAFICOS(formats::FORMATOHOJA& sheet, formats::CLFMGRAFICO& element,
                                 double k) {
    runEditor<designer::VFGRAFICOS>(sheet, 113, "FormatosHojaEGraficos", element, k);
}

std::optional<formats::CLGENCUADRO> DesignerEditors::VGENCUADRO(QWidget* oOwner,
                                                                formats::FORMATOHOJA& sheet) {
    designer::VGENCUADRO dialog(oOwner ? oOwner : ownerOf(sheet));
    dialog.SETUP(115, rt::Value(), rt::Value(), "FormatosHojasGenCuadro");
    dialog.SETUP2(sheet);
    dialog.exec();
    std::optional<formats::CLGENCUADRO> result = dialog.result();
    GR_LIMPIA();
    return result;
}

namespace {

// The sheet list as the list reports ask for it (their pre-formats), over EDICIONFORMATOSHOJA.
class SheetListWindow : public SheetList {
  public:
    void EDICIONFORMATOSHOJA(const SheetListRequest& r) override {
        std::vector<formats::CLAPUFORM> fields;
        for (const std::string& f : r.aDetailFields)
            fields.push_back({rt::Symbol{rt::upper(f)}, f});
        std::vector<formats::OfferedVariable> variables;
        for (const auto& [caption, name] : r.aVariables)
            variables.push_back({caption, name});
        designer::EDICIONFORMATOSHOJA(r.oOwner, r.cTipo, r.lEdit, r.lCloseOnly, fields, variables,
                                      r.lEditable, r.oJPrint, r.nPreformatType);
    }
};

}  // namespace

void installEditors() {
    static DesignerEditors editors;
    static FormatEditorDialog formatEditor;
    static SheetListWindow sheets;
    formats::installSheetEditors(&editors);
    formats::installFormatEditor(&formatEditor);
    installSheetList(&sheets);
}

}  // namespace designer
