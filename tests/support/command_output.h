#pragma once
// What a shell command writes to its standard output, for the tests that check our files with
// independent readers; "" when it cannot run.
#include <cstdio>
#include <string>

namespace testsupport {

inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

}  // namespace testsupport
