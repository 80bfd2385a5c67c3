#pragma once
// Texts of the translation service by section, the one way the suite's code names a text it
// shows.
#include <string>
#include <string_view>

#include "common/services.h"

namespace common {

// One section of the translation files: texts::VARIOS("KEY") is the text of KEY there, and
// texts::COMUN("KEY", p1) the same with every "%1" replaced by p1 (and every "%2" by p2).
class TextSection {
  public:
    constexpr explicit TextSection(std::string_view name) : name_(name) {}
    std::string operator()(std::string_view key) const { return translator().text(name_, key); }
    // One pass over the text, so a "%2" inside p1 (a file name such as "a%20b.pdf") stays as
    // written.
    std::string operator()(std::string_view key, std::string_view p1,
                           std::string_view p2 = {}) const {
        const std::string text = (*this)(key);
        std::string filled;
        filled.reserve(text.size() + p1.size() + p2.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const bool mark =
                text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2');
            if (!mark) {
                filled += text[i];
                continue;
            }
            filled += text[i + 1] == '1' ? p1 : p2;
            ++i;
        }
        return filled;
    }

  private:
    std::string_view name_;
};

// The sections the suite's own code reads.
namespace texts {
inline constexpr TextSection AVISOS{"AVISOS"}, BANDAS{"BANDAS"}, COMUN{"COMUN"},
    EMPRESAS{"EMPRESAS"}, ETIQUETAS{"ETIQUETAS"}, FECHAS{"FECHAS"}, FICHEROS{"FICHEROS"},
    FORM{"FORM"}, GENERAL{"GENERAL"}, IMPRESION{"IMPRESION"}, VARIOS{"VARIOS"},
    VREGISTROS{"VREGISTROS"};
}  // namespace texts

}  // namespace common
