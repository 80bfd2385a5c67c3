/*
 * Presents the adaptation of one account plan to another: an editable grid of accounts, an
 * editable grid of equivalences, and for a chosen company the accounts left without an
 * equivalence. The constructor only builds widgets and connections; SETUP2 must follow, as it
 * takes the plans, loads the tables, binds the grids to them and selects the first company. Grid
 * edits come back through GRIDPONVALOR into putCell, and _GRABADATOS closes open edits before
 * storing. Loading, recalculation, the report and storage rest on PgcAdaptation, whose state the
 * window shares.
 */
#include "admin/widgets/pgc_adaptation.h"
#include "admin/pgc.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <memory>

#include "common/texts.h"
#include "controls/field_specs.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/window_translation.h"
#include "windows/grid_columns.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/listview.h"

namespace texts = common::texts;

namespace admin {

namespace {

const gui::DialogResource& resource() {
    using gui::ControlKind;
    // Copied into the static resource while that is built on the first call, so a local variable
    // is enough.
    const gui::FontSpec group{"Microsoft Sans Serif", 10, true};
    // The boxes share their edges: the left one ends at 5 + 330 = 335, the right one runs from 340
    // to 515, and the lower one also ends at 5 + 510 = 515. Each Custom placeholder lies 5 units
    // inside its box. Widgets are looked up by name, so the order of the ids does not matter.
    static const gui::DialogResource r{.name = "VCAMBIOPGC",
                                       .caption = "",
                                       .width = 520,
                                       .height = 300,
                                       .font = {"MS Shell Dlg", 8},
                                       .controls = {
                                           {.id = 108,
                                            .kind = ControlKind::FixedText,
                                            .name = "CONVERSION",
                                            .x = 5,
                                            .y = 4,
                                            .width = 510,
                                            .height = 13,
                                            .style = gui::kCentred,
                                            .font = group,
                                            .textColor = gui::rgb(255, 255, 255),
                                            .backColor = gui::rgb(128, 0, 0)},
                                           {.id = 100,
                                            .kind = ControlKind::GroupBox,
                                            .name = "GROUPBOX1",
                                            .caption = "Modificaci\xF3n/nuevas cuentas",
                                            .x = 5,
                                            .y = 20,
                                            .width = 330,
                                            .height = 160,
                                            .font = group},
                                           {.id = 101,
                                            .kind = ControlKind::Custom,
                                            .name = "DLVCUENTAS",
                                            .x = 10,
                                            .y = 34,
                                            .width = 320,
                                            .height = 141},
                                           {.id = 103,
                                            .kind = ControlKind::GroupBox,
                                            .name = "GROUPBOX2",
                                            .caption = "Cambios en la tabla de equivalencias",
                                            .x = 340,
                                            .y = 20,
                                            .width = 175,
                                            .height = 160,
                                            .font = group},
                                           {.id = 102,
                                            .kind = ControlKind::Custom,
                                            .name = "DLVEQUIVALENCIAS",
                                            .x = 345,
                                            .y = 34,
                                            .width = 165,
                                            .height = 141},
                                           {.id = 104,
                                            .kind = ControlKind::GroupBox,
                                            .name = "GROUPBOX3",
                                            .caption = "Errores : cuentas sin equivalencia",
                                            .x = 5,
                                            .y = 184,
                                            .width = 510,
                                            .height = 112,
                                            .font = group,
                                            .textColor = gui::rgb(128, 0, 0)},
                                           {.id = 106,
                                            .kind = ControlKind::FixedText,
                                            .name = "FIXEDTEXT1",
                                            .caption = "Empresa :",
                                            .x = 12,
                                            .y = 200,
                                            .width = 38,
                                            .height = 10},
                                           {.id = 105,
                                            .kind = ControlKind::ComboBox,
                                            .name = "LISTAEMPRESAS",
                                            .x = 52,
                                            .y = 198,
                                            .width = 250,
                                            .height = 80},
                                           {.id = 109,
                                            .kind = ControlKind::PushButton,
                                            .name = "INFORME",
                                            .caption = "Informe de  cambios",
                                            .x = 415,
                                            .y = 197,
                                            .width = 92,
                                            .height = 15,
                                            .font = gui::FontSpec{"Microsoft Sans Serif", 8, true}},
                                           {.id = 107,
                                            .kind = ControlKind::ListView,
                                            .name = "LISTASINEQUIVALENCIA",
                                            .x = 12,
                                            .y = 216,
                                            .width = 496,
                                            .height = 74},
                                       }};
    return r;
}

// Builds one column description in the fixed element order the grid expects: field, width, header,
// alignment and field format, with constants in the second and sixth places. Both grids use it, so
// a change here affects both.
rt::Value column(const char* field, int width, const std::string& header, int align,
                 std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    return rt::Value::array({rt::Symbol{field}, 2, width, header, align, 1,
                             windows::fieldSpecValue(std::move(fieldSpec))});
}

// Gives both grids the same behaviour. The grid receives the table's address, so the table has to
// live as long as the grid does. The heights are assigned before SETUPSIZE(), which comes last so
// that it sees the finished columns and sizes.
void setUpGrid(windows::JGRIDE* grid, data::JTABLA& table, const rt::Value& columns) {
    grid->TAMCABECERA = 18;
    grid->TAMFILA = 18;
    grid->SIEDITABLE = true;
    grid->SETUP(&table, columns, rt::Value());
    grid->core().edit().DIREDICION = 2;
    grid->core().COLUMNAACTIVA = 1;
    grid->core().SILINEACOMPLETA = false;
    grid->SETUPSIZE();
}

}  // namespace

VCAMBIOPGC::VCAMBIOPGC(QWidget* oOwner) : JDDWSINRED(oOwner, resource()) {
    auto gridOver = [this](const char* name) {
        auto* grid = windows::JGRIDE::overPlaceholder(control(name));
        // The map must name the grid from now on, or control() would still return the placeholder.
        // The window is the owner, so edits from both grids arrive in its GRIDPONVALOR.
        controls_[name] = grid;
        grid->setOwner(this);
        return grid;
    };
    DLVCUENTAS = gridOver("DLVCUENTAS");
    DLVEQUIVALENCIAS = gridOver("DLVEQUIVALENCIAS");
    // The cast is unchecked and relies on the resource declaring LISTAEMPRESAS as a ComboBox;
    // changing the kind there would make this pointer wrong without any message.
    OLISTAEMPRESAS = static_cast<QComboBox*>(control("LISTAEMPRESAS"));
    LISTASINEQUIVALENCIA = windows::JLISTVIEW::replace(control("LISTASINEQUIVALENCIA"));
    controls_["LISTASINEQUIVALENCIA"] = LISTASINEQUIVALENCIA;
    // activated is emitted only when the user picks an item, not by setCurrentIndex(), so filling
    // the list starts no recalculation and SETUP2 has to ask for it. The handler runs through
    // gui::guard because Qt does not support exceptions leaving a slot.
    connect(OLISTAEMPRESAS, &QComboBox::activated, this,
            [this] { gui::guard(this, [this] { LISTBOXSELECT(); }); });
    if (auto* button = qobject_cast<QPushButton*>(control("INFORME")))
        connect(button, &QPushButton::clicked, this,
                [this] { gui::guard(this, [this] { INFORME(); }); });
    // Only the fixed texts are translated at this point; the title and the plan names need the
    // data that SETUP2 brings.
    POSTINIT();
}

void VCAMBIOPGC::POSTINIT() {
    startup::W(this);
}

void VCAMBIOPGC::SETUP2(const PlanChoice& aChoice, CLPGC* oPgc) {
    // The pointer is kept and also used at once for the title, so it must not be null and the
    // object must outlive its use by this window.
    OPGC = oPgc;
    CPLAN = aChoice.plan;
    CPLANORIGEN = aChoice.source;
    setWindowTitle(gui::toQt(texts::COMUN("PGC_ADAPTACION", oPgc->GENERAL("TITULO"))));
    // Setting the text by property name works without knowing the widget's class; a missing
    // caption is simply skipped.
    if (QWidget* caption = control("CONVERSION"))
        caption->setProperty("text", gui::toQt(texts::COMUN("PGC_CONVERSION", CPLANORIGEN)));
    // The order counts: the plan names are already set because the equivalence grid uses them as
    // headers, the tables are loaded before the grids are set up on them, and the companies are
    // listed before RECALCULO reads the selected one.
    LEEDATOS();
    PONGRIDCUENTAS();
    PONGRIDEQUIVALENCIAS();
    LEEEMPRESAS();
    RECALCULO();
}

void VCAMBIOPGC::PONGRIDCUENTAS() {
    setUpGrid(DLVCUENTAS, OCUENTAS,
              rt::Value::array({column("CUENTA", 18, texts::COMUN("C_PGC_CUENTA"), 3,
                                       std::make_shared<controls::FSCUENTA>()),
                                column("TEXTO", 98, texts::COMUN("C_PGC_TEXTO"), 2,
                                       std::make_shared<controls::C128M>())}));
}

// Each row pairs an account of the source plan with one of the chosen plan, so the headers are the
// names of the plans themselves and not fixed texts.
void VCAMBIOPGC::PONGRIDEQUIVALENCIAS() {
    setUpGrid(DLVEQUIVALENCIAS, OEQUIVALENCIAS,
              rt::Value::array(
                  {column("ORIGEN", 18, CPLANORIGEN, 3, std::make_shared<controls::FSCUENTA>()),
                   column("DESTINO", 18, CPLAN, 2, std::make_shared<controls::FSCUENTA>())}));
}

// Loads the companies through the base class and then mirrors them in the list. The items must
// keep the order of AEMPRESAS, because RECALCULO and INFORME select by position and not by the
// company number stored with the item.
void VCAMBIOPGC::LEEEMPRESAS() {
    PgcAdaptation::LEEEMPRESAS();
    OLISTAEMPRESAS->clear();
    // Without companies the list stays empty with index -1, and the focus is not moved.
    if (AEMPRESAS.empty()) return;
    for (const AdaptationCompany& c : AEMPRESAS)
        OLISTAEMPRESAS->addItem(gui::toQt(c.name), c.number);
    OLISTAEMPRESAS->setCurrentIndex(0);
    DLVCUENTAS->setFocus();
}

void VCAMBIOPGC::RECALCULO() {
    // The list counts from 0 and select() from 1, so the third company, index 2, becomes 3. An
    // empty list gives -1 + 1 = 0, the same value used when there is no list.
    select(OLISTAEMPRESAS ? OLISTAEMPRESAS->currentIndex() + 1 : 0);
    ESCRIBELCSE(CUENTASSINEQUIVALENCIA());
}

// The headings are set on each call, before the rows. With no unmatched accounts no row is added.
void VCAMBIOPGC::ESCRIBELCSE(const TextPairs& aRows) {
    LISTASINEQUIVALENCIA->CABECERAS({{texts::COMUN("C_PGC_CUENTA"), 8, std::nullopt},
                                     {texts::COMUN("C_PGC_TEXTO"), 38, std::nullopt}});
    for (const auto& [account, name] : aRows)
        LISTASINEQUIVALENCIA->NUEVOREGISTRO({account, name});
}

void VCAMBIOPGC::LISTBOXSELECT() {
    RECALCULO();
}

void VCAMBIOPGC::INFORME() {
    // Selects the company shown in the list again, so that the report starts from what the user
    // sees, with the same shift from 0-based to 1-based as in RECALCULO.
    select(OLISTAEMPRESAS->currentIndex() + 1);
    previewReport();
}

void VCAMBIOPGC::_GRABADATOS() {
    // Both grids end their open edits first, so that storeAdaptation() does not run while a cell
    // is still being edited.
    DLVCUENTAS->STOPEDIT(true);
    DLVEQUIVALENCIAS->STOPEDIT(true);
    storeAdaptation();
}

void VCAMBIOPGC::GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                              const rt::Value& xValue) {
    // Any grid name other than DLVCUENTAS counts as the equivalence grid, so a third grid would
    // need its own case here. Only the grid that changed is drawn again; this method does not call
    // RECALCULO for the list of unmatched accounts.
    const bool accounts = grid.name == "DLVCUENTAS";
    putCell(accounts, nRecno, symField.asString(), xValue);
    (accounts ? DLVCUENTAS : DLVEQUIVALENCIAS)->REFRESH();
}

// The account length is put back before the base class handles the closing, while the window's
// data is still there.
void VCAMBIOPGC::closeEvent(QCloseEvent* e) {
    // Later account entries of the open company keep its own length.
    restoreDigits();
    JDDWSINRED::closeEvent(e);
}

}  // namespace admin
