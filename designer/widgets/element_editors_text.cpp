// The editors of detail columns, texts and variables, and the style and place fields they share.
#include "designer/widgets/element_editors.h"

#include <QCheckBox>
#include <QComboBox>

#include "common/dialog_result.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "dialogs/widgets/input_dialogs.h"
#include "formats/modifiers.h"
#include "formats/sheet.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/pargen.h"

namespace designer {

// Has to run before showStyleFields, which chooses rows in these lists. The yes and no answers
// serve both bold and italic.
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

// A template because detail columns and TextElementFields are handled alike through members of the
// same names. A new style field belongs both here and in writeStyleFields, or it is lost on
// accepting.
template <class E>
void ElementEditor::showStyleFields(const E& e) {
    showNumber("COLUMNA", e.DCOLUMNA);
    showNumber("ANCHO", e.DANCHO);
    setItem("ALINEACION", e.NALINEACION);
    setItem("FUENTE", e.NFONT);
    setItem("NEGRITA", e.NNEGRITA);
    setItem("CURSIVA", e.NCURSIVA);
    showNumber("NUMFILAS", e.NFILASOCUPADAS);
    // The swatch carries the colour while the dialog is open; writeStyleFields reads it back from
    // there, so it has to be made before the editor can be accepted.
    makeSwatch(e.NCOLOR);
    // The order is chosen by its text and not by its row: order 3 looks for "3", and
    // writeStyleFields turns that text into a number again with rt::val.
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
    // The element has already been changed in place, so the result holds no data, just a mark that
    // the editor was accepted.
    GR_DATOS = rt::Value::array({true});
}

// Texts and variables have a row of their own, which detail columns lack; all the other fields go
// through the shared template.
void ElementEditor::showTextFields(const formats::TextElementFields& e) {
    showNumber("FILA", e.DFILA);
    showStyleFields(e);
}

void ElementEditor::writeTextFields(formats::TextElementFields& e) {
    e.DFILA = number("FILA");
    writeStyleFields(e);
}

// Called by the constructors of texts and variables before POSTINIT, so the masks are in place by
// the time SETUP2 shows the values.
void ElementEditor::textEdits() {
    for (const char* name : {"FILA", "COLUMNA", "ANCHO"})
        maskedEdit(name, std::make_shared<controls::FE5_2>());
    maskedEdit("NUMFILAS", std::make_shared<controls::FE3N>());
}

// ---- VFAPUNTES ----------------------------------------------------------------------------

VFAPUNTES::VFAPUNTES(QWidget* oOwner) : ElementEditor(oOwner, apuntesResource()) {
    // Not textEdits: this dialog has no FILA, and its MASFILAS takes the same mask as the column
    // and the width.
    for (const char* name : {"COLUMNA", "ANCHO", "MASFILAS"})
        maskedEdit(name, std::make_shared<controls::FE5_2>());
    maskedEdit("NUMFILAS", std::make_shared<controls::FE3N>());
    POSTINIT();
}

void VFAPUNTES::SETUP2(formats::CLFMAPUNTE& oElement, const std::vector<std::string>& aAlignments,
                       const std::vector<std::string>& aFontNames,
                       const std::vector<std::string>& aYesNo, formats::FORMATOHOJA& oSheet) {
    // Both objects are kept by address and _GRABADATOS writes straight into the element, so they
    // have to outlive the editor.
    element_ = &oElement;
    sheet_ = &oSheet;
    std::vector<std::string> fields;
    // Rows count from 1 and 0 means none chosen. A field found at index 2 gives row 3; if two
    // entries share the same SCAMPO, the last one wins because the loop does not stop.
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

// The number of offered fields goes along so that the chosen row can be checked against it.
// Without a sheet the count is 0.
std::optional<bool> VFAPUNTES::CONTROLERRORES() {
    return passes(checkApunte(item("CAMPO"), sheet_ ? sheet_->ACAPUNTES.size() : 0, number("ANCHO"),
                              number("COLUMNA")));
}

void VFAPUNTES::_GRABADATOS() {
    formats::CLFMAPUNTE& e = *element_;
    // CONTROLERRORES has refused a column with no field.
    const int32_t field = item("CAMPO");
    // The row counts from 1 and the vector from 0: row 3 reads ACAPUNTES[2]. Leaving here changes
    // neither the element nor GR_DATOS.
    if (field < 1 || static_cast<size_t>(field) > sheet_->ACAPUNTES.size()) return;
    e.SCAMPO = sheet_->ACAPUNTES[static_cast<size_t>(field - 1)].SCAMPO;
    e.DMASFILAS = number("MASFILAS");
    const auto* box = qobject_cast<QCheckBox*>(control("CAMBIOREGISTRO"));
    // The test covers the pointer and the tick together, so a missing box is stored as "N".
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
    // The lists are filled before showTextFields chooses in them.
    fillStyleLists(aAlignments, aFontNames, aYesNo);
    element_ = &oElement;
    sheet_ = &oSheet;
    showTextFields(oElement);
    PONTEXTO(designer::fullText(oElement.CTEXTO));
}

// Keeps the whole text in full_ and shows what the free function of the same name gives for it;
// without the designer:: prefix the call would find this method again. A multi-line text locks the
// field, since typing over its shown form could not be joined back to the whole.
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
    // For a single line the field may hold typing that full_ has not seen, so the field is read.
    // For a multi-line text the field is locked and full_ is the text. _GRABADATOS makes the same
    // choice.
    const std::string text = multiline_ || !e ? full_ : gui::fromQt(e->text());
    const rt::Value answer = dialogs::LEEMEMO(this, "Texto", text);
    // An answer that is not a string leaves text, field and mode as they were.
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
    // full_ is stored for a multi-line text, because the field holds just its shown form.
    e.CTEXTO = storedText(multiline_ || !edit ? full_ : gui::fromQt(edit->text()));
    writeTextFields(e);
}

// ---- VFVARIABLES --------------------------------------------------------------------------

namespace {

// HABILITA and SETUP2 walk these names, so a further list has to be added both here and in listOf.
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
    // In these pairs the first part is the caption the user reads and the second the name that
    // ends up in CVARIABLE.
    Rows document, general, company;
    for (const formats::OfferedVariable& v : oSheet.ACVARIABLES)
        document.emplace_back(v.caption, v.name);
    // General and company lists join two sources: the labels of the startup objects, when those
    // exist, and after them the fixed catalogue, which is added in either case.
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
    // All three lists are cleared first, so the two that do not hold the element's variable show
    // no choice when the user switches to them.
    for (const char* list : kVariableLists)
        setItem(list, 0);
    // The variable's name tells its source as one letter. With "G" the variable is chosen in
    // GENERAL, and HABILITA then brings that list to the front.
    const std::string source(1, variableSource(oElement.CVARIABLE));
    setValue(listOf(source), oElement.CVARIABLE);
    HABILITA(source);
    showTextFields(oElement);
}

// Hides all the lists before showing one, since they lie on top of each other. A mode that listOf
// does not know leaves all three hidden.
void VFVARIABLES::HABILITA(const std::string& cMode) {
    mode_ = cMode;
    for (const char* list : kVariableLists)
        if (QWidget* w = control(list)) w->hide();
    if (const char* shown = listOf(cMode))
        if (QWidget* w = control(shown)) w->show();
}

// Checks the list of the current mode, whatever is still chosen in the hidden ones. The name goes
// into chosen_ once the check has passed, and _GRABADATOS stores that member, so it relies on this
// method having run first.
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

}  // namespace designer
