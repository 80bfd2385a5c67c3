/*
 * Runs the report dialog: it shows the printed and the offered columns, the titles, printer,
 * pre-format and saved layouts, and passes the user's choices to the engine. open loads the
 * request, and SETUP2 then brings in the defaults or the default layout. The selection holds the
 * printed rows and table_ mirrors them for the grid, so a change of rows has to be followed by
 * syncTable. Tool buttons arrive in TOOLS and menu choices in OTROS, both of which first copy the
 * edit fields to the engine. printer_ owns the printer while engine.OJPRINT merely points to it,
 * so the two must change together.
 */
#include "reports/widgets/form_report_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "common/arrays.h"
#include "common/dates.h"
#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/texts.h"
#include "common/widgets/popup_menu.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "data/globals.h"
#include "designer/report_services.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"
#include "reports/report_preformats.h"
#include "reports/widgets/export_menu.h"
#include "reports/widgets/resource_control.h"
#include "startup/widgets/window_translation.h"

namespace texts = common::texts;

namespace reports {

namespace {

using gui::ControlKind;

// The Custom entries DLV, ORINORMAL and ORIAPAISADO are placeholders: the constructor puts the
// grid and the two radio buttons in their place. Names must match those it looks up.
gui::DialogResource formReportResource() {
    gui::DialogResource r;
    r.name = "vFormReport";
    r.caption = rt::cp::utf8ToAnsi("Impresión");
    r.width = 520;
    r.height = 250;
    r.font = {"MS Sans Serif", 8};
    const gui::ColorRef blue = 0xFF0000;  // BGR
    r.controls = {
        resourceControl(123, ControlKind::GroupBox, "GRIMPRE2", "Títulos", 4, 2, 300, 46),
        resourceControl(112, ControlKind::FixedText, "FIXEDTEXT2", "General :", 10, 14, 40, 10),
        resourceControl(101, ControlKind::Edit, "TITULOGENERAL", "", 52, 13, 246, 12,
                        gui::kClientEdge),
        resourceControl(111, ControlKind::FixedText, "FIXEDTEXT1", "Trabajo :", 10, 30, 40, 10),
        resourceControl(102, ControlKind::Edit, "TITULOTRABAJO", "", 52, 29, 246, 12,
                        gui::kClientEdge),
        resourceControl(114, ControlKind::GroupBox, "GRIMPRE", "Impresora y papel", 308, 2, 208,
                        46),
        resourceControl(113, ControlKind::FixedText, "NOMBREIMPRESORA", "", 314, 11, 168, 20),
        resourceControl(103, ControlKind::PushButton, "IMPRESORA", "...", 486, 12, 24, 14),
        resourceControl(104, ControlKind::Custom, "ORINORMAL", "", 314, 33, 80, 11),
        resourceControl(105, ControlKind::Custom, "ORIAPAISADO", "", 400, 33, 80, 11),
        resourceControl(115, ControlKind::GroupBox, "GRIMPRE1", "Pre-formato", 4, 50, 150, 34),
        resourceControl(122, ControlKind::FixedText, "NOMBREPREFORMATO", "", 10, 64, 110, 10),
        resourceControl(106, ControlKind::PushButton, "PREFORMATO", "...", 124, 62, 24, 14),
        resourceControl(127, ControlKind::GroupBox, "GRIMPRE3", "Numeración", 158, 50, 250, 34),
        resourceControl(128, ControlKind::FixedText, "FIXEDTEXT3", "Nº de página inicial :", 164,
                        59, 170, 10),
        resourceControl(108, ControlKind::Edit, "PAGINAINICIAL", "", 340, 58, 30, 11,
                        gui::kClientEdge),
        resourceControl(129, ControlKind::FixedText, "FIXEDTEXT4",
                        "Total de páginas (en blanco=calcular) :", 164, 71, 170, 10),
        resourceControl(109, ControlKind::Edit, "TOTALPAGINAS", "", 340, 70, 30, 11,
                        gui::kClientEdge),
        resourceControl(130, ControlKind::GroupBox, "GRIMPRE4", "", 412, 50, 104, 34),
        resourceControl(131, ControlKind::FixedText, "FIXEDTEXT5", "Fecha :", 418, 59, 40, 10),
        resourceControl(107, ControlKind::Edit, "FECHA", "", 418, 70, 60, 11, gui::kClientEdge),
        resourceControl(100, ControlKind::Custom, "DLV", "", 4, 88, 360, 144),
        resourceControl(118, ControlKind::PushButton, "MASTODOS", "+T", 368, 96, 20, 14),
        resourceControl(119, ControlKind::PushButton, "MAS", "+", 368, 114, 20, 14),
        resourceControl(117, ControlKind::PushButton, "MENOS", "-", 368, 132, 20, 14),
        resourceControl(116, ControlKind::PushButton, "MENOSTODOS", "-T", 368, 150, 20, 14),
        resourceControl(120, ControlKind::PushButton, "ARRIBA", "A", 368, 180, 20, 14),
        resourceControl(121, ControlKind::PushButton, "ABAJO", "D", 368, 198, 20, 14),
        resourceControl(110, ControlKind::ListView, "LVDISPONIBLES", "", 392, 88, 124, 144),
        resourceControl(125, ControlKind::FixedText, "FIXEDTEXT6", "Ancho total :", 4, 236, 50, 10),
        resourceControl(124, ControlKind::FixedText, "ANCHOTOTAL", "", 56, 236, 50, 10),
        resourceControl(126, ControlKind::FixedText, "ANCHOMAX", "", 110, 236, 250, 10),
    };
    // FIXEDTEXT5 is coloured like a group title because it serves as one inside GRIMPRE4, whose
    // own caption is empty.
    for (auto& ctl : r.controls)
        if (ctl.kind == ControlKind::GroupBox || ctl.name == "FIXEDTEXT5") ctl.textColor = blue;
    return r;
}

// Gives null when the widget is missing or of another class.
template <class T>
T* as(QWidget* w) {
    return qobject_cast<T*>(w);
}

std::string text(const QLineEdit* e) {
    return e ? gui::fromQt(e->text()) : std::string();
}

}  // namespace

VFORMREPORT::VFORMREPORT(QWidget* oOwner) : JDDWSINRED(oOwner, formReportResource()) {
    setWindowTitle(gui::toQt(rt::cp::utf8ToAnsi("Impresión")));
    general_ = as<QLineEdit>(control("TITULOGENERAL"));
    job_ = as<QLineEdit>(control("TITULOTRABAJO"));
    date_ = controls::maskedEditOver(controls_, "FECHA", std::make_shared<D8>());
    firstPage_ =
        controls::maskedEditOver(controls_, "PAGINAINICIAL", std::make_shared<controls::FE4N>());
    totalPages_ = as<QLineEdit>(control("TOTALPAGINAS"));
    printerName_ = as<QLabel>(control("NOMBREIMPRESORA"));
    preformatName_ = as<QLabel>(control("NOMBREPREFORMATO"));
    total_ = as<QLabel>(control("ANCHOTOTAL"));
    maxWidth_ = as<QLabel>(control("ANCHOMAX"));
    offered_ = as<QTreeWidget>(control("LVDISPONIBLES"));
    portrait_ = gui::takePlace(controls_, "ORINORMAL", new QRadioButton("Normal", this));
    landscape_ = gui::takePlace(controls_, "ORIAPAISADO", new QRadioButton("Apaisado", this));
    portrait_->setChecked(true);
    grid_ = windows::JGRIDE::overPlaceholder(control("DLV"));
    // Registered under the placeholder's name, so that later look-ups of DLV find the grid.
    controls_["DLV"] = grid_;
    grid_->setOwner(this);
    offered_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // Ties a button to a method by control name and skips a missing button. The focus goes back to
    // the grid after each operation.
    auto button = [this](const char* name, void (VFORMREPORT::*op)()) {
        if (auto* b = as<QPushButton>(control(name)))
            connect(b, &QPushButton::clicked, this, [this, op] {
                gui::guard(this, [&] { (this->*op)(); });
                focusGrid();
            });
    };
    button("IMPRESORA", &VFORMREPORT::IMPRESORA);
    button("PREFORMATO", &VFORMREPORT::PREFORMATO);
    button("MENOSTODOS", &VFORMREPORT::MENOSTODOS);
    button("MENOS", &VFORMREPORT::MENOS);
    button("MASTODOS", &VFORMREPORT::MASTODOS);
    button("MAS", &VFORMREPORT::MAS);
    button("ARRIBA", &VFORMREPORT::ARRIBA);
    button("ABAJO", &VFORMREPORT::ABAJO);
    // clicked comes only from the user, not from setChecked, so PONNOMBREIMPRESORA can set the
    // buttons without calling BUTTONCLICK again.
    connect(portrait_, &QRadioButton::clicked, this, [this] { BUTTONCLICK(1); });
    connect(landscape_, &QRadioButton::clicked, this, [this] { BUTTONCLICK(2); });
    connect(offered_, &QTreeWidget::itemDoubleClicked, this, [this] { MAS(); });
    engine.OWINDOW = this;
    // Lets the engine end a cell edit in progress without knowing the grid.
    engine.STOPEDIT = [this] { grid_->STOPEDIT(true); };
    POSTINIT();
}

void VFORMREPORT::POSTINIT() {
    startup::W(this);
}

// printer_ owns the object, so the engine drops its pointer before the members are destroyed.
VFORMREPORT::~VFORMREPORT() {
    engine.OJPRINT = nullptr;
}

void VFORMREPORT::open(ReportRequest request) {
    QWidget* owner = request.oOwner;
    // Read before the request is moved into the engine, since its members cannot be relied on
    // afterwards.
    const int32_t orientation = request.nOrientation;
    applyRequest(engine, std::move(request));
    // Set again so that the engine's window is this dialog, whatever applyRequest left there.
    engine.OWINDOW = this;
    (void)owner;
    // The edit fields are the working copy of the titles from here on; takeEdits brings them back
    // to the engine.
    CTITULOGENERAL(engine.CTITULOGENERAL);
    CTITULOTRABAJO(engine.CTITULOTRABAJO);
    SETUP(167, rt::Value(), formReportTools(engine.ACOLUMNAS), "FormReport");
    SETUP2(orientation);
}

// The order matters: the level decides the default sheet and the grid's columns, and both the
// printer and the pre-format list must exist before a layout is applied.
void VFORMREPORT::SETUP2(int32_t nOrientation) {
    engine.SIRELEER = true;
    date_->__VALUE(rt::Value(rt::Date::today()));
    // The order matches the style codes 1 default, 2 yes and 3 no, because GRIDBUSCAR stores the
    // chosen position as the code.
    ASINO = {texts::FORM("POR_DEFECTO"), texts::FORM("SI"), texts::FORM("NO")};
    // Only the last column is examined, so the columns must come ordered by level, as JREPFORM
    // builds them.
    engine.SIMULTINIVEL = !engine.ACOLUMNAS.empty() && engine.ACOLUMNAS.back().NNIVEL > 1;
    engine.NPREFORMATO = defaultPreformat(engine.SIMULTINIVEL);
    printer_ = std::make_unique<JPRINT>();
    engine.OJPRINT = printer_.get();
    printer_->ORIENTATION(nOrientation);
    // Sheets without a pre-format line take the engine's current gap.
    engine.APREFORMATOS = LEEPREFORMATOS(engine.DSEPAPUNTES);
    SETUPGRID();
    AFORMATOS = LEEFORMATOS(engine.NTRABAJO);
    const auto dflt = std::find_if(AFORMATOS.begin(), AFORMATOS.end(),
                                   [](const SavedLayout& l) { return l.isDefault; });
    if (dflt != AFORMATOS.end()) {
        // FORMATOSLEER counts from 1, and sets printer, pre-format and columns by itself, so the
        // other branch is needed only without a default layout.
        FORMATOSLEER(static_cast<size_t>(dflt - AFORMATOS.begin()) + 1);
    } else {
        PONNOMBREIMPRESORA();
        selection.fromDefaults();
        PONPREFORMATO();
        REFRESCA();
    }
    firstPage_->USUALVALUE(rt::Value(1));
    // Left blank, the total number of pages is calculated.
    totalPages_->clear();
}

// Describes the grid's columns, whose values come from the owner through COLUMNA. The level column
// appears only in multi-level reports and the sum column only in the others.
void VFORMREPORT::SETUPGRID() {
    AALINEACIONES = {texts::FORM("DERECHA"), texts::FORM("IZQUIERDA"), texts::FORM("CENTRO"),
                     texts::FORM("JUSTIFICADO")};
    rt::Array choices;
    // Each label travels with its code 1 to 4, the same numbering NALINEACION uses.
    for (size_t i = 0; i < AALINEACIONES.size(); ++i)
        choices.push_back(rt::Value::array({AALINEACIONES[i], static_cast<int>(i + 1)}));
    auto def = [](const char* field, const char* header, int width, int align, int edit,
                  rt::Value param = rt::Value()) {
        return rt::Value::array({rt::Symbol{field}, windows::kOwnerValue, width,
                                 texts::FORM(header), align, edit, std::move(param)});
    };
    rt::Array cols;
    if (engine.SIMULTINIVEL) cols.push_back(def("NIVEL", "NIVEL", 6, 1, windows::kEditShownOnly));
    cols.push_back(def("DESCRIPCION", "COLUMNAS_IMPRIMIR", 23, 2, windows::kNoEdit));
    cols.push_back(def("CABECERA", "CABECERA", 32, 2, windows::kEditText,
                       windows::fieldSpecValue(std::make_shared<controls::C64>())));
    cols.push_back(def("ANCHO", "ANCHO", 7, 3, windows::kEditText,
                       windows::fieldSpecValue(std::make_shared<controls::FE6_2>())));
    if (!engine.SIMULTINIVEL) cols.push_back(def("SUMAR", "SUMAR", 6, 1, windows::kEditLookUp));
    cols.push_back(def("ALINEACION", "ALINEACION", 10, 1, windows::kEditList,
                       rt::Value::arrayOf(std::move(choices))));
    cols.push_back(def("COLOR", "COLOR", 5, 1, windows::kEditLookUp));
    cols.push_back(def("NEGRITA", "NEGRITA", 12, 1, windows::kEditLookUp));
    cols.push_back(def("CURSIVA", "CURSIVA", 12, 1, windows::kEditLookUp));
    gridColumns_ = rt::Value::arrayOf(std::move(cols));
    // Alignment is the one value kept in the table itself; GRIDPONVALOR therefore writes it both
    // here and in the selection.
    table_.PONSTRU(rt::Value::array({rt::Value::array({"ALINEACION", "N", 1, 0})}));
    grid_->TAMCABECERA = 18;
    grid_->TAMFILA = 18;
    grid_->core().SIMOVCOLUMNAS = false;
    grid_->core().SITAMCOLUMNAS = true;
    grid_->core().SILINEACOMPLETA = false;
    grid_->SETUP(&table_, gridColumns_, rt::Value());
    grid_->SIEDITABLE = true;
    grid_->core().COLUMNAACTIVA = 2;
    offered_->setColumnCount(1);
    offered_->setHeaderLabels({gui::toQt(texts::FORM("OTRAS_COLUMNAS_DISPONIBLES"))});
}

// Rebuilds the table with one record per printed row, so that a record number is also the row
// number, which takeGridRow and the grid callbacks depend on.
void VFORMREPORT::syncTable() {
    table_.ZAP();
    for (int32_t a : selection.OTABLAIMPRIMIR) {
        table_.APPEND();
        table_.FIELDPUT(rt::Value(1), rt::Value(a));
    }
    // Row 0 means no current row, so the grid goes to the top.
    if (selection.row > 0)
        table_.GOTO(static_cast<int64_t>(selection.row));
    else
        table_.GOTOP();
    grid_->REFRESH();
}

void VFORMREPORT::showEvent(QShowEvent* e) {
    JDDWSINRED::showEvent(e);
    // The grid is sized and filled after the base class has handled showing the window.
    grid_->SETUPSIZE();
    syncTable();
}

std::string VFORMREPORT::CTITULOGENERAL() const {
    return rt::allTrim(text(general_));
}
void VFORMREPORT::CTITULOGENERAL(const std::string& c) {
    general_->setText(gui::toQt(c));
}
std::string VFORMREPORT::CTITULOTRABAJO() const {
    return rt::allTrim(text(job_));
}
void VFORMREPORT::CTITULOTRABAJO(const std::string& c) {
    job_->setText(gui::toQt(c));
}
std::string VFORMREPORT::CTITULOFICHERO() {
    // Takes the edits first, so the file title follows the titles as typed at this moment.
    takeEdits();
    return engine.CTITULOFICHERO();
}

bool VFORMREPORT::portrait() const {
    return portrait_->isChecked();
}

// Titles arrive trimmed through their getters; date and page numbers are taken exactly as they
// stand in the fields.
void VFORMREPORT::takeEdits() {
    engine.CTITULOGENERAL = CTITULOGENERAL();
    engine.CTITULOTRABAJO = CTITULOTRABAJO();
    engine.CFECHA = text(date_);
    engine.CPAGINAINICIAL = text(firstPage_);
    engine.CTOTALPAGINAS = text(totalPages_);
}

void VFORMREPORT::focusGrid() {
    grid_->setFocus();
}

// Handles the tool buttons. Cancelling returns at once, without giving the focus back to the grid;
// unknown numbers just do that and also answer true.
bool VFORMREPORT::TOOLS(int n) {
    takeEdits();
    switch (n) {
        case 101:
            COMANDO(windows::CMD_CANCELAR);
            return true;
        case 105:
        case 100:
            // Both numbers lead to the same method, which receives n to tell them apart; nothing
            // is printed without a usable printer.
            if (MIRADRIVER()) engine.IMPRIMIRDIFERIDO(n);
            break;
        case 104:
            if (MIRADRIVER()) engine.IMPRIMIRTOTALES();
            break;
        case 103:
            // Only shows the menu; the choice comes back later through OTROS.
            EXPORTARMENU(engine);
            break;
        case 102:
            FORMATOS();
            break;
        default:
            break;
    }
    focusGrid();
    return true;
}

rt::Value VFORMREPORT::OTROS(int n) {
    takeEdits();
    // The number of sheets is needed because the items behind them in the menu shift with it.
    const PopupAction a = classifyPopup(n, static_cast<int32_t>(engine.APREFORMATOS.size()));
    switch (a.kind) {
        case PopupAction::Automatic:
            engine.NPREFORMATO = 0;
            PONPREFORMATO();
            break;
        case PopupAction::Choose:
            // a.n counts from 1 in the list the menu was built from, so APREFORMATOS must not be
            // reordered between showing and choosing.
            engine.NPREFORMATO = engine.APREFORMATOS.at(static_cast<size_t>(a.n) - 1).number;
            PONPREFORMATO();
            break;
        case PopupAction::SetDefault:
            // Here 0 stands for automatic; the new default also becomes this report's current
            // pre-format.
            engine.NPREFORMATO =
                a.n == 0 ? 0 : engine.APREFORMATOS.at(static_cast<size_t>(a.n) - 1).number;
            setDefaultPreformat(engine.SIMULTINIVEL, engine.NPREFORMATO);
            PONPREFORMATO();
            break;
        case PopupAction::EditSheets:
            EDITARPREFORMATOS();
            break;
        case PopupAction::Layouts:
            FORMATOS(a.n);
            break;
        case PopupAction::Export:
            engine.EXPORTAREXEC(a.n);
            break;
        default:
            break;
    }
    focusGrid();
    return rt::Value();
}

void VFORMREPORT::PREFORMATO() {
    // Reread right before the menu is built, so that its items and the positions OTROS receives
    // refer to the same list.
    engine.APREFORMATOS = LEEPREFORMATOS(engine.DSEPAPUNTES);
    ::LANZAMENU(this, preformatMenu(engine.APREFORMATOS, defaultPreformat(engine.SIMULTINIVEL)),
                5001);
}

// Opens the sheet list for type "00" sheets and takes over the sheet chosen there, which comes
// back in the GR_ data. Without a sheet list, or without data on return, the current pre-format
// stays.
void VFORMREPORT::EDITARPREFORMATOS() {
    designer::SheetList* list = designer::sheetList();
    if (!list) return;
    designer::SheetListRequest r;
    r.oOwner = this;
    r.cTipo = "00";
    r.aVariables = {{texts::FORM("TITULO_GENERAL"), "TITGENERAL"},
                    {texts::FORM("TITULO_TRABAJO"), "TITTRABAJO"},
                    {texts::FORM("FECHA"), "FECHA"}};
    r.oJPrint = printer_.get();
    r.nPreformatType = engine.TIPOPREFORMATO();
    {
        // The list opens the sheets of the format location: the pre-formats are the common
        // folder's, and the company's location must come back afterwards.
        FormatLocationGuard common(GCOMUN);
        list->EDICIONFORMATOSHOJA(r);
    }
    if (!GR_CONDATOS()) return;
    engine.NPREFORMATO = static_cast<int32_t>(GR_DATOS[3].asInt());
    // The sheets may have changed in the editor, so the list is read again before PONPREFORMATO
    // looks up the number.
    engine.APREFORMATOS = LEEPREFORMATOS(engine.DSEPAPUNTES);
    PONPREFORMATO();
    // Cleared once used, so that a later call does not take this answer for its own.
    GR_LIMPIA();
}

void VFORMREPORT::PONPREFORMATO() {
    // Qualified because the method of the same name hides the function. The sheet it answers is
    // written back, so a sheet that is gone turns into 0 in the engine as well.
    const PreformatChoice c = reports::PONPREFORMATO(engine.APREFORMATOS, engine.NPREFORMATO);
    engine.NPREFORMATO = c.sheet;
    engine.DSEPAPUNTES = c.gap;
    preformatName_->setText(gui::toQt(c.name));
    // The gap counts in the total width.
    PONANCHOTOTAL();
}

void VFORMREPORT::IMPRESORA() {
    // PONNOMBREIMPRESORA drops a printer without paper, so one may have to be made here; it starts
    // with the orientation shown by the radio buttons.
    if (!printer_) {
        printer_ = std::make_unique<JPRINT>();
        engine.OJPRINT = printer_.get();
        printer_->ORIENTATION(portrait() ? 1 : 2);
    }
    if (printer_->SETUP(this)) PONNOMBREIMPRESORA();
}

void VFORMREPORT::PONNOMBREIMPRESORA() {
    // The width assumed, in mm, while no usable printer tells its own.
    DANCHOPAPEL = 210.0;
    if (!printer_) {
        printerName_->setText(gui::toQt(texts::FORM("A_DETERMINAR")));
    } else if (const std::string paper = printer_->CNOMBREPAPEL(); paper.empty()) {
        // The error is shown only when a device is named; with no device at all the label alone
        // says so.
        if (!printer_->CDEVICE().empty())
            MUESTRAERROR(this, texts::FORM("IMPRESORA_DEFECTO_NO_EXISTE", printer_->CDEVICE()));
        printerName_->setText(gui::toQt(texts::FORM("A_DETERMINAR")));
        // The engine's pointer goes first, so it does not outlive the object that reset destroys.
        engine.OJPRINT = nullptr;
        printer_.reset();
        portrait_->setChecked(true);
    } else {
        printerName_->setText(gui::toQt(" " + texts::FORM("IMPRESORA") + " : " +
                                        printer_->CDEVICE() + "\r\n    " +
                                        texts::FORM("TAMA\xD1O_PAPEL") + " : " + paper));
        (printer_->ORIENTATION() == 1 ? portrait_ : landscape_)->setChecked(true);
        // ANCHODM is in tenths of a millimetre: 2100 gives 210.
        DANCHOPAPEL = printer_->ANCHODM() / 10.0;
    }
    PONANCHOTOTAL();
}

// Checked before printing: makes a printer if there is none, and refuses one whose width is below
// 1 with a message.
bool VFORMREPORT::MIRADRIVER() {
    if (!printer_) {
        printer_ = std::make_unique<JPRINT>();
        printer_->ORIENTATION(portrait() ? 1 : 2);
        engine.OJPRINT = printer_.get();
    }
    if (printer_->ANCHODM() >= 1) return true;
    MUESTRAERROR(this, texts::FORM("IMPRESORA_MAL_CONFIGURADA"));
    return false;
}

void VFORMREPORT::BUTTONCLICK(int nOrientation) {
    // Without a printer the radio button alone keeps the choice, and portrait() is read when one
    // is made.
    if (!printer_) return;
    printer_->ORIENTATION(nOrientation);
    // Turning the page changes the usable width, so the label, the limit and the colour of the
    // total are refreshed.
    PONNOMBREIMPRESORA();
}

void VFORMREPORT::takeGridRow() {
    // Works because syncTable keeps record and row numbers equal; a negative record number becomes
    // 0, no row.
    selection.row = static_cast<size_t>(std::max<int64_t>(table_.RECNO(), 0));
}

void VFORMREPORT::MAS() {
    std::vector<size_t> selected;
    // Positions count from 1 and are collected before REFRESCA empties the offered list, which
    // destroys its items.
    for (QTreeWidgetItem* item : offered_->selectedItems())
        selected.push_back(static_cast<size_t>(offered_->indexOfTopLevelItem(item)) + 1);
    takeGridRow();
    selection.MAS(selected);
    REFRESCA(selection.row);
}
void VFORMREPORT::MASTODOS() {
    selection.MASTODOS();
    REFRESCA();
}
void VFORMREPORT::MENOS() {
    takeGridRow();
    selection.MENOS();
    REFRESCA(selection.row);
}
void VFORMREPORT::MENOSTODOS() {
    selection.MENOSTODOS();
    REFRESCA();
}
// Moving a row changes neither the offered columns nor the total width, so syncTable is enough
// here and in ABAJO.
void VFORMREPORT::ARRIBA() {
    takeGridRow();
    selection.ARRIBA();
    syncTable();
}
void VFORMREPORT::ABAJO() {
    takeGridRow();
    selection.ABAJO();
    syncTable();
}

// The selection is recalculated first, because the offered list, the table and the total are all
// drawn from it.
void VFORMREPORT::REFRESCA(size_t nRow) {
    selection.REFRESCA(nRow);
    ACTUALIZARLV();
    syncTable();
    PONANCHOTOTAL();
}

void VFORMREPORT::ACTUALIZARLV() {
    offered_->clear();
    // The items keep the selection's order without sorting, since MAS hands their positions back
    // to it.
    for (const std::string& item : selection.ACTUALIZARLV())
        offered_->addTopLevelItem(new QTreeWidgetItem(QStringList{gui::toQt(item)}));
}

void VFORMREPORT::PONANCHOTOTAL() {
    const double total = totalWidth(engine, DANCHOPAPEL);
    total_->setText(gui::toQt(widthText(total)));
    QPalette palette = total_->palette();
    // A total equal to the paper width is still normal: 210 on 210 passes, 210.5 takes the excess
    // colour.
    palette.setColor(QPalette::WindowText, total > DANCHOPAPEL ? OCOLOREXCESO : OCOLORNORMAL);
    total_->setPalette(palette);
    maxWidth_->setText(gui::toQt(texts::FORM("MM_DE_ANCHO_MAX", widthText(DANCHOPAPEL))));
}

rt::Value VFORMREPORT::COLUMNA(const rt::Value& symField) {
    takeGridRow();
    return selection.COLUMNA(rt::upper(symField.asString()), ASINO, AALINEACIONES);
}

// Stores an edited cell; nRecno is at the same time the row in the selection. Only a new width can
// change the total.
void VFORMREPORT::GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField,
                               const rt::Value& xValue) {
    table_.GOTO(nRecno);
    const std::string field = rt::upper(symField.asString());
    selection.GRIDPONVALOR(static_cast<size_t>(nRecno), field, xValue);
    if (field == "ALINEACION") table_.FIELDPUT(rt::Value(1), xValue);
    if (field == "ANCHO") PONANCHOTOTAL();
}

void VFORMREPORT::GRIDBUSCAR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField) {
    // An empty list or a record outside the printed columns has nothing to edit.
    if (nRecno < 1 || static_cast<size_t>(nRecno) > engine.ASELIMPRIMIR.size()) return;
    // A reference into the engine, so a chosen colour or style takes effect without a further
    // step.
    CLCOLREPORT& c = engine.printed(static_cast<size_t>(nRecno));
    const std::string field = rt::upper(symField.asString());
    if (field == "COLOR") {
        c.NCOLOR = CAMBIACOLOR(this, c.NCOLOR);
    } else if (field == "NEGRITA" || field == "CURSIVA") {
        const std::vector<int64_t> chosen =
            gui::dialogs().pickRows(this, gui::PickRequest::ofLines(texts::FORM(field), ASINO));
        // An empty answer leaves the style unchanged; otherwise the position itself is the code, 2
        // for yes for example.
        if (!chosen.empty() && chosen.front() <= 3)
            (field == "NEGRITA" ? c.NNEGRITA : c.NCURSIVA) = static_cast<int>(chosen.front());
    }
}

bool VFORMREPORT::GRIDDOBLECLICK(const rt::Symbol&) {
    MENOS();
    return true;
}

// Called with 0 it shows the menu, with another number it carries out the chosen item. The layouts
// are read again each time, so changes made by an earlier item are seen, and item n means the same
// layout as in the menu as long as the table has not changed in between.
void VFORMREPORT::FORMATOS(int32_t n) {
    AFORMATOS = LEEFORMATOS(engine.NTRABAJO);
    if (n == 0) {
        FORMATOSMENU();
        return;
    }
    const LayoutChoice c = classifyLayoutChoice(n, static_cast<int32_t>(AFORMATOS.size()));
    switch (c.kind) {
        case LayoutChoice::Apply:
            FORMATOSLEER(c.n);
            break;
        case LayoutChoice::Create:
            FORMATOSCREAR();
            break;
        case LayoutChoice::Overwrite:
            FORMATOSMODIFICAR(c.n);
            break;
        case LayoutChoice::ToggleDefault:
            FORMATOSPORDEFECTO(AFORMATOS, c.n);
            break;
        case LayoutChoice::Rename:
            FORMATOSNOMBRE(c.n);
            break;
        case LayoutChoice::Delete:
            FORMATOSBORRAR(c.n);
            break;
        case LayoutChoice::None:
            break;
    }
}

void VFORMREPORT::FORMATOSMENU() {
    ::LANZAMENU(this, layoutMenu(AFORMATOS), 6001);
}

// Applies layout n, counted from 1; a number outside the list does nothing. Titles, printer, paper
// and orientation change only where the text gives them, while columns and pre-format are set each
// time.
void VFORMREPORT::FORMATOSLEER(size_t n) {
    if (n < 1 || n > AFORMATOS.size()) return;
    const LayoutSettings s = applyLayoutText(engine, AFORMATOS[n - 1].text);
    if (s.general) CTITULOGENERAL(*s.general);
    if (s.job) CTITULOTRABAJO(*s.job);
    if (s.printer) {
        printer_ = std::make_unique<JPRINT>(*s.printer);
        // A saved printer that yields no device gives way to the default one.
        if (printer_->CDEVICE().empty()) printer_ = std::make_unique<JPRINT>();
        engine.OJPRINT = printer_.get();
    }
    if (printer_) {
        // Values outside 1 to 999 are ignored, which also keeps the cast to 16 bits from
        // overflowing.
        if (s.paperSize && *s.paperSize > 0 && *s.paperSize < 1000)
            printer_->PAPERSIZE(static_cast<int16_t>(*s.paperSize));
        if (s.orientation && (*s.orientation == 1 || *s.orientation == 2))
            printer_->ORIENTATION(*s.orientation);
    }
    engine.NPREFORMATO = s.preformat;
    PONPREFORMATO();
    // Rebuilt from the columns just applied: one alignment per printed column in print order,
    // which syncTable turns into grid rows. ASELIMPRIMIR counts columns from 1.
    selection.OTABLAIMPRIMIR.clear();
    for (int32_t col : engine.ASELIMPRIMIR)
        selection.OTABLAIMPRIMIR.push_back(
            engine.ACOLUMNAS.at(static_cast<size_t>(col) - 1).NALINEACION);
    // Comes after paper and orientation, so that the shown paper and the maximum width are those
    // of the layout.
    PONNOMBREIMPRESORA();
    engine.SIRELEER = true;
    REFRESCA();
}

// Asks whether the titles go into the layout too. Without a printer a null pointer is passed,
// which leaves the printer lines out.
std::string VFORMREPORT::currentLayoutText() {
    std::optional<LayoutTitles> titles;
    if (PREGUNTA(this, texts::FORM("GUARDAMOS_TAMBIEN_TITULOS")))
        titles = LayoutTitles{text(general_), text(job_)};
    return layoutText(engine, titles, printer_.get());
}

std::optional<std::string> VFORMREPORT::askName(const std::string& initial) {
    const auto answer = gui::dialogs().inputText(this, texts::FORM("NOMBRE_FORMATO"),
                                                 texts::FORM("NOMBRE"), initial);
    if (!answer) return std::nullopt;
    // Cut to 64 characters before trimming, so the result may be shorter. A name left blank counts
    // as cancelled, like closing the question.
    const std::string name = PRIMERAMAYUSCULA1(rt::allTrim(answer->substr(0, 64)));
    if (name.empty()) return std::nullopt;
    return name;
}

void VFORMREPORT::FORMATOSCREAR() {
    const auto name = askName("");
    if (!name) return;
    // sameName counts from 1 and answers 0 for none. Refusing to overwrite ends without saving,
    // and the question about titles comes only after agreeing.
    if (const size_t i = sameName(AFORMATOS, *name)) {
        if (PREGUNTA(this,
                     texts::FORM("ESTE_MISMO_NOMBRE_LO_TIENE_OTRO_FORMATO__LO_SOBREESCRIBIMOS")))
            FORMATOSGRABAR(AFORMATOS[i - 1].record, engine.NTRABAJO, *name, currentLayoutText());
        return;
    }
    FORMATOSGRABAR(0, engine.NTRABAJO, *name, currentLayoutText());
}

void VFORMREPORT::FORMATOSMODIFICAR(size_t n) {
    const SavedLayout& l = AFORMATOS.at(n - 1);
    // Keeps the record and the name and replaces only the text.
    if (PREGUNTA(this, texts::FORM("SI_SOBREESCRIBIMOS", rt::allTrim(l.name))))
        FORMATOSGRABAR(l.record, engine.NTRABAJO, rt::allTrim(l.name), currentLayoutText());
}

void VFORMREPORT::FORMATOSNOMBRE(size_t n) {
    const SavedLayout& l = AFORMATOS.at(n - 1);
    // A cancelled or blank name leaves the record as it was.
    if (const auto name = askName(rt::allTrim(l.name))) renameLayout(l.record, *name);
}

void VFORMREPORT::FORMATOSBORRAR(size_t n) {
    const SavedLayout& l = AFORMATOS.at(n - 1);
    if (PREGUNTA(this, texts::FORM("SI_BORRAMOS", rt::allTrim(l.name)))) deleteLayout(l.record);
}

// Registers how a report request is shown. The dialog lives on the stack and exec returns only
// once it is closed, so a caller such as JREPFORM::IMPRIMIR may close its table after that.
void installFormReportDialog() {
    setReportDialogOpener([](ReportRequest request) {
        VFORMREPORT dialog(request.oOwner);
        dialog.open(std::move(request));
        dialog.exec();
    });
}

}  // namespace reports
