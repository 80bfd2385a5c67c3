/*
 * Lays out the tabbed general-parameter window and moves values between its widgets and the global
 * store startup::GPARGEN. Each page maps control names to widgets; values() and show() turn that
 * map into PageValues and back, and the fill and copy helpers translate PageValues to store
 * fields. VPARGEN takes a snapshot of the store before it builds the pages, fills them in
 * POSTINIT, checks them in CONTROLERRORES and writes them in _GRABADATOS. Ending without that last
 * step restores the snapshot. Masks and list items must be in place before show() puts values into
 * them.
 */
#include "admin/widgets/pargen_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "admin/labels_marks.h"
#include "admin/other_apps.h"
#include "admin/widgets/invoices_page.h"
#include "admin/widgets/labels_marks.h"
#include "admin/widgets/page_controls.h"
#include "admin/widgets/screen_page.h"
#include "admin/widgets/users_page.h"
#include "common/file_names.h"
#include "common/messages.h"
#include "common/texts.h"
#include "common/widgets/file_dialogs.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "controls/widgets/images/pictures.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/network.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/window_translation.h"
#include "windows/grid_columns.h"
#include "windows/widgets/grid.h"

namespace texts = common::texts;

namespace admin {

using gui::ControlKind;
using gui::DialogResource;

using namespace layout;

namespace {

// Texts of the resources are the system's own, in CP1252.
const DialogResource& baseResource() {
    // Built on the first call and kept, so the returned reference stays valid. Some literals are
    // cut after a hex escape because the escape takes in every hex digit that follows: "\xED"
    // joined to "a" would be read as one number, while "\xEDg" needs no cut.
    static const DialogResource r = page(
        "VPARGENBASE",
        {check(100, "SIGLO", "Mostrar fechas con 4 d\xEDgitos en el a\xF1o", 8, 8, 375),
         check(101, "PREGENTSUCESIVAS",
               "Entradas sucesivas de nuevos registros (fact.,extras,tesorer\xED"
               "a), preguntando "
               "si seguir o no",
               8, 22, 375),
         check(102, "BUSQRAPCLPR",
               "B\xFAsqueda r\xE1pida de Clientes, Proveedores y Art\xED"
               "culos, con botones de "
               "letras iniciales",
               8, 36, 375),
         check(103, "SITESPLANTINI",
               "Mostrar pantalla inicial en nuevos registros de Tesorer\xED"
               "a",
               8, 50, 375),
         check(104, "SIEXTPLANTINI",
               "Mostrar pantalla inicial en nuevos registros de Movimientos Extras", 8, 64, 375),
         defaultsButton(105, 300, 180), group(106, "Ajustes de impresi\xF3n", 8, 140, 180, 52),
         edit(107, "AJIMPANCHO", 50, 154), label(108, "FIXEDTEXT1", "Ancho :", 16, 156, 32),
         edit(109, "AJIMPALTO", 50, 172), label(110, "FIXEDTEXT2", "Alto :", 16, 174, 32),
         label(111, "FIXEDTEXT3", "100 = 1 cent\xEDmetro", 90, 164, 90),
         check(112, "SIAUTOASIENTO",
               "Asignaci\xF3n de n\xFAmero de asiento a medida que se graban nuevos registros", 8,
               78, 375),
         check(113, "SIMINUSCULAS", "Permitir min\xFAsculas en nombres de Clientes/Proveedores", 8,
               92, 375),
         check(114, "SIMENSCANCELAR", "Al pulsar Cancelar en edici\xF3n, pedir confirmaci\xF3n", 8,
               106, 375)});
    return r;
}

// The control names are the keys under which values() and show() exchange the switches, so a name
// changed here must also change in the bindings that additionsPage() supplies.
const DialogResource& masResource() {
    static const DialogResource r = page(
        "VPARGENMAS",
        {check(100, "SIFACTURACION",
               "Activar FACTURACION (Albaranes, art\xED"
               "culos, ... )",
               8, 8, 375),
         check(101, "SIANALITICA",
               "Diferenciar ACTIVIDADES : reparto de los importes de los asientos ", 8, 22, 375),
         check(102, "IAEMITIDAS", "Facturas Emitidas", 20, 54, 140),
         check(103, "IARECIBIDAS", "Facturas Recibidas", 20, 68, 140),
         check(104, "IATESORERIA",
               "Tesorer\xED"
               "a",
               20, 82, 140),
         check(105, "IAEXTRAS", "Movimientos Extras", 20, 96, 140),
         check(106, "IAALBEMI", "Albaranes Emitidos", 170, 54, 150),
         check(107, "IAALBREC", "Albaranes Recibidos", 170, 68, 150),
         check(108, "IAALBPRE", "Presupuestos", 170, 82, 150),
         check(109, "IAALBPED", "Pedidos a proveedores", 170, 96, 150),
         check(110, "IAALBPEDE", "Pedidos de clientes", 170, 110, 150),
         defaultsButton(111, 300, 180),
         group(112, "Informaci\xF3n adicional -> +DATOS", 8, 40, 374, 88)});
    return r;
}

const DialogResource& adviertaResource() {
    static const DialogResource r = page(
        "VPARGENADVIERTE",
        {check(100, "VTOSPAGADOS", "Si se trata de editar un vencimiento ya pagado", 8, 8, 375),
         check(101, "BANCOSENEXTRAS",
               "Si se introduce un asiento en mov. extras incluyendo cuentas dadas de alta en "
               "Tesorer\xED"
               "a",
               8, 22, 375),
         defaultsButton(102, 300, 180),
         check(103, "STOCKNEGATIVO",
               "Si al grabar albaranes se  produce un stock negativo en art\xED"
               "culos",
               8, 36, 375)});
    return r;
}

// CAMBIO02 starts as a plain edit that the page's constructor turns into a masked one, and
// SEPARADOR starts without items, which POSTINIT adds.
const DialogResource& monedaResource() {
    static const DialogResource r =
        page("VPARGENMONEDA",
             {plainEdit(100, "MONEDA0", 130, 12, 90),
              plainEdit(101, "MONEDA2", 130, 32, 90),
              plainEdit(102, "CAMBIO02", 150, 58, 70),
              label(103, "FIXEDTEXT3", "Relaci\xF3n de cambio primera/segunda :", 8, 60, 140),
              label(104, "FIXEDTEXT2", "2. Moneda con dos decimales :", 8, 34, 120),
              label(105, "FIXEDTEXT1", "1. Moneda sin decimales :", 8, 14, 120),
              {.id = 106,
               .kind = ControlKind::ComboBox,
               .name = "SEPARADOR",
               .x = 130,
               .y = 84,
               .width = 90,
               .height = 12,
               .style = gui::kTabStop},
              label(107, "FIXEDTEXT4", "Signo separador de decimales :", 8, 86, 120),
              label(108, "FIXEDTEXT5", "S\xEDmbolo :", 230, 14, 40),
              plainEdit(109, "SIMBOLO0", 272, 12, 30),
              plainEdit(110, "SIMBOLO2", 272, 32, 30),
              label(111, "FIXEDTEXT6", "S\xEDmbolo :", 230, 34, 40)});
    return r;
}

// The five edits named here are masked by name in the VPARGENCS constructor; an edit added here
// needs its name in that list too.
const DialogResource& csResource() {
    static const DialogResource r =
        page("VPARGENCS", {edit(100, "DIARIAS", 70, 24),
                           edit(101, "SEMANALES", 70, 42),
                           edit(102, "MENSUALES", 70, 60),
                           edit(103, "ANUALES", 70, 78),
                           label(104, "FIXEDTEXT2", "Diarias :", 16, 26, 50),
                           {.id = 105,
                            .kind = ControlKind::GroupBox,
                            .name = "GROUPBOX1",
                            .caption = "N\xFAmero de copias de seguridad internas guardadas",
                            .x = 8,
                            .y = 8,
                            .width = 230,
                            .height = 92,
                            .font = kGroupFont},
                           label(106, "FIXEDTEXT3", "Cero = No hace Cop. Seg.", 110, 50, 110),
                           label(107, "FIXEDTEXT4", "Semanales :", 16, 44, 50),
                           label(108, "FIXEDTEXT5", "Mensuales :", 16, 62, 50),
                           label(109, "FIXEDTEXT6", "Anuales :", 16, 80, 50),
                           {.id = 110,
                            .kind = ControlKind::GroupBox,
                            .name = "GROUPBOX2",
                            .caption = "Resguardos r\xE1pidos ",
                            .x = 8,
                            .y = 110,
                            .width = 230,
                            .height = 50,
                            .font = kGroupFont},
                           label(111, "FIXEDTEXT7", "N\xFAmero m\xE1ximo :", 16, 128, 70),
                           edit(112, "RESRAPIDOS", 90, 126),
                           label(113, "FIXEDTEXT8", "Como m\xEDnimo ha de ser 1", 16, 144, 120)});
    return r;
}

// DLV only reserves the rectangle for the grid, and MENOS has no caption because the constructor
// gives it a picture.
const DialogResource& otrasResource() {
    static const DialogResource r = page("VPARGENOTRAS", {{.id = 100,
                                                           .kind = ControlKind::Custom,
                                                           .name = "DLV",
                                                           .x = 6,
                                                           .y = 6,
                                                           .width = 356,
                                                           .height = 186},
                                                          {.id = 101,
                                                           .kind = ControlKind::PictureButton,
                                                           .name = "MENOS",
                                                           .x = 366,
                                                           .y = 6,
                                                           .width = 18,
                                                           .height = 16,
                                                           .style = gui::kTabStop}});
    return r;
}

// TC reserves the place of the tab control with a margin of 4 units on each side: 4 + 396 + 4 =
// 404 across and 4 + 218 + 4 = 226 down.
const DialogResource& frameResource() {
    static const DialogResource r{.name = "VPARGEN",
                                  .caption = "Par\xE1metros generales",
                                  .width = 404,
                                  .height = 226,
                                  .backColor = kPageBrush,
                                  .controls = {{.id = 100,
                                                .kind = ControlKind::Custom,
                                                .name = "TC",
                                                .x = 4,
                                                .y = 4,
                                                .width = 396,
                                                .height = 218}}};
    return r;
}

}  // namespace

VPARGENPAGE::VPARGENPAGE(QWidget* owner, const DialogResource& resource) : QWidget(owner) {
    controls_ = gui::buildDialog(this, resource);
    // A child widget does not paint its own background by default; without this the page's brush
    // would not show.
    setAutoFillBackground(true);
    // Only push buttons present in the resource get a handler. Each lambda holds its own copy of
    // the name, and the virtual BUTTONCLICK is resolved at click time, so the override of the
    // finished page runs although the connection is made in the base constructor.
    for (auto& [name, w] : controls_)
        if (auto* button = qobject_cast<QPushButton*>(w))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, n = name] { BUTTONCLICK(n); });
}

void VPARGENPAGE::POSTINIT() {
    startup::W(this);
}

// A page without buttons of its own needs no override; clicks are ignored here.
void VPARGENPAGE::BUTTONCLICK(const std::string&) {}

// Gives null for an unknown name, so callers test the result or pass it to a cast that accepts
// null.
QWidget* VPARGENPAGE::control(const std::string& name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

windows::JGRIDE* VPARGENPAGE::gridOver(const std::string& name, windows::GridOwner* owner) {
    auto* grid = windows::JGRIDE::overPlaceholder(control(name));
    // The map entry now points at the grid, so later lookups by this name find the grid and not
    // the placeholder.
    controls_[name] = grid;
    grid->setOwner(owner);
    return grid;
}

void VPARGENPAGE::setPicture(const std::string& name, const QPixmap& picture, const char* tip) {
    auto* b = qobject_cast<QPushButton*>(control(name));
    // A name that is missing or belongs to another kind of widget is passed over without an error.
    if (!b) return;
    b->setIcon(QIcon(picture));
    b->setText(QString());
    if (tip) b->setToolTip(tip);
}

// The helper gets the whole map and the name, not just one widget, since later lookups such as the
// one in VPARGENMONEDA::fill expect a RUNDELSLE under the same name. Call it before values are
// shown.
void VPARGENPAGE::mask(const std::string& name, std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    controls::maskedEditOver(controls_, name, std::move(fieldSpec));
}

// Collects the current input without touching the store. Labels, group boxes, buttons and grids
// match none of the casts and leave no entry. The masked edit is tried before QLineEdit so that
// its own TEXTVALUE() is used even if it also passes as a line edit. A list with nothing selected
// yields an empty text.
PageValues VPARGENPAGE::values() const {
    PageValues v;
    for (const auto& [name, w] : controls_) {
        if (auto* b = qobject_cast<QCheckBox*>(w))
            v.checks[name] = b->isChecked();
        else if (auto* m = dynamic_cast<controls::RUNDELSLE*>(w))
            v.texts[name] = m->TEXTVALUE();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            v.texts[name] = gui::fromQt(e->text());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            v.texts[name] = gui::fromQt(c->currentData().toString());
    }
    return v;
}

// Accepts a partial set: controls that are not named keep their state, and names without a control
// are skipped because the casts of a null pointer give null. The order of the casts matches
// values(), so what one reads the other can write.
void VPARGENPAGE::show(const PageValues& values) {
    for (const auto& [name, on] : values.checks)
        if (auto* b = qobject_cast<QCheckBox*>(control(name))) b->setChecked(on);
    for (const auto& [name, text] : values.texts) {
        QWidget* w = control(name);
        if (auto* m = dynamic_cast<controls::RUNDELSLE*>(w)) {
            m->TEXTVALUE(text);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(gui::toQt(text));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // findData() gives -1 for a value that is not in the list, and max() turns that into
            // 0, the first item. With the items "," and "." of SEPARADOR, "." selects index 1 and
            // an unknown text selects the comma.
            c->setCurrentIndex(std::max(0, c->findData(gui::toQt(text))));
        }
    }
}

// Only a reference to the bindings is kept, so the object passed in must outlive the page.
BoundPage::BoundPage(QWidget* owner, const DialogResource& resource, const PageBindings& bindings)
    : VPARGENPAGE(owner, resource), bindings_(bindings) {
    // Every control bound to a number gets its mask here, before fill() can run, so that stored
    // numbers arrive in the masked edit.
    for (const NumberBinding& n : bindings_.numbers)
        mask(std::string(n.control), std::make_shared<controls::FE3N>());
}

void BoundPage::fill(const startup::RPARGEN& store) {
    show(fillPage(bindings_, store));
}

// Reads every control and lets copyPage write through the same bindings fill() used, so both
// directions agree on which control belongs to which field.
void BoundPage::copyBack(startup::RPARGEN& store) const {
    copyPage(bindings_, values(), store);
}

namespace {

// The rate as a number a person types with the decimal separator of the installation; a
// letter is refused where the plain text would have dropped it and what follows.
std::shared_ptr<gui::FIELDSPEC> exchangeRateFormat(double rate) {
    // The width is five integer digits, the point and the decimals. With 4 decimals it is 6 + 4 =
    // 10 and the picture is "99999.9999", also ten characters; width and picture must change
    // together.
    const int decimals = exchangeRateDecimals(rate);
    auto format = std::make_shared<gui::FIELDSPEC>("CAMBIO02", "N", 6 + decimals, decimals);
    format->PICTURE("99999." + std::string(static_cast<size_t>(decimals), '9'));
    return format;
}

}  // namespace

VPARGENMONEDA::VPARGENMONEDA(QWidget* owner) : VPARGENPAGE(owner, monedaResource()) {
    // A provisional format for a rate of zero; fill() replaces it once the stored rate is known.
    mask("CAMBIO02", exchangeRateFormat(0));
}

void VPARGENMONEDA::fill(const startup::RPARGEN& store) {
    // The format must be set before show() writes the text, because the earlier picture may have
    // fewer decimals than the stored rate.
    if (auto* rate = dynamic_cast<controls::RUNDELSLE*>(control("CAMBIO02")))
        rate->FIELDSPEC(exchangeRateFormat(store.CAMBIO02));
    show(fillCurrency(store));
}

void VPARGENMONEDA::POSTINIT() {
    VPARGENPAGE::POSTINIT();
    if (auto* c = qobject_cast<QComboBox*>(control("SEPARADOR"))) {
        // Clearing first keeps a repeated call from doubling the items. Each item carries the
        // separator itself as data, which is what values() returns and show() searches for, so the
        // visible caption can be translated freely. The items must exist before fill() runs, or
        // the stored separator would not be found.
        c->clear();
        c->addItem(gui::toQt(texts::COMUN("SEPARADOR_COMA")), ",");
        c->addItem(gui::toQt(texts::COMUN("SEPARADOR_PUNTO")), ".");
    }
}

VPARGENCS::VPARGENCS(QWidget* owner) : VPARGENPAGE(owner, csResource()) {
    // These edits have no PageBindings; VPARGEN fills them through fillBackup() and reads them
    // back through copyBackup().
    for (const char* name : {"DIARIAS", "SEMANALES", "MENSUALES", "ANUALES", "RESRAPIDOS"})
        mask(name, std::make_shared<controls::FE2N>());
}

// Starts from the present input, so a value that defaultPage() does not set stays as typed. Only
// the widgets change; the store keeps its values until copyBack().
void BoundPage::DEFECTO() {
    PageValues v = values();
    defaultPage(bindings_, v);
    show(v);
}

void BoundPage::BUTTONCLICK(const std::string& name) {
    if (name == "DEFECTO") DEFECTO();
}

// These three pages differ only in their resource and bindings. Filling, copying back and the
// defaults button all come from BoundPage.
VPARGENBASE::VPARGENBASE(QWidget* owner) : BoundPage(owner, baseResource(), generalPage()) {}
VPARGENMAS::VPARGENMAS(QWidget* owner) : BoundPage(owner, masResource(), additionsPage()) {}
VPARGENADVIERTE::VPARGENADVIERTE(QWidget* owner)
    : BoundPage(owner, adviertaResource(), warningsPage()) {}

VPARGENOTRAS::VPARGENOTRAS(QWidget* owner) : VPARGENPAGE(owner, otrasResource()) {
    grid_ = gridOver("DLV", this);
    setPicture("MENOS", controls::BMPMENOS(), "Elimina el seleccionado");
    // The column definition in LEER refers to this method by its name as text, so the name
    // registered here and the one in the column must stay equal. Both call arguments are ignored,
    // as the method finds the row itself.
    registerMethod("GRIDCOMANDO", [this](const rt::Symbol&, int) { return GRIDCOMANDO(); });
}

// Fills the grid's table from the store. Without a store it still offers kOtherAppRows blank rows,
// so the grid has lines to show.
void VPARGENOTRAS::LEER() {
    const std::vector<startup::OtraAplicacion> rows =
        startup::GPARGEN ? otherAppRows(*startup::GPARGEN)
                         : std::vector<startup::OtraAplicacion>(kOtherAppRows);
    // Each entry gives a field's name, type, length and decimals. The lengths 30 and 64 are
    // repeated as the column widths below.
    table_.PONSTRU(rt::Value::array(
        {rt::Value::array({"APLICACION", "C", 30, 0}), rt::Value::array({"COMANDO", "C", 64, 0})}));
    // Emptied before the rows are appended, so that reading again does not add a second set.
    table_.ZAP();
    for (const startup::OtraAplicacion& row : rows) {
        table_.APPEND();
        // Fields are addressed by position starting at 1, in the order given to PONSTRU: 1 is
        // APLICACION and 2 is COMANDO.
        table_.FIELDPUT(rt::Value(1), row.nombre);
        table_.FIELDPUT(rt::Value(2), row.comando);
    }
    // The first column ends in a field format and is typed in directly; the second ends in a
    // method name, so its value comes from GRIDCOMANDO.
    const rt::Value columns = rt::Value::array({
        rt::Value::array({rt::Symbol{"APLICACION"}, 2, 30, texts::COMUN("C_NOMBRE_APLICACION"), 2,
                          1, windows::fieldSpecValue(std::make_shared<controls::C30>())}),
        rt::Value::array({rt::Symbol{"COMANDO"}, 2, 64, texts::COMUN("C_COMANDO_EJECUTAR"), 2, 4,
                          "GRIDCOMANDO"}),
    });
    setUpGrid(grid_, table_, columns, false);
}

void VPARGENOTRAS::GRABAR() {
    // Ends an open cell edit before the table is read, so the rows are not collected while a cell
    // is still being edited.
    grid_->STOPEDIT(true);
    std::vector<startup::OtraAplicacion> rows;
    // Record numbers run from 1 up to and including RECCOUNT(). Blank rows are collected too, so
    // each program keeps its position in the list.
    for (int64_t i = 1; i <= table_.RECCOUNT(); ++i) {
        table_.GOTO(i);
        rows.push_back(
            {table_.FIELDGET(rt::Value(1)).asString(), table_.FIELDGET(rt::Value(2)).asString()});
    }
    if (startup::GPARGEN) copyOtherApps(rows, *startup::GPARGEN);
}

rt::Value VPARGENOTRAS::GRIDCOMANDO() {
    const std::string title = texts::COMUN("ELIJA_APLICACION");
    const std::vector<gui::FileFilter> filters = {{texts::COMUN("TODOS_FICHEROS"), "*.*"}};
    // A program already named: the chooser opens in its folder.
    std::string current;
    // A grid without a valid current row leaves the text empty, which is handled like a row that
    // has no command yet.
    if (table_.GOTO(grid_->core().page().GETCURREC()))
        current = rt::allTrim(table_.FIELDGET(rt::Value(2)).asString());
    // The cell holds the path as people read it, so it is converted back before its folder is
    // taken.
    const std::string folder = current.empty() ? "" : FILEPATH(os::fromDisplayPath(current));
    // With no folder to start from, the chooser is opened under the key "DIRPARGENOTRAS";
    // otherwise it gets the folder of the present command.
    const std::string chosen = folder.empty()
                                   ? ::CPIDEFICHERODIR(window(), title, "DIRPARGENOTRAS", filters)
                                   : ::CPIDEFICHERO(window(), title, folder, filters);
    if (chosen.empty()) return rt::Value();
    // People read a program's path the way this system writes it.
    const std::string shown = os::displayPath(chosen);
    // The stored form separates name and command by this very character.
    if (!storableCommand(shown)) {
        // The path is tested in its displayed form because that is the text handed to the cell. A
        // refusal shows the path and then returns the same nil as a cancelled choice.
        MUESTRAERROR(this, texts::COMUN("COMANDO_NO_VALIDO") + ": " + shown);
        return rt::Value();
    }
    // The table is not written here; the text is only returned to the caller.
    return shown;
}

void VPARGENOTRAS::GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField,
                                const rt::Value& xValue) {
    // A value for a record that cannot be reached is dropped, so it does not land in whatever row
    // the table stands on. The field is addressed by name here, not by position.
    if (!table_.GOTO(nRecno)) return;
    table_.FIELDPUT(rt::Value(symField.asString()), xValue);
}

// Blanks both fields and does not remove the record, so the number of rows and the places of the
// other programs stay the same: clearing row 3 leaves row 4 as row 4.
void VPARGENOTRAS::MENOS() {
    const int64_t row = grid_->core().page().GETCURREC();
    if (!table_.GOTO(row)) return;
    table_.FIELDPUT(rt::Value(1), std::string());
    table_.FIELDPUT(rt::Value(2), std::string());
    // The table was changed without the grid's help, so the grid must be told to draw it again.
    grid_->REFRESH();
}

void VPARGENOTRAS::BUTTONCLICK(const std::string& name) {
    if (name == "MENOS") MENOS();
}

VPARGEN::VPARGEN(QWidget* owner) : JDDWSINRED(owner, frameResource()) {
    // Taken before any page exists, because pages can change the store while the window is open
    // and the snapshot must hold the state before that.
    if (startup::GPARGEN) snapshot_ = std::make_unique<PargenSnapshot>(*startup::GPARGEN);
    tc_ = gui::takePlace(controls_, "TC", new QTabWidget(this));
    tc_->setFont(gui::makeFont(kGroupFont));
    // The signal comes for acceptance and for cancelling alike; abandon() tells them apart by
    // saved_.
    QObject::connect(this, &QDialog::finished, this, [this] { abandon(); });
    POSTINIT();
}

// Covers a window destroyed without finishing. The destructor also has to be defined here because
// the header only forward-declares PargenSnapshot, and unique_ptr needs the full type to delete
// it.
VPARGEN::~VPARGEN() {
    abandon();
}

// Restores at most once: after the first run the snapshot is gone, so the destructor's call
// following finished() returns at once. It also does nothing after a save or when there was no
// store at opening.
void VPARGEN::abandon() {
    if (saved_ || !snapshot_ || !startup::GPARGEN) return;
    snapshot_->restore(*startup::GPARGEN);
    snapshot_.reset();
}

// Must run after the last tab is added, since it measures them all. It only ever widens; when the
// captions already fit, the window keeps its size.
void VPARGEN::fitTabs() {
    QTabBar* bar = tc_->tabBar();
    // Stretching, scroll buttons and shortened captions are turned off before measuring, so that
    // the size hint reflects the full captions.
    bar->setExpanding(false);
    tc_->setUsesScrollButtons(false);
    tc_->setElideMode(Qt::ElideNone);
    const int wanted = bar->sizeHint().width() + 8;
    // For a tab bar hint of 652 and a tab control 600 wide, wanted is 660 and extra is 60. The
    // control and the window both grow by 60, which keeps the right margin unchanged.
    const int extra = wanted - tc_->width();
    if (extra <= 0) return;
    tc_->resize(tc_->width() + extra, tc_->height());
    setFixedSize(width() + extra, height());
    // The pages' brush fills the wider tabs, inside the pane's frame; their controls keep
    // their places.
    const int frame = 2 * tc_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tc_);
    for (int i = 0; i < tc_->count(); ++i) {
        QWidget* page = tc_->widget(i);
        // The larger of two widths wins. With extra at 60, a page of 590 would become 650, but a
        // control now 660 wide with a frame of 1 on each side leaves 658, so the page gets 658.
        page->setFixedSize(std::max(page->width() + extra, tc_->width() - frame), page->height());
    }
}

void VPARGEN::POSTINIT() {
    startup::W(this);
    // The lambda returns the page with its concrete type, so the members can be assigned without a
    // cast. Each page runs its own POSTINIT before it becomes a tab, and so before any values are
    // shown.
    auto add = [this](auto* page, const char* key) {
        page->POSTINIT();
        // An installation whose texts lack the key still shows a readable tab.
        const std::string caption = texts::COMUN(key);
        tc_->addTab(page, gui::toQt(caption.empty() ? std::string(key) : caption));
        return page;
    };
    base_ = add(new VPARGENBASE(tc_), "GENERAL");
    mas_ = add(new VPARGENMAS(tc_),
               "A\xD1"
               "ADIDOS");
    facturas_ = add(new VPARGENFACTURAS(tc_), "EMITIDAS_RECIBIDAS");
    moneda_ = add(new VPARGENMONEDA(tc_), "MONEDA");
    advierte_ = add(new VPARGENADVIERTE(tc_), "ADVERTENCIAS");
    video_ = add(new VPARGENVIDEO(tc_), "PANTALLA");
    etimar_ = add(new VPARGENETIMAR(tc_), "ETIQUETAS_MARCAS");
    cs_ = add(new VPARGENCS(tc_), "COPIAS_SEGURIDAD");
    otras_ = add(new VPARGENOTRAS(tc_), "OTRAS_APLICACIONES");
    red_ = add(new VPARGENRED(tc_), "MULTIUSUARIO");
    fitTabs();
    tc_->setCurrentIndex(0);
    // Without a store these pages keep their initial state. The fill has to follow POSTINIT of the
    // pages, as the separator list gets its items there.
    if (startup::GPARGEN) {
        const startup::RPARGEN& store = *startup::GPARGEN;
        base_->fill(store);
        mas_->fill(store);
        // The first inner list holds the check boxes and the empty second one the texts; the
        // remaining data of this page is loaded by its own LEER().
        facturas_->show({{{"FACTNUEPAGOS", store.FACTNUEPAGOS},
                          {"RECNUEFECHA", store.RECNUEFECHA},
                          {"ERVENCIMIENTOS", store.ERVENCIMIENTOS}},
                         {}});
        facturas_->LEER();
        moneda_->fill(store);
        advierte_->fill(store);
        cs_->show(fillBackup(store));
    }
    // These pages load themselves, with or without a store. The labels and marks page has no such
    // call here, nor a matching one in _GRABADATOS.
    video_->LEER();
    otras_->LEER();
    red_->LEER();
}

// Stops at the first fault and reports it before returning false. The currency is checked first,
// then the user's right to write.
std::optional<bool> VPARGEN::CONTROLERRORES() {
    if (const auto fault = checkCurrency(moneda_->values())) {
        // The page is brought to the front before the message, so that the control at fault is
        // visible.
        tc_->setCurrentWidget(moneda_);
        startup::MUESTRAERRORF(this, fault->message, moneda_->control(std::string(fault->control)));
        return false;
    }
    const auto* red = startup::GRED.get();
    // Both the network object and its user may be null; in that case no read-only rule applies.
    if (red && red->USUARIO && red->USUARIO->LSOLOLECTURA) {
        MUESTRAERROR(this, texts::COMUN("SIN_PERMISO_PARA_GRABAR") + "\r\n" +
                               texts::COMUN("PULSE_CANCELAR_PARA_SALIR_ESTA_VENTANA"));
        return false;
    }
    return true;
}

void VPARGEN::_GRABADATOS() {
    if (!startup::GPARGEN) return;
    startup::RPARGEN& store = *startup::GPARGEN;
    base_->copyBack(store);
    mas_->copyBack(store);
    const PageValues invoices = facturas_->values();
    // at() throws if the page has no check box of that name, so these names must match the ones
    // used in POSTINIT.
    store.FACTNUEPAGOS = invoices.checks.at("FACTNUEPAGOS");
    store.RECNUEFECHA = invoices.checks.at("RECNUEFECHA");
    store.ERVENCIMIENTOS = invoices.checks.at("ERVENCIMIENTOS");
    store.DIASIVA = facturas_->DIASIVA();
    store.DECLTERCEROS = facturas_->DECLTERCEROS();
    // The two colours are held in members of the page and do not pass through values().
    store.FONDOPTECOBRAR = facturas_->COLORFONDOPTECOBRAR;
    store.FONDOPTEPAGAR = facturas_->COLORFONDOPTEPAGAR;
    copyCurrency(moneda_->values(), store);
    advierte_->copyBack(store);
    copyBackup(cs_->values(), store);
    video_->GRABAR();
    // Writes the program rows into the same store, so it has to come before store.GRABAR() below.
    otras_->GRABAR();
    red_->GRABAR();
    // From here abandon() no longer rolls back, even if the save that follows ends with an
    // exception.
    saved_ = true;
    store.GRABAR();  // also refreshes the separators and the process-wide currencies
    // Copied to the runtime settings so that the choice of four-digit years applies to the running
    // program as well as to the stored parameters.
    rt::settings().century = store.SIGLO;
}

}  // namespace admin
