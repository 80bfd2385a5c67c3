// The editors of lines and shapes, and of pictures with their folder of picture files.
#include "designer/widgets/element_editors.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/file_names.h"
#include "common/files.h"
#include "common/texts.h"
#include "common/widgets/file_dialogs.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "data/globals.h"
#include "designer/designer_window.h"
#include "formats/sheet.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/message_boxes.h"

namespace texts = common::texts;

namespace designer {

// ---- VFLINEAS -----------------------------------------------------------------------------

VFLINEAS::VFLINEAS(QWidget* oOwner) : ElementEditor(oOwner, lineasResource()) {
    for (const char* name : {"DFILA", "DCOLUMNA", "HFILA", "HCOLUMNA"})
        maskedEdit(name, std::make_shared<controls::FE5_2>());
    if (auto* e = qobject_cast<QLineEdit*>(control("GROSOR"))) {
        // Limits the thickness to four digits, so no sign or decimal point can be typed.
        e->setInputMask(QStringLiteral("9999"));
        e->setMaxLength(4);
    }
    POSTINIT();
}

// Keeps a pointer to the element, which must outlive the dialog, and changes nothing in it before
// _GRABADATOS. The lists are filled before their choices are set, since a choice is looked up
// among the items present.
void VFLINEAS::SETUP2(formats::CLFMLINEA& oElement) {
    element_ = &oElement;
    fillTexts("TIPO", ALINEASGRAFICAS());
    std::vector<std::pair<std::string, std::string>> shapes;
    for (const auto& [caption, code] : AFORMASGRAFICAS())
        shapes.emplace_back(caption, std::to_string(code));
    fillPairs("FORMA", shapes);
    fillOrder();
    setItem("TIPO", oElement.NTIPOLINEA);
    if (auto* e = qobject_cast<QLineEdit*>(control("GROSOR")))
        e->setText(QString::number(oElement.NGROSOR));
    showNumber("DFILA", oElement.DDESDEFILA);
    showNumber("DCOLUMNA", oElement.DDESDECOLUMNA);
    showNumber("HFILA", oElement.DHASTAFILA);
    showNumber("HCOLUMNA", oElement.DHASTACOLUMNA);
    // Shape codes below 2 are shown as shape 1: a stored 0 looks up "1", a stored 3 looks up "3".
    setValue("FORMA", std::to_string(oElement.NFORMA >= 2 ? oElement.NFORMA : 1));
    makeSwatch(oElement.NCOLOR);
    setValue("ORDEN", std::to_string(oElement.NORDEN));
}

namespace {

// Shared by the check and the write-back, so the thickness stored is the one that was checked. A
// control that is not a line edit counts as 0.
int32_t thickness(const QWidget* w) {
    const auto* e = qobject_cast<const QLineEdit*>(w);
    return e ? static_cast<int32_t>(rt::val(gui::fromQt(e->text()))) : 0;
}

}  // namespace

// The check takes both rows first and then both columns, unlike the from-point, to-point order
// used in SETUP2. All four are doubles, so a swap would compile unnoticed.
std::optional<bool> VFLINEAS::CONTROLERRORES() {
    return passes(checkLinea(number("DFILA"), number("HFILA"), number("DCOLUMNA"),
                             number("HCOLUMNA"), thickness(control("GROSOR"))));
}

// SETUP2 must have run: it sets the element and creates the swatch, and both are used here without
// a test.
void VFLINEAS::_GRABADATOS() {
    formats::CLFMLINEA& e = *element_;
    e.NTIPOLINEA = item("TIPO");
    e.NGROSOR = thickness(control("GROSOR"));
    e.DDESDEFILA = number("DFILA");
    e.DDESDECOLUMNA = number("DCOLUMNA");
    e.DHASTAFILA = number("HFILA");
    e.DHASTACOLUMNA = number("HCOLUMNA");
    e.NFORMA = static_cast<int32_t>(rt::val(value("FORMA")));
    e.NCOLOR = swatch()->NCOLOR;
    e.NORDEN = static_cast<int32_t>(rt::val(value("ORDEN")));
    GR_DATOS = rt::Value::array({true});
}

// ---- VFGRAFICOS ---------------------------------------------------------------------------

VFGRAFICOS::VFGRAFICOS(QWidget* oOwner) : ElementEditor(oOwner, graficosResource()) {
    for (const char* name : {"FILA", "COLUMNA", "ALTO", "ANCHO"})
        maskedEdit(name, std::make_shared<controls::FE5_2>());
    onButtonOf<VFGRAFICOS>("BUSCAR", &VFGRAFICOS::BUSCAR);
    onButtonOf<VFGRAFICOS>("BORRAR", &VFGRAFICOS::BORRAR);
    onButtonOf<VFGRAFICOS>("AJUSTAALTO", &VFGRAFICOS::AJUSTAALTO);
    onButtonOf<VFGRAFICOS>("AJUSTAANCHO", &VFGRAFICOS::AJUSTAANCHO);
    POSTINIT();
}

// The proportion is kept for the two fit buttons. The folder must be set before MIRAFICHEROS,
// which lists it.
void VFGRAFICOS::SETUP2(formats::CLFMGRAFICO& oElement, double nProportion) {
    element_ = &oElement;
    k_ = nProportion;
    showNumber("FILA", oElement.DFILA);
    showNumber("COLUMNA", oElement.DCOLUMNA);
    showNumber("ANCHO", oElement.DANCHO);
    showNumber("ALTO", oElement.DALTO);
    fillOrder();
    setValue("ORDEN", std::to_string(oElement.NORDEN));
    // Joined without adding separators, so GRAIZ has to end in one; the final backslash here lets
    // file names be appended directly.
    folder_ = GRAIZ + "fotos\\form\\";
    MIRAFICHEROS(oElement.CFICHERO);
}

// With the error code, a folder that is missing or cannot be opened gives an empty list instead of
// an exception. Directory order is unspecified, hence the sort, which compares bytes and so puts
// "Z.bmp" before "a.bmp".
std::vector<std::string> VFGRAFICOS::pictureFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(os::resolve(folder_), ec))
        if (entry.is_regular_file(ec)) names.push_back(os::toWindows(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

void VFGRAFICOS::MIRAFICHEROS(std::optional<std::string> cFile) {
    const std::vector<std::string> names = pictureFiles();
    // Read before fillPairs, which clears the combo and with it the current choice. If the file is
    // no longer in the folder, setValue leaves nothing chosen.
    const std::string chosen = cFile ? *cFile : value("FICHERO");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const std::string& n : names)
        rows.emplace_back(n, n);
    fillPairs("FICHERO", rows);
    setValue("FICHERO", chosen);
}

namespace {

// Nothing for what is not a file: a pipe planted in the shared folder is not waited on.
std::string fileBytes(const std::filesystem::path& p) {
    return os::readRegularFile(p).value_or(std::string());
}

}  // namespace

// Brings a picture into the folder under its own file name and selects it. An empty path ends it
// with nothing changed, and so does refusing to replace a different picture; one with identical
// bytes is copied over without asking.
void VFGRAFICOS::BUSCAR() {
    const std::string path = CPIDEIMAGEN(this, texts::FORM("FICHERO_GRAFICO"), GRAIZ);
    if (path.empty()) return;
    const std::string name = CNOMFICHERO(path);
    const std::filesystem::path source = os::resolve(path);
    const std::filesystem::path target = os::resolve(folder_ + name);
    // Passing ec makes equivalent answer false instead of throwing when the target does not exist
    // yet, so a new picture goes on to the copy.
    std::error_code ec;
    // A file chosen inside the folder itself is already there.
    if (!std::filesystem::equivalent(source, target, ec)) {
        // Other sheets may show the picture of that name: replace it only when asked to.
        if (std::filesystem::exists(target, ec) && fileBytes(source) != fileBytes(target) &&
            !PREGUNTA(this, texts::FORM("SUSTITUIR_GRAFICO", name)))
            return;
        // On failure the folder is listed again without a name, which keeps the previous choice if
        // that file is still there.
        if (!COPIAFICHERO(path, folder_ + name)) {
            MUESTRAERROR(this, texts::FORM("NO_SE_COPIA_GRAFICO", name));
            MIRAFICHEROS();
            return;
        }
    }
    // Also reached when the file was already in the folder and nothing was copied.
    MIRAFICHEROS(name);
}

// Deletes the file picked from a list, which need not be the one chosen in the combo. If it is,
// the relisting leaves the combo without a choice.
void VFGRAFICOS::BORRAR() {
    const std::vector<std::string> names = pictureFiles();
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        this, gui::PickRequest::ofLines(texts::FORM("ELIJA_GRAFICO_BORRAR"), names, 30));
    if (chosen.empty()) return;
    // Picked rows count from 1: row 1 is names[0]. The same vector fed the list, so the row still
    // matches its name even if the folder has changed meanwhile.
    const std::string name = names[static_cast<size_t>(chosen.front() - 1)];
    // Other sheets may still print the picture.
    if (!PREGUNTA(this, texts::FORM("BORRAMOS_GRAFICO", name))) return;
    // The list is refreshed whether or not the deletion worked, so it shows what the folder really
    // holds.
    if (!BORRAFICHERO(folder_ + name)) MUESTRAERROR(this, texts::FORM("NO_SE_BORRA_GRAFICO", name));
    MIRAFICHEROS();
}

// No chosen file gives a ratio of 0, without trying to open the folder path as a picture.
double VFGRAFICOS::pictureRatio() const {
    const std::string file = value("FICHERO");
    return file.empty() ? 0.0 : PROPORCIONBMP(folder_ + file);
}

// Works the height out from the width on screen, the picture's ratio and the proportion given to
// SETUP2. When fitHeight has no answer, the edit keeps its number.
void VFGRAFICOS::AJUSTAALTO() {
    if (const auto h = fitHeight(number("ANCHO"), pictureRatio(), k_)) showNumber("ALTO", *h);
}

// The reverse of AJUSTAALTO: the height is the fixed side and the width is replaced.
void VFGRAFICOS::AJUSTAANCHO() {
    if (const auto w = fitWidth(number("ALTO"), pictureRatio(), k_)) showNumber("ANCHO", *w);
}

std::optional<bool> VFGRAFICOS::CONTROLERRORES() {
    return passes(checkGrafico(number("FILA"), number("COLUMNA"), number("ANCHO"), number("ALTO"),
                               value("FICHERO")));
}

// Stores the file name without its folder, the form in which SETUP2 looks it up again. The element
// pointer is used untested, so SETUP2 must come first.
void VFGRAFICOS::_GRABADATOS() {
    formats::CLFMGRAFICO& e = *element_;
    e.CFICHERO = value("FICHERO");
    e.DFILA = number("FILA");
    e.DCOLUMNA = number("COLUMNA");
    e.DANCHO = number("ANCHO");
    e.DALTO = number("ALTO");
    e.NORDEN = static_cast<int32_t>(rt::val(value("ORDEN")));
    GR_DATOS = rt::Value::array({true});
}

}  // namespace designer
