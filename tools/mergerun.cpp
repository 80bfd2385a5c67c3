// mergerun KEYFILE                      merges as the built-in merger does for a closed job key
//                                       file (interactive keys count as cancelled); the merge
//                                       error file goes beside the key file and is printed
// mergerun --database COMPANYDIR FILE   exports the company of COMPANYDIR (a folder "QUBnnn" of
//                                       an installation) into the database FILE, no dialogs
// Exits 0 on success, 1 when the merge or export failed or the folder names no company of the
// installation, 2 on wrong use.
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
#include "platform/runtime/strings.h"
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
    // Companies are numbered 1 to 999 in three digits: no other name wraps onto one of them.
    const std::string digits =
        name.size() == 6 && rt::upper(name.substr(0, 3)) == "QUB" ? name.substr(3) : "";
    const int number =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos
            ? std::stoi(digits)
            : 0;
    if (number < 1 || number > 999) {
        std::cerr << "mergerun: " << companyDir
                  << " no es la carpeta de una empresa (QUB001 a QUB999); no se exporta nada\n";
        return 1;
    }
    // A company that is not there has been reported; nothing is written.
    if (!startup::openInstallation(os::toWindows(companyDir.parent_path()) + "\\",
                                   static_cast<uint16_t>(number), &dialogs))
        return 1;
    merge::CLACCESS exporter;
    const std::string dat = exporter.privateFile("dat");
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
