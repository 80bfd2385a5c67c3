#include "platform/dbf/index.h"

namespace dbf {

std::unique_ptr<IndexFile> openStructuralIndex(const std::filesystem::path&, bool, bool) {
    return nullptr;
}

std::unique_ptr<IndexFile> createStructuralIndex(const std::filesystem::path&) { return nullptr; }

}  // namespace dbf
