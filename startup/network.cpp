#include "startup/network.h"

#include "common/arrays.h"
#include "common/services.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace startup {

std::unique_ptr<CLRED> GRED;

namespace {

const std::string kDot = "\xB7";

const common::ResetRegistration resetNetwork([] { GRED.reset(); });

}  // namespace

std::string CLUSUARIO::TEXTOL(bool lValue) {
    return (lValue ? "S" : "N") + kDot;
}

std::string CLUSUARIO::TEXTOC(std::string_view cValue) {
    std::string text = rt::allTrim(rt::strTran(rt::allTrim(cValue), kDot, ""));
    return rt::strTran(text, "|", "") + kDot;
}

std::string CLUSUARIO::TEXTON(int64_t nValue) {
    return std::to_string(nValue) + kDot;
}

std::string CLUSUARIO::TEXTOA(const std::vector<int64_t>& aValues) {
    std::string text;
    for (size_t i = 0; i < aValues.size(); ++i)
        text += (i ? "," : "") + std::to_string(aValues[i]);
    return text + kDot;
}

std::vector<int64_t> CLUSUARIO::LEEA(std::string_view cText) {
    std::vector<int64_t> numbers;
    for (const std::string& piece : ADIVPALABRAS(cText, ","))
        numbers.push_back(static_cast<int64_t>(rt::val(piece)));
    return numbers;
}

bool CLRED::ABRIR(const rt::Value&) {
    rt::settings().exclusive = true;
    return true;
}

void INIRED() {
    GRED = std::make_unique<CLRED>();
}

}  // namespace startup
