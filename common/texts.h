#pragma once
// Texts of the translation service by section, the one way the suite's code names a text it
// shows.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/services.h"

namespace common {

// Every "%1".."%9" of text replaced by the argument of its number, in one pass, so a mark inside
// an argument (a file name such as "a%20b.pdf") stays as written; a mark without an argument
// stays too.
std::string fillPlaceholders(std::string_view text, std::span<const std::string_view> args);
inline std::string fillPlaceholders(std::string_view text,
                                    std::initializer_list<std::string_view> args) {
    return fillPlaceholders(text, std::span(args.begin(), args.size()));
}

// One section of the translation files: texts::VARIOS("KEY") is the text of KEY there, and
// texts::COMUN("KEY", p1) the same with every "%1" replaced by p1 (and every "%2" by p2, which
// fills an absent one with nothing).
class TextSection {
  public:
    constexpr explicit TextSection(std::string_view name) : name_(name) {}
    std::string operator()(std::string_view key) const { return translator().text(name_, key); }
    std::string operator()(std::string_view key, std::string_view p1,
                           std::string_view p2 = {}) const {
        return fillPlaceholders((*this)(key), {p1, p2});
    }
    std::string operator()(std::string_view key, std::string_view p1, std::string_view p2,
                           std::string_view p3) const {
        return fillPlaceholders((*this)(key), {p1, p2, p3});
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
