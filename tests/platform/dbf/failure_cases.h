#pragma once
// Failures the engine meets in its files, each made for real in a folder the test gives: the
// engine's tests check what each carries, the tests of the person's messages what they say of it.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/failure.h"

namespace dbf::testing {

struct FailureCase {
    const char* what;
    FailureKind kind;
    std::string file;  // the file the failure names, in the folder; "" for none
    // Lays out the files in the folder and makes the engine meet the failure.
    std::function<void(const std::filesystem::path& folder)> fail;
};

// Met by the index and header code itself, thrown as IndexError or FormatError.
const std::vector<FailureCase>& engineFailures();

// Met through a work area, which throws rt::RuntimeError: its code and the file it names.
struct WorkAreaFailureCase {
    const char* what;
    int genCode;
    std::string file;
    std::function<void(const std::filesystem::path& folder)> fail;
};
const std::vector<WorkAreaFailureCase>& workAreaFailures();

}  // namespace dbf::testing
