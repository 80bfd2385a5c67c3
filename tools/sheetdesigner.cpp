// sheetdesigner ROOT TYPE NUMBER [--grab FILE]
// Opens the sheet designer on sheet NUMBER of document type TYPE in company 1 of the
// installation ROOT; closed with saving, the sheet is written back under the name given in the
// designer. The detail fields offered are those the sheet's columns name; the variables offered
// none. With --grab the designer is pictured into FILE (PNG) once shown and closed unsaved.
// Exits 0 when the designer ran, 1 when the sheet or the installation cannot be opened, 2 on
// wrong use.
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "designer/widgets/designer_window.h"
#include "designer/widgets/install.h"
#include "formats/document_formats.h"
#include "platform/gui/error_handler.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "startup/network.h"
#include "startup/widgets/start.h"
#include "tools/sample_sheet_owner.h"

namespace {

int usage() {
    std::cerr << "usage: sheetdesigner ROOT TYPE NUMBER [--grab FILE]\n";
    return 2;
}

// The sheet table of the company, standing on sheet `number` of `type`; nullptr when the type
// has no such sheet.
data::JTABLE* findSheet(const std::string& type, long number) {
    data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);
    formats::CLFORMATOS(type, nullptr, nullptr).PONGSITUACION(formats::kCompanySource);
    data::JTABLE& sheets = data::GSERVIDORES->N(formats::kSheetTable);
    sheets.PONORDEN(1);
    const std::string key = rt::padR(type, 2) + rt::padL(std::to_string(number), 3);
    return sheets.SEEK(key) ? &sheets : nullptr;
}

int design(const std::filesystem::path& root, const std::string& type, long number,
           const std::string& grab) {
    std::string windows = os::toWindows(root);
    if (!windows.ends_with("\\")) windows += "\\";
    designer::installWindows();
    if (!startup::openInstallation(windows, 1)) return 1;
    data::JTABLE* sheets = findSheet(type, number);
    if (!sheets) {
        std::cerr << "sheetdesigner: company 1 has no sheet " << number << " of type " << type
                  << "\n";
        return 1;
    }
    const std::string name = rt::allTrim(sheets->get("TEXTO").asString());
    const std::string text = sheets->get("DATOS").asString();
    data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);

    designer::VMODELO dialog(nullptr);
    formats::FORMATOHOJA sheet(nullptr, text, formats::sampleFields(text));
    dialog.SETUP(name, sheet, std::nullopt, true, 0);
    if (!grab.empty()) {
        QTimer::singleShot(300, &dialog, [&dialog, &grab] {
            if (!dialog.grab().save(QString::fromLocal8Bit(grab.c_str()), "PNG"))
                std::cerr << "sheetdesigner: cannot write " << grab << "\n";
            dialog.logic.SIMOVIMIENTOS = false;  // nothing to ask: the picture only looks
            dialog.done(0);
        });
    }
    dialog.exec();
    if (!grab.empty() || !dialog.logic.SIGRABAR) return 0;
    if (!(sheets = findSheet(type, number))) return 1;
    if (startup::GRED->BLOQUEAR(rt::Value(), rt::Value(int64_t{1}))) {
        sheet.GRABA(false, type, dialog.logic.CNOMBRE);
        sheets->COMMIT();
        startup::GRED->DESBLOQUEAR();
    }
    data::GSERVIDORES->CERRAR();
    return 0;
}

bool number(const std::string& text, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && value >= 1 && value <= 999;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    long sheet = 0;
    if ((args.size() != 3 && !(args.size() == 5 && args[3] == "--grab")) || args[1].empty() ||
        args[1].size() > 2 || !number(args[2], sheet))
        return usage();
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(args[0], ec);
    if (ec || !std::filesystem::is_directory(root)) {
        std::cerr << "sheetdesigner: " << args[0] << " is not an installation folder\n";
        return 2;
    }
    QApplication app(argc, argv);
    int status = 1;
    gui::guard(nullptr,
               [&] { status = design(root, args[1], sheet, args.size() == 5 ? args[4] : ""); });
    return status;
}
