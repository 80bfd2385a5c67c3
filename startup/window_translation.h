#pragma once
// Where a window translation takes its texts from, without any window: the translation service
// answers it, startup/widgets/window_translation.h puts the texts on the window.
#include <string>
#include <string_view>

namespace startup {

// The texts a window translation reads.
class SectionSource {
  public:
    virtual ~SectionSource() = default;
    virtual bool hasSection(std::string_view section) const = 0;
    // The key's value in the section; "" when either is missing.
    virtual std::string value(std::string_view section, std::string_view key) const = 0;
};

}  // namespace startup
