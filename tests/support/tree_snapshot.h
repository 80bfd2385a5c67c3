#pragma once
// Every file of a tree with its bytes: two snapshots are equal when nothing was created,
// removed or changed under the root.
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/byte_files.h"

namespace testsupport {

// File paths relative to the root, each with its bytes.
inline std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] = readBytes(entry.path());
    return files;
}

}  // namespace testsupport
