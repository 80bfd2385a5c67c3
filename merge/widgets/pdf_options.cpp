/*
 * Shows the PDF options on two tabs and carries them between the widgets and the form held by
 * PdfOptionsCore. SETUP2 fills the form and muestra puts it on screen; lee reads the screen back
 * before a file search, a Recordar button, the error check or the final save, so the core works on
 * what the user sees. Controls are found by their resource names, so the names in the resources,
 * the tables and the two transfer methods must agree.
 */
#include "merge/widgets/pdf_options.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "common/messages.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "controls/widgets/images/pictures.h"
#include "dialogs/widgets/input_dialogs.h"
#include "platform/gui/colors.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/window_translation.h"

namespace texts = common::texts;

namespace merge {

namespace {

using gui::ControlKind;
using gui::ControlResource;

const gui::FontSpec kBold8{"Microsoft Sans Serif", 8, true, false, false};
const gui::FontSpec kBold9{"Microsoft Sans Serif", 9, true, false, false};
// Background of the two path labels, which the user changes through the search buttons and not by
// typing.
const gui::ColorRef kPathBack = gui::rgb(216, 216, 191);

// Takes the id first, as the tables below are ordered by it, and swaps it with the kind for
// gui::control.
ControlResource make(int id, ControlKind kind, const char* name, const char* caption, int x, int y,
                     int w, int h, uint32_t style = 0, std::optional<gui::FontSpec> font = {}) {
    return gui::control(kind, id, name, caption, x, y, w, h, style, std::move(font));
}

// Each edit made with this is later covered by a masked edit in a page's constructor, which
// supplies its length and format.
ControlResource edit(int id, const char* name, int x, int y, int w) {
    return make(id, ControlKind::Edit, name, "", x, y, w, 12, gui::kTabStop | gui::kClientEdge);
}

ControlResource label(int id, const char* name, const char* caption, int x, int y, int w,
                      std::optional<gui::FontSpec> font = {}) {
    return make(id, ControlKind::FixedText, name, caption, x, y, w, 10, 0, font);
}

// The column is the same on both pages: 262 + 48 = 310, inside their width of 320.
ControlResource remember(int id, const char* name, int y) {
    return make(id, ControlKind::PushButton, name, "Recordar", 262, y, 48, 13, gui::kTabStop);
}

// Reads a masked edit, a multi-line edit or a label alike, so lee need not know which widget holds
// a field. Multi-line text gets CR LF line ends. A null or other widget gives an empty text.
std::string textOf(QWidget* w) {
    if (auto* e = dynamic_cast<controls::RUNDELSLE*>(w)) return e->TEXTVALUE();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return rt::strTran(gui::fromQt(t->toPlainText()), "\n", "\r\n");
    if (auto* l = qobject_cast<QLabel*>(w)) return gui::fromQt(l->text());
    return {};
}

// The reverse of textOf, with CR LF turned to LF for the multi-line edit. A null or other widget
// is passed over silently, so a misspelt name shows up as a field that stays blank.
void setText(QWidget* w, const std::string& text) {
    if (auto* e = dynamic_cast<controls::RUNDELSLE*>(w)) {
        e->TEXTVALUE(text);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        t->setPlainText(gui::toQt(rt::strTran(text, "\r\n", "\n")));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(gui::toQt(text));
    }
}

// Gives null when the widget is missing or not a check box. The callers use the result at once, so
// the name they pass must be that of a check box.
QCheckBox* check(QWidget* w) {
    return qobject_cast<QCheckBox*>(w);
}

// The two lists run in parallel: entry k is the stored kind and the key of its visible text. The
// order matters too, since muestra falls back on index 1, "ALMACEN".
const char* const kKinds[] = {"FICHERO", "ALMACEN", "TARJETA"};
const char* const kKindKeys[] = {"CERTIFICADO_CONTENIDO_FICHERO_PFX",
                                 "ALMACEN_CERTIFICADOS_WINDOWS", "TARJETA_CON_CERTIFICADO"};

}  // namespace

// The dialog itself holds a single placeholder, "TC", whose place the tab widget takes; the real
// controls are on the two pages.
gui::DialogResource pdfResource() {
    gui::DialogResource r;
    r.name = "VPDF";
    r.caption = "PDF";
    r.width = 330;
    r.height = 272;
    r.font = {"MS Shell Dlg", 8};
    r.backColor = gui::rgb(103, 103, 103);
    r.controls = {make(100, ControlKind::Custom, "TC", "", 2, 20, 326, 250, 0, kBold8)};
    return r;
}

// The general page, 320 by 232, sized to fit inside the 326 by 250 tab area.
gui::DialogResource pdfBaseResource() {
    gui::DialogResource r;
    r.name = "VPDFBASE";
    r.width = 320;
    r.height = 232;
    r.font = {"MS Shell Dlg", 8};
    // Accented letters are written as single-byte escapes. The literal with \xF1 is split in two
    // because a hexadecimal escape takes in every hex digit that follows, and "ad" would be read
    // as part of it.
    r.controls = {
        make(100, ControlKind::PictureButton, "BUSCARPDF", "", 10, 18, 20, 14, gui::kTabStop),
        edit(101, "AUTOR", 82, 70, 174),
        edit(102, "TITULO", 82, 86, 174),
        edit(103, "ASUNTO", 82, 102, 174),
        edit(104, "PALCLAVE", 82, 118, 174),
        make(105, ControlKind::CheckBox, "SICORREO", "Enviar por correo electr\xF3nico", 10, 150,
             240, 12, gui::kTabStop, kBold9),
        make(106, ControlKind::CheckBox, "SIFIRMA", "Con firma digital", 10, 170, 240, 12,
             gui::kTabStop, kBold9),
        make(107, ControlKind::CheckBox, "SIPARCIAL", "S\xF3lo grabar determinadas hojas", 10, 196,
             240, 12, gui::kTabStop, kBold8),
        make(108, ControlKind::FixedText, "FICHPDF", "", 34, 19, 276, 12, gui::kStaticEdge),
        make(109, ControlKind::GroupBox, "GROUPBOX1",
             "Informaci\xF3n a a\xF1"
             "adir ",
             4, 50, 312, 90, 0, kBold8),
        label(110, "", "Autor :", 10, 71, 70, kBold9),
        label(111, "", "T\xEDtulo :", 10, 87, 70, kBold9),
        label(112, "", "Asunto :", 10, 103, 70, kBold9),
        label(113, "", "Palabras clave :", 10, 119, 70, kBold9),
        make(114, ControlKind::GroupBox, "GROUPBOX3", "Fichero PDF a crear", 4, 4, 312, 40, 0,
             kBold8),
        remember(115, "GUARDARAUTOR", 69),
        remember(116, "GUARDARSIFIRMA", 169),
        remember(117, "GUARDARSICORREO", 149),
    };
    // The index is the position in the list and not the id: FICHPDF, id 108, is the ninth entry.
    // Inserting a control before it would colour another one.
    r.controls[8].backColor = kPathBack;  // FICHPDF
    return r;
}

// The certificate controls overlap on purpose: PFX and ALIAS both sit at 10, 42 and their labels
// at 10, 31, while CONFTARJETA covers the same strip. PONTIPOCERTIFICADO shows one set at a time.
gui::DialogResource pdfFirmaResource() {
    gui::DialogResource r;
    r.name = "VPDFFIRMA";
    r.caption = "DataWindow Caption";
    r.width = 320;
    r.height = 232;
    r.font = {"MS Shell Dlg", 8};
    r.controls = {
        make(100, ControlKind::ComboBox, "TIPO", "", 40, 14, 214, 60, gui::kTabStop),
        make(101, ControlKind::FixedText, "PFX", "", 10, 42, 240, 12, gui::kStaticEdge),
        make(102, ControlKind::PictureButton, "BUSCARPFX", "", 254, 41, 20, 14, gui::kTabStop),
        make(103, ControlKind::PushButton, "CONFTARJETA", "Editar configuraci\xF3n para la tarjeta",
             10, 32, 160, 14, gui::kTabStop),
        edit(104, "ALIAS", 10, 42, 240),
        edit(105, "MOTIVO", 60, 76, 196),
        edit(106, "CONTACTO", 60, 91, 196),
        edit(107, "UBICACION", 60, 106, 196),
        make(108, ControlKind::CheckBox, "SIRECUADRO", "Visualizar", 10, 136, 60, 12, gui::kTabStop,
             kBold8),
        edit(109, "RECFILA", 34, 152, 30),
        edit(110, "RECCOLUMNA", 106, 152, 30),
        edit(111, "RECALTO", 164, 152, 30),
        edit(112, "RECANCHO", 226, 152, 30),
        make(113, ControlKind::Edit, "RECTEXTO", "", 10, 178, 300, 30,
             gui::kTabStop | gui::kClientEdge),
        make(114, ControlKind::GroupBox, "GROUPBOX3", "Recuadro", 4, 124, 312, 106),
        label(115, "", "Fila :", 10, 154, 24),
        label(116, "", "Columna :", 68, 154, 38),
        label(117, "", "Alto :", 140, 154, 24),
        label(118, "", "Ancho :", 198, 154, 28),
        label(119, "", "Texto a mostrar :", 10, 167, 120, kBold8),
        label(120, "",
              "Variables utilizables: {FECHA}, {AUTOR}, {MOTIVO}, {TITULO}, {ASUNTO}, "
              "{CONTACTO}, {UBICACION}",
              10, 211, 300),
        make(121, ControlKind::GroupBox, "GROUPBOX4", "Certificado para generar la firma", 4, 2,
             312, 60),
        make(122, ControlKind::GroupBox, "GROUPBOX2", "Datos de la firma", 4, 64, 312, 58),
        label(123, "", "Ubicaci\xF3n :", 10, 108, 48),
        label(124, "", "Contacto :", 10, 93, 48),
        label(125, "", "Motivo :", 10, 78, 48),
        remember(126, "GUARDARMOTIVO", 75),
        remember(127, "GUARDARCONTACTO", 90),
        remember(128, "GUARDARUBICACION", 105),
        remember(129, "GUARDARCERTIFICADO", 13),
        remember(130, "GUARDARRECUADRO", 135),
        label(131, "", "Tipo :", 10, 16, 28),
        label(132, "ETIALIAS", "Alias en el almacen de certificados :", 10, 31, 200),
        label(133, "ETIPFX", "Fichero PFX con el certificado :", 10, 31, 200),
        edit(134, "PAGINA", 120, 136, 20),
        label(135, "ETIPAGINA", "P\xE1gina :", 84, 138, 34),
    };
    // Again a position in the list: PFX, id 101, is the second entry.
    r.controls[1].backColor = kPathBack;  // PFX
    return r;
}

// Shared base of both tabs. The dialog is the Qt parent, and it is also kept as dialog_ because
// the pages' buttons act on it.
VPDFPAGE::VPDFPAGE(VPDF* oDialog, const gui::DialogResource& xResource)
    : QWidget(oDialog), dialog_(oDialog) {
    setObjectName(QString::fromStdString(xResource.name));
    controls_ = gui::buildDialog(this, xResource);
    // The dialog's dark brush is for the dialog; its pages keep the usual look.
    QPalette usual = QApplication::palette(this);
    usual.setResolveMask(~QPalette::ResolveMask(0));  // set, not inherited from the dialog
    setPalette(usual);
    // A plain child widget does not paint its own background, so without this the dialog's dark
    // colour would show through.
    setAutoFillBackground(true);
}

// Looks up without inserting, so an unknown name gives null and leaves the map as it was.
QWidget* VPDFPAGE::control(const std::string& cName) const {
    const auto it = controls_.find(cName);
    return it == controls_.end() ? nullptr : it->second;
}

// The action is a method of the dialog, called through dialog_. The cast is not checked, so the
// name must be that of a button in the page's resource.
void VPDFPAGE::searchButton(const char* cName, void (VPDF::*action)()) {
    auto* search = qobject_cast<QPushButton*>(control(cName));
    search->setIcon(QIcon(controls::BMPBUSCAR()));
    connect(search, &QPushButton::clicked, this, [this, action] { (dialog_->*action)(); });
}

VPDFBASE::VPDFBASE(VPDF* oDialog) : VPDFPAGE(oDialog, pdfBaseResource()) {
    // Done before the page is shown or read, so that textOf and setText find masked edits under
    // these names.
    for (const char* name : {"AUTOR", "TITULO", "ASUNTO", "PALCLAVE"})
        controls::maskedEditOver(controls_, name, std::make_shared<controls::C64>());
    searchButton("BUSCARPDF", &VPDF::BUSCARPDF);
    const std::pair<const char*, void (PdfOptionsCore::*)()> saves[] = {
        {"GUARDARAUTOR", &PdfOptionsCore::GUARDARAUTOR},
        {"GUARDARSIFIRMA", &PdfOptionsCore::GUARDARSIFIRMA},
        {"GUARDARSICORREO", &PdfOptionsCore::GUARDARSICORREO}};
    // The buttons call GUARDAR and not the core directly, so the form is read from the screen
    // before anything is stored.
    for (const auto& [name, save] : saves)
        connect(qobject_cast<QPushButton*>(control(name)), &QPushButton::clicked, this,
                [this, s = save] { dialog_->GUARDAR(s); });
    startup::W(this);
}

VPDFFIRMA::VPDFFIRMA(VPDF* oDialog) : VPDFPAGE(oDialog, pdfFirmaResource()) {
    for (const char* name : {"ALIAS", "MOTIVO", "CONTACTO", "UBICACION"})
        controls::maskedEditOver(controls_, name, std::make_shared<controls::C64>());
    // The four measures of the box share one numeric format; the page number below has its own.
    for (const char* name : {"RECFILA", "RECCOLUMNA", "RECALTO", "RECANCHO"})
        controls::maskedEditOver(controls_, name, std::make_shared<controls::FE6_2>());
    controls::maskedEditOver(controls_, "PAGINA", std::make_shared<controls::FE2N>());
    // The box text has several lines.
    gui::takePlace(controls_, "RECTEXTO", new QPlainTextEdit(this));
    searchButton("BUSCARPFX", &VPDF::BUSCARPFX);
    // The list of variables takes two lines when the font is wider than the resource's.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("Variables"))) {
            // The label is found by the start of its caption, so the two must change together. In
            // the resource's units it grows from 10 to 20 high and ends at 211 + 20 = 231, just
            // inside the page's 232.
            l->setWordWrap(true);
            l->resize(l->width(), l->height() * 2);
        }
    connect(qobject_cast<QPushButton*>(control("CONFTARJETA")), &QPushButton::clicked, this,
            [this] { dialog_->CONFTARJETA(); });
    const std::pair<const char*, void (PdfOptionsCore::*)()> saves[] = {
        {"GUARDARMOTIVO", &PdfOptionsCore::GUARDARMOTIVO},
        {"GUARDARCONTACTO", &PdfOptionsCore::GUARDARCONTACTO},
        {"GUARDARUBICACION", &PdfOptionsCore::GUARDARUBICACION},
        {"GUARDARCERTIFICADO", &PdfOptionsCore::GUARDARCERTIFICADO},
        {"GUARDARRECUADRO", &PdfOptionsCore::GUARDARRECUADRO}};
    for (const auto& [name, save] : saves)
        connect(qobject_cast<QPushButton*>(control(name)), &QPushButton::clicked, this,
                [this, s = save] { dialog_->GUARDAR(s); });
    auto* kinds = qobject_cast<QComboBox*>(control("TIPO"));
    // The visible text comes from the texts table and the stored kind goes in the item's data.
    // Other code reads the data, so the wording can vary freely.
    for (size_t k = 0; k < 3; ++k)
        kinds->addItem(gui::toQt(texts::COMUN(kKindKeys[k], "")), QString::fromLatin1(kKinds[k]));
    // Connected after the items are added, because the first item put in an empty combo changes
    // its index and would already write a kind into the form.
    connect(kinds, &QComboBox::currentIndexChanged, this, [this] { LISTBOXSELECT(); });
    startup::W(this);
}

// Hides the controls of all kinds and then shows those of the selected one, so nothing is left
// over from the previous choice. With no known kind selected, all six stay hidden.
void VPDFFIRMA::PONTIPOCERTIFICADO() {
    for (const char* name : {"BUSCARPFX", "PFX", "ETIPFX", "ETIALIAS", "CONFTARJETA", "ALIAS"})
        control(name)->hide();
    const std::string kind =
        qobject_cast<QComboBox*>(control("TIPO"))->currentData().toString().toStdString();
    if (kind == "FICHERO") {
        for (const char* name : {"BUSCARPFX", "ETIPFX", "PFX"})
            control(name)->show();
    } else if (kind == "TARJETA") {
        control("CONFTARJETA")->show();
    } else if (kind == "ALMACEN") {
        control("ETIALIAS")->show();
        control("ALIAS")->show();
        // The alias is typed by hand, so the cursor goes straight to it; the other kinds work
        // through a button.
        control("ALIAS")->setFocus();
    }
}

void VPDFFIRMA::LISTBOXSELECT() {
    // Written to the form at once, without waiting for the next lee.
    dialog_->core.form.tipo =
        qobject_cast<QComboBox*>(control("TIPO"))->currentData().toString().toStdString();
    PONTIPOCERTIFICADO();
}

VPDF::VPDF(QWidget* oOwner) : JDDW(oOwner, pdfResource()), core(this) {
    setObjectName("VPDF");
    // The tab widget has to take the placeholder's place before POSTINIT adds the pages to it.
    TC = gui::takePlace(controls_, "TC", new QTabWidget(this));
    setFieldKeys(true);
    POSTINIT();
}

// Both pages are children of the dialog, which deletes them, so base and firma are plain pointers.
void VPDF::POSTINIT() {
    base = new VPDFBASE(this);
    firma = new VPDFFIRMA(this);
    TC->addTab(base, gui::toQt(texts::COMUN("GENERAL", "")));
    TC->addTab(firma, gui::toQt(texts::COMUN("FIRMA_DIGITAL", "")));
    TC->setCurrentWidget(base);
}

// The order matters: the core fills the form, muestra shows it, and the certificate controls are
// then arranged by hand, because muestra keeps the combo from signalling its change.
void VPDF::SETUP2(std::string_view cDocumento, const CLDEFFIRMADIGITAL* oFirma) {
    core.SETUP2(cDocumento, oFirma);
    muestra();
    firma->PONTIPOCERTIFICADO();
}

// Copies the whole form to the widgets. A field added here must be added to lee as well, or what
// the user enters in it is lost.
void VPDF::muestra() {
    const PdfForm& f = core.form;
    setText(base->control("FICHPDF"), os::displayPath(f.fichero));
    setText(base->control("AUTOR"), f.autor);
    setText(base->control("TITULO"), f.titulo);
    setText(base->control("ASUNTO"), f.asunto);
    setText(base->control("PALCLAVE"), f.palClave);
    check(base->control("SICORREO"))->setChecked(f.correo);
    check(base->control("SIFIRMA"))->setChecked(f.firma);
    check(base->control("SIPARCIAL"))->setChecked(f.parcial);
    auto* kinds = qobject_cast<QComboBox*>(firma->control("TIPO"));
    const int index = kinds->findData(QString::fromStdString(f.tipo));
    // Signals are held back so that filling the combo does not run LISTBOXSELECT, which would
    // write to the form while it is being shown.
    kinds->blockSignals(true);
    // findData gives -1 for a kind not in the list, and index 1 is then selected. The form keeps
    // its old kind until the next lee reads the combo.
    kinds->setCurrentIndex(index < 0 ? 1 : index);
    kinds->blockSignals(false);
    setText(firma->control("PFX"), os::displayPath(f.pfx));
    setText(firma->control("ALIAS"), f.alias);
    setText(firma->control("MOTIVO"), f.motivo);
    setText(firma->control("CONTACTO"), f.contacto);
    setText(firma->control("UBICACION"), f.ubicacion);
    check(firma->control("SIRECUADRO"))->setChecked(f.recuadro);
    setText(firma->control("RECFILA"), f.fila);
    setText(firma->control("RECCOLUMNA"), f.columna);
    setText(firma->control("RECALTO"), f.alto);
    setText(firma->control("RECANCHO"), f.ancho);
    setText(firma->control("PAGINA"), f.pagina);
    setText(firma->control("RECTEXTO"), f.texto);
}

void VPDF::lee() {
    PdfForm& f = core.form;
    // The label shows the path in display form, so it is converted back before the core uses it.
    f.fichero = os::fromDisplayPath(textOf(base->control("FICHPDF")));
    f.autor = textOf(base->control("AUTOR"));
    f.titulo = textOf(base->control("TITULO"));
    f.asunto = textOf(base->control("ASUNTO"));
    f.palClave = textOf(base->control("PALCLAVE"));
    f.correo = check(base->control("SICORREO"))->isChecked();
    f.firma = check(base->control("SIFIRMA"))->isChecked();
    f.parcial = check(base->control("SIPARCIAL"))->isChecked();
    f.tipo =
        qobject_cast<QComboBox*>(firma->control("TIPO"))->currentData().toString().toStdString();
    f.pfx = os::fromDisplayPath(textOf(firma->control("PFX")));
    f.alias = textOf(firma->control("ALIAS"));
    f.motivo = textOf(firma->control("MOTIVO"));
    f.contacto = textOf(firma->control("CONTACTO"));
    f.ubicacion = textOf(firma->control("UBICACION"));
    f.recuadro = check(firma->control("SIRECUADRO"))->isChecked();
    // The box measures and the page stay as text, without surrounding blanks: " 12.50 " becomes
    // "12.50". The free texts above and below are kept as they come.
    f.fila = rt::allTrim(textOf(firma->control("RECFILA")));
    f.columna = rt::allTrim(textOf(firma->control("RECCOLUMNA")));
    f.alto = rt::allTrim(textOf(firma->control("RECALTO")));
    f.ancho = rt::allTrim(textOf(firma->control("RECANCHO")));
    f.pagina = rt::allTrim(textOf(firma->control("PAGINA")));
    f.texto = textOf(firma->control("RECTEXTO"));
}

void VPDF::selectTab(PdfTab tab) {
    // The cast gives both branches one type; pointers to two sibling classes have none in common
    // by themselves.
    TC->setCurrentWidget(tab == PdfTab::General ? static_cast<QWidget*>(base) : firma);
}

// Reads the screen first so the core searches with the current values. The label is refreshed only
// when the core answers true, and other fields are left alone.
void VPDF::BUSCARPDF() {
    lee();
    if (core.BUSCARPDF()) setText(base->control("FICHPDF"), os::displayPath(core.form.fichero));
}

void VPDF::BUSCARPFX() {
    lee();
    if (core.BUSCARPFX()) setText(firma->control("PFX"), os::displayPath(core.form.pfx));
}

// Edits the card's configuration file directly. The options form takes no part, so there is no lee
// here.
void VPDF::CONFTARJETA() {
    const std::filesystem::path file = os::resolve(pkcs11ConfigPath());
    // A pipe planted in the file's place is not waited on: the configuration reads as empty.
    std::string text = os::readRegularFile(file).value_or(std::string());
    // A missing or blank file opens with the default text, which is written only if the user
    // accepts it.
    if (rt::allTrim(text).empty()) text = defaultPkcs11Config();
    const rt::Value answer =
        dialogs::LEEMEMO(this, texts::COMUN("CONFIGURACION_TARJETA_DIGITAL", ""), text);
    // A cancelled or emptied text leaves the file as it was.
    if (!answer.isString() || answer.asString().empty()) return;
    // The utility's folder may be open to every user: a link planted in the file's place is
    // refused, never written through.
    if (!os::replaceFileContents(file, answer.asString()))
        MUESTRAERROR(
            this, texts::COMUN("ERROR_GENERANDO_EL_FICHERO", os::displayPath(pkcs11ConfigPath())));
}

// One path for the eight Recordar buttons of both pages: each hands over the core method that
// stores its own fields.
void VPDF::GUARDAR(void (PdfOptionsCore::*save)()) {
    lee();
    (core.*save)();
}

// This version always gives true or false, never an empty answer. The message comes first, and
// then the tab holding the wrong field is brought to the front.
std::optional<bool> VPDF::CONTROLERRORES() {
    lee();
    const PdfCheck c = core.CONTROLERRORES();
    if (c.ok) return true;
    MUESTRAERROR(this, c.message);
    selectTab(c.tab);
    return false;
}

void VPDF::_GRABADATOS() {
    // Read again here, so the save does not depend on CONTROLERRORES having run just before.
    lee();
    core._GRABADATOS();
}

}  // namespace merge
