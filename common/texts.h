#pragma once
// Texts of the translation service by section, the one way the suite's code names a text it
// shows.
#include <string>
#include <string_view>

#include "common/services.h"
#include "platform/runtime/strings.h"

namespace common {

// One section of the translation files: texts::VARIOS("KEY") is the text of KEY there, and
// texts::COMUN("KEY", p1) the same with every "%1" replaced by p1 (and every "%2" by p2).
class TextSection {
  public:
    constexpr explicit TextSection(std::string_view name) : name_(name) {}
    std::string operator()(std::string_view key) const { return translator().text(name_, key); }
    std::string operator()(std::string_view key, std::string_view p1,
                           std::string_view p2 = {}) const {
        return rt::strTran(rt::strTran((*this)(key), "%1", p1), "%2", p2);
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
