/*
 * Runs the invoices page of the general parameters and the link between a combo box and a
 * declaration code. LEER copies captions, VAT days and colours from startup::GPARGEN into two
 * in-memory tables, a twelve-slot snapshot and two colour fields. Clicks then work on those
 * copies: a change of period goes through PONDIASIVA, which saves the rows in the snapshot and
 * builds them again for the new count. DECLTERCEROS() and DIASIVA() close the cell editors and
 * hand back the edited lists. LEER has to run first, since it gives the tables their fields.
 */
#include "admin/widgets/invoices_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "admin/invoices_page.h"
#include "admin/widgets/page_controls.h"
#include "common/shell.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "controls/widgets/images/pictures.h"
#include "platform/gui/colors.h"
#include "platform/gui/widgets/text.h"
#include "startup/pargen.h"
#include "windows/grid_columns.h"
#include "windows/widgets/grid.h"

namespace texts = common::texts;

namespace admin {

using gui::ControlKind;
using gui::DialogResource;
using namespace layout;

namespace {

const DialogResource& facturasResource() {
    // The resource is built on the first call and kept. The IVA caption is split into two literals
    // because a hexadecimal escape takes in every hex digit that follows: joined, \xED would
    // swallow the next letter, a.
    static const DialogResource r = page(
        "VPARGENFACTURAS",
        {check(100, "FACTNUEPAGOS",
               "Poder cambiar datos de pagos directamente en ventana inicial de facturas nuevas", 8,
               6, 375),
         check(101, "RECNUEFECHA",
               "En la entrada de nuevas facturas recibidas, relleno autom\xE1tico de la fecha", 8,
               18, 290),
         check(102, "ERVENCIMIENTOS",
               "En la edici\xF3n de facturas pantalla adicional de vencimientos", 8, 30, 290),
         group(103,
               "D\xED"
               "as de pago del IVA (o IGIC, ...)",
               204, 42, 180, 138),
         defaultsButton(104, 304, 26),
         custom(105, "DLV", 8, 46, 188, 134),
         custom(106, "DLVIVA", 212, 68, 164, 108),
         radio(107, "TRIMESTRAL", "Trimestral", 212, 54, 54),
         radio(108, "MENSUAL", "Mensual", 268, 54, 50),
         radio(109, "BIMENSUAL", "BiMensual", 320, 54, 56),
         pictureButton(110, "CFONDOPAGAR", "C", 112, 184, 16, 12),
         {.id = 111,
          .kind = ControlKind::FixedText,
          .name = "COLORFONDOPAGAR",
          .x = 130,
          .y = 184,
          .width = 24,
          .height = 12,
          .style = gui::kBorder},
         label(112, "FIXEDTEXT10", "Fondo pendientes de pagar :", 8, 186, 102),
         label(113, "FIXEDTEXT11", "Fondo pendientes de cobrar :", 176, 186, 104),
         {.id = 114,
          .kind = ControlKind::FixedText,
          .name = "COLORFONDOCOBRAR",
          .x = 300,
          .y = 184,
          .width = 24,
          .height = 12,
          .style = gui::kBorder},
         pictureButton(115, "CFONDOCOBRAR", "C", 282, 184, 16, 12),
         pictureButton(116, "CFONDOPAGARQUITAR", "-", 156, 184, 16, 12),
         pictureButton(117, "CFONDOCOBRARMENOS", "-", 326, 184, 16, 12)});
    return r;
}

}  // namespace

VPARGENFACTURAS::VPARGENFACTURAS(QWidget* owner) : VPARGENPAGE(owner, facturasResource()) {
    dlv_ = gridOver("DLV", this);
    dlvIva_ = gridOver("DLVIVA", this);
    // GRIDPONVALOR sends edits to days_ for any grid name other than DLV, so this name keeps the
    // days from landing in the declarations table.
    dlvIva_->core().NOMBREGRID = rt::Symbol{"DLVIVA"};
    for (const char* name : {"CFONDOPAGAR", "CFONDOCOBRAR"})
        setPicture(name, controls::BMPBUSCAR());
    for (const char* name : {"CFONDOPAGARQUITAR", "CFONDOCOBRARMENOS"})
        setPicture(name, controls::BMPMENOS(), "Quitamos el fondo");
    // Every button of the page rebuilds the days grid, check boxes and radio buttons included.
    for (auto& [name, w] : controls_)
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QPushButton*>(w))
            QObject::connect(b, &QAbstractButton::clicked, this,
                             [this, n = name] { BUTTONCLICK(n); });
}

// The colours are copied into the page's own fields, so picking or removing one leaves GPARGEN as
// it was. Without a store the fields keep their values, and the samples are still painted from
// them.
void VPARGENFACTURAS::LEER() {
    LEERDECLTERCEROS();
    LEERDIASIVA();
    if (startup::GPARGEN) {
        COLORFONDOPTEPAGAR = startup::GPARGEN->FONDOPTEPAGAR;
        COLORFONDOPTECOBRAR = startup::GPARGEN->FONDOPTECOBRAR;
    }
    PONERCOLORBACKGROUND("COLORFONDOPAGAR", COLORFONDOPTEPAGAR);
    PONERCOLORBACKGROUND("COLORFONDOCOBRAR", COLORFONDOPTECOBRAR);
}

void VPARGENFACTURAS::LEERDECLTERCEROS() {
    declarations_.PONSTRU(rt::Value::array(
        {rt::Value::array({"CLAVE", "C", 2, 0}), rt::Value::array({"TEXTO", "C", 30, 0})}));
    declarations_.ZAP();
    for (int n = 1; n <= 10; ++n) {
        declarations_.APPEND();
        // The codes run from A to J: pass 1 gives 'A' + 0 and pass 10 gives 'A' + 9.
        declarations_.FIELDPUT(rt::Value(1), std::string(1, static_cast<char>('A' + n - 1)));
        // Both outcomes of the conditional yield a temporary vector, which the const reference
        // keeps alive until the end of this pass.
        const auto& captions =
            startup::GPARGEN ? startup::GPARGEN->DECLTERCEROS : std::vector<std::string>{};
        // A store with fewer than ten captions leaves the remaining rows with empty text, so the
        // table still has its ten codes.
        const size_t i = static_cast<size_t>(n - 1);
        declarations_.FIELDPUT(rt::Value(2), i < captions.size() ? captions[i] : std::string());
    }
    constexpr int kText = 2, kCentre = 1, kLeft = 2, kMasked = 1, kNotEditable = 5;
    setUpGrid(dlv_, declarations_,
              rt::Value::array({
                  rt::Value::array({rt::Symbol{"CLAVE"}, kText, 3, texts::COMUN("C_CL"), kCentre,
                                    kNotEditable, rt::Value()}),
                  rt::Value::array({rt::Symbol{"TEXTO"}, kText, 33,
                                    texts::COMUN("C_DECLARACION_TERCEROS"), kLeft, kMasked,
                                    windows::fieldSpecValue(std::make_shared<controls::C30>())}),
              }),
              false, 19);
}

// The order matters: the snapshot and the pressed radio button must be in place before PONDIASIVA,
// which takes the days from one and the number of rows from the other.
void VPARGENFACTURAS::LEERDIASIVA() {
    days_.PONSTRU(rt::Value::array(
        {rt::Value::array({"PERIODO", "C", 14, 0}), rt::Value::array({"DIA", "N", 2, 0})}));
    snapshot_ = vatDaySnapshot(startup::GPARGEN ? startup::GPARGEN->DIASIVA : std::vector<int>{});
    // 12 periods press MENSUAL and 6 press BIMENSUAL; any other count, as well as the 4 used
    // without a store, falls to TRIMESTRAL.
    const int count = startup::GPARGEN ? startup::GPARGEN->NTIPOIVA : 4;
    const char* pressed = count == 12 ? "MENSUAL" : count == 6 ? "BIMENSUAL" : "TRIMESTRAL";
    // setChecked does not emit clicked, so BUTTONCLICK does not run here and the rows are not
    // rebuilt too early.
    if (auto* b = qobject_cast<QRadioButton*>(control(pressed))) b->setChecked(true);
    // PONDIASIVA starts by copying the rows it finds into the snapshot. Rows left from an earlier
    // fill would overwrite the days just loaded, so they go first.
    days_.ZAP();
    PONDIASIVA();
    constexpr int kText = 2, kNumber = 3, kCentred = 3, kMasked = 1, kNotEditable = 5;
    setUpGrid(dlvIva_, days_,
              rt::Value::array({
                  rt::Value::array(
                      {rt::Symbol{"PERIODO"}, kText, 14, "", kCentred, kNotEditable, rt::Value()}),
                  rt::Value::array({rt::Symbol{"DIA"}, kNumber, 10, texts::COMUN("C_DIA_PAGO"),
                                    kCentred, kMasked,
                                    windows::fieldSpecValue(std::make_shared<controls::FE2N>())}),
              }),
              false, 19);
}

// Asking for the count can change the page: with no period pressed, TRIMESTRAL is pressed first,
// so that the buttons and the count agree.
int VPARGENFACTURAS::periodCount() {
    auto pressed = [this](const char* name) {
        auto* b = qobject_cast<QRadioButton*>(control(name));
        return b && b->isChecked();
    };
    if (!pressed("MENSUAL") && !pressed("BIMENSUAL") && !pressed("TRIMESTRAL"))
        if (auto* b = qobject_cast<QRadioButton*>(control("TRIMESTRAL"))) b->setChecked(true);
    return vatPeriodCount(pressed("MENSUAL"), pressed("BIMENSUAL"));
}

// The snapshot has one slot per row position, whatever the period. Going from monthly to quarterly
// saves twelve days and shows the first four; slots 5 to 12 stay and come back with MENSUAL. The
// first quarter and January share slot 1, so a 20 typed for the quarter is later January's day.
void VPARGENFACTURAS::PONDIASIVA() {
    if (dlvIva_->core().edit().editorOpen()) dlvIva_->STOPEDIT(true);
    // Days typed since the page was filled are kept: they go into the snapshot before the
    // rows are rebuilt.
    for (int64_t i = 1; i <= days_.RECCOUNT() && i <= 12; ++i) {
        // The radio button has already changed by now, but the table still holds the old period's
        // rows, which is why RECCOUNT and not periodCount bounds this loop. Records count from 1
        // and snapshot slots from 0.
        days_.GOTO(i);
        snapshot_[static_cast<size_t>(i - 1)] =
            static_cast<int>(days_.FIELDGET(rt::Value(2)).asNumber());
    }
    const int count = periodCount();
    days_.ZAP();
    for (int i = 1; i <= count; ++i) {
        days_.APPEND();
        days_.FIELDPUT(rt::Value(1), vatPeriodLabel(count, i));
        days_.FIELDPUT(rt::Value(2), snapshot_[static_cast<size_t>(i - 1)]);
    }
    // Appending leaves the table on its last row; the grid should start from the first.
    days_.GOTOP();
}

// Position in the result is the code: element 0 belongs to A, element 9 to J. A caption trimmed
// down to nothing keeps its place, and the combo box class below then offers no item for it.
std::vector<std::string> VPARGENFACTURAS::DECLTERCEROS() {
    dlv_->STOPEDIT(true);
    std::vector<std::string> captions;
    for (int64_t i = 1; i <= declarations_.RECCOUNT(); ++i) {
        declarations_.GOTO(i);
        captions.push_back(rt::rTrim(declarations_.FIELDGET(rt::Value(2)).asString()));
    }
    return captions;
}

// The days and NTIPOIVA go together, since LEERDIASIVA uses the count to choose the period again.
// Only the visible periods are returned: a quarterly page gives four days even if the snapshot
// remembers twelve.
std::vector<int> VPARGENFACTURAS::DIASIVA() {
    dlvIva_->STOPEDIT(true);
    const int count = periodCount();
    if (startup::GPARGEN) startup::GPARGEN->NTIPOIVA = count;
    std::vector<int> days;
    for (int64_t i = 1; i <= count && i <= days_.RECCOUNT(); ++i) {
        days_.GOTO(i);
        days.push_back(static_cast<int>(days_.FIELDGET(rt::Value(2)).asNumber()));
    }
    return days;
}

void VPARGENFACTURAS::GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno,
                                   const rt::Value& symField, const rt::Value& xValue) {
    data::JTABLA& table = grid.name == "DLV" ? declarations_ : days_;
    // A record that cannot be reached drops the edit instead of writing it to whichever row is
    // current.
    if (!table.GOTO(nRecno)) return;
    // Days are cut to whole numbers before they are stored, so 15.7 becomes 15.
    if (&table == &days_)
        table.FIELDPUT(rt::Value(symField.asString()),
                       static_cast<double>(static_cast<int64_t>(xValue.asNumber())));
    else
        table.FIELDPUT(rt::Value(symField.asString()), xValue);
}

void VPARGENFACTURAS::BUTTONCLICK(const std::string& name) {
    if (name == "DEFECTO")
        DEFECTO();
    else if (name == "CFONDOPAGAR")
        CFONDOPAGAR();
    else if (name == "CFONDOCOBRAR")
        CFONDOCOBRAR();
    else if (name == "CFONDOPAGARQUITAR")
        CFONDOPAGARQUITAR();
    else if (name == "CFONDOCOBRARMENOS")
        CFONDOCOBRARMENOS();
    // Names without a branch above, such as MENSUAL or a check box, come straight here. For the
    // radio buttons this rebuild is what brings the new period into the grid.
    PONDIASIVA();
    dlvIva_->REFRESH();
}

// Only the three entry switches go back to unticked; the period, days, captions and colours stay
// as they are.
void VPARGENFACTURAS::DEFECTO() {
    show({{{"FACTNUEPAGOS", false}, {"RECNUEFECHA", false}, {"ERVENCIMIENTOS", false}}, {}});
}

void VPARGENFACTURAS::CFONDOPAGAR() {
    COLORFONDOPTEPAGAR = CAMBIACOLOR(this, COLORFONDOPTEPAGAR);
    PONERCOLORBACKGROUND("COLORFONDOPAGAR", COLORFONDOPTEPAGAR);
}

void VPARGENFACTURAS::CFONDOCOBRAR() {
    COLORFONDOPTECOBRAR = CAMBIACOLOR(this, COLORFONDOPTECOBRAR);
    PONERCOLORBACKGROUND("COLORFONDOCOBRAR", COLORFONDOPTECOBRAR);
}

// Zero is the value for no colour, and PONERCOLORBACKGROUND hides the sample for it.
void VPARGENFACTURAS::CFONDOPAGARQUITAR() {
    COLORFONDOPTEPAGAR = 0;
    PONERCOLORBACKGROUND("COLORFONDOPAGAR", 0);
}

void VPARGENFACTURAS::CFONDOCOBRARMENOS() {
    COLORFONDOPTECOBRAR = 0;
    PONERCOLORBACKGROUND("COLORFONDOCOBRAR", 0);
}

void VPARGENFACTURAS::PONERCOLORBACKGROUND(const std::string& name, uint32_t colour) {
    QWidget* sample = control(name);
    if (!sample) return;
    // No colour: no sample.
    if (colour == 0) {
        sample->hide();
        return;
    }
    QPalette p = sample->palette();
    p.setColor(QPalette::Window, gui::toQColor(colour));
    sample->setPalette(p);
    // A plain Qt widget does not paint its Window colour by itself; without this the new palette
    // would not show.
    sample->setAutoFillBackground(true);
    // Needed after a zero colour, which left the sample hidden.
    sample->show();
}

// The default is a letter counted from 1: 1 gives A and 10 gives J. The captions are copied, so
// later changes in GPARGEN do not reach an object already built.
DECLTERCEROS::DECLTERCEROS(int nDefault, QComboBox* combo)
    : default_(1, static_cast<char>(64 + nDefault)), combo_(combo) {
    if (startup::GPARGEN) captions_ = startup::GPARGEN->DECLTERCEROS;
    if (!combo_) return;
    // Empty captions are skipped, so an item's index does not tell its code; the letter travels as
    // item data. With captions 1 and 3 set and 2 empty, items 0 and 1 carry A and C.
    for (size_t i = 0; i < captions_.size(); ++i)
        if (!captions_[i].empty())
            combo_->addItem(gui::toQt(captions_[i]), QString(QChar('A' + static_cast<int>(i))));
    combo_->setCurrentIndex(-1);  // nothing chosen until a code is set
}

void DECLTERCEROS::CBPONVALOR(const std::string& code) {
    if (!combo_) return;
    value_ = declarationValue(code, captions_, default_);
    // A code no item carries leaves nothing shown, and is still the value.
    combo_->setCurrentIndex(combo_->findData(gui::toQt(value_)));
}

void DECLTERCEROS::CBPONDEFECTO() {
    value_ = default_;
    if (combo_) combo_->setCurrentIndex(combo_->findData(gui::toQt(default_)));
}

// The item on show wins, because a choice made by the user is not copied into value_. With nothing
// selected the code last set answers, which preserves a code that has no item, and an empty one
// gives way to the default.
std::string DECLTERCEROS::CBLEEVALOR() const {
    const std::string value = combo_ && combo_->currentIndex() >= 0
                                  ? gui::fromQt(combo_->currentData().toString())
                                  : value_;
    return value.empty() ? default_ : value;
}

}  // namespace admin
