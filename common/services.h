#pragma once
// Process-wide services that the common routines call but higher layers provide. Start-up
// installs the real ones; tests install fakes. Nothing here owns what it points to.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/dialog_service.h"

namespace common {

// The translation service: the text of a key in a section of the translation files.
class Translator {
  public:
    virtual ~Translator() = default;
    virtual std::string text(std::string_view section, std::string_view key) = 0;
};

// Stands in until start-up installs the real service, so every caller gets some text.
class NullTranslator : public Translator {
  public:
    std::string text(std::string_view, std::string_view key) override { return std::string(key); }
};

namespace detail {
inline NullTranslator nullTranslator;
inline Translator* installedTranslator = nullptr;
}  // namespace detail

// The installed translation service, or the null one that answers with the key itself.
inline Translator& translator() {
    return detail::installedTranslator ? *detail::installedTranslator : detail::nullTranslator;
}
// nullptr puts the null service back. The caller keeps `t` alive while it is installed.
inline void installTranslator(Translator* t) {
    detail::installedTranslator = t;
}

// The open company's parameters as far as the common routines read them.
class CompanyParameters {
  public:
    virtual ~CompanyParameters() = default;
    // Decimals of the company's amounts (2 for books kept in euros, else 0).
    virtual int DECIMALES() const = 0;
};

namespace detail {
inline CompanyParameters* installedCompany = nullptr;
}  // namespace detail

// nullptr while no company is open.
inline CompanyParameters* companyParameters() {
    return detail::installedCompany;
}
inline void installCompanyParameters(CompanyParameters* p) {
    detail::installedCompany = p;
}

// The general parameters (shared by every company) as far as the common routines read and
// write them.
class GeneralParameters {
  public:
    virtual ~GeneralParameters() = default;
    // The stored text of the key; "" when absent.
    virtual std::string VALORCOMANDO(std::string_view key) const = 0;
    // Stores or replaces the key's text in memory.
    virtual void ESCRIBIRCOMANDO(std::string_view key, std::string_view value) = 0;
    // Saves every key to the table at once; false when the table could not be written.
    virtual bool GRABAR() = 0;
};

namespace detail {
inline GeneralParameters* installedGeneral = nullptr;
}  // namespace detail

// nullptr until start-up has read the general parameters.
inline GeneralParameters* generalParameters() {
    return detail::installedGeneral;
}
inline void installGeneralParameters(GeneralParameters* p) {
    detail::installedGeneral = p;
}

// One reset point for every process-wide value of the common routines and the dialog service
// start-up installed (what a test's gui::ScriptedDialogs puts in front stays). A unit that keeps
// such values registers how to put them back (a static ResetRegistration); tests call
// resetCommonGlobals() before each case so no test leaks state into another.
using ResetHook = void (*)();
inline std::vector<ResetHook>& resetHooks() {
    static std::vector<ResetHook> hooks;
    return hooks;
}
struct ResetRegistration {
    explicit ResetRegistration(ResetHook hook) { resetHooks().push_back(hook); }
};
inline void resetCommonGlobals() {
    gui::setDialogs(nullptr);
    installTranslator(nullptr);
    installCompanyParameters(nullptr);
    installGeneralParameters(nullptr);
    for (ResetHook hook : resetHooks())
        hook();
}

}  // namespace common
