// mergerun KEYFILE                      merges as the built-in merger does for a closed job key
//                                       file (interactive keys count as cancelled); the merge
//                                       error file goes beside the key file and is printed
// mergerun --database COMPANYDIR FILE   exports the company of COMPANYDIR (a folder "QUBnnn" of
//                                       an installation) into the database FILE, no dialogs
// Exits 0 on success, 1 when the merge or export failed, 2 on wrong use.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/engine_failure.h"
#include "common/files.h"
#include "merge/access_export.h"
#include "merge/merger.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "startup/widgets/start.h"
#include "tools/headless_dialogs.h"

namespace {

namespace fs = std::filesystem;

int usage() {
    std::cerr << "usage: mergerun KEYFILE | mergerun --database COMPANYDIR FILE\n";
    return 2;
}

tools::HeadlessDialogs dialogs;

int mergeKeyFile(const fs::path& keyFile) {
    GTMP = os::toWindows(keyFile.parent_path()) + "\\";
    BORRAFICHERO(merge::mergeErrorFile());
    merge::CLFUSIONFICHERO file(os::toWindows(keyFile));
    merge::FUSIONARTXTRTFHTM(nullptr, file);
    std::ifstream error(os::resolve(merge::mergeErrorFile()), std::ios::binary);
    if (!error) return 0;
    std::cerr << rt::cp::ansiToUtf8(std::string(std::istreambuf_iterator<char>(error), {})) << "\n";
    return 1;
}

int exportDatabase(fs::path companyDir, const fs::path& database) {
    if (companyDir.filename().empty()) companyDir = companyDir.parent_path();
    const std::string name = companyDir.filename().string();
    const std::string digits = name.size() > 3 ? name.substr(3) : "";
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "mergerun: " << companyDir << " is not a company folder (QUBnnn)\n";
        return 2;
    }
    startup::openInstallation(os::toWindows(companyDir.parent_path()) + "\\",
                              static_cast<uint16_t>(std::stoi(digits)), &dialogs);
    merge::CLACCESS exporter;
    const std::string dat = FICHTEMPORAL("dat");
    if (!exporter.GENERADAT(nullptr, dat)) return 1;
    return exporter.CREAMDB(nullptr, os::toWindows(fs::absolute(database)), dat) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        gui::setDialogs(&dialogs);
        if (args.size() == 1 && !args[0].starts_with("--"))
            return mergeKeyFile(fs::absolute(args[0]));
        if (args.size() == 3 && args[0] == "--database")
            return exportDatabase(fs::absolute(args[1]).lexically_normal(), args[2]);
    } catch (const rt::RuntimeError& e) {
        std::cerr << "mergerun: " << rt::cp::ansiToUtf8(common::loggedEngineFailure(e)) << "\n";
        return 1;
    }
    return usage();
}
