#pragma once
// How the engine's messages name a tag.
#include <string>

#include "platform/dbf/index.h"

namespace dbf {

// The directory of a compound index is a tag without a name.
inline std::string tagLabel(const TagInfo& tag) {
    return tag.name.empty() ? "tag directory" : "tag " + tag.name;
}

}  // namespace dbf
