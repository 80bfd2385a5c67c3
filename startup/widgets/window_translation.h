#pragma once
// Puts a window's translated texts on it: each control's caption under the control's name, its
// tooltip under "TT_" + the name, and the window's caption under "V_TITULO", all in the section
// named after the window.
#include <string>
#include <string_view>

class QWidget;

namespace startup {

// The texts a window translation reads.
class SectionSource {
  public:
    virtual ~SectionSource() = default;
    virtual bool hasSection(std::string_view section) const = 0;
    // The key's value in the section; "" when either is missing.
    virtual std::string value(std::string_view section, std::string_view key) const = 0;
};

// The window's name is its objectName (the upper-case class name the resource gave it).
void translateWindow(QWidget* window, const SectionSource& texts);

// The process's texts (start-up installs the translation service's; nullptr: none).
void setWindowTexts(const SectionSource* texts);
// Translates a window with the process's texts; windows call it from their set-up.
void W(QWidget* window);

}  // namespace startup
