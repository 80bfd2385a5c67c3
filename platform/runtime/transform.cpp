#include "platform/runtime/strings.h"

namespace rt {

std::string transform(const Value& v, std::string_view) {
    return asText(v);
}

}  // namespace rt
