// companyadmin ROOT COMMAND ...: the company administration without a window, over the
// installation ROOT (its company list in Comun/, its company folders, its bin/ texts):
//   create NUMBER NAME [--pesetas]        a new company from the base company
//   copy SOURCE NUMBER NAME [--empty | --empty-partial DD/MM/YYYY]
//   empty NUMBER [--partial DD/MM/YYYY]   total emptying unless --partial
//   test-company SOURCE                   company 950, anonymised, from SOURCE
//   recover NUMBER NAME                   a deleted company's folder listed again
//   renumber OLD NEW [--replace]          --replace trashes a deleted company's data in NEW
//   purge                                 deletes for good the folders of deleted companies
// Messages go to the standard error; the exit code is 0 on success, 1 on a refusal or
// failure, 2 on a usage error.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "admin/companies.h"
#include "admin/company_numbers.h"
#include "common/engine_failure.h"
#include "common/files.h"
#include "common/services.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/clll.h"

namespace texts = common::texts;

namespace {

namespace fs = std::filesystem;

int usage() {
    std::cerr << "usage: companyadmin ROOT create NUMBER NAME [--pesetas]\n"
                 "       companyadmin ROOT copy SOURCE NUMBER NAME [--empty | --empty-partial "
                 "DATE]\n"
                 "       companyadmin ROOT empty NUMBER [--partial DATE]\n"
                 "       companyadmin ROOT test-company SOURCE\n"
                 "       companyadmin ROOT recover NUMBER NAME\n"
                 "       companyadmin ROOT renumber OLD NEW [--replace]\n"
                 "       companyadmin ROOT purge\n";
    return 2;
}

// Texts are CP1252, as the translations hold them; the terminal reads UTF-8.
int fail(const std::string& text) {
    std::cerr << "companyadmin: " << rt::cp::ansiToUtf8(text) << "\n";
    return 1;
}

std::optional<int32_t> number(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<int32_t>(std::stol(text));
}

// The list's row of a company, or false.
bool findRow(data::FEMPRESAS& list, int32_t n) {
    for (list.GOTOP(); !list.EOF_(); list.SKIP())
        if (list.get("NUMERO").asInt() == n) return true;
    return false;
}

std::vector<int32_t> listedNumbers() {
    std::vector<int32_t> numbers;
    for (const admin::ListedCompany& c : admin::listCompanies())
        numbers.push_back(c.number);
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

int run(const std::vector<std::string>& a) {
    const std::string& command = a[1];
    const size_t n = a.size();
    auto date = [](const std::string& text) { return rt::ctod(text); };
    // Before any number is judged taken or any folder purged: what a killed run left.
    for (const std::string& done : admin::clearInterruptedWork(listedNumbers()))
        fail(done);

    if (command == "create" && (n == 4 || (n == 5 && a[4] == "--pesetas"))) {
        const auto target = number(a[2]);
        if (!target) return usage();
        auto list = admin::openCompanyList();
        if (!acceptable(*list, *target, a[3])) return 1;
        return admin::CREANUEVAEMPRESA(nullptr, 0, a[3], false, false, *list, n == 4, *target,
                                       rt::Date())
                   ? 0
                   : 1;
    }
    if (command == "copy" && n >= 5 && n <= 7) {
        const auto source = number(a[2]);
        const auto target = number(a[3]);
        if (!source || !target) return usage();
        bool empty = false;
        bool total = true;
        rt::Date when;
        if (n == 6 && a[5] == "--empty") {
            empty = true;
        } else if (n == 7 && a[5] == "--empty-partial") {
            empty = true;
            total = false;
            when = date(a[6]);
        } else if (n != 5) {
            return usage();
        }
        auto list = admin::openCompanyList();
        if (!findRow(*list, *source)) return fail("no company " + a[2] + " in the list");
        if (!acceptable(*list, *target, a[4])) return 1;
        return admin::CREANUEVAEMPRESA(nullptr, *source, a[4], empty, total, *list, std::nullopt,
                                       *target, when)
                   ? 0
                   : 1;
    }
    if (command == "empty" && (n == 3 || (n == 5 && a[3] == "--partial"))) {
        const auto target = number(a[2]);
        if (!target) return usage();
        if (!admin::hasCompanyData(admin::companyFolder(*target)))
            return fail("no company data in " + admin::companyFolder(*target));
        return admin::VACIAEMPRESA(*target, n == 3, n == 5 ? date(a[4]) : rt::Date()) ? 0 : 1;
    }
    if (command == "test-company" && n == 3) {
        const auto source = number(a[2]);
        if (!source) return usage();
        if (*source == 950) return fail("company 950 is the test company itself");
        auto list = admin::openCompanyList();
        if (!findRow(*list, *source)) return fail("no company " + a[2] + " in the list");
        const std::string currency = list->get("MONEDA").asString();
        return admin::makeTestCompany(nullptr, *list, *source, currency) ? 0 : 1;
    }
    if (command == "recover" && n == 4) {
        const auto target = number(a[2]);
        if (!target) return usage();
        const std::vector<int32_t> deleted = admin::unlistedCompanyFolders(listedNumbers());
        if (std::find(deleted.begin(), deleted.end(), *target) == deleted.end())
            return fail(texts::EMPRESAS("NO_HAY_NINGUNA_EMPRESA_RECUPERABLE"));
        if (rt::allTrim(a[3]).empty()) return fail("the name is empty");
        auto list = admin::openCompanyList();
        return admin::recoverCompany(nullptr, *list, *target, a[3]) ? 0 : 1;
    }
    if (command == "renumber" && (n == 4 || (n == 5 && a[4] == "--replace"))) {
        const auto from = number(a[2]);
        const auto to = number(a[3]);
        if (!from || !to || *to == 0) return usage();
        if (*to > 949) return fail(texts::EMPRESAS("EL_NUMERO_EMPRESA_NO_PUEDE_EXCEDER_949"));
        auto list = admin::openCompanyList();
        if (findRow(*list, *to))
            return fail(
                texts::EMPRESAS("NUMERO_YA_USADO", rt::rTrim(list->get("NOMBRE").asString())));
        if (!findRow(*list, *from)) return fail("no company " + a[2] + " in the list");
        const std::string target = admin::companyFolder(*to);
        if (!admin::isOwnFolder(nullptr, admin::companyFolder(*from)) ||
            !admin::isOwnFolder(nullptr, target))
            return 1;
        if (admin::hasCompanyData(target)) {
            if (n != 5) return fail(texts::EMPRESAS("HAY_DATOS_EN_BORRADA"));
            if (admin::companyInUse(*from) ||
                !BORRADIRECTORIOWIN(target.substr(0, target.size() - 1)))
                return fail(texts::EMPRESAS("NO_SE_HAN_PODIDO_ELIMINAR_DATOS_EMPRESA_BORRADA"));
        }
        if (!admin::renumberCompany(*list, *from, *to))
            return fail(texts::EMPRESAS("PRUEBE_MAS_TARDE"));
        return 0;
    }
    if (command == "purge" && n == 2) {
        const admin::PurgeResult purged = admin::purgeUnlistedCompanies(listedNumbers());
        for (const std::string& removed : purged.removed)
            std::cout << rt::cp::ansiToUtf8(os::displayPath(removed)) << "\n";
        for (const std::string& kept : purged.kept)
            fail(kept);
        return purged.kept.empty() ? 0 : 1;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    // Names typed on the command line are stored as the tables hold text; the root stays the
    // native path it is.
    const std::vector<std::string> args = rt::cp::ansiArguments(argc, argv);
    if (args.size() < 2) return usage();
    std::error_code ec;
    const fs::path root = fs::absolute(argv[1], ec);
    if (ec || !fs::is_directory(root / "Comun")) {
        std::cerr << "companyadmin: " << argv[1] << " is not an installation folder\n";
        return 2;
    }
    GRAIZ = os::toWindows(root) + "\\";
    GCOMUN = GRAIZ + "Comun\\";
    std::unique_ptr<startup::CLLL> texts;
    if (fs::is_directory(root / "bin")) {
        texts = std::make_unique<startup::CLLL>(GRAIZ + "bin\\");
        common::installTranslator(texts.get());
    }
    try {
        const int status = run(args);
        common::installTranslator(nullptr);
        return status;
    } catch (const std::exception& e) {
        const std::string text = common::loggedEngineFailure(e);
        common::installTranslator(nullptr);
        return fail(text);
    }
}
