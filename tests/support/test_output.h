#pragma once
// The build folder the tests run under (where the programs they drive are built) and its
// test-output folder, where they leave screenshots and files for a person to look at.
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace testsupport {

inline std::filesystem::path buildFolder() {
    const char* build = std::getenv("SUITE_BINARY_DIR");
    return build ? std::filesystem::path(build) : std::filesystem::path(".");
}

// build/test-output/ (or its subfolder), created when missing.
inline std::filesystem::path testOutputFolder(std::string_view subfolder = {}) {
    std::filesystem::path dir = buildFolder() / "test-output";
    if (!subfolder.empty()) dir /= subfolder;
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testsupport
