/*
 * Shows and edits a record's additional information: a grid with one label and value per letter,
 * and a list of references to external documents. SETUP loads the record into info_, copies labels
 * and values into table_ and hands that table to the grid, which calls back here to ask whether a
 * cell may be edited and to store what was typed. Grid edits stay in table_ and list changes in
 * info_ until GRABA saves both together. Until SETUP has run info_ is null, and the list actions
 * and GRABA do nothing.
 */
#include "formats/widgets/additional_info.h"

#include <QCheckBox>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "common/arrays.h"
#include "common/file_dialogs.h"
#include "common/file_names.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "controls/widgets/images/pictures.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "windows/grid_columns.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/listview.h"

namespace texts = common::texts;

namespace formats {

namespace {

// A column header, its own words when the translation files lack the key.
std::string header(std::string_view key, std::string_view fallback) {
    const std::string text = texts::COMUN(key, "");
    return text.empty() ? std::string(fallback) : text;
}

// Built once and used by each widget of this class. The constructor finds controls by these names,
// so a renamed entry must be renamed there too. DLV and LV only hold the place of the grid and the
// list that are put over them.
const gui::DialogResource& resource() {
    using gui::ControlKind;
    static const gui::DialogResource r{.name = "VEINFOADICIONAL",
                                       .width = 505,
                                       .height = 258,
                                       .font = {"MS Shell Dlg", 8},
                                       .titleBar = false,
                                       .controls = {
                                           {.id = 100,
                                            .kind = ControlKind::Custom,
                                            .name = "DLV",
                                            .x = 42,
                                            .y = 11,
                                            .width = 363,
                                            .height = 160},
                                           {.id = 101,
                                            .kind = ControlKind::CheckBox,
                                            .name = "EDITARETIQUETAS",
                                            .caption = "Editar etiquetas",
                                            .x = 420,
                                            .y = 17,
                                            .width = 80,
                                            .height = 11},
                                           {.id = 109,
                                            .kind = ControlKind::GroupBox,
                                            .name = "GROUPBOX1",
                                            .caption = "Referencias a documentos externos",
                                            .x = 0,
                                            .y = 180,
                                            .width = 502,
                                            .height = 12,
                                            .font = gui::FontSpec{"Microsoft Sans Serif", 8, true},
                                            .textColor = gui::ColorRef(1)},
                                           {.id = 106,
                                            .kind = ControlKind::PictureButton,
                                            .name = "NUEVO1",
                                            .caption = "+",
                                            .x = 45,
                                            .y = 206,
                                            .width = 15,
                                            .height = 13},
                                           {.id = 107,
                                            .kind = ControlKind::PushButton,
                                            .name = "NUEVO",
                                            .caption = "A\xF1"
                                                       "adir",
                                            .x = 1,
                                            .y = 206,
                                            .width = 44,
                                            .height = 13},
                                           {.id = 104,
                                            .kind = ControlKind::PictureButton,
                                            .name = "VISUALIZAR1",
                                            .caption = "\xBB",
                                            .x = 45,
                                            .y = 221,
                                            .width = 15,
                                            .height = 12},
                                           {.id = 105,
                                            .kind = ControlKind::PushButton,
                                            .name = "VISUALIZAR",
                                            .caption = "Visualizar",
                                            .x = 1,
                                            .y = 221,
                                            .width = 44,
                                            .height = 12},
                                           {.id = 102,
                                            .kind = ControlKind::PictureButton,
                                            .name = "BORRAR1",
                                            .caption = "-",
                                            .x = 45,
                                            .y = 243,
                                            .width = 15,
                                            .height = 13},
                                           {.id = 103,
                                            .kind = ControlKind::PushButton,
                                            .name = "BORRAR",
                                            .caption = "Borrar",
                                            .x = 1,
                                            .y = 243,
                                            .width = 44,
                                            .height = 13},
                                           {.id = 108,
                                            .kind = ControlKind::ListView,
                                            .name = "LV",
                                            .x = 62,
                                            .y = 195,
                                            .width = 441,
                                            .height = 62},
                                       }};
    return r;
}

}  // namespace

// Builds the controls and connects them, but loads no data; SETUP has to follow with a record.
VEINFOADICIONAL::VEINFOADICIONAL(QWidget* oOwner) : QWidget(oOwner) {
    controls_ = gui::buildDialog(this, resource());
    ODCDLV = windows::JGRIDE::overPlaceholder(controls_.at("DLV"));
    // The map must point at the grid from here on, or control("DLV") would still hand out the
    // placeholder; the same goes for LV below.
    controls_["DLV"] = ODCDLV;
    // Makes this widget the one the grid turns to through GRIDSIEDITAMOS and GRIDPONVALOR.
    ODCDLV->setOwner(this);
    ODCEDITARETIQUETAS = static_cast<QCheckBox*>(controls_.at("EDITARETIQUETAS"));
    ODCLV = windows::JLISTVIEW::replace(controls_.at("LV"));
    controls_["LV"] = ODCLV;
    // The list actions work on one current row, so more than one selected row would have no
    // meaning for them.
    ODCLV->setSelectionMode(QAbstractItemView::SingleSelection);
    ODCLV->CABECERAS({{"Documento", 70, std::nullopt}});
    // The text is split after \xF1 because the letters that follow are hexadecimal digits too and
    // would be read as part of the escape.
    const std::string add =
        "A\xF1"
        "ade una nueva referencia a un documento";
    const std::string view = "Visualiza el documento actual (doble click del rat\xF3n)";
    const std::string remove = "Borra la referencia al documento (no el documento)";
    // Each action has two buttons, one with words and one with a picture, and each button carries
    // the method it runs.
    struct Button {
        const char* name;
        QPixmap picture;
        std::string tooltip;
        void (VEINFOADICIONAL::*run)();
    } buttons[] = {{"NUEVO", QPixmap(), add, &VEINFOADICIONAL::NUEVO},
                   {"NUEVO1", controls::BMPMAS(),
                    "A\xF1"
                    "ade un nuevo documento",
                    &VEINFOADICIONAL::NUEVO1},
                   {"VISUALIZAR", QPixmap(), view, &VEINFOADICIONAL::VISUALIZAR},
                   {"VISUALIZAR1", controls::BMPPANTALLA(), view, &VEINFOADICIONAL::VISUALIZAR1},
                   {"BORRAR", QPixmap(), remove, &VEINFOADICIONAL::BORRAR},
                   {"BORRAR1", controls::BMPMENOS(), remove, &VEINFOADICIONAL::BORRAR1}};
    for (const Button& b : buttons) {
        auto* push = qobject_cast<QPushButton*>(controls_.at(b.name));
        // An entry whose control is not a push button is passed over and gets neither tooltip nor
        // action.
        if (!push) continue;
        // The caption gives way to the picture only if there is one; otherwise the button keeps
        // its words or sign.
        if (!b.picture.isNull()) {
            push->setText(QString());
            push->setIcon(QIcon(b.picture));
        }
        push->setToolTip(gui::toQt(b.tooltip));
        // The method pointer is copied into the lambda because the table of buttons is local and
        // gone by the time of a click.
        connect(push, &QPushButton::clicked, this, [this, run = b.run] { (this->*run)(); });
    }
    // A double click does the same as the view button, using the current row.
    connect(ODCLV, &QTreeWidget::itemDoubleClicked, this, [this] { VISUALIZAR(); });
    // The symbols must equal the field names that SETUP gives table_, since cells are read and
    // written through them.
    columns_ = rt::Value::array({
        rt::Value::array({rt::Symbol{"ETIQUETA"}, 2, 20, header("C_ETIQUETA", "Etiqueta"), 3, 1,
                          windows::fieldSpecValue(std::make_shared<controls::C30>())}),
        rt::Value::array({rt::Symbol{"DATO"}, 2, 64, header("C_INFORMACION", "Informaci\xF3n"), 2,
                          1, windows::fieldSpecValue(std::make_shared<controls::C64>())}),
    });
}

VEINFOADICIONAL::~VEINFOADICIONAL() = default;

// Gives null for an unknown name, where a direct lookup with at() would throw.
QWidget* VEINFOADICIONAL::control(const std::string& name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

// Can be called again for another record: info_, the rows, the list and the starting folder are
// all replaced, and edits not yet saved are lost.
void VEINFOADICIONAL::SETUP(std::string_view cTipo, int64_t nNumero) {
    info_ = std::make_unique<CLINFOADICIONAL>(cTipo, nNumero);
    rt::Value rows = rt::Value::array();
    bool anyLabel = false;
    for (size_t i = 0; i < CLINFOADICIONAL::kLetters; ++i) {
        // The rows follow the letters in order, so A is row 1 and C is row 3; FMVARIABLE and GRABA
        // count on this.
        rows.add(rt::Value::array({rt::Value(info_->AETIQUETAS[i]), rt::Value(info_->ADATOS[i])}));
        anyLabel = anyLabel || !info_->AETIQUETAS[i].empty();
    }
    // A record without a single label starts with labels open for editing; once one exists they
    // are locked until the user ticks the box.
    ODCEDITARETIQUETAS->setChecked(!anyLabel);
    // The structure goes in before the data, and both before the grid is given the table.
    table_.PONSTRU(rt::Value::array(
        {rt::Value::array({"ETIQUETA", "C", 19, 0}), rt::Value::array({"DATO", "C", 64, 0})}));
    table_.PONDATOS(rows);
    table_.GOTOP();
    ODCDLV->TAMCABECERA = 18;
    ODCDLV->TAMFILA = 18;
    ODCDLV->SIEDITABLE = true;
    ODCDLV->core().SITAMCOLUMNAS = true;
    ODCDLV->core().SIMOVCOLUMNAS = false;
    ODCDLV->core().SILINEACOMPLETA = false;
    // The grid gets the address of table_, not a copy, so what is typed is seen at once by
    // FMVARIABLE and GRABA.
    ODCDLV->SETUP(&table_, columns_, rt::Value());
    ODCDLV->core().edit().DIREDICION = 2;
    // Column 2 is the value, so the cursor starts there and not on the label.
    ODCDLV->core().COLUMNAACTIVA = 2;
    ODCDLV->SETUPSIZE();
    MUESTRALV();
    // The file dialog opens in the folder of the first reference, or else in the home folder, or
    // "/" when HOME is not set.
    if (!info_->AEXTERNOS.empty()) {
        startFolder_ = FILEPATH(info_->AEXTERNOS.front());
    } else {
        const char* home = std::getenv("HOME");
        startFolder_ = os::toWindows(home ? home : "/");
    }
}

// The number may differ from the one given to SETUP. Rows are saved in letter order, together with
// the references as the list now has them.
void VEINFOADICIONAL::GRABA(int64_t nNumero) {
    if (!info_) return;
    // A cell still being edited has to be closed first, or its text would not be in the table when
    // the rows are read.
    ODCDLV->STOPEDIT(true);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int64_t r = 1; r <= static_cast<int64_t>(CLINFOADICIONAL::kLetters); ++r) {
        // This moves the table's current row, which ends on the last letter.
        table_.GOTO(r);
        rows.emplace_back(table_.SYMFIELDGET(rt::Symbol{"ETIQUETA"}).asString(),
                          table_.SYMFIELDGET(rt::Symbol{"DATO"}).asString());
    }
    info_->GRABA(nNumero, rows, info_->AEXTERNOS);
}

void VEINFOADICIONAL::ACTIVAGRID() {
    ODCDLV->setFocus();
}

// Only the first character counts: "C" reads row 'C' - 'A' + 1 = 3, and a longer name starting
// with C reads the same row. Lower case, digits and an empty name give an empty text. The value
// comes from table_, so edits not yet saved are included.
std::string VEINFOADICIONAL::FMVARIABLE(std::string_view cName) {
    if (cName.empty() || cName[0] < 'A' || cName[0] > 'Z') return {};
    table_.GOTO(cName[0] - 'A' + 1);
    return rt::allTrim(table_.SYMFIELDGET(rt::Symbol{"DATO"}).asString());
}

// The offered names come from info_, not from the grid's table, so a label just typed is not
// looked up there.
void VEINFOADICIONAL::FMLISTAVARIABLES(std::vector<OfferedVariable>& aList) const {
    if (info_) info_->FMLISTAVARIABLES(aList);
}

// Called with the cell's new value; the row is set explicitly because other methods here move the
// table's current row as well.
void VEINFOADICIONAL::GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField,
                                   const rt::Value& xValue) {
    table_.GOTO(nRecno);
    const rt::Symbol field{symField.asString()};
    table_.SYMFIELDPUT(field, xValue);
    // A label goes on to its value; a value to the next row's.
    ODCDLV->core().edit().DIREDICIONSALTAA(rt::Value(rt::Symbol{"DATO"}), field.name == "DATO");
}

// Values can always be edited, labels only while the box is ticked. The box is read at each
// request, so ticking it takes effect without another SETUP.
std::optional<bool> VEINFOADICIONAL::GRIDSIEDITAMOS(const rt::Symbol&, int64_t,
                                                    const rt::Value& symField) {
    return symField.asString() != "ETIQUETA" || ODCEDITARETIQUETAS->isChecked();
}

// Puts the file name first and the folder after it: "C:\docs\a.pdf" is split into "a.pdf" and
// "C:\docs\", with displayPath giving the folder's written form. Either kind of slash is accepted,
// and a reference without one is shown as it is.
std::string VEINFOADICIONAL::referenceText(const std::string& reference) {
    const size_t slash = reference.find_last_of("\\/");
    const std::string shown = slash == std::string::npos
                                  ? reference
                                  : reference.substr(slash + 1) + " [ " +
                                        os::displayPath(reference.substr(0, slash + 1)) + " ]";
    if (std::filesystem::exists(os::resolve(reference))) return shown;
    const std::string missing = texts::COMUN("NO_EXISTE_FICHERO", shown);
    // If the translation is empty, the plain text is shown, so the row is never blank on that
    // account.
    return missing.empty() ? shown : missing;
}

// Rebuilds the list with one row per reference in the order of AEXTERNOS. VISUALIZAR and BORRAR
// use the row number as the position there, so the rows must not be sorted or filtered.
void VEINFOADICIONAL::MUESTRALV() {
    ODCLV->clear();
    if (!info_) return;
    for (const std::string& r : info_->AEXTERNOS) {
        // A long "does not exist" text is cut at the column's edge: the tooltip shows it whole.
        const std::string shown = referenceText(r);
        ODCLV->NUEVOREGISTRO({shown}, false);
        ODCLV->topLevelItem(ODCLV->topLevelItemCount() - 1)->setToolTip(0, gui::toQt(shown));
    }
    // Nothing is current after a rebuild, so viewing or deleting needs a new choice of row and
    // cannot hit the one that moved into a deleted row's place.
    ODCLV->clearSelection();
    ODCLV->setCurrentItem(nullptr);
}

// Adds only the path; the document stays where it is. A cancelled dialog or a reference that is
// not allowed changes nothing, not even the starting folder.
void VEINFOADICIONAL::NUEVO() {
    if (!info_) return;
    gui::FileRequest request;
    request.title = texts::COMUN("DOCUMENTO_EXTERNO", "");
    request.folder = startFolder_;
    const std::string reference = askForFile(this, std::move(request));
    if (reference.empty()) return;
    if (!CLINFOADICIONAL::referenceAllowed(this, reference)) return;
    info_->AEXTERNOS.push_back(reference);
    MUESTRALV();
    startFolder_ = FILEPATH(reference);
}

void VEINFOADICIONAL::VISUALIZAR() {
    // Without a current item the row is -1 and the method ends before using it as a position.
    const int row = ODCLV->currentItem() ? ODCLV->indexOfTopLevelItem(ODCLV->currentItem()) : -1;
    if (!info_ || row < 0) return;
    EJECUTA(info_->AEXTERNOS[static_cast<size_t>(row)]);
}

void VEINFOADICIONAL::BORRAR() {
    const int row = ODCLV->currentItem() ? ODCLV->indexOfTopLevelItem(ODCLV->currentItem()) : -1;
    if (!info_ || row < 0) return;
    // This refers to the entry inside the vector, so it must not be used after the erase below.
    const std::string& reference = info_->AEXTERNOS[static_cast<size_t>(row)];
    if (!PREGUNTA(this, texts::COMUN("BORRAMOS_REFERENCIA_AL_DOCUMENTO", reference))) return;
    info_->AEXTERNOS.erase(info_->AEXTERNOS.begin() + row);
    MUESTRALV();
}

// The grid is sized again on each showing, because SETUP may have run before the widget had its
// final size.
void VEINFOADICIONAL::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    ODCDLV->SETUPSIZE();
}

}  // namespace formats
