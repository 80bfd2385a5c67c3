/*
 * Builds and runs the modal dialog that edits a sheet's frame and the look of its four row kinds.
 * SETUP2 must come first: it keeps the sheet's address, takes a working copy of its pre-format and
 * fills the controls. Double clicks in the list change the working copy at once, while the combos
 * and number edits are read only when edits() gathers them. CONTROLERRORES checks that gathered
 * set, and _GRABADATOS passes it with the copy and the sheet to GRABADATOS.
 */
#include "reports/widgets/preformat_editor.h"

#include <QComboBox>
#include <QTreeWidget>

#include "common/dialog_result.h"
#include "common/shell.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "reports/widgets/resource_control.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/window_translation.h"
#include "windows/widgets/listview.h"

namespace texts = common::texts;

namespace reports {

namespace {

using gui::ControlKind;

// The control names are the keys by which the constructor, edit() and SETUP2 find the controls, so
// a rename here must be made there too.
gui::DialogResource preformatResource() {
    gui::DialogResource r;
    r.name = "vPreFormato";
    r.caption = rt::cp::utf8ToAnsi("Configuración recuadro");
    r.width = 360;
    r.height = 204;
    r.font = {"MS Sans Serif", 8};
    const gui::FontSpec label{"Microsoft Sans Serif", 8, true};
    const gui::FontSpec caption{"MS Sans Serif", 8, true};
    const gui::ColorRef blue = 0xFF0000;  // BGR
    r.controls = {
        resourceControl(114, ControlKind::GroupBox, "GRIMPRE6", "Apuntes", 4, 2, 172, 58),
        resourceControl(115, ControlKind::FixedText, "FIXEDTEXT5", "Fila inicial :", 10, 15, 120,
                        10),
        resourceControl(100, ControlKind::Edit, "APFILA", "", 134, 14, 36, 11, gui::kClientEdge),
        resourceControl(116, ControlKind::FixedText, "FIXEDTEXT6",
                        "Número de apuntes por hoja :", 10, 29, 120, 10),
        resourceControl(101, ControlKind::Edit, "APNUMERO", "", 134, 28, 36, 11, gui::kClientEdge),
        resourceControl(117, ControlKind::FixedText, "FIXEDTEXT7", "Salto entre líneas :", 10, 43,
                        120, 10),
        resourceControl(102, ControlKind::Edit, "APSALTO", "", 134, 42, 36, 11, gui::kClientEdge),
        resourceControl(113, ControlKind::GroupBox, "GRIMPRE5", "Tipo de recuadro", 180, 2, 176,
                        58),
        resourceControl(103, ControlKind::ComboBox, "RECUADRO", "", 186, 14, 164, 80),
        resourceControl(112, ControlKind::GroupBox, "GROUPBOX2", "", 186, 29, 164, 26),
        resourceControl(108, ControlKind::FixedText, "FIXEDTEXT4",
                        "Separación entre columnas :", 190, 39, 118, 10),
        resourceControl(106, ControlKind::Edit, "SEPARACION", "", 310, 38, 34, 11,
                        gui::kClientEdge),
        resourceControl(110, ControlKind::GroupBox, "GRIMPRE3", "Posición recuadro", 4, 62, 352,
                        30),
        resourceControl(104, ControlKind::ComboBox, "POSICION", "", 10, 74, 120, 60),
        resourceControl(118, ControlKind::GroupBox, "GROUPBOX5", "", 186, 69, 164, 20),
        resourceControl(109, ControlKind::FixedText, "FIXEDTEXT3", "Con margen fijo :", 190, 76,
                        118, 10),
        resourceControl(105, ControlKind::Edit, "MARGEN", "", 310, 75, 34, 11, gui::kClientEdge),
        resourceControl(111, ControlKind::GroupBox, "GRIMPRE4", "Tipos de letra", 4, 94, 352, 106),
        resourceControl(107, ControlKind::ListView, "FONTS", "", 10, 106, 340, 78),
        resourceControl(119, ControlKind::FixedText, "FIXEDTEXT8",
                        "(Doble click para cambiar valores)", 10, 187, 340, 10, gui::kCentred),
    };
    // Styling goes by id: field labels get one font, titled boxes the other in blue. The untitled
    // boxes 112 and 118 and the hint 119 match neither test and keep what resourceControl gave
    // them.
    for (auto& ctl : r.controls) {
        if (ctl.id == 108 || ctl.id == 109 || (ctl.id >= 115 && ctl.id <= 117)) ctl.font = label;
        if (ctl.id == 110 || ctl.id == 111 || ctl.id == 113 || ctl.id == 114) {
            ctl.font = caption;
            ctl.textColor = blue;
        }
    }
    return r;
}

// Each entry carries its value as item data, so the order of the choices is free. A value that is
// not among them gives -1 from findData, which max turns into 0: the first entry is shown, and
// edits() will then report that entry's value.
void fillCombo(QComboBox* combo, std::span<const FrameChoice> choices, int32_t value) {
    combo->clear();
    for (const FrameChoice& ch : choices)
        combo->addItem(gui::toQt(texts::FORM(ch.key)), ch.value);
    combo->setCurrentIndex(std::max(0, combo->findData(value)));
}

// An empty combo has current index -1 and reads as 0.
int32_t comboValue(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

}  // namespace

VPREFORMATO::VPREFORMATO(QWidget* oOwner) : JDDWSINRED(oOwner, preformatResource()) {
    setWindowTitle(gui::toQt(rt::cp::utf8ToAnsi("Configuración recuadro")));
    setObjectName("vPreFormato");
    // The number edits are masked edits in the place the resource gives them.
    const std::pair<const char*, std::shared_ptr<const gui::FIELDSPEC>> numbers[] = {
        {"APFILA", std::make_shared<controls::FE6_2>()},
        {"APNUMERO", std::make_shared<controls::FE4N>()},
        {"APSALTO", std::make_shared<controls::FE6_2>()},
        {"MARGEN", std::make_shared<controls::FE6_2>()},
        {"SEPARACION", std::make_shared<controls::FE6_2>()}};
    // This must precede any use of edit(), whose cast succeeds only on the masked edits placed
    // here.
    for (const auto& [name, fieldSpec] : numbers)
        controls::maskedEditOver(controls_, name, fieldSpec);
    frame_ = qobject_cast<QComboBox*>(control("RECUADRO"));
    position_ = qobject_cast<QComboBox*>(control("POSICION"));
    fonts_ = windows::JLISTVIEW::replace(control("FONTS"));
    // Lookups by name must find the new list, not the control it replaced.
    controls_["FONTS"] = fonts_;
    fonts_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The activated signal comes only from the user, so filling the combo in SETUP2 does not open
    // the colour choice. It also comes when the current entry is picked again, which lets the user
    // change the colour without changing the style.
    connect(frame_, &QComboBox::activated, this, [this] { LISTBOXSELECT(); });
    // Qt counts columns from 0, the handler from 1.
    connect(fonts_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int column) { LISTVIEWMOUSEBUTTONDOUBLECLICK(column + 1); });
    startup::W(this);
}

// Gives null when the named control is not a masked edit. Callers use the result unchecked, so
// pass only the five names in the constructor's table.
controls::RUNDELSLE* VPREFORMATO::edit(const std::string& name) const {
    return dynamic_cast<controls::RUNDELSLE*>(control(name));
}

void VPREFORMATO::SETUP2(formats::FORMATOHOJA& oSheet) {
    // Only the address is kept, so the sheet must outlive the dialog's use of it.
    OHOJA = &oSheet;
    // A sheet without a pre-format starts from a default-constructed one.
    OCOPIAPREFORMATO = oSheet.OPREFORMATO.value_or(formats::CLFMPREFORMATO());
    const PreformatEdits e = preformatEdits(oSheet, OCOPIAPREFORMATO);
    fillCombo(frame_, frameStyles(), e.frameStyle);
    fillCombo(position_, framePositions(), e.position);
    NCOLORRECUADRO = e.frameColour;
    // Internal texts ("." point) shown in the user's format.
    const std::pair<const char*, const std::string*> texts[] = {{"MARGEN", &e.margin},
                                                                {"SEPARACION", &e.gap},
                                                                {"APFILA", &e.firstRow},
                                                                {"APSALTO", &e.step},
                                                                {"APNUMERO", &e.lines}};
    for (const auto& [name, text] : texts)
        edit(name)->USUALVALUE(rt::Value(rt::val(*text)));
    ESCRIBELV();
}

void VPREFORMATO::ESCRIBELV() {
    // The first column is a little wider than the original ten characters: "Suma y sigue"
    // would be cut in this font.
    if (!fonts_->CABECERAS({{texts::FORM("SITUACION"), 13, {}},
                            {texts::FORM("TIPO_LETRA"), 18, 2},
                            {texts::FORM("NEGRITA"), 10, 2},
                            {texts::FORM("CURSIVA"), 10, 2},
                            {texts::FORM("COLOR"), 6, 2}}))
        fonts_->clear();
    // Without a sheet the list has its headings but no rows.
    if (!OHOJA) return;
    // Row n of the list is row kind n, which the ED methods rely on when they pass the row to
    // rowStyle. Kinds count from 1 and kRowKinds from 0, so kind 1 takes its text from
    // kRowKinds[0].
    for (int32_t kind = 1; kind <= 4; ++kind) {
        const RowStyle s = rowStyle(OCOPIAPREFORMATO, kind);
        fonts_->NUEVOREGISTRO(ESCRIBELVREG(*OHOJA, texts::FORM(kRowKinds[kind - 1]), s.font, s.bold,
                                           s.italic, s.colour));
    }
}

// Column 1 holds the row's name and has nothing to edit. The row is read before the edit because
// the list is rewritten afterwards, and it is then selected again by number.
void VPREFORMATO::LISTVIEWMOUSEBUTTONDOUBLECLICK(int nColumn) {
    const int row = fonts_->UNSELECCIONADO();
    if (nColumn < 1 || row < 1) return;
    switch (nColumn) {
        case 2:
            EDTIPOLETRA(row);
            break;
        case 3:
            EDNEGRITA(row);
            break;
        case 4:
            EDCURSIVA(row);
            break;
        case 5:
            EDCOLOR(row);
            break;
        default:
            break;
    }
    ESCRIBELV();
    fonts_->SELECCIONA(row);
}

void VPREFORMATO::EDTIPOLETRA(int32_t nRow) {
    if (!OHOJA) return;
    std::vector<std::string> items = OHOJA->ACADFUENTES;
    items.push_back(texts::FORM("BUSCAR_OTRO_TIPO"));
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        this, gui::PickRequest::ofLines(texts::FORM("ELIJA_TIPO_LETRA"), items));
    int32_t font = chosen.empty() ? 0 : static_cast<int32_t>(chosen.front());
    if (font == static_cast<int32_t>(items.size()))
        font = OHOJA->CAMBIOFUENTES(this, static_cast<int32_t>(OHOJA->ACADFUENTES.size()), 1);
    // Zero, as after a cancelled choice, leaves the row's font as it was.
    if (font > 0) rowStyle(OCOPIAPREFORMATO, nRow).font = font;
}

// Returns the chosen line, 1 to 3, or 0 for no choice or a later line. It reads the sheet's ANC
// list, so the caller must have checked OHOJA.
int32_t VPREFORMATO::chooseStyle(const char* key) {
    const std::vector<int64_t> chosen =
        gui::dialogs().pickRows(this, gui::PickRequest::ofLines(texts::FORM(key), OHOJA->ANC));
    return !chosen.empty() && chosen.front() <= 3 ? static_cast<int32_t>(chosen.front()) : 0;
}

void VPREFORMATO::EDNEGRITA(int32_t nRow) {
    // Both a missing sheet and a cancelled choice give 0, and the old value stays.
    if (const int32_t n = OHOJA ? chooseStyle("NEGRITA") : 0)
        rowStyle(OCOPIAPREFORMATO, nRow).bold = n;
}

void VPREFORMATO::EDCURSIVA(int32_t nRow) {
    if (const int32_t n = OHOJA ? chooseStyle("CURSIVA") : 0)
        rowStyle(OCOPIAPREFORMATO, nRow).italic = n;
}

void VPREFORMATO::EDCOLOR(int32_t nRow) {
    // A reference into the working copy, so the assignment below stores the new colour directly.
    // The casts only change signedness between the stored field and CAMBIACOLOR.
    int32_t& colour = rowStyle(OCOPIAPREFORMATO, nRow).colour;
    colour = static_cast<int32_t>(CAMBIACOLOR(this, static_cast<uint32_t>(colour)));
}

void VPREFORMATO::LISTBOXSELECT() {
    // Other styles ask for no colour and leave NCOLORRECUADRO alone, so it is still there if the
    // user returns to this one.
    if (comboValue(frame_) == kPyjamaFrame) NCOLORRECUADRO = CAMBIACOLOR(this, NCOLORRECUADRO);
}

// Both the check and the save take their values from here, so what is written is what was checked.
// The numbers travel as text.
PreformatEdits VPREFORMATO::edits() const {
    PreformatEdits e;
    e.frameStyle = comboValue(frame_);
    e.position = comboValue(position_);
    e.frameColour = NCOLORRECUADRO;
    e.margin = edit("MARGEN")->TEXTVALUE();
    e.gap = edit("SEPARACION")->TEXTVALUE();
    e.firstRow = edit("APFILA")->TEXTVALUE();
    e.step = edit("APSALTO")->TEXTVALUE();
    e.lines = edit("APNUMERO")->TEXTVALUE();
    return e;
}

std::optional<bool> VPREFORMATO::CONTROLERRORES() {
    if (const auto fault = preformatFault(edits())) {
        // The control at fault goes along with the message, found by the name that preformatFault
        // reports.
        startup::MUESTRAERRORF(this, texts::FORM(fault->key), control(fault->control));
        return false;
    }
    return true;
}

void VPREFORMATO::_GRABADATOS() {
    if (!OHOJA) return;
    GRABADATOS(edits(), OCOPIAPREFORMATO, *OHOJA);
    // Marks the save as done; without a sheet this point is not reached.
    GR_DATOS = rt::Value::array({true});
}

bool editPreformat(QWidget* oOwner, formats::FORMATOHOJA& oSheet) {
    VPREFORMATO dialog(oOwner);
    dialog.SETUP(168, rt::Value(), rt::Value(), "FormatosHojaPreformato");
    dialog.SETUP2(oSheet);
    // Clears the result before the dialog runs, so that one left by an earlier dialog is not taken
    // for this one's when GR_CONDATOS is asked below.
    GR_LIMPIA();
    dialog.exec();
    return GR_CONDATOS();
}

}  // namespace reports
