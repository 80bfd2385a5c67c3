// sheetdesigner ROOT TYPE NUMBER: the sheet designer over a sheet of company 1. The detail fields
// offered are those the sheet's columns name; the variables offered none.
#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "designer/widgets/designer_window.h"
#include "designer/widgets/install.h"
#include "formats/document_formats.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "startup/network.h"
#include "startup/widgets/start.h"
#include "tools/sample_sheet_owner.h"

namespace {

// Opens one stored sheet in a modal designer and, if the designer is closed by saving, writes it
// back. main checks the arguments before it builds the application, then runs design under
// gui::guard. design reads the sheet's name and text through findSheet, closes the table while the
// designer is up, and looks the sheet up again before saving. The designer edits the FORMATOHOJA
// object that design owns, and that object is what gets stored, under the name the dialog then
// holds.
const os::ProgramInfo kProgram{
    "sheetdesigner",
    "sheetdesigner RAÍZ TIPO NÚMERO [--grab FICHERO.png]",
    "Abre el diseñador de hojas sobre la hoja NÚMERO (1 a 999) del tipo de documento TIPO\n"
    "(dos caracteres) de la empresa 1 de la instalación RAÍZ; si se cierra grabando, la hoja\n"
    "se guarda con el nombre dado en el diseñador. Estado 0 si el diseñador se abrió, 1 si se\n"
    "rechazó el número de hoja o no se pudo abrir la hoja o la instalación, 2 si la orden\n"
    "está mal escrita.",
    {{"grab", "FICHERO.png",
      "dibuja el diseñador en FICHERO una vez abierto y lo cierra sin\n"
      "grabar"}}};

// The sheet table of the company, standing on sheet `number` of `type`; nullptr when the type
// has no such sheet.
data::JTABLE* findSheet(const std::string& type, long number) {
    data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);
    formats::CLFORMATOS(type, nullptr, nullptr).PONGSITUACION(formats::kCompanySource);
    data::JTABLE& sheets = data::GSERVIDORES->N(formats::kSheetTable);
    sheets.PONORDEN(1);
    // The key is the type filled out to two characters and the number right-aligned in three: type
    // "FA" with number 7 gives "FA", two fill characters, then "7". main takes numbers from 1 to
    // 999 only, so the number always fits its three places.
    const std::string key = rt::padR(type, 2) + rt::padL(std::to_string(number), 3);
    // The pointer refers to the table GSERVIDORES hands out, so the caller doesn't own it and must
    // not use it once DBFCIERRA has closed the table.
    return sheets.SEEK(key) ? &sheets : nullptr;
}

int design(const std::filesystem::path& root, const std::string& type, long number,
           const std::string& grab) {
    std::string windows = os::toWindows(root);
    // The separator is added only where it is missing, since a drive's root such as "C:\" already
    // ends in one.
    if (!windows.ends_with("\\")) windows += "\\";
    designer::installWindows();
    if (!startup::openInstallation(windows, 1)) return 1;
    data::JTABLE* sheets = findSheet(type, number);
    if (!sheets) {
        return os::failure(kProgram, "la empresa 1 no tiene la hoja " + std::to_string(number) +
                                         " del tipo " + type);
    }
    // Name and text are copied out here because the table is closed before the designer opens.
    const std::string name = rt::allTrim(sheets->get("TEXTO").asString());
    const std::string text = sheets->get("DATOS").asString();
    data::GSERVIDORES->DBFCIERRA(formats::kSheetTable);

    designer::VMODELO dialog(nullptr);
    formats::FORMATOHOJA sheet(nullptr, text, formats::sampleFields(text));
    dialog.SETUP(name, sheet, std::nullopt, true, 0);
    if (!grab.empty()) {
        // Set before exec(), the timer fires once the dialog's own event loop is running.
        // Capturing by reference holds because exec() keeps this function's locals alive until
        // done() ends it.
        QTimer::singleShot(300, &dialog, [&dialog, &grab] {
            if (!dialog.grab().save(QString::fromLocal8Bit(grab.c_str()), "PNG"))
                os::failure(kProgram, "no se puede escribir " + grab);
            dialog.logic.SIMOVIMIENTOS = false;  // nothing to ask: the picture only looks
            dialog.done(0);
        });
    }
    dialog.exec();
    if (!grab.empty() || !dialog.logic.SIGRABAR) return 0;
    // The earlier pointer went with the closed table, so the sheet is sought afresh; one that has
    // gone in the meantime ends the run with status 1.
    if (!(sheets = findSheet(type, number))) return 1;
    if (startup::GRED->BLOQUEAR(rt::Value(), rt::Value(int64_t{1}))) {
        sheet.GRABA(false, type, dialog.logic.CNOMBRE);
        // Committed while the lock is still held, before DESBLOQUEAR gives it up.
        sheets->COMMIT();
        startup::GRED->DESBLOQUEAR();
    }
    data::GSERVIDORES->CERRAR();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    const std::vector<std::string>& args = line.arguments.positional;
    if (args.size() != 3) return os::usageError(kProgram);
    if (args[1].empty() || args[1].size() > 2)
        return os::usageError(kProgram, "el tipo de documento tiene uno o dos caracteres");
    const std::optional<int64_t> sheet =
        os::wholeNumberArgument(kProgram, "número de hoja", args[2], 1, 999);
    if (!sheet) return os::kExitFailure;
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(args[0], ec);
    if (ec || !std::filesystem::is_directory(root))
        return os::failure(kProgram, args[0] + " no es la carpeta de una instalación");
    // Held in an optional so that reset() can end the check as soon as QApplication is built; a
    // plain local would last until main returns.
    std::optional<gui::WindowSystemCheck> check(std::in_place, kProgram);
    QApplication app(argc, argv);
    check.reset();
    // Failure is assumed until design returns: an exception leaving it skips the assignment, and 1
    // stands.
    int status = 1;
    gui::guard(nullptr, [&] {
        status = design(root, rt::cp::utf8ToAnsi(args[1]), static_cast<long>(*sheet),
                        line.arguments.value("grab"));
    });
    return status;
}
