/*
 * Keeps one settings object, created on first use, for all callers.
 */
#include "platform/runtime/settings.h"

namespace rt {

Settings& settings() {
    static Settings s;
    return s;
}

void resetSettings() {
    settings() = Settings{};
}

}  // namespace rt
