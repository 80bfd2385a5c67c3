// pgctool ROOT list                     the installed plans and their titles
// pgctool ROOT rules COMPANY TARGET      the conversion list of the company's chart to TARGET
//                                       from the company's plan, one "old new" line each
// pgctool ROOT convert COMPANY TARGET   changes the company to TARGET (its plan parameter is
//                                       then set to TARGET); the change report is left in the
//                                       installation's temporary folder
// ROOT is an installation folder; COMPANY a company number. Messages go to the standard error.
// Exits 0 on success, 1 when the work failed, 2 on wrong use.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "admin/pgc.h"
#include "common/arrays.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/widgets/start.h"
#include "tools/headless_dialogs.h"

namespace {

tools::HeadlessDialogs headless;

int usage() {
    std::cerr << "usage: pgctool ROOT list | pgctool ROOT rules COMPANY TARGET | pgctool ROOT "
                 "convert COMPANY TARGET\n";
    return 2;
}

std::string utf8(const std::string& ansi) {
    return rt::cp::ansiToUtf8(ansi);
}

// The target plan's row, or nothing (reported) when it is not installed.
std::optional<admin::PlanRow> targetPlan(admin::CLPGC& pgc, std::string_view name) {
    const std::string wanted = rt::upper(rt::allTrim(name));
    for (const admin::PlanRow& p : pgc.ALEELISTA())
        if (p.name == wanted) return p;
    std::cerr << "pgctool: no plan " << wanted << " is installed\n";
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
        std::cerr << "pgctool: " << plan->name << " has no rules for " << source << "\n";
        return 1;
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
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() < 2) return usage();
    const std::string_view command = args[1];
    if (!(command == "list" && args.size() == 2) &&
        !((command == "rules" || command == "convert") && args.size() == 4))
        return usage();
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(std::string(args[0]), ec);
    if (ec || !std::filesystem::is_directory(root)) {
        std::cerr << "pgctool: " << args[0] << " is not an installation folder\n";
        return 2;
    }
    std::string windowsRoot = os::toWindows(root);
    if (!windowsRoot.ends_with("\\")) windowsRoot += "\\";
    try {
        if (command == "list") {
            GRAIZ = windowsRoot;
            admin::CLPGC pgc(false);
            return listPlans(pgc);
        }
        const long company = std::strtol(std::string(args[2]).c_str(), nullptr, 10);
        if (company <= 0) return usage();
        if (!startup::openInstallation(windowsRoot, static_cast<uint32_t>(company), &headless))
            return 1;
        admin::CLPGC pgc;
        const int status = command == "rules" ? printRules(pgc, args[3]) : convert(pgc, args[3]);
        data::GSERVIDORES->CERRAR();
        return status;
    } catch (const std::exception& e) {
        std::cerr << "pgctool: " << e.what() << "\n";
        return 1;
    }
}
