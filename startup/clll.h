#pragma once
// The translation service: every user-visible text of the framework by section and key, read
// from the "*.trd" files of a folder. A missing section or key gives an empty text, never an
// error. Letter accessors serve one fixed section each; TC takes the section from the caller.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/services.h"
#include "platform/runtime/value.h"
#include "startup/translation_file.h"
#include "startup/window_translation.h"

namespace startup {

// The translation service: every text the user sees, by section and key, from "*.trd" files.
class CLLL : public CLLL_BASE, public common::Translator, public SectionSource {
  public:
    // Reads every translation file of cFolder (a folder path ending in a backslash or slash)
    // in add mode and caches the most used sections.
    explicit CLLL(const std::string& cFolder);

    // Reads the folder's "*.trd" files: "trad.trd" first, then the others by name. With lAdd
    // false only existing sections and keys receive texts ("+" entries still append).
    void LEE(const std::string& cFolder, bool lAdd);
    // Caches the letter accessors' sections as they exist now; creates none.
    void _PREPARA();
    // Writes every section's text form, one after the other, replacing the file.
    void GRABAFICHERO(const std::string& cFile) const;

    // "{?1|a|b}" choices resolved to a (lFirst) or b, until none is left or one is malformed.
    static std::string _TINT(std::string_view cText, bool lFirst);

    // Section named by the caller (exact, case-sensitive).
    std::string TC(std::string_view cSection, std::string_view cKey) const;
    std::string TC1(std::string_view cSection, std::string_view cKey, std::string_view c1) const;
    std::string TC2(std::string_view cSection, std::string_view cKey, std::string_view c1,
                    std::string_view c2) const;
    std::string TC3(std::string_view cSection, std::string_view cKey, std::string_view c1,
                    std::string_view c2, std::string_view c3) const;
    std::string TCINT(std::string_view cSection, std::string_view cKey, bool lFirst) const;
    std::string TC1INT(std::string_view cSection, std::string_view cKey, std::string_view c1,
                       bool lFirst) const;

    // Letter accessors over the cached sections. The digit says how many of "%1".."%3" are
    // replaced; INT forms resolve the choices last.
    std::string E(std::string_view k) const;
    std::string E1(std::string_view k, std::string_view c1) const;
    std::string ZE(std::string_view k) const;
    std::string ZE1(std::string_view k, std::string_view c1) const;
    std::string ZEINT(std::string_view k, bool lFirst) const;
    std::string ZF(std::string_view k) const;
    std::string ZF1(std::string_view k, std::string_view c1) const;
    std::string ZF2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string G(std::string_view k) const;
    std::string B(std::string_view k) const;
    std::string ZC(std::string_view k) const;
    std::string ZC1(std::string_view k, std::string_view c1) const;
    std::string XE(std::string_view k) const;
    std::string XE1(std::string_view k, std::string_view c1) const;
    std::string XE2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string XE3(std::string_view k, std::string_view c1, std::string_view c2,
                    std::string_view c3) const;
    std::string C(std::string_view k) const;
    std::string X(std::string_view k) const;
    std::string X1(std::string_view k, std::string_view c1) const;
    std::string T(std::string_view k) const;
    std::string T1(std::string_view k, std::string_view c1) const;
    std::string T2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string V(std::string_view k) const;
    std::string V1(std::string_view k, std::string_view c1) const;
    std::string V2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string V3(std::string_view k, std::string_view c1, std::string_view c2,
                   std::string_view c3) const;
    std::string MN(std::string_view k) const;
    std::string MN1(std::string_view k, std::string_view c1) const;
    std::string A(std::string_view k) const;
    std::string A1(std::string_view k, std::string_view c1) const;
    std::string AR(std::string_view k) const;
    std::string AR1(std::string_view k, std::string_view c1) const;
    std::string AR2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string F(std::string_view k) const;
    std::string F1(std::string_view k, std::string_view c1) const;
    std::string F2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string M(std::string_view k) const;
    std::string M1(std::string_view k, std::string_view c1) const;
    std::string M2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string G1(std::string_view k, std::string_view c1) const;
    std::string G2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string IM(std::string_view k) const;
    std::string IM1(std::string_view k, std::string_view c1) const;
    std::string IM2(std::string_view k, std::string_view c1, std::string_view c2) const;

    // Accessors that find their section by name on every call, as TC does.
    std::string YF(std::string_view k) const;
    std::string YF3(std::string_view k, std::string_view c1, std::string_view c2,
                    std::string_view c3) const;
    std::string YR(std::string_view k) const;
    std::string YA(std::string_view k) const;
    std::string YA2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string YA1INT(std::string_view k, std::string_view c1, bool lFirst) const;
    std::string YB(std::string_view k) const;
    std::string YZ(std::string_view k) const;
    std::string YZ1(std::string_view k, std::string_view c1) const;
    std::string YD(std::string_view k) const;
    std::string YD1(std::string_view k, std::string_view c1) const;
    std::string YD2(std::string_view k, std::string_view c1, std::string_view c2) const;
    std::string YV(std::string_view k) const;
    std::string YV1(std::string_view k, std::string_view c1) const;

    // An accessor reached by its name (upper case, "ZF1", "TC1INT"...): arguments converted
    // to texts, the last one of an INT form to a logical; missing arguments count as empty
    // texts and a missing flag as false.
    // nullopt when no accessor has that name.
    std::optional<std::string> callByName(std::string_view name,
                                          std::span<const rt::Value> args) const;

    // SectionSource, for the window translation: whether a section of that exact name exists,
    // and a key's value in it as TC.
    bool hasSection(std::string_view section) const override;
    std::string value(std::string_view section, std::string_view key) const override;

    // common::Translator: the text of a key in a named section, as TC.
    std::string text(std::string_view section, std::string_view key) override;

  private:
    enum Cached {
        kEmpresas,
        kBancos,
        kEtiquetas,
        kForm,
        kComun,
        kEdicion,
        kCuentas,
        kExtras,
        kTesoreria,
        kVtos,
        kAlbaranes,
        kArticulos,
        kFacturas,
        kContabilidad,
        kGeneral,
        kImpresion,
        kMenus,
        kCachedCount
    };
    std::string cached(Cached section, std::string_view key) const;

    std::array<const CLLL_BLOQUE*, kCachedCount> cache_{};
};

}  // namespace startup
