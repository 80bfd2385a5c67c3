/*
 * Keeps the pairs as two-cell rows of a runtime array and finds them with ABUSCA2, where position
 * 0 means absent. GINFO is shared by the whole process, and the registered reset replaces it with
 * an empty bag.
 */
#include "common/info_bag.h"

#include "common/arrays.h"
#include "common/services.h"
#include "platform/runtime/strings.h"

CLINFO GINFO;

namespace {

const common::ResetRegistration resetInfoBag([] { GINFO = CLINFO(); });

}  // namespace

CLINFO::CLINFO() : pairs_(rt::Value::array()) {}

void CLINFO::MAS(const std::string& cKey, const std::string& cValue) {
    size_t pos = ABUSCA2(pairs_, cKey, 1);
    // Blank values are not stored, so an empty result from VALOR means the key is absent.
    bool blank = rt::allTrim(cValue).empty();
    if (pos != 0) {
        if (blank)
            MENOS(cKey);
        else
            pairs_[pos][2] = cValue;
    } else if (!blank) {
        pairs_.add(rt::Value::array({cKey, cValue}));
    }
}

void CLINFO::MENOS(const std::string& cKey) {
    AKILL(pairs_, ABUSCA2(pairs_, cKey, 1));
}

std::string CLINFO::VALOR(const std::string& cKey) const {
    size_t pos = ABUSCA2(pairs_, cKey, 1);
    return pos != 0 ? pairs_[pos][2].asString() : std::string();
}

std::string CLINFO::POP(const std::string& cKey) {
    std::string value = VALOR(cKey);
    MENOS(cKey);
    return value;
}
