/*
 * Stores the owner's handlers under upper-cased names and trims and upper-cases the name asked
 * for, so a column may pad it or change its case.
 */
#include "windows/grid_owner.h"

#include "platform/runtime/strings.h"

namespace windows {

void GridOwner::registerMethod(std::string name, MethodHandler handler) {
    methods_[rt::upper(name)] = std::move(handler);
}

rt::Value GridOwner::callMethod(std::string_view name, const rt::Symbol& grid, int startingKey) {
    auto it = methods_.find(rt::upper(rt::allTrim(name)));
    return it == methods_.end() ? rt::Value() : it->second(grid, startingKey);
}

}  // namespace windows
