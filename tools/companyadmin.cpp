// companyadmin ROOT COMMAND ...: the company administration without a window, over the
// installation ROOT (its company list in Comun/, its company folders, its bin/ texts).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "admin/companies.h"
#include "admin/company_numbers.h"
#include "common/company_number.h"
#include "common/engine_failure.h"
#include "common/files.h"
#include "common/services.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/table_def.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/program_options.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/clll.h"
#include "tools/shipped_texts.h"

namespace texts = common::texts;

namespace {

namespace fs = std::filesystem;

const os::ProgramInfo kProgram{
    "companyadmin",
    "companyadmin RAÍZ create NÚMERO NOMBRE [--pesetas]\n"
    "companyadmin RAÍZ copy ORIGEN NÚMERO NOMBRE [--empty | --empty-partial FECHA]\n"
    "companyadmin RAÍZ empty NÚMERO [--partial FECHA]\n"
    "companyadmin RAÍZ test-company ORIGEN\n"
    "companyadmin RAÍZ recover NÚMERO NOMBRE\n"
    "companyadmin RAÍZ renumber ANTIGUO NUEVO [--replace]\n"
    "companyadmin RAÍZ purge",
    "La administración de empresas sin ventana, sobre la instalación RAÍZ:\n"
    "  create        una empresa nueva a partir de la empresa base\n"
    "  copy          una copia de la empresa ORIGEN, vaciada o no\n"
    "  empty         vacía la empresa (del todo, o lo anterior a FECHA con --partial)\n"
    "  test-company  la empresa de pruebas 950, anonimizada, a partir de ORIGEN\n"
    "  recover       vuelve a poner en la lista la carpeta de una empresa borrada\n"
    "  renumber      cambia el número de una empresa\n"
    "  purge         borra para siempre las carpetas de las empresas borradas\n"
    "Los números de empresa van del 1 al 999; las fechas se escriben DD/MM/AAAA. Los\n"
    "mensajes salen por la salida de errores; estado 0 si se hizo, 1 si se rechazó o\n"
    "falló, 2 si la orden está mal escrita.",
    {{"pesetas", "", "create: la empresa nueva lleva sus importes en pesetas"},
     {"empty", "", "copy: la copia, vaciada del todo"},
     {"empty-partial", "FECHA", "copy: la copia, vaciada de lo anterior a FECHA"},
     {"partial", "FECHA", "empty: vacía solo lo anterior a FECHA"},
     {"replace", "",
      "renumber: tira a la papelera los datos de una empresa borrada\n"
      "que tuviera el número NUEVO"}}};

int usage(std::string_view why = {}) {
    return os::usageError(kProgram, why);
}

// Texts are CP1252, as the translations hold them; the terminal reads UTF-8.
int fail(const std::string& text) {
    return os::ansiFailure(kProgram, text);
}

// A company number of the command line; refused (after its message) unless it is one.
std::optional<int32_t> number(const std::string& text) {
    const std::optional<int32_t> n = common::companyNumber(text);
    if (!n) fail(common::companyNumberRefusal(rt::cp::utf8ToAnsi(text)));
    return n;
}

// The list's row of a company, or false.
bool findRow(data::FEMPRESAS& list, int32_t n) {
    for (list.GOTOP(); !list.EOF_(); list.SKIP())
        if (list.get("NUMERO").asInt() == n) return true;
    return false;
}

std::vector<int32_t> listedNumbers(data::FEMPRESAS& list) {
    std::vector<int32_t> numbers;
    for (list.GOTOP(); !list.EOF_(); list.SKIP())
        numbers.push_back(static_cast<int32_t>(list.get("NUMERO").asInt()));
    return numbers;
}

// A new company's number and name, as the number and name dialog accepts them.
bool acceptable(data::FEMPRESAS& list, int32_t n, const std::string& name) {
    admin::CompanyNumbers numbers;
    numbers.SETUP2(list);
    const admin::CompanyNumbers::Fault fault = numbers.check(n, name);
    if (fault == admin::CompanyNumbers::Fault::None) return true;
    fail(admin::CompanyNumbers::faultText(fault));
    return false;
}

// A command read whole and checked before anything is touched: its numbers, date and name.
struct Command {
    std::string name;
    std::vector<int32_t> numbers;
    std::string text;  // the company's name, CP1252 as the tables hold it
    rt::Date date;
};

// The command of the arguments after the root; nullopt (after its message) when it is wrongly
// written (status 2) or one of its values is refused (status 1), in `status`.
std::optional<Command> readCommand(const os::ProgramArguments& args, int& status) {
    const std::vector<std::string>& a = args.positional;
    static const std::map<std::string, std::pair<size_t, std::vector<std::string>>, std::less<>>
        kForms = {{"create", {2, {"pesetas"}}},
                  {"copy", {3, {"empty", "empty-partial"}}},
                  {"empty", {1, {"partial"}}},
                  {"test-company", {1, {}}},
                  {"recover", {2, {}}},
                  {"renumber", {2, {"replace"}}},
                  {"purge", {0, {}}}};
    status = os::kExitUsage;
    if (a.size() < 2) return usage(), std::nullopt;
    const auto form = kForms.find(a[1]);
    if (form == kForms.end()) return usage("orden desconocida: " + a[1]), std::nullopt;
    const auto& [count, allowed] = form->second;
    if (a.size() != count + 2) return usage(), std::nullopt;
    for (const auto& [option, value] : args.options)
        if (std::find(allowed.begin(), allowed.end(), option) == allowed.end())
            return usage("la opción --" + option + " no es de la orden " + a[1]), std::nullopt;
    if (args.has("empty") && args.has("empty-partial"))
        return usage("--empty y --empty-partial no van juntas"), std::nullopt;

    status = os::kExitFailure;
    Command c;
    c.name = a[1];
    // Every number but the last of create, copy and recover, whose last argument is a name.
    const bool named = c.name == "create" || c.name == "copy" || c.name == "recover";
    for (size_t i = 2; i < a.size() - (named ? 1 : 0); ++i) {
        const std::optional<int32_t> n = number(a[i]);
        if (!n) return std::nullopt;
        c.numbers.push_back(*n);
    }
    if (named) {
        // Refused here rather than stored as "?" or cut by the company list.
        const data::TableDef& list = *data::findTableByClass("FEMPRESAS");
        const auto width = static_cast<size_t>(list.field("NOMBRE")->length);
        const auto text = os::fieldTextArgument(kProgram, "nombre de la empresa", a.back(), width);
        if (!text) return std::nullopt;
        c.text = *text;
    }
    for (const char* option : {"empty-partial", "partial"}) {
        if (!args.has(option)) continue;
        c.date = rt::ctod(args.value(option));
        if (c.date.isEmpty())
            return fail("\xAB" + rt::cp::utf8ToAnsi(args.value(option)) +
                        "\xBB no es una fecha: se escribe DD/MM/AAAA."),
                   std::nullopt;
    }
    status = os::kExitOk;
    return c;
}

int run(const Command& c, const os::ProgramArguments& args) {
    const auto& n = c.numbers;
    auto noCompany = [](int32_t number) {
        return fail("La empresa " + std::to_string(number) +
                    " no est\xE1 en la lista de empresas.");
    };
    // The list is held from here to the end of the command, so another administration
    // started meanwhile is refused at it: one that went on would take this run's half-made or
    // half-removed folders for what a killed run left, and remove them under it.
    auto list = admin::openCompanyList();
    // Before any number is judged taken or any folder purged: what a killed run left.
    for (const std::string& done : admin::clearInterruptedWork(listedNumbers(*list)))
        fail(done);

    if (c.name == "create") {
        if (!acceptable(*list, n[0], c.text)) return 1;
        return admin::CREANUEVAEMPRESA(nullptr, 0, c.text, false, false, *list,
                                       !args.has("pesetas"), n[0], rt::Date())
                   ? 0
                   : 1;
    }
    if (c.name == "copy") {
        const bool empty = args.has("empty") || args.has("empty-partial");
        if (!findRow(*list, n[0])) return noCompany(n[0]);
        if (!acceptable(*list, n[1], c.text)) return 1;
        return admin::CREANUEVAEMPRESA(nullptr, n[0], c.text, empty, !args.has("empty-partial"),
                                       *list, std::nullopt, n[1], c.date)
                   ? 0
                   : 1;
    }
    if (c.name == "empty") {
        if (!admin::hasCompanyData(admin::companyFolder(n[0])))
            return fail("No hay datos de empresa en " +
                        os::displayPath(admin::companyFolder(n[0])) + ".");
        return admin::VACIAEMPRESA(n[0], !args.has("partial"), c.date) ? 0 : 1;
    }
    if (c.name == "test-company") {
        if (n[0] == admin::kTestCompany)
            return fail("La empresa 950 es la propia empresa de pruebas.");
        if (!findRow(*list, n[0])) return noCompany(n[0]);
        const std::string currency = list->get("MONEDA").asString();
        return admin::makeTestCompany(nullptr, *list, n[0], currency) ? 0 : 1;
    }
    if (c.name == "recover") {
        const std::vector<int32_t> deleted = admin::unlistedCompanyFolders(listedNumbers(*list));
        if (std::find(deleted.begin(), deleted.end(), n[0]) == deleted.end()) {
            if (deleted.empty()) return fail(texts::EMPRESAS("NO_HAY_NINGUNA_EMPRESA_RECUPERABLE"));
            std::string those;
            for (const int32_t d : deleted)
                those += (those.empty() ? "" : ", ") + std::to_string(d);
            const std::string number = "La empresa " + std::to_string(n[0]);
            return fail((findRow(*list, n[0])
                             ? number + " est\xE1 en la lista de empresas: no est\xE1 borrada."
                             : number + " no es una empresa borrada.") +
                        " Se pueden recuperar: " + those + ".");
        }
        return admin::recoverCompany(nullptr, *list, n[0], c.text) ? 0 : 1;
    }
    if (c.name == "renumber") {
        const int32_t from = n[0], to = n[1];
        if (to > 949) return fail(texts::EMPRESAS("EL_NUMERO_EMPRESA_NO_PUEDE_EXCEDER_949"));
        if (findRow(*list, to))
            return fail(
                texts::EMPRESAS("NUMERO_YA_USADO", rt::rTrim(list->get("NOMBRE").asString())));
        if (!findRow(*list, from)) return noCompany(from);
        const std::string target = admin::companyFolder(to);
        if (!admin::isOwnFolder(nullptr, admin::companyFolder(from)) ||
            !admin::isOwnFolder(nullptr, target))
            return 1;
        if (admin::hasCompanyData(target)) {
            if (!args.has("replace")) return fail(texts::EMPRESAS("HAY_DATOS_EN_BORRADA"));
            if (admin::companyInUse(from))
                return fail(texts::EMPRESAS("NO_SE_HAN_PODIDO_ELIMINAR_DATOS_EMPRESA_BORRADA"));
            if (const std::string refusal = admin::trashDeletedCompanyData(target);
                !refusal.empty())
                return fail(refusal);
        }
        switch (admin::renumberCompany(*list, from, to)) {
            case admin::Renumbered::Done:
                return 0;
            case admin::Renumbered::Refused:
                return fail(texts::EMPRESAS("PRUEBE_MAS_TARDE"));
            case admin::Renumbered::CopyFailed:
                return 1;  // the copy has said why
        }
        return 1;
    }
    const admin::PurgeResult purged = admin::purgeUnlistedCompanies(listedNumbers(*list));
    for (const std::string& removed : purged.removed)
        std::cout << rt::cp::ansiToUtf8(os::displayPath(removed)) << "\n";
    for (const std::string& kept : purged.kept)
        fail(kept);
    return purged.kept.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = os::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    int status = 0;
    const std::optional<Command> command = readCommand(line.arguments, status);
    if (!command) return status;
    // The root stays the native path it is; names typed on the command line are stored as the
    // tables hold text.
    const std::string& given = line.arguments.positional[0];
    std::error_code ec;
    const fs::path root = fs::absolute(given, ec);
    if (ec || !fs::is_directory(root / "Comun"))
        return os::failure(kProgram,
                           given + " no es la carpeta de una instalación (le falta Comun).");
    GRAIZ = os::toWindows(root) + "\\";
    GCOMUN = GRAIZ + "Comun\\";
    // The installation's own words; an installation that holds none still gets the suite's, so
    // no refusal reaches the person as an empty line.
    std::unique_ptr<startup::CLLL> texts;
    std::optional<ShippedTexts> shipped;
    if (!os::listDirectory(GRAIZ + "bin\\*.trd").empty()) {
        texts = std::make_unique<startup::CLLL>(GRAIZ + "bin\\");
        common::installTranslator(texts.get());
    } else {
        shipped.emplace();
    }
    try {
        status = run(*command, line.arguments);
        common::installTranslator(nullptr);
        return status;
    } catch (const std::exception& e) {
        const std::string text = common::loggedEngineFailure(e);
        common::installTranslator(nullptr);
        return fail(text);
    }
}
