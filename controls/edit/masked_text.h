#pragma once
// The masked edit's engine, free of any window: the picture model (template, function letters,
// separators), the edit text with its caret and selection, typing and deletion, key routing and
// the value conversions. The RUNDELSLE widget maps window events onto it and shows its text.
//
// Positions are 1-based character positions in the template and the edit text; the caret is
// the position of the character just right of it. Selections are kept as the window reports
// them (0-based start, exclusive end).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/field_spec.h"
#include "platform/runtime/value.h"

namespace controls {

// Whether a template character is an edit position ("A", "N", "X", "9", "!", "Y", "L", "#").
bool ISEDITTEMPLCHAR(char t);

// The keyboard's Insert toggle, kept for the whole process: Insert in any masked edit flips it.
// It starts off, so edits whose OVERWRITE is 1 start in overwrite mode.
bool insertToggle();
void flipInsertToggle();
void resetInsertToggle();
// True when the Insert toggle is off.
bool ISOVERWRITEMODEENABLED();

// Keys the engine handles itself on key-down.
enum class EditKey { Left, Right, Home, End, Delete, Backspace, Escape, Other };

class MaskedText {
  public:
    MaskedText();
    virtual ~MaskedText() = default;

    // The ten function letters, in their flag order.
    static constexpr std::string_view kFunctionLetters = "BCDERXZ(!A";

    // --- picture model ---
    bool LSINDECIMALES = true;
    std::string CPLANTILLA;
    std::string CTEXTOEDICION;
    char NSEPDECIMAL;
    char NSEPMILES;
    bool CONBROWSER = false;
    bool LAYUDALANZADA = false;
    // 2 always overwrites, 1 overwrites while the Insert toggle is off, others insert.
    int OVERWRITE = 1;
    bool MODIFIED = false;
    bool VALUECHANGED = false;

    const std::string& PICTURE() const { return picture_; }
    // Recomputes the function flags and the thousands separator, then takes the template.
    void PICTURE(std::string_view picture);
    const std::string& TYPE() const { return type_; }
    void TYPE(std::string type) { type_ = std::move(type); }
    // Takes type, picture (its own or the type's default) and a starting value from the fieldSpec.
    void FIELDSPEC(std::shared_ptr<const gui::FIELDSPEC> fieldSpec);
    const std::shared_ptr<const gui::FIELDSPEC>& fieldSpec() const { return spec_; }
    bool flag(char letter) const;

    int ITEMPLLEN() const { return static_cast<int>(CPLANTILLA.size()); }
    int DECIMALPOS() const;
    bool ISEDITPOS(int n) const;
    // Defaults: the caret + 1 and the caret - 1.
    int NEXTEDITPOS(std::optional<int> n = std::nullopt) const;
    int PREVEDITPOS(std::optional<int> n = std::nullopt) const;
    // c '\0' stands for a position past the end of the edit text.
    bool MATCHESTEMPLCHAR(char c, char t, bool ignoreBlank = false) const;
    bool ISVALIDCHAR(char c, int n, bool ignoreBlank = false) const;
    // The first edit position after the last character written at an edit position: where a
    // text goes on. The blanks that fill a text field up to its length are not written text.
    int writtenEnd() const;
    void PUTCHAR(char c, int n);
    void UPDATEEDITOWNER();
    virtual void INVALIDACTION();
    std::string EMPTYVALUE() const;
    bool overwriteMode() const;

    // --- typing and deletion ---
    bool PROCESSCHAR(char c);
    // False when refused (a digit with the integer part full at the decimal point).
    bool INSERTCHAR(char c = ' ', std::optional<int> n = std::nullopt);
    void DELETECHAR(std::optional<int> n = std::nullopt);
    void DELETESELECTION(int s, int e);
    void PONNEGATIVO();
    static int FIRSTNUMBERPOSITION(std::string_view text, std::string_view templ);
    void MIRAPOSICION();

    // --- keys and clipboard ---
    // A key-down; true when taken (false: the plain edit handles it).
    bool keyDown(EditKey key);
    // A typed character; true when taken.
    bool character(char c);
    // Types the text as the clipboard gives it (CP1252).
    void pasteText(std::string_view text);
    // The selected characters, removed from the edit; nothing when the selection is empty.
    std::optional<std::string> cutSelection();
    // The easy date keys "+-dDmMaA* "; others leave the edit as it was.
    void FACILFECHA(char key);

    // --- values ---
    const rt::Value& value() const { return value_; }
    void USUALVALUE(const rt::Value& v);
    void __VALUE(const rt::Value& v);
    void TEXTVALUE(std::string_view t);
    std::string TEXTVALUE() const;
    void __UPDATE();

    // --- the window's state, which the widget keeps in step ---
    std::string windowText;
    int caret = 1;
    int selStart = 0, selEnd = 0;
    bool hasSelection() const { return selEnd > selStart; }
    void setCaret(int n);
    // Counts INVALIDACTION beeps (the widget beeps; tests read it).
    int beeps = 0;
    std::function<void()> onBeep;

  private:
    char templAt(int n) const;
    char textAt(int n) const;
    void setText(int n, char c);
    int firstDigitSlot() const;
    void caretOntoEditPos();
    bool isNumber() const { return type_ == "N"; }
    bool isDate() const { return type_ == "D"; }
    // Blanks the zero of an empty integer part starting at t ("-0" keeps its sign, moved onto
    // the zero); the position after it, 0 when t holds no such zero.
    int dropLeadingZero(int t);
    // Puts the sign back in front of the digits; false when no room is left for it.
    bool placeSign();

    std::string picture_;
    std::string type_ = "C";
    uint16_t flags_ = 0;
    std::shared_ptr<const gui::FIELDSPEC> spec_;
    rt::Value value_;
};

}  // namespace controls
