/*
 * Lets the user choose, create, copy, edit and delete printing sheets, and the document formats
 * that are made of rows of such sheets. The sheet list works directly on the sheet table, narrowed
 * to one type by an order scope, and opens the designer window for one sheet. The format list
 * shows a small table rebuilt from OFORMATOS after a change, its row numbers being positions
 * there. The format editor collects rows, printer and options in its members and returns them
 * through the global GR_DATOS; VFORM::EDITAUNO clears that global, runs the editor and saves what
 * it finds.
 */
#include "designer/widgets/format_windows.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <exception>

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "controls/widgets/images/pictures.h"
#include "data/jtabla.h"
#include "data/jtable.h"
#include "data/record_arrays.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "designer/designer_window.h"
#include "designer/report_services.h"
#include "designer/sheet_list.h"
#include "designer/widgets/designer_window.h"
#include "designer/widgets/dialog_parts.h"
#include "formats/sheet.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/network.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/window_translation.h"

namespace texts = common::texts;

namespace designer {

namespace {

using gui::ControlKind;

// The key that order 1 of the sheet table is searched with: the type padded to 2 on the right, the
// number to 3 on the left. Type "A" and sheet 7 give "A", three blanks and "7".
std::string sheetKey(const std::string& type, int32_t number) {
    return rt::padR(type, 2) + rt::padL(std::to_string(number), 3);
}

// Without a network object there is nobody to share with, and the lock counts as taken. A caller
// that gets true has to call unlock on every way out.
bool lock(QWidget* owner) {
    return !startup::GRED || startup::GRED->BLOQUEAR(rt::Value(), rt::Value(owner != nullptr));
}

void unlock() {
    if (startup::GRED) startup::GRED->DESBLOQUEAR();
}

}  // namespace

// ---- sheets -------------------------------------------------------------------------------

void EDITA1HOJA(QWidget* oOwner, int64_t nRecno, const std::string& cTipo,
                const std::vector<formats::CLAPUFORM>& aDetailFields,
                const std::vector<formats::OfferedVariable>& aVariables, bool lEditable,
                const JPRINT* oJPrint, int32_t nPreformatType) {
    // Reset on each opening, so that a value left by an earlier designer window does not carry
    // over into this one.
    GDESPLAZAPEGAR = 0;
    data::JTABLE& table = data::GSERVIDORES->N(formats::kSheetTable);
    std::string name;
    std::string text;
    // Record 0 stands for a new sheet. Its name stays empty, and so does its text unless a
    // pre-format is asked for and the report services exist.
    if (nRecno != 0) {
        if (table.RECNO() != nRecno) table.GOTO(nRecno);
        name = rt::rTrim(table.get("TEXTO").asString());
        text = table.get("DATOS").asString();
    } else if (nPreformatType != 0 && reportServices()) {
        // A new pre-format starts from the list reports' automatic one for the page.
        text = reportServices()->PREFORMATOAUTO(oJPrint, nPreformatType);
    }
    VMODELO designerWindow(oOwner);
    // The designer works on this local sheet, not on the table: closing without saving leaves the
    // stored record untouched.
    formats::FORMATOHOJA sheet(nullptr, text, aDetailFields, aVariables);
    designerWindow.SETUP(name, sheet, oJPrint ? std::optional<JPRINT>(*oJPrint) : std::nullopt,
                         lEditable, nPreformatType);
    designerWindow.exec();
    // The lock is asked for last and after the dialog has closed. It is therefore not held while
    // the user draws, and an unsaved or read-only sheet does not take it at all.
    if (!lEditable || !designerWindow.logic.SIGRABAR || !lock(oOwner)) return;
    try {
        // The table may stand elsewhere after the dialog, so the record is found again before it
        // is written.
        if (nRecno != 0) table.GOTO(nRecno);
        sheet.GRABA(nRecno == 0, cTipo, designerWindow.logic.CNOMBRE);
        table.COMMIT();
    } catch (const rt::RuntimeError&) {
        // A failure while writing is told to the user and does not leave the function, so the
        // unlock below still runs.
        MUESTRAERROR(oOwner, texts::FORM("NO_QUEDAN_NUMEROS_HOJA"));
    }
    unlock();
}

VFORMATOSHOJA::VFORMATOSHOJA(QWidget* oOwner, data::JTABLE& oTable)
    : JDLVRED(oOwner, &oTable, {.BUSCA = true}), table_(oTable) {
    setObjectName("VFORMATOSHOJA");
}

VFORMATOSHOJA& VFORMATOSHOJA::SETUP2(const std::string& cTipo,
                                     std::vector<formats::CLAPUFORM> aDetailFields,
                                     std::vector<formats::OfferedVariable> aVariables,
                                     bool lEditable, const JPRINT* oJPrint) {
    // Padded to the two characters that the order scope compares with.
    type_ = rt::padR(cTipo, 2);
    fields_ = std::move(aDetailFields);
    variables_ = std::move(aVariables);
    editable_ = lEditable;
    // The printer is copied, so the caller's object may go away while the list is open.
    printer_ = oJPrint ? std::optional<JPRINT>(*oJPrint) : std::nullopt;
    return *this;
}

void VFORMATOSHOJA::scopeToType() {
    // The type compared as a value: nothing of the stored data becomes part of an expression.
    table_.PONORDEN(2);
    // Scope 0 is the lower bound and 1 the upper; the same value in both leaves just the sheets of
    // this type in view.
    table_.ORDERSCOPE(0, rt::Value(type_));
    table_.ORDERSCOPE(1, rt::Value(type_));
}

// Record 0 asks for a new sheet and opens the menu; its choice comes back through OTROS. After an
// edit the order and scope are set again, because the edit has worked on the same table.
rt::Value VFORMATOSHOJA::EDITA(int64_t nRecno) {
    if (nRecno == 0) {
        EDITANUEVA();
    } else {
        EDITA1HOJA(this, nRecno, type_, fields_, variables_, editable_,
                   printer_ ? &*printer_ : nullptr, NTIPOPREFORMATO);
        scopeToType();
    }
    return rt::Value();
}

// A read-only list offers no new sheets. The four entries stand in the order in which OTROS
// handles 175 to 178: blank, copy of the current sheet, copy of one of the same type, copy of one
// of any type.
void VFORMATOSHOJA::EDITANUEVA() {
    FINPROCESO();
    if (!editable_) return;
    LANZAMENU(rt::Value::array({texts::FORM("EN_BLANCO"), "%" + texts::FORM("COPIA_HOJA_ACTUAL"),
                                "%" + texts::FORM("COPIA_OTRA_HOJA_MISMO_TIPO"),
                                "%" + texts::FORM("COPIA_OTRA_HOJA_CUALQUIER_TIPO")}),
              5175);
}

// An unknown command returns an empty value without refreshing; the four known ones end in a
// refresh and true, even if the user gave up the copy.
rt::Value VFORMATOSHOJA::OTROS(int nCommand) {
    switch (nCommand) {
        case 175:
            EDITA1HOJA(this, 0, type_, fields_, variables_, editable_,
                       printer_ ? &*printer_ : nullptr, NTIPOPREFORMATO);
            scopeToType();
            break;
        case 176:
            COPIAHOJA();
            break;
        case 177:
            COPIAHOJAOTRA(true);
            break;
        case 178:
            COPIAHOJAOTRA(false);
            break;
        default:
            return rt::Value();
    }
    REFRESH(2);
    return rt::Value(true);
}

void VFORMATOSHOJA::COPIAHOJA() {
    if (!table_.ESTAENUNREGISTRO() || !lock(this)) return;
    // The record is read first, while the table still stands on the sheet to copy; the search for
    // a free number works on the same table.
    rt::Value record = data::ADBF2ARRAY(table_);
    // The number is looked for under the lock, which is kept until the copy has been added, so
    // that another workstation that takes the lock cannot get the same number in between.
    const std::optional<int32_t> number = formats::newSheetNumber(table_, type_);
    if (!number) {
        // This way out has to release the lock and restore the scope as the normal one does.
        unlock();
        scopeToType();
        MUESTRAERROR(this, texts::FORM("NO_QUEDAN_NUMEROS_HOJA"));
        return;
    }
    // Element 3 is the sheet's number and element 4 its title. Both are replaced, so the copy has
    // its own key and a name that tells it from the original; the rest is carried over.
    record[3] = rt::Value(static_cast<int64_t>(*number));
    record[4] = rt::Value(texts::FORM("NUEVA_HOJA", rt::allTrim(record[4].asString())));
    data::changeWhole(table_, [&] {
        table_.APPEND();
        data::ARRAY2DBF(table_, record);
    });
    unlock();
    scopeToType();
    REFRESH(2);
}

void VFORMATOSHOJA::COPIAHOJAOTRA(bool lSameType) {
    const std::vector<SheetCandidate> candidates = copyCandidates(&table_, type_, lSameType);
    if (candidates.empty()) return;
    gui::PickRequest request;
    request.caption = texts::FORM("ELIJA_FORMATO_HOJA");
    // The rows keep the order of the candidates, because the answer is just a row number.
    for (const SheetCandidate& c : candidates)
        request.rows.push_back({c.record[4].asString(), c.record[2].asString(), c.label});
    request.widths = {40, 4, 30};
    request.alignments = {2, 1, 2};
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(this, request);
    // No choice, or a row outside the list, ends the copy. Rows count from 1, so row 3 stands for
    // candidates[2] below.
    if (chosen.empty() || chosen.front() < 1 ||
        static_cast<size_t>(chosen.front()) > candidates.size())
        return;
    const std::optional<int32_t> number = NUMERONUEVA(table_, type_);
    // Every number of the type is taken: a copy would share one with another sheet.
    if (!number) {
        MUESTRAERROR(this, texts::FORM("NO_QUEDAN_NUMEROS_HOJA"));
        return;
    }
    // The copy is filed under this list's type even when the chosen sheet belongs to another.
    const rt::Value record =
        copiedRecord(candidates[static_cast<size_t>(chosen.front() - 1)], type_, *number);
    data::changeWhole(table_, [&] {
        table_.APPEND();
        data::ARRAY2DBF(table_, record);
    });
    REFRESH(2);
}

rt::Value VFORMATOSHOJA::BORRA() {
    if (!table_.ESTAENUNREGISTRO()) return false;
    // The question comes before the lock, so others are not held up while the user thinks, and a
    // "no" leaves nothing to release.
    if (!PREGUNTA(this,
                  texts::FORM("BORRAMOS_HOJA", rt::allTrim(table_.get("TEXTO").asString()))) ||
        !lock(this))
        return false;
    table_.BORRAREGISTRO();
    // Committed before the lock is released, so the next holder finds the deletion already
    // written.
    table_.COMMIT();
    unlock();
    return true;
}

bool VFORMATOSHOJA::BUSCA(const std::string& cText) {
    return BUSCAHOJA(table_, cText);
}

void VFORMATOSHOJA::LANZAMENU(const rt::Value& aItems, int nFirst) {
    JDLVRED::LANZAMENU(aItems, nFirst);
}

std::unique_ptr<VFORMATOSHOJA> makeSheetList(
    QWidget* oOwner, const std::string& cTipo, bool lEdit, bool lCloseOnly,
    const std::vector<formats::CLAPUFORM>& aDetailFields,
    const std::vector<formats::OfferedVariable>& aVariables, bool lEditable, const JPRINT* oJPrint,
    int32_t nPreformatType) {
    const rt::Value columns = rt::Value::array(
        {rt::Value::array({rt::Symbol{"TEXTO"}, 2, 85, texts::FORM("C_DESCRIPCION"), 2})});
    // Closed and opened again with order 2, the order whose scope is set by type. An order or
    // scope left by an earlier use does not survive this.
    data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);
    data::JTABLE& table = data::GSERVIDORES->N(formats::kSheetTable, 2);
    auto list = std::make_unique<VFORMATOSHOJA>(oOwner, table);
    list->SETUP2(cTipo, aDetailFields, aVariables, lEditable, oJPrint);
    table.ORDERSCOPE(0, rt::Value(rt::padR(cTipo, 2)));
    table.ORDERSCOPE(1, rt::Value(rt::padR(cTipo, 2)));
    // Moves to the first sheet inside the scope; setting the bounds does not by itself place the
    // table there.
    table.GOTOP();
    list->setWindowTitle(gui::toQt(texts::FORM("ALMACEN_HOJAS_FORMATO")));
    list->NTIPOPREFORMATO = nPreformatType;
    list->SETUPA(lEdit, lCloseOnly, rt::Value(), false, "FormatosHoja", rt::Value());
    list->SETUPVIDEO(24, columns, 1);
    return list;
}

void EDICIONFORMATOSHOJA(QWidget* oOwner, const std::string& cTipo, bool lEdit, bool lCloseOnly,
                         const std::vector<formats::CLAPUFORM>& aDetailFields,
                         const std::vector<formats::OfferedVariable>& aVariables, bool lEditable,
                         const JPRINT* oJPrint, int32_t nPreformatType) {
    // Cleared first, so that what the caller finds in GR_DATOS afterwards comes from this list and
    // not from an earlier dialog.
    GR_LIMPIA();
    {
        // The inner block destroys the window before the table is closed, since the window holds a
        // reference to that table.
        std::unique_ptr<VFORMATOSHOJA> list =
            makeSheetList(oOwner, cTipo, lEdit, lCloseOnly, aDetailFields, aVariables, lEditable,
                          oJPrint, nPreformatType);
        list->exec();
    }
    data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);
}

// ---- VEFORMATODOC -------------------------------------------------------------------------

gui::DialogResource formatEditorResource() {
    gui::DialogResource r;
    r.name = "VEFORMATODOC";
    r.caption = "Edici\xF3n de un formato";
    r.width = 480;
    r.height = 207;
    r.font = {"MS Shell Dlg", 8};
    // tabStop sets up the control and the style is then replaced as a whole. Labels pass kRight
    // and groups 0, so the keyboard skips them.
    auto c = [](int id, ControlKind kind, const char* name, const char* caption, int x, int y,
                int w, int h, uint32_t style = gui::kTabStop) {
        gui::ControlResource control = tabStop(id, kind, name, caption, x, y, w, h);
        control.style = style;
        return control;
    };
    // The captions of the picture buttons, such as "ar" and "ab", are not seen: the constructor
    // clears them and sets icons. LV is a placeholder that the constructor replaces with the real
    // list.
    r.controls = {
        c(112, ControlKind::FixedText, "ROTNOMBRE", "Nombre :", 4, 14, 52, 13, gui::kRight),
        c(100, ControlKind::Edit, "NOMBRE", "", 61, 12, 317, 13),
        c(113, ControlKind::FixedText, "ROTCOPIAS", "Copias :", 382, 13, 56, 12, gui::kRight),
        c(101, ControlKind::Edit, "COPIAS", "", 445, 11, 23, 13),
        c(118, ControlKind::GroupBox, "GRPREVIO1", "Formatos de hoja a imprimir", 14, 49, 450, 72,
          0),
        c(102, ControlKind::PictureButton, "MAS", "+", 81, 74, 13, 12),
        c(103, ControlKind::PictureButton, "EDITAHOJAACTUAL", "-", 81, 88, 13, 12),
        c(104, ControlKind::PictureButton, "MENOS", "-", 81, 102, 13, 13),
        c(109, ControlKind::ListView, "LV", "", 98, 67, 313, 46),
        c(110, ControlKind::PictureButton, "ARRIBA", "ar", 415, 78, 13, 12),
        c(111, ControlKind::PictureButton, "ABAJO", "ab", 415, 100, 13, 13),
        c(116, ControlKind::GroupBox, "GRPREVIO", "Antes de imprimir", 14, 134, 198, 60, 0),
        c(105, ControlKind::CheckBox, "VISTAPREVIA", "Vista previa", 72, 146, 134, 11),
        c(106, ControlKind::CheckBox, "CONFIMPRESORA", "Configurar impresora", 72, 160, 134, 11),
        c(107, ControlKind::CheckBox, "ENBLANCO", "Preguntar si hay registros en blanco", 72, 174,
          134, 11),
        c(117, ControlKind::GroupBox, "GRIMPRE", "Impresora por defecto", 220, 134, 244, 60, 0),
        c(108, ControlKind::PictureButton, "IMPRESORA", "b", 250, 160, 16, 15),
        c(114, ControlKind::FixedText, "NOMBREIMPRESORA", "", 269, 153, 169, 29,
          gui::kStaticEdge | gui::kClientEdge),
        c(115, ControlKind::PictureButton, "QUITAR", "-", 442, 160, 16, 14),
    };
    return r;
}

VEFORMATODOC::VEFORMATODOC(QWidget* oOwner) : JDDWSINRED(oOwner, formatEditorResource()) {
    controls::maskedEditOver(controls_, "COPIAS", std::make_shared<controls::FE2N>());
    list_ = windows::JLISTVIEW::replace(control("LV"));
    // One row at a time, because selected() and the row changes work with a single number.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The map has to name the new widget, or control("LV") would still lead to the replaced one.
    controls_["LV"] = list_;
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) {
        // Qt counts columns from 0 and the handler from 1. The guard stands between the handler's
        // errors and Qt's event loop, which must not have exceptions thrown through it.
        gui::guard(this, [&] { LISTVIEWMOUSEBUTTONDOUBLECLICK(column + 1); });
    });
    if (auto* label = qobject_cast<QLabel*>(control("NOMBREIMPRESORA"))) label->setWordWrap(true);
    struct Button {
        const char* name;
        QPixmap picture;
        void (VEFORMATODOC::*run)();
    } buttons[] = {{"MAS", controls::BMPMAS(), &VEFORMATODOC::MAS},
                   {"EDITAHOJAACTUAL", controls::BMPCAMBIAR(), &VEFORMATODOC::EDITAHOJAACTUAL},
                   {"MENOS", controls::BMPMENOS(), &VEFORMATODOC::MENOS},
                   {"ARRIBA", controls::BMPARRIBA(), &VEFORMATODOC::ARRIBA},
                   {"ABAJO", controls::BMPABAJO(), &VEFORMATODOC::ABAJO},
                   {"IMPRESORA", controls::BMPBUSCAR(), &VEFORMATODOC::IMPRESORA},
                   {"QUITAR", controls::BMPMENOS(), &VEFORMATODOC::QUITAR}};
    for (const Button& b : buttons) {
        auto* push = qobject_cast<QPushButton*>(control(b.name));
        // A button that the resource does not provide is passed over and the others are still
        // connected.
        if (!push) continue;
        push->setText(QString());
        push->setIcon(QIcon(b.picture));
        // The method pointer is copied into the lambda, because the table of buttons is gone when
        // the constructor returns.
        connect(push, &QPushButton::clicked, this,
                [this, run = b.run] { gui::guard(this, [&] { (this->*run)(); }); });
    }
    // QString::fromUtf8 needs the accent as the two bytes C3 B3, unlike the resource's caption,
    // which holds it as the single Latin-1 byte F3.
    setWindowTitle(QString::fromUtf8("Edici\xC3\xB3n de un formato"));
    POSTINIT();
}

void VEFORMATODOC::POSTINIT() {
    startup::W(this);
}

// A missing control, or one that is not a line edit, reads as empty text.
std::string VEFORMATODOC::text(const std::string& name) const {
    if (auto* e = qobject_cast<QLineEdit*>(control(name))) return gui::fromQt(e->text());
    return {};
}

bool VEFORMATODOC::ticked(const std::string& name) const {
    const auto* box = qobject_cast<QCheckBox*>(control(name));
    return box && box->isChecked();
}

// Position 0 starts a new format; any other loads that entry of oFormatos. The object is kept by
// address and used until the dialog closes, by MAS and _GRABADATOS among others.
void VEFORMATODOC::_DBF2VARIABLES(int32_t nPos, formats::CLFORMATOS& oFormatos) {
    formats_ = &oFormatos;
    // New formats can be edited, and so can stored ones unless they come from the standard source.
    editable_ = nPos == 0 || oFormatos.POSICIONTIPO(nPos) != formats::kStandardSource;
    auto tick = [this](const char* name, bool on) {
        if (auto* box = qobject_cast<QCheckBox*>(control(name))) box->setChecked(on);
    };
    auto* name = qobject_cast<QLineEdit*>(control("NOMBRE"));
    auto* copies = dynamic_cast<controls::RUNDELSLE*>(control("COPIAS"));
    printer_.reset();
    kept_.reset();
    if (nPos != 0) {
        if (name) name->setText(gui::toQt(rt::rTrim(oFormatos.POSICIONDATO(nPos, 4).asString())));
        tick("ENBLANCO", oFormatos.POSICIONDATO(nPos, 5).asLogical());
        const int64_t n = oFormatos.POSICIONDATO(nPos, 6).asInt();
        // A stored count below 1 is shown as 1.
        if (copies) copies->USUALVALUE(rt::Value(std::max<int64_t>(n, 1)));
        number_ = static_cast<int32_t>(oFormatos.POSICIONDATO(nPos, 3).asInt());
        rows_ = oFormatos.POSICIONPARAM(nPos);
        tick("VISTAPREVIA", oFormatos.POSICIONVISTAPREVIA(nPos));
        tick("CONFIMPRESORA", oFormatos.POSICIONCONFIMPRESORA(nPos));
        if (const std::optional<formats::FormatDevice> device = oFormatos.POSICIONDRIVER(nPos)) {
            // An entry without a printer name takes a default JPRINT, to which the stored paper
            // and orientation are still applied.
            printer_ = device->printer.empty() ? JPRINT() : JPRINT(device->printer);
            if (device->paperSize) printer_->PAPERSIZE(static_cast<int16_t>(*device->paperSize));
            if (device->orientation) printer_->ORIENTATION(*device->orientation);
            // No paper name means that this workstation does not know the printer. The stored
            // entries are kept as they were read, a missing size or orientation as empty text, so
            // saving the format here does not replace them with local values.
            if (printer_->CNOMBREPAPEL().empty())
                kept_ = PrinterEntries{
                    device->printer,
                    device->paperSize ? std::to_string(*device->paperSize) : std::string(),
                    device->orientation ? std::to_string(*device->orientation) : std::string()};
        }
        if (!editable_) ESCONDECONTROLES();
    } else {
        rows_.clear();
        // 0 means that no number has been given yet; DAMENUMERO asks for one when the format is
        // accepted.
        number_ = 0;
        tick("VISTAPREVIA", true);
        tick("CONFIMPRESORA", true);
        tick("ENBLANCO", false);
        if (name) name->clear();
        if (copies) copies->TEXTVALUE("");
    }
    // Runs once printer_ and kept_ are settled, since it describes the first and may fill the
    // second.
    PONNOMBREIMPRESORA();
    ESCRIBELV(1);
}

// Counts from 1, and 0 means that no row is selected.
int32_t VEFORMATODOC::selected() const {
    return list_->UNSELECCIONADO();
}

// Writes the list anew from rows_ and selects row nSelect, counted from 1. It is called after each
// change, so the list just mirrors rows_ and holds no data of its own.
void VEFORMATODOC::ESCRIBELV(int32_t nSelect) {
    list_->CABECERAS({{texts::FORM("HOJAS_IMPRIMIR"), 30, std::nullopt},
                      {texts::FORM("CUANTAS_VECES"), 10, 2},
                      {texts::FORM("CONDICION"), 10, 2}});
    // The sheet list uses order 2, while the search below needs order 1 with its key of type and
    // number, so the table is opened again.
    data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);
    data::JTABLE& table = data::GSERVIDORES->N(formats::kSheetTable, 1);
    const std::string type = formats_ ? formats_->CTIPO() : std::string();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const formats::FormatRow& row = rows_[i];
        // A sheet that is no longer in the table still gets a line, with an error text as its
        // name. List rows and rows_ thus keep the same numbering, and the user can remove the bad
        // entry.
        const std::string name = table.SEEK(rt::Value(sheetKey(type, row.sheet)))
                                     ? rt::rTrim(table.get("TEXTO").asString())
                                     : texts::FORM("HOJA_ERRONEA");
        list_->NUEVOREGISTRO({name, texts::FORM(row.times == 1 ? "UNA_VEZ" : "REPETIDA"),
                              texts::FORM(row.condition == 1 ? "SIEMPRE" : "SI_TIENE_APUNTES")},
                             static_cast<int32_t>(i + 1) == nSelect);
    }
    // Each choice column shows its whole caption and the longest of its two answers, whichever
    // rows there are: the list has room for them, and a clipped answer reads as another.
    const std::pair<int, std::array<const char*, 3>> choices[] = {
        {1, {"CUANTAS_VECES", "UNA_VEZ", "REPETIDA"}},
        {2, {"CONDICION", "SIEMPRE", "SI_TIENE_APUNTES"}}};
    for (const auto& [column, keys] : choices) {
        // Starts from the present width, so a column may grow and does not shrink. The 16 added to
        // each text leaves it some margin.
        int width = list_->columnWidth(column);
        for (const char* key : keys)
            width = std::max(
                width,
                list_->header()->fontMetrics().horizontalAdvance(gui::toQt(texts::FORM(key))) + 16);
        list_->setColumnWidth(column, width);
    }
}

void VEFORMATODOC::MAS() {
    if (!formats_) return;
    EDICIONFORMATOSHOJA(this, formats_->CTIPO(), true, false, formats_->ACAPUNTES(),
                        formats_->ACMASVARIABLES(), editable_, printer_ ? &*printer_ : nullptr, 0);
    // Nothing in GR_DATOS means that the sheet list was closed without a choice.
    if (!GR_CONDATOS()) return;
    // Element 3 of the chosen record is the sheet's number. A new row starts as repeated and
    // printed if it has entries, the two answers ESCRIBELV shows for values other than 1.
    rows_.push_back({static_cast<int32_t>(GR_DATOS[3].asInt()), 2, 2});
    // The chosen sheet has to be cleared away: EDITAUNO looks at the same global when this dialog
    // closes and would take the leftover for an accepted format.
    GR_LIMPIA();
    ESCRIBELV(static_cast<int32_t>(rows_.size()));
}

// One path for all the row commands. The given function changes the rows and returns the row to
// select next, or nothing, in which case the list is not redrawn. Read-only formats stop here,
// which also covers double clicks in the list.
void VEFORMATODOC::changeRows(std::optional<int32_t> (*change)(std::vector<formats::FormatRow>&,
                                                               int32_t)) {
    if (!editable_) return;
    if (const auto s = change(rows_, selected())) ESCRIBELV(*s);
}

void VEFORMATODOC::MENOS() {
    changeRows(removeRow);
}

void VEFORMATODOC::ARRIBA() {
    changeRows(rowUp);
}

void VEFORMATODOC::ABAJO() {
    changeRows(rowDown);
}

void VEFORMATODOC::CAMBIACUANTASVECES() {
    changeRows(toggleTimes);
}

void VEFORMATODOC::CAMBIACONDICION() {
    changeRows(toggleCondition);
}

void VEFORMATODOC::EDITAHOJAACTUAL() {
    const int32_t b = selected();
    // The row number indexes rows_ below, so 0 has to leave first.
    if (b == 0 || !formats_) return;
    data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);
    data::JTABLE& table = data::GSERVIDORES->N(formats::kSheetTable, 1);
    // A row whose sheet is missing opens no designer. In a standard format the sheet opens with
    // editable_ false, to be looked at and not saved.
    if (table.SEEK(rt::Value(sheetKey(formats_->CTIPO(), rows_[static_cast<size_t>(b - 1)].sheet))))
        EDITA1HOJA(this, table.RECNO(), formats_->CTIPO(), formats_->ACAPUNTES(),
                   formats_->ACMASVARIABLES(), editable_, printer_ ? &*printer_ : nullptr, 0);
    data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);
    // The sheet's name may have changed, so the list is written again with the same row selected.
    ESCRIBELV(b);
}

void VEFORMATODOC::LISTVIEWMOUSEBUTTONDOUBLECLICK(int nColumn) {
    switch (nColumn) {
        case 1:
            EDITAHOJAACTUAL();
            break;
        case 2:
            CAMBIACUANTASVECES();
            break;
        case 3:
            CAMBIACONDICION();
            break;
        default:
            break;
    }
}

void VEFORMATODOC::IMPRESORA() {
    // The setup dialog needs an object to work on, so a format without a printer starts from a
    // default one.
    if (!printer_) printer_.emplace();
    if (printer_->SETUP(this)) {
        // The user has now chosen a printer of this workstation, so the entries kept for a foreign
        // one no longer apply.
        kept_.reset();
        PONNOMBREIMPRESORA();
    }
}

void VEFORMATODOC::QUITAR() {
    // Without a printer the label reads "to be determined", and printerEntries gives empty entries
    // to be stored.
    printer_.reset();
    kept_.reset();
    PONNOMBREIMPRESORA();
}

void VEFORMATODOC::PONNOMBREIMPRESORA() {
    std::string description;
    if (!printer_) {
        description = texts::FORM("A_DETERMINAR");
    } else {
        std::string paper = printer_->CNOMBREPAPEL();
        if (paper.empty()) {
            // A printer of another workstation: told, and kept for the others until the user
            // removes or replaces it.
            MUESTRAERROR(this, texts::FORM("IMPRESORA_INEXISTENTE", printer_->CDEVICE()));
            // Entries kept by _DBF2VARIABLES are not overwritten: they are the stored ones, while
            // these come from the JPRINT object.
            if (!kept_) kept_ = printerEntries();
            // With no name at hand, the paper is shown as its kept entry, the size number in text
            // form.
            paper = kept_->paper;
        }
        description = texts::FORM("IMPRESORA") + " : " + printer_->CDEVICE() + "\r\n" +
                      texts::FORM("TAMA\xD1O_PAPEL") + " : " + paper + "\r\n" +
                      texts::FORM("ORIENTACION_PAPEL") + " : " +
                      texts::FORM(printer_->ORIENTATION() == 1 ? "VERTICAL" : "APAISADO");
    }
    // The description has Windows line ends; the label gets plain line feeds.
    if (auto* label = qobject_cast<QLabel*>(control("NOMBREIMPRESORA")))
        label->setText(gui::toQt(rt::strTran(description, "\r\n", "\n")));
}

void VEFORMATODOC::ESCONDECONTROLES() {
    // EDITAHOJAACTUAL and the list are left out on purpose, so the sheets of a read-only format
    // can still be opened and looked at.
    for (const char* name :
         {"NOMBRE", "COPIAS", "VISTAPREVIA", "CONFIMPRESORA", "ENBLANCO", "MAS", "MENOS", "ARRIBA",
          "ABAJO", "ROTNOMBRE", "ROTCOPIAS", "IMPRESORA", "QUITAR", "GRPREVIO"})
        if (QWidget* w = control(name)) w->setEnabled(false);
    // Takes the accept command off the toolbar; CONTROLERRORES refuses as well, should accepting
    // be reached another way.
    if (toolbar()) toolbar()->BORRA(windows::CMD_ELEGIR);
}

std::optional<bool> VEFORMATODOC::CONTROLERRORES() {
    // A standard format is read-only: nothing can be accepted.
    if (!editable_) return false;
    if (rows_.empty()) {
        MUESTRAERROR(this, texts::FORM("FALTAN_HOJAS_IMPRIMIR"));
        return false;
    }
    if (rt::allTrim(text("NOMBRE")).empty()) {
        startup::MUESTRAERRORF(this, texts::FORM("FALTA_NOMBRE_DOCUMENTO"), control("NOMBRE"));
        return false;
    }
    // A count below 1 is corrected to 1 without a message, unlike missing rows or a missing name,
    // which stop the accepting.
    if (auto* copies = dynamic_cast<controls::RUNDELSLE*>(control("COPIAS"));
        copies && copies->VALUE().asNumber() < 1)
        copies->USUALVALUE(rt::Value(int64_t{1}));
    return true;
}

// The kept entries go first, so a printer unknown here is saved unchanged. With neither kept
// entries nor a printer, all of them are empty.
PrinterEntries VEFORMATODOC::printerEntries() const {
    if (kept_) return *kept_;
    if (!printer_) return {};
    return {printer_->CNOMBRE(), std::to_string(printer_->PAPERSIZE()),
            std::to_string(printer_->ORIENTATION())};
}

std::string VEFORMATODOC::DAMEMEMOLISTA() const {
    // The prefix is needed: without it the name would mean this method, which takes no arguments.
    return designer::DAMEMEMOLISTA(rows_, ticked("VISTAPREVIA"), ticked("CONFIMPRESORA"),
                                   printerEntries());
}

int32_t VEFORMATODOC::DAMENUMERO(const std::string& cTipo) {
    // Asked for once and remembered, so a second call does not use up another number. A loaded
    // format already has its own and keeps it.
    if (number_ == 0) number_ = DAMENUMEROFORM(cTipo);
    return number_;
}

void VEFORMATODOC::_GRABADATOS() {
    const std::string type = formats_ ? formats_->CTIPO() : std::string();
    auto* copies = dynamic_cast<controls::RUNDELSLE*>(control("COPIAS"));
    const int32_t number = DAMENUMERO(type);
    // Nothing is written to the store here. The record is left in GR_DATOS, and whoever opened the
    // dialog saves it.
    GR_DATOS =
        formatResult(type, number, text("NOMBRE"), ticked("ENBLANCO"),
                     copiesToStore(copies ? copies->VALUE().asNumber() : 1.0), DAMEMEMOLISTA());
}

void FormatEditorDialog::VEFORMATODOC(QWidget* oOwner, int32_t p, formats::CLFORMATOS& oFormats) {
    // The prefix is needed because inside this method the bare name means the method itself.
    designer::VEFORMATODOC dialog(oOwner);
    // SETUP goes before the data: for a read-only format, _DBF2VARIABLES removes a command from
    // the toolbar and skips that step if there is none yet.
    dialog.SETUP(103, rt::Value(), rt::Value(), "FormatosDocEdicion");
    dialog._DBF2VARIABLES(p, oFormats);
    dialog.exec();
}

// ---- VFORM --------------------------------------------------------------------------------

VFORM::VFORM(QWidget* oOwner, data::JTABLA& oList) : JDLVRED(oOwner, &oList, {}), list_(oList) {
    setObjectName("VFORM");
}

// Rows are added in the order of ADOCS, so record number n in the list is position n in OFORMATOS;
// EDITA, BORRA and COPIAACTUAL depend on that. Sorting or filtering the rows here would make them
// act on another format.
VFORM& VFORM::ACTUALIZADB() {
    list_.ZAP();
    if (!OFORMATOS) return *this;
    rt::Value rows = rt::Value::array();
    for (const formats::FormatEntry& e : OFORMATOS->ADOCS()) {
        // Any source that is neither standard nor common is shown as the company's own.
        const char* key = e.source == formats::kStandardSource ? "ESTANDAR"
                          : e.source == formats::kCommonSource ? "COMUN"
                                                               : "PARTICULAR";
        rows.add(rt::Value::array({texts::FORM(key), rt::allTrim(e.record[4].asString())}));
    }
    list_.PONDATOS(rows);
    list_.GOTOP();
    return *this;
}

rt::Value VFORM::EDITA(int64_t nRecno) {
    if (nRecno == 0)
        EDITANUEVO();
    else if (OFORMATOS)
        EDITAUNO(static_cast<int32_t>(nRecno),
                 OFORMATOS->POSICIONTIPO(static_cast<int32_t>(nRecno)));
    return rt::Value();
}

rt::Value VFORM::BORRA() {
    // At the end of the table, as in an empty list, there is no current format, and 0 makes the
    // method leave.
    const int64_t p = list_.EOF_() ? 0 : list_.RECNO();
    if (p == 0 || !OFORMATOS) return false;
    OFORMATOS->BORRA(static_cast<int32_t>(p));
    // The positions after the deleted one have moved, so the list is rebuilt before it is used
    // again.
    ACTUALIZADB();
    return true;
}

// The commands come from the menu of EDITANUEVO: 175 and 176 are blank and copy for this company,
// 177 and 178 the same for all companies.
rt::Value VFORM::OTROS(int nCommand) {
    switch (nCommand) {
        case 175:
            EDITAUNO(0, formats::kCompanySource);
            break;
        case 176:
            COPIAACTUAL(formats::kCompanySource);
            break;
        case 177:
            EDITAUNO(0, formats::kCommonSource);
            break;
        case 178:
            COPIAACTUAL(formats::kCommonSource);
            break;
        default:
            break;
    }
    return rt::Value();
}

void VFORM::EDITANUEVO() {
    FINPROCESO();
    const std::string blank = texts::FORM("EN_BLANCO");
    const std::string copy = "%" + texts::FORM("COPIA_FORMATO_ACTUAL");
    // Two submenus of two entries each, whose order has to match the four cases of OTROS, counted
    // from 175.
    LANZAMENU(rt::Value::array(
                  {rt::Value::array({texts::FORM("PARTICULAR_ESTA_EMPRESA"), blank, copy}),
                   rt::Value::array({"%" + texts::FORM("COMUN_TODAS_EMPRESAS"), blank, copy})}),
              175);
}

void VFORM::COPIAACTUAL(int32_t nSource) {
    const int64_t p = list_.EOF_() ? 0 : list_.RECNO();
    if (p == 0 || !OFORMATOS) return;
    const auto pos = static_cast<int32_t>(p);
    const int32_t from = OFORMATOS->POSICIONTIPO(pos);
    // Sharing the sheets is offered just when the copy stays in the same source; the question is
    // not even asked otherwise, and the sheets are copied. Answering yes keeps the original's
    // sheets, so a later change to one shows in both formats.
    const bool copySheets = nSource != from || !PREGUNTA(this, texts::FORM("COMPARTE_HOJAS"));
    // Cloned, because the lines below change elements of the record and the original in ADOCS has
    // to stay as it is.
    rt::Value record = OFORMATOS->ADOCS()[static_cast<size_t>(pos - 1)].record.clone();
    // Element 7 holds the format's list of sheets; COPIAHOJAS gives the list for the new copies,
    // which replaces the original's.
    if (copySheets) record[7] = rt::Value(OFORMATOS->COPIAHOJAS(pos, nSource));
    record[4] = rt::Value(texts::FORM("NUEVO_DOCUMENTO", rt::allTrim(record[4].asString())));
    // Position 0 adds a new format instead of replacing one.
    OFORMATOS->GRABA(0, nSource, record);
    ACTUALIZADB();
    REFRESH(2);
}

void VFORM::EDITAUNO(int32_t nPos, int32_t nSource) {
    if (!OFORMATOS) return;
    // Set before the editor opens, since the editor asks OFORMATOS for the type, fields and
    // variables of its sheets.
    OFORMATOS->PONGSITUACION(nSource);
    GR_LIMPIA();
    {
        // The editor lives in its own block and is gone before anything is saved; its result stays
        // behind in GR_DATOS.
        designer::VEFORMATODOC editor(this);
        editor.SETUP(103, rt::Value(), rt::Value(), "FormatosDocEdicion");
        editor._DBF2VARIABLES(nPos, *OFORMATOS);
        editor.exec();
    }
    if (GR_CONDATOS()) {
        // Saved under the lock, and the list is rebuilt after its release. If the lock is refused,
        // the edited format is dropped.
        if (lock(this)) {
            OFORMATOS->GRABA(nPos, nSource, GR_DATOS);
            unlock();
            ACTUALIZADB();
        }
    }
    // Leaves no result behind that a later dialog could take for its own.
    GR_LIMPIA();
}

void VFORM::LANZAMENU(const rt::Value& aItems, int nFirst) {
    JDLVRED::LANZAMENU(aItems, nFirst);
}

// The column names are the ones makeFormatList shows, and their order is the one in which
// ACTUALIZADB builds its rows.
std::unique_ptr<data::JTABLA> makeFormatListTable() {
    return std::make_unique<data::JTABLA>(rt::Value::array(
        {rt::Value::array({"TIPO", "C", 20, 0}), rt::Value::array({"NOMBRE", "C", 40, 0})}));
}

// The window refers to both oList and oFormats without owning them, so they have to outlive it.
std::unique_ptr<VFORM> makeFormatList(QWidget* oOwner, data::JTABLA& oList,
                                      formats::CLFORMATOS& oFormats) {
    auto window = std::make_unique<VFORM>(oOwner, oList);
    // Set before ACTUALIZADB, which without it would just empty the list.
    window->OFORMATOS = &oFormats;
    window->ACTUALIZADB();
    window->setWindowTitle(gui::toQt(texts::FORM("FORMATOS_DOCUMENTO")));
    window->SETUPA(true, true, rt::Value(), false, "FormatosDoc", rt::Value());
    window->SETUPVIDEO(
        103,
        rt::Value::array({
            rt::Value::array({rt::Symbol{"TIPO"}, 2, 14, texts::FORM("C_TIPO"), 2}),
            rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 40, texts::FORM("C_NOMBRE"), 2}),
        }),
        2);
    return window;
}

}  // namespace designer
