// The element editors, the frame dialog, the document-format editor and the sheet list installed
// behind the openers the lower layers call.
#include "designer/widgets/element_editors.h"

#include <QApplication>

#include "common/dialog_result.h"
#include "designer/report_services.h"
#include "designer/widgets/format_windows.h"
#include "designer/widgets/vgencuadro.h"
#include "formats/sheet.h"
#include "platform/runtime/strings.h"

namespace designer {

namespace {

// Prefers the window that owns the sheet and falls back to the active one, so a dialog still gets
// a parent when the sheet has no owner or its owner has no window.
QWidget* ownerOf(formats::FORMATOHOJA& sheet) {
    if (sheet.WOWNER)
        if (QWidget* w = sheet.WOWNER->ownerWindow()) return w;
    return QApplication::activeWindow();
}

// Editor D over the sheet's window, set up with its screen code and help topic and then with
// the arguments its SETUP2 takes.
template <class D, class... Args>
void runEditor(formats::FORMATOHOJA& sheet, int screen, const char* helpTopic, Args&&... args) {
    // The dialog lives on the stack and exec blocks until it closes, so the sheet and element
    // references handed to SETUP2 need to last only as long as this call.
    D dialog(ownerOf(sheet));
    dialog.SETUP(screen, rt::Value(), rt::Value(), helpTopic);
    dialog.SETUP2(std::forward<Args>(args)...);
    dialog.exec();
}

}  // namespace

void DesignerEditors::VFLINEAS(formats::FORMATOHOJA& sheet, formats::CLFMLINEA& element) {
    // The designer:: prefix is needed: inside this class the bare name means the member function,
    // not the dialog class.
    runEditor<designer::VFLINEAS>(sheet, 110, "FormatosHojaELineas", element);
}

void DesignerEditors::VFTEXTOS(formats::FORMATOHOJA& sheet, formats::CLFMTEXTO& element) {
    runEditor<designer::VFTEXTOS>(sheet, 114, "FormatosHojaETextos", element, sheet.AALINEACION,
                                  sheet.ACADFUENTES, sheet.ANC, sheet);
}

void DesignerEditors::VFAPUNTES(formats::FORMATOHOJA& sheet, formats::CLFMAPUNTE& element) {
    runEditor<designer::VFAPUNTES>(sheet, 109, "FormatosHojaEApuntes", element, sheet.AALINEACION,
                                   sheet.ACADFUENTES, sheet.ANC, sheet);
}

void DesignerEditors::VFVARIABLES(formats::FORMATOHOJA& sheet, formats::CLFMVARIABLE& element) {
    runEditor<designer::VFVARIABLES>(sheet, 111, "FormatosHojaEVariables", element, sheet);
}

void DesignerEditors::VFGRAFICOS(formats::FORMATOHOJA& sheet, formats::CLFMGRAFICO& element,
                                 double k) {
    runEditor<designer::VFGRAFICOS>(sheet, 113, "FormatosHojaEGraficos", element, k);
}

std::optional<formats::CLGENCUADRO> DesignerEditors::VGENCUADRO(QWidget* oOwner,
                                                                formats::FORMATOHOJA& sheet) {
    // Unlike the element editors, this one changes no element passed in but hands back a value,
    // empty when the dialog has no result. An explicit owner wins over the sheet's own window.
    designer::VGENCUADRO dialog(oOwner ? oOwner : ownerOf(sheet));
    dialog.SETUP(115, rt::Value(), rt::Value(), "FormatosHojasGenCuadro");
    dialog.SETUP2(sheet);
    dialog.exec();
    // The result is copied out before GR_LIMPIA runs, and the dialog itself is destroyed only on
    // return.
    std::optional<formats::CLGENCUADRO> result = dialog.result();
    GR_LIMPIA();
    return result;
}

namespace {

// The sheet list as the list reports ask for it (their pre-formats), over EDICIONFORMATOSHOJA.
class SheetListWindow : public SheetList {
  public:
    void EDICIONFORMATOSHOJA(const SheetListRequest& r) override {
        // Translates the request's plain strings into the list's own types. A field "Fecha"
        // becomes the symbol FECHA, with "Fecha" kept as its text; variables pass through
        // unchanged.
        std::vector<formats::CLAPUFORM> fields;
        for (const std::string& f : r.aDetailFields)
            fields.push_back({rt::Symbol{rt::upper(f)}, f});
        std::vector<formats::OfferedVariable> variables;
        for (const auto& [caption, name] : r.aVariables)
            variables.push_back({caption, name});
        designer::EDICIONFORMATOSHOJA(r.oOwner, r.cTipo, r.lEdit, r.lCloseOnly, fields, variables,
                                      r.lEditable, r.oJPrint, r.nPreformatType);
    }
};

}  // namespace

// The three objects are static because only their addresses are handed over: they must outlive
// this call. A second call installs the same objects again.
void installEditors() {
    static DesignerEditors editors;
    static FormatEditorDialog formatEditor;
    static SheetListWindow sheets;
    formats::installSheetEditors(&editors);
    formats::installFormatEditor(&formatEditor);
    installSheetList(&sheets);
}

}  // namespace designer
