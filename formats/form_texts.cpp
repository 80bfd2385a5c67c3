/*
 * Fetches translated texts and fills %1 before %2, so a "%2" brought in by p1 is replaced too.
 */
#include "formats/form_texts.h"

#include "common/services.h"
#include "platform/runtime/strings.h"

namespace formats {

std::string formText(std::string_view key) {
    return common::translator().text("FORM", key);
}

std::string formText(std::string_view key, std::string_view p1, std::string_view p2) {
    return rt::strTran(rt::strTran(formText(key), "%1", p1), "%2", p2);
}

}  // namespace formats
