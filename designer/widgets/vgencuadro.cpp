/*
 * Builds the dialog that gathers the font, alignment, line and title settings of a sheet's frame
 * and turns them into a formats::CLGENCUADRO. The constructor only lays out and wires the
 * controls; SETUP2 must follow with the sheet, because it fills the lists and has PREPARAGRID
 * build the title table behind the grid. While the window is open, GRIDPONVALOR writes grid values
 * into that table. _GRABADATOS finally reads controls and table into result_. Two tables of
 * control names drive layout, setup, copying and saving alike, so a line is identified by its
 * position in them. The sheet is held by pointer and must outlive the save.
 */
#include "designer/widgets/vgencuadro.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "designer/editor_rules.h"
#include "designer/widgets/dialog_parts.h"
#include "formats/sheet.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/window_translation.h"
#include "windows/grid_columns.h"
#include "windows/widgets/grid.h"

namespace designer {

namespace {

using gui::ControlKind;

// The five lines of a group, top to bottom: {label, kind list, thickness edit}.
struct LineRow {
    // Names are the keys that control() looks up; only the caption is text for the user.
    const char* label;
    const char* caption;
    const char* kind;
    const char* width;
};
// The order is binding: _GRABADATOS pairs entry i with entry i of headerKinds and headerWidths, so
// moving a line here without moving it there would save it under another side.
constexpr LineRow kHeaderLines[] = {
    {"FIXEDTEXT2", "Arriba", "LCARRIBA", "LCGARRIBA"},
    {"FIXEDTEXT8", "Abajo", "LCABAJO", "LCGABAJO"},
    {"FIXEDTEXT9", "Izquierda", "LCIZQUIERDA", "LCGIZQUIERDA"},
    {"FIXEDTEXT10", "Derecha", "LCDERECHA", "LCGDERECHA"},
    {"FIXEDTEXT11", "Interior", "LCINTERIOR", "LCGINTERIOR"},
};
// The captions, not the control names, tell what the first and last entries hold: LAARRIBA is the
// horizontal interior line and is saved to NHINTERIOR, LAINTERIOR is the vertical one and goes to
// NVINTERIOR. The order must match detailKinds and detailWidths in _GRABADATOS.
constexpr LineRow kDetailLines[] = {
    {"FIXEDTEXT3", "Interior Horizontal", "LAARRIBA", "LAGARRIBA"},
    {"FIXEDTEXT15", "Abajo", "LAABAJO", "LAGABAJO"},
    {"FIXEDTEXT14", "Izquierda", "LAIZQUIERDA", "LAGIZQUIERDA"},
    {"FIXEDTEXT13", "Derecha", "LADERECHA", "LAGDERECHA"},
    {"FIXEDTEXT12", "Interior Vertical", "LAINTERIOR", "LAGINTERIOR"},
};

// A group of five line rows from id `first`, its "Todas igual" button and "Grosor" label.
void lineGroup(gui::DialogResource& r, const LineRow (&rows)[5], int first, int y, int groupId,
               const char* groupName, const char* caption, int buttonId, const char* button,
               const char* widthLabel) {
    r.controls.push_back(groupBox(groupId, groupName, caption, 5, y, 225, 104));
    // Labels and group boxes all carry id 0, as they are told apart by name.
    r.controls.push_back({.id = 0,
                          .kind = ControlKind::FixedText,
                          .name = widthLabel,
                          .caption = "Grosor",
                          .x = 190,
                          .y = y + 9,
                          .width = 34,
                          .height = 9});
    for (int i = 0; i < 5; ++i) {
        // Lines stand 14 units apart below the box title. With y = 70 they fall at 89, 103, 117,
        // 131 and 145, and the button at y + 89 = 159 follows as if it were a sixth line.
        const int row = y + 19 + 14 * i;
        r.controls.push_back({.id = 0,
                              .kind = ControlKind::FixedText,
                              .name = rows[i].label,
                              .caption = rows[i].caption,
                              .x = 9,
                              .y = row,
                              .width = 66,
                              .height = 12,
                              .style = gui::kRight});
        r.controls.push_back(
            tabStop(first + 2 * i, ControlKind::ComboBox, rows[i].kind, "", 79, row, 104, 12));
        r.controls.push_back(
            tabStop(first + 2 * i + 1, ControlKind::Edit, rows[i].width, "", 192, row, 20, 12));
    }
    r.controls.push_back(
        tabStop(buttonId, ControlKind::PushButton, button, "Todas igual", 79, y + 89, 104, 12));
}

}  // namespace

gui::DialogResource gencuadroResource() {
    gui::DialogResource r;
    r.name = "VGENCUADRO";
    r.caption = "Configuraci\xF3n recuadro";
    r.width = 430;
    r.height = 286;
    r.font = {"MS Shell Dlg", 8};
    r.controls = {
        groupBox(0, "GROUPBOX8", "Texto Cabeceras", 5, 4, 70, 30),
        {.id = 0,
         .kind = ControlKind::FixedText,
         .name = "FIXEDTEXT1",
         .caption = "Fila :",
         .x = 9,
         .y = 16,
         .width = 24,
         .height = 12,
         .style = gui::kRight},
        tabStop(100, ControlKind::Edit, "FILA", "", 36, 16, 34, 12),
        groupBox(0, "GROUPBOX1", "Tipo de letra", 78, 4, 152, 30),
        tabStop(103, ControlKind::ComboBox, "FUENTE", "", 83, 16, 142, 12),
        groupBox(0, "GROUPBOX3", "Alineaci\xF3n", 5, 37, 74, 30),
        tabStop(101, ControlKind::ComboBox, "ALINEACION", "", 10, 49, 64, 12),
        groupBox(0, "GROUPBOX4", "Negrita", 82, 37, 72, 30),
        tabStop(102, ControlKind::ComboBox, "NEGRITA", "", 87, 49, 62, 12),
        groupBox(0, "GROUPBOX5", "Cursiva", 157, 37, 73, 30),
        tabStop(104, ControlKind::ComboBox, "CURSIVA", "", 162, 49, 63, 12),
    };
    // The ids of both groups interlock: 105 to 114 here, 115 to 124 for the detail lines, then 125
    // and 126 for the buttons and 127 for the grid. A sixth line in either group would collide
    // with the ids after it.
    lineGroup(r, kHeaderLines, 105, 70, 0, "GROUPBOX2", "Lineas Cabeceras", 125, "LCTODASIGUAL",
              "FIXEDTEXT17");
    lineGroup(r, kDetailLines, 115, 177, 0, "GROUPBOX6", "Lineas Apuntes", 126, "LATODASIGUAL",
              "FIXEDTEXT16");
    r.controls.push_back({.id = 127,
                          .kind = ControlKind::Custom,
                          .name = "GRID",
                          .x = 236,
                          .y = 8,
                          .width = 188,
                          .height = 273});
    return r;
}

// Leaves the lists unfilled and the grid without a table, since both depend on the sheet that
// SETUP2 brings.
VGENCUADRO::VGENCUADRO(QWidget* oOwner) : JDDWSINRED(oOwner, gencuadroResource()) {
    // The header row is a number of rows with two decimals.
    controls::maskedEditOver(controls_, "FILA", std::make_shared<controls::FE5_2>());
    // The braced list turns both arrays into plain pointers, which drops their length; hence the
    // literal 5 in the inner loop.
    for (const auto* rows : {kHeaderLines, kDetailLines})
        for (int i = 0; i < 5; ++i) {
            if (auto* e = qobject_cast<QLineEdit*>(control(rows[i].width))) {
                // One character and a digit validator together limit a typed thickness to 0
                // through 9. The validator has the edit as its parent, so it is deleted along with
                // it.
                e->setMaxLength(1);
                e->setValidator(new QIntValidator(0, 9, e));
            }
            if (QWidget* c = control(rows[i].kind)) c->setFont(QFont("Times New Roman", 8));
        }
    grid_ = windows::JGRIDE::overPlaceholder(control("GRID"));
    grid_->setOwner(this);
    // The map entry is replaced so that later lookups of GRID find the real grid instead of the
    // placeholder.
    controls_["GRID"] = grid_;
    // Qt does not support exceptions escaping from a slot, so each click runs its method inside
    // gui::guard.
    auto connectButton = [this](const char* name, void (VGENCUADRO::*method)()) {
        if (auto* b = qobject_cast<QPushButton*>(control(name)))
            connect(b, &QPushButton::clicked, this,
                    [this, method] { gui::guard(this, [&] { (this->*method)(); }); });
    };
    connectButton("LCTODASIGUAL", &VGENCUADRO::LCTODASIGUAL);
    connectButton("LATODASIGUAL", &VGENCUADRO::LATODASIGUAL);
    setWindowTitle(QString::fromUtf8("Configuraci\xC3\xB3n recuadro"));
    POSTINIT();
}

VGENCUADRO::~VGENCUADRO() = default;

void VGENCUADRO::POSTINIT() {
    startup::W(this);
}

// Starts the dialog for one sheet: every list gets its entries and a default, every thickness
// becomes 1, and the header row is proposed by frameHeaderRow. sheet_ has to be set before
// PREPARAGRID, which reads the columns through it.
void VGENCUADRO::SETUP2(formats::FORMATOHOJA& oSheet) {
    sheet_ = &oSheet;
    auto fill = [this](const char* name, const std::vector<std::string>& items, int chosen) {
        auto* c = qobject_cast<QComboBox*>(control(name));
        if (!c) return;
        c->clear();
        for (const std::string& item : items)
            c->addItem(gui::toQt(item));
        // `chosen` counts from 1 and is capped at the list's length. A choice of 3 among two
        // entries selects index 1, the last one; an empty list gives -1, which Qt takes as no
        // selection.
        c->setCurrentIndex(std::min(chosen, c->count()) - 1);
    };
    fill("ALINEACION", oSheet.AALINEACION, 3);
    fill("FUENTE", oSheet.ACADFUENTES, 1);
    fill("NEGRITA", oSheet.ANC, 1);
    fill("CURSIVA", oSheet.ANC, 1);
    for (const auto* rows : {kHeaderLines, kDetailLines})
        for (int i = 0; i < 5; ++i) {
            fill(rows[i].kind, ALINEASGRAFICAS(), 1);
            if (auto* e = qobject_cast<QLineEdit*>(control(rows[i].width)))
                e->setText(QStringLiteral("1"));
        }
    if (auto* e = dynamic_cast<controls::RUNDELSLE*>(control("FILA")))
        e->USUALVALUE(rt::Value(frameHeaderRow(oSheet)));
    PREPARAGRID();
}

// Makes one record per detail column of the sheet, in the order of AAPUNTES. That order is what
// ties the titles collected in _GRABADATOS back to their columns.
void VGENCUADRO::PREPARAGRID() {
    table_ = std::make_unique<data::JTABLA>();
    table_->PONSTRU(rt::Value::array(
        {rt::Value::array({"COLUMNA", "C", 30, 0}), rt::Value::array({"TITULO", "C", 64, 0})}));
    rt::Value rows = rt::Value::array();
    for (const formats::CLFMAPUNTE& column : sheet_->AAPUNTES) {
        // ASAPUNTES and ACAPUNTES are parallel: the position of a field in the first is the
        // position of its caption in the second. A field found at index 2 takes ACAPUNTES[2].
        const auto found =
            std::find(sheet_->ASAPUNTES.begin(), sheet_->ASAPUNTES.end(), column.SCAMPO);
        const auto n = static_cast<size_t>(found - sheet_->ASAPUNTES.begin());
        // An unknown field, or one beyond the end of the captions, still gets a record with empty
        // text; skipping it would shift the titles of the columns after it.
        const std::string caption = found != sheet_->ASAPUNTES.end() && n < sheet_->ACAPUNTES.size()
                                        ? sheet_->ACAPUNTES[n].CTEXTO
                                        : std::string();
        // The title starts out equal to the column's caption, so a column left untouched keeps
        // that caption as its title.
        rows.add(rt::Value::array({caption, caption}));
    }
    table_->PONDATOS(rows);
    table_->GOTOP();
    columns_ = rt::Value::array({
        rt::Value::array({rt::Symbol{"COLUMNA"}, 2, 30, common::texts::FORM("C_COLUMNA"), 2}),
        rt::Value::array({rt::Symbol{"TITULO"}, 2, 64, common::texts::FORM("C_TITULO"), 2, 1,
                          windows::fieldSpecValue(std::make_shared<controls::C64>())}),
    });
    grid_->TAMCABECERA = 18;
    grid_->SIEDITABLE = true;
    grid_->SETUP(table_.get(), columns_,
                 rt::Value::array({rt::Value::array({1, 90}), rt::Value::array({2, 144})}));
    grid_->SETUPSIZE();
}

void VGENCUADRO::GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField,
                              const rt::Value& xValue) {
    // There is no table before PREPARAGRID has run nor after _GRABADATOS has released it, so a
    // late write from the grid is dropped.
    if (!table_) return;
    // The write needs the table on record nRecno; the former position is put back afterwards so
    // that the move stays unnoticed by whoever else relies on it.
    const int64_t at = table_->RECNO();
    table_->GOTO(nRecno);
    table_->SYMFIELDPUT(rt::Symbol{symField.asString()}, xValue);
    table_->GOTO(at);
}

// Copies the kind and thickness of a group's first line to its other four. With the first list on
// index 2 and thickness 3, all five lines end up with 2 and 3. Any prefix other than "LC" means
// the detail lines.
void VGENCUADRO::allAlike(const char* prefix) {
    const LineRow(&rows)[5] = std::string_view(prefix) == "LC" ? kHeaderLines : kDetailLines;
    auto* firstKind = qobject_cast<QComboBox*>(control(rows[0].kind));
    auto* firstWidth = qobject_cast<QLineEdit*>(control(rows[0].width));
    for (int i = 1; i < 5; ++i) {
        if (auto* c = qobject_cast<QComboBox*>(control(rows[i].kind)); c && firstKind)
            c->setCurrentIndex(firstKind->currentIndex());
        if (auto* e = qobject_cast<QLineEdit*>(control(rows[i].width)); e && firstWidth)
            e->setText(firstWidth->text());
    }
}

void VGENCUADRO::LCTODASIGUAL() {
    allAlike("LC");
}

void VGENCUADRO::LATODASIGUAL() {
    allAlike("LA");
}

// Gives the choice counted from 1, as SETUP2's defaults are. Qt reports -1 for no selection, so
// that case yields 0, the same as a missing list.
int32_t VGENCUADRO::item(const std::string& name) const {
    const auto* c = qobject_cast<QComboBox*>(control(name));
    return c ? c->currentIndex() + 1 : 0;
}

int32_t VGENCUADRO::thickness(const std::string& name) const {
    const auto* e = qobject_cast<QLineEdit*>(control(name));
    return e ? static_cast<int32_t>(rt::val(gui::fromQt(e->text()))) : 0;
}

// Needs SETUP2 to have run, since it reads both the title table and the sheet. The outcome is left
// in result_, and GR_DATOS is set last, once everything has been gathered.
void VGENCUADRO::_GRABADATOS() {
    // The cell edit is ended before the loop below, so that the titles are read only after editing
    // has stopped.
    grid_->STOPEDIT(true);
    std::vector<std::string> titles;
    for (int64_t i = 1; i <= table_->RECCOUNT(); ++i) {
        table_->GOTO(i);
        // Trailing blanks are cut, but a blank title is still added as an empty string, which
        // keeps record i at titles[i - 1].
        titles.push_back(rt::rTrim(table_->SYMFIELDGET(rt::Symbol{"TITULO"}).asString()));
    }
    table_.reset();
    grid_->PONDB(nullptr);
    auto* row = dynamic_cast<controls::RUNDELSLE*>(control("FILA"));
    formats::CLGENCUADRO gen(*sheet_, row ? row->VALUE().asNumber() : 0.0);
    gen.NCABALINEACION = item("ALINEACION");
    gen.NCABFUENTE = item("FUENTE");
    gen.NCABNEGRITA = item("NEGRITA");
    gen.NCABCURSIVA = item("CURSIVA");
    // These four arrays run parallel to kHeaderLines and kDetailLines, which lets a single loop
    // fill twenty members of gen. For example, i = 2 stores the left-hand lines in NCABIZQUIERDA
    // and NVIZQUIERDA.
    int32_t* headerKinds[] = {&gen.NCABARRIBA, &gen.NCABABAJO, &gen.NCABIZQUIERDA, &gen.NCABDERECHA,
                              &gen.NCABINTERIOR};
    int32_t* headerWidths[] = {&gen.NCABGARRIBA, &gen.NCABGABAJO, &gen.NCABGIZQUIERDA,
                               &gen.NCABGDERECHA, &gen.NCABGINTERIOR};
    int32_t* detailKinds[] = {&gen.NHINTERIOR, &gen.NHABAJO, &gen.NVIZQUIERDA, &gen.NVDERECHA,
                              &gen.NVINTERIOR};
    int32_t* detailWidths[] = {&gen.NGHINTERIOR, &gen.NGHABAJO, &gen.NGVIZQUIERDA, &gen.NGVDERECHA,
                               &gen.NGVINTERIOR};
    for (int i = 0; i < 5; ++i) {
        *headerKinds[i] = item(kHeaderLines[i].kind);
        *headerWidths[i] = thickness(kHeaderLines[i].width);
        *detailKinds[i] = item(kDetailLines[i].kind);
        *detailWidths[i] = thickness(kDetailLines[i].width);
    }
    gen.ATITULOS = std::move(titles);
    // No control feeds these two values; every save writes the same 0.3 to both.
    gen.DDIFPREVIA = 0.3;
    gen.DDIFFINAL = 0.3;
    result_ = std::move(gen);
    GR_DATOS = rt::Value::array({true});
}

}  // namespace designer
