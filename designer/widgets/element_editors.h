#pragma once
// The element editors of the sheet designer: one modal dialog per element kind (detail column,
// text, variable, line or shape, picture), each filled from the element by SETUP2, checked by
// CONTROLERRORES and written back by _GRABADATOS only when the user accepts. They share the
// colour swatch HOJACOLOR, the font "+" button and the print-order list. DesignerEditors
// installs them, with the table-frame dialog, behind the sheet's openers.
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "designer/editor_rules.h"
#include "formats/elements.h"
#include "formats/sheet_editors.h"
#include "windows/widgets/data_dialog.h"

class QCheckBox;
class QComboBox;

namespace controls {
class RUNDELSLE;
}

namespace formats {
class FORMATOHOJA;
}

namespace designer {

// The colour swatch: a fixed text of the editor whose background shows NCOLOR (0x00BBGGRR).
class HOJACOLOR {
  public:
    HOJACOLOR(QWidget* oWindow, QWidget* oFixedText, uint32_t nColor);
    void PONCOLOR(uint32_t nColor);
    // The colour dialog preset to NCOLOR; cancelling keeps it.
    void CAMBIACOLOR();
    uint32_t NCOLOR = 0;

  private:
    QWidget* window_;
    QPointer<QWidget> control_;
};

// What the five editors share: controls by name, choice lists, number edits, the swatch, the
// checks' error boxes and the translation of the window.
class ElementEditor : public windows::JDDWSINRED {
  public:
    ElementEditor(QWidget* oOwner, const gui::DialogResource& resource);
    ~ElementEditor() override;

    void CAMBIACOLOR();
    void BORRACOLOR();
    // Asks the sheet for a new font; the font list then shows it chosen.
    void TIPOLETRAMAS();
    // Translates the window in its own section.
    void POSTINIT();
    HOJACOLOR* swatch() const { return swatch_.get(); }

    // The combo box's item number (from 1; 0 none) and its value.
    int32_t item(const std::string& name) const;
    std::string value(const std::string& name) const;
    void setItem(const std::string& name, int32_t n);
    void setValue(const std::string& name, const std::string& v);
    // The number a masked edit holds, and a number shown in it.
    double number(const std::string& name) const;
    void showNumber(const std::string& name, double v);
    QComboBox* combo(const std::string& name) const;
    controls::RUNDELSLE* edit(const std::string& name) const;

  protected:
    // A masked edit with the field description in the place of the resource's edit.
    void maskedEdit(const std::string& name, std::shared_ptr<const gui::FIELDSPEC> fieldSpec);
    void fillTexts(const std::string& name, const std::vector<std::string>& items);
    void fillPairs(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& items);
    // The print orders and, where the editor has them, the modifiers.
    void fillOrder();
    void fillModifiers();
    void makeSwatch(uint32_t nColor);
    // What the text, variable and detail-column editors share: their lists, and the fields
    // of a text or variable shown and written back (the latter leaves {true} in GR_DATOS).
    void fillStyleLists(const std::vector<std::string>& aAlignments,
                        const std::vector<std::string>& aFontNames,
                        const std::vector<std::string>& aYesNo);
    void showTextFields(const formats::TextElementFields& e);
    void writeTextFields(formats::TextElementFields& e);
    // The fields of a text, variable or detail column but the row: column, width, style,
    // rows occupied, colour, order and modifier (written back with {true} left in GR_DATOS).
    template <class E>
    void showStyleFields(const E& e);
    template <class E>
    void writeStyleFields(E& e);
    // The row, column, width and rows-occupied edits of texts and variables.
    void textEdits();
    // Runs the editor's method when the push button of that name is pressed.
    template <class E>
    void onButtonOf(const std::string& name, void (E::*method)()) {
        connectButton(name, [this, method] { (static_cast<E*>(this)->*method)(); });
    }
    // Shows a refused check (focus moved to its control) and answers whether all passed.
    bool passes(const Check& refusal);

    formats::FORMATOHOJA* sheet_ = nullptr;

  private:
    void connectButton(const std::string& name, std::function<void()> run);
    std::unique_ptr<HOJACOLOR> swatch_;
};

// The editor of a detail column of a sheet.
class VFAPUNTES : public ElementEditor {
  public:
    explicit VFAPUNTES(QWidget* oOwner);
    void SETUP2(formats::CLFMAPUNTE& oElement, const std::vector<std::string>& aAlignments,
                const std::vector<std::string>& aFontNames, const std::vector<std::string>& aYesNo,
                formats::FORMATOHOJA& oSheet);
    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;

  private:
    formats::CLFMAPUNTE* element_ = nullptr;
};

// The editor of a fixed text of a sheet, on one line or several.
class VFTEXTOS : public ElementEditor {
  public:
    explicit VFTEXTOS(QWidget* oOwner);
    void SETUP2(formats::CLFMTEXTO& oElement, const std::vector<std::string>& aAlignments,
                const std::vector<std::string>& aFontNames, const std::vector<std::string>& aYesNo,
                formats::FORMATOHOJA& oSheet);
    void MULTILINEA();
    void PONTEXTO(const std::string& cText);
    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;
    bool multiline() const { return multiline_; }
    const std::string& fullText() const { return full_; }

  private:
    formats::CLFMTEXTO* element_ = nullptr;
    std::string full_;
    bool multiline_ = false;
};

// The editor of a variable of a sheet: a document, general or company value.
class VFVARIABLES : public ElementEditor {
  public:
    explicit VFVARIABLES(QWidget* oOwner);
    void SETUP2(formats::CLFMVARIABLE& oElement, formats::FORMATOHOJA& oSheet);
    void HABILITA(const std::string& cMode);
    void PBVARIABLES() { HABILITA("V"); }
    void PBGENERALES() { HABILITA("G"); }
    void PBEMPRESA() { HABILITA("E"); }
    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;
    const std::string& mode() const { return mode_; }

  private:
    formats::CLFMVARIABLE* element_ = nullptr;
    std::string mode_;
    std::string chosen_;
};

// The editor of a line or shape of a sheet.
class VFLINEAS : public ElementEditor {
  public:
    explicit VFLINEAS(QWidget* oOwner);
    void SETUP2(formats::CLFMLINEA& oElement);
    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;

  private:
    formats::CLFMLINEA* element_ = nullptr;
};

// The editor of a picture of a sheet: the file from the picture folder and its size.
class VFGRAFICOS : public ElementEditor {
  public:
    explicit VFGRAFICOS(QWidget* oOwner);
    void SETUP2(formats::CLFMGRAFICO& oElement, double nProportion);
    // Relists the picture folder and chooses cFile (the current choice when none is given).
    void MIRAFICHEROS(std::optional<std::string> cFile = std::nullopt);
    void BUSCAR();
    void BORRAR();
    void AJUSTAALTO();
    void AJUSTAANCHO();
    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;
    // The plain files of the picture folder, sorted by name.
    std::vector<std::string> pictureFiles() const;
    const std::string& folder() const { return folder_; }

  private:
    double pictureRatio() const;
    formats::CLFMGRAFICO* element_ = nullptr;
    double k_ = 0;
    std::string folder_;
};

// The dialogs behind the sheet's openers and its table-frame generator.
class DesignerEditors : public formats::SheetEditors {
  public:
    void VFLINEAS(formats::FORMATOHOJA& sheet, formats::CLFMLINEA& element) override;
    void VFTEXTOS(formats::FORMATOHOJA& sheet, formats::CLFMTEXTO& element) override;
    void VFAPUNTES(formats::FORMATOHOJA& sheet, formats::CLFMAPUNTE& element) override;
    void VFVARIABLES(formats::FORMATOHOJA& sheet, formats::CLFMVARIABLE& element) override;
    void VFGRAFICOS(formats::FORMATOHOJA& sheet, formats::CLFMGRAFICO& element, double k) override;
    std::optional<formats::CLGENCUADRO> VGENCUADRO(QWidget* oOwner,
                                                   formats::FORMATOHOJA& sheet) override;
};

// Installs the element editors, the frame dialog, the document-format editor and the sheet
// list the list reports open for the process (once; later calls do nothing new).
void installEditors();

// The editors' dialog resources.
gui::DialogResource apuntesResource();
gui::DialogResource textosResource();
gui::DialogResource variablesResource();
gui::DialogResource lineasResource();
gui::DialogResource graficosResource();

}  // namespace designer
