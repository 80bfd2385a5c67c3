// pgctool: the charts of accounts of an installation, a company's conversion list, and its change
// to another chart, without a window.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/pgc.h"
#include "common/arrays.h"
#include "common/company_number.h"
#include "common/engine_failure.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/headless_dialogs.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/widgets/start.h"

namespace {

const os::ProgramInfo kProgram{
    "pgctool",
    "pgctool RAÍZ list\npgctool RAÍZ rules EMPRESA PLAN\npgctool RAÍZ convert EMPRESA PLAN",
    "Los planes de cuentas de la instalación RAÍZ:\n"
    "  list     los planes instalados y sus títulos\n"
    "  rules    la lista de conversión del plan de cuentas de la EMPRESA (1 a 999) al PLAN,\n"
    "           una línea \"antigua nueva\" por cuenta\n"
    "  convert  cambia la EMPRESA al PLAN (su parámetro de plan pasa a ser PLAN) y escribe\n"
    "           dónde queda el informe del cambio, en la carpeta temporal de la instalación\n"
    "Los mensajes salen por la salida de errores; estado 0 si se hizo, 1 si falló o se\n"
    "rechazó, 2 si la orden está mal escrita.",
    {}};

std::string utf8(const std::string& ansi) {
    return rt::cp::ansiToUtf8(ansi);
}

// The target plan's row, or nothing (reported) when it is not installed.
std::optional<admin::PlanRow> targetPlan(admin::CLPGC& pgc, std::string_view name) {
    const std::string wanted = rt::upper(rt::allTrim(name));
    for (const admin::PlanRow& p : pgc.ALEELISTA())
        if (p.name == wanted) return p;
    os::ansiFailure(kProgram, "El plan " + wanted + " no est\xE1 instalado.");
    return std::nullopt;
}

int listPlans(admin::CLPGC& pgc) {
    for (const admin::PlanRow& p : pgc.ALEELISTA())
        std::cout << p.name << "\t" << utf8(pgc.TITULO(p.name)) << "\n";
    return 0;
}

int printRules(admin::CLPGC& pgc, std::string_view target) {
    const std::optional<admin::PlanRow> plan = targetPlan(pgc, target);
    if (!plan) return 1;
    const std::string source = rt::upper(startup::GPARAMETROS->PGC);
    pgc._LEEFICHERO(plan->name, plan->path, false);
    const std::string rules = pgc.V("CONVERSION", source);
    if (rules.empty()) {
        // A company whose chart was never chosen follows none, which has a name of its own.
        const std::string from = source.empty() ? std::string(admin::kSinPlan) : source;
        return os::ansiFailure(
            kProgram,
            "El plan " + plan->name + " no tiene reglas de conversi\xF3n desde " + from + ".");
    }
    std::vector<std::string> accounts;
    data::JTABLE& chart = data::GSERVIDORES->N(3);
    for (chart.GOTOP(); !chart.EOF_(); chart.SKIP())
        accounts.push_back(rt::asText(chart.FIELDGET("CUENTA")));
    for (const auto& [oldAccount, newAccount] :
         pgc._CONVIERTECUENTAS(accounts, pgc._LISTAEQUIVALENCIAS(rules)))
        std::cout << oldAccount << " " << XCUENTA(newAccount) << "\n";
    return 0;
}

int convert(admin::CLPGC& pgc, std::string_view target) {
    const std::optional<admin::PlanRow> plan = targetPlan(pgc, target);
    if (!plan) return 1;
    const std::string source = rt::upper(startup::GPARAMETROS->PGC);
    // A tool run by itself records the new plan, as the suite's own callers do. Set before the
    // change, it is saved with the converted parameters in the change's one batch: a kill can
    // never leave the accounts converted under the old plan's name, which a rerun would
    // convert a second time.
    startup::GPARAMETROS->PGC = plan->name;
    if (!pgc.CAMBIAPLAN(nullptr, source, plan)) {
        startup::GPARAMETROS->PGC = source;
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    const std::vector<std::string>& args = line.arguments.positional;
    if (args.size() < 2) return os::usageError(kProgram);
    const std::string& command = args[1];
    if (command != "list" && command != "rules" && command != "convert")
        return os::usageError(kProgram, "orden desconocida: " + command);
    if (args.size() != (command == "list" ? 2u : 4u)) return os::usageError(kProgram);
    std::optional<int32_t> company;
    if (command != "list" && !(company = common::companyNumber(args[2])))
        return os::ansiFailure(kProgram, common::companyNumberRefusal(rt::cp::utf8ToAnsi(args[2])));
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(args[0], ec);
    // A folder without the common folder holds no plans: listing it would answer "none".
    if (ec || !std::filesystem::is_directory(root / "Comun"))
        return os::failure(kProgram,
                           args[0] + " no es la carpeta de una instalación (le falta Comun).");
    std::string windowsRoot = os::toWindows(root);
    if (!windowsRoot.ends_with("\\")) windowsRoot += "\\";
    try {
        if (command == "list") {
            GRAIZ = windowsRoot;
            admin::CLPGC pgc(false);
            return listPlans(pgc);
        }
        if (!startup::openInstallation(windowsRoot, static_cast<uint32_t>(*company),
                                       &gui::headlessDialogs()))
            return 1;
        admin::CLPGC pgc;
        const int status = command == "rules" ? printRules(pgc, rt::cp::utf8ToAnsi(args[3]))
                                              : convert(pgc, rt::cp::utf8ToAnsi(args[3]));
        data::GSERVIDORES->CERRAR();
        return status;
    } catch (const std::exception& e) {
        return os::ansiFailure(kProgram, common::loggedEngineFailure(e));
    }
}
