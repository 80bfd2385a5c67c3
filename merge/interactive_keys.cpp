// The keys a merge model asks the user for: "[?Prompt]", "[?Prompt|N2]".
#include "merge/merger.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"

namespace merge {

// The text splits at the first bar: "Importe|N2" gives prompt "Importe", type "N" and 2 decimals.
// Without a bar the whole text is the prompt, of type "C" with nDecimales.
InteractiveKeyType BASEFUSION::INTERACTIVASTIPO(std::string_view cClave) const {
    const size_t bar = cClave.find('|');
    if (bar == std::string_view::npos) return {std::string(cClave), "C", nDecimales};
    InteractiveKeyType t{std::string(cClave.substr(0, bar)), "", nDecimales};
    const std::string suffix = rt::upper(cClave.substr(bar + 1));
    if (!suffix.empty() && suffix[0] == 'N') {
        t.type = "N";
        t.decimals = static_cast<int>(rt::val(suffix.substr(1)));
    } else {
        t.type = suffix.empty() ? "C" : suffix;
    }
    return t;
}

void BASEFUSION::INTERACTIVASLEE(std::string_view cClave) {
    const InteractiveKeyType t = INTERACTIVASTIPO(cClave);
    const std::optional<gui::KeyValueAnswer> answer =
        gui::dialogs().keyValue(owner_, t.prompt, t.type, t.decimals);
    // No answer from the dialog stores nothing and leaves result as it was.
    if (!answer) return;
    rt::Value value =
        t.type == "N" ? rt::Value(answer->number) : rt::Value(rt::rTrim(answer->text));
    answered.push_back({std::string(cClave), t.type, std::move(value), t.decimals});
    // The size just after the push is the new entry's 1-based position, so this answer is
    // published even when an earlier one has the same key.
    INTERACTIVASMIRA(cClave, answered.size());
}

// Without nPos the first entry with exactly this key, case included, wins. Position 0 or one past
// the end finds nothing, and result then keeps its old value.
bool BASEFUSION::INTERACTIVASMIRA(std::string_view cClave, std::optional<size_t> nPos) {
    const AnsweredKey* found = nullptr;
    if (nPos) {
        if (*nPos >= 1 && *nPos <= answered.size()) found = &answered[*nPos - 1];
    } else {
        for (const AnsweredKey& a : answered)
            if (a.key == cClave) {
                found = &a;
                break;
            }
    }
    if (found == nullptr) return false;
    result = KeyResult{found->type, found->value, found->decimals};
    return true;
}

}  // namespace merge
