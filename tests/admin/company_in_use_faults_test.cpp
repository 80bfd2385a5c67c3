// The administration and a program working on the same company, each a process of its own: a
// company a program has open is neither removed for good nor renumbered under it, a program
// finds a company being renumbered in use, and what a program wrote is in the company the list
// names afterwards; a program that ended, or was killed, keeps nothing from the administration.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "admin/companies.h"
#include "data/jtable.h"
#include "platform/dbf/file_io.h"
#include "platform/runtime/settings.h"
#include "tests/admin/companies_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/stepped_child.h"
#include "tests/support/stopped_program.h"
#include "tests/support/test_output.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

using testsupport::StopBeforeChangeTo;
using Child = testsupport::SteppedChild;

// The statuses of a program's child: it wrote, or it was told the company's table is in use.
constexpr int kWrote = 0;
constexpr int kToldInUse = 2;

// A program on company `number` as the suite's programs work: its tables open for it alone
// through the registry, a customer appended, then (after the test's step) another one.
int workOnCompany(int number, const Child::Step& step) {
    gui::ScriptedDialogs dialogs;
    dialogs.answerBox(gui::Button::No);  // asked to try the table again: no
    rt::settings().exclusive = true;
    data::setCompanyPath(fixtures::companyPath(number));
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    auto append = [](const char* name) {
        data::JTABLE& t = data::GSERVIDORES->N(2);
        t.APPEND();
        t.FIELDPUT("NOMBRE", rt::Value(name));
        t.COMMIT();
    };
    try {
        append("Antes");
    } catch (...) {
        // Asked whether to try the table again, as the suite's programs ask.
        const bool asked =
            !dialogs.calls().empty() && dialogs.calls()[0].box == gui::BoxKind::Question;
        return asked ? kToldInUse : 1;
    }
    step();
    append("Despues");
    data::GSERVIDORES->CERRAR();
    return kWrote;
}

class CompanyInUse : public testing::CompaniesTest {
  protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        fixtures::Company(1).everyTable().make();
        addCompany(1, "Uno");
        // The tool speaks through the installation's translations.
        if (const char* source = std::getenv("SUITE_SOURCE_DIR"))
            fs::copy_file(fs::path(source) / "resources/trad.trd", root_ / "bin/trad.trd");
    }

    // The customers' names of a company as an outside reader finds them.
    std::string customers(int number) {
        const auto out = dbf::testing::run(
            "/usr/bin/python3 -c \"import dbfread; print(' '.join("
            "r['NOMBRE'].rstrip() for r in dbfread.DBF('" +
            companyFile("Clientes.dbf", number).string() + "')))\" 2>&1");
        EXPECT_EQ(out.status, 0) << out.output;
        return out.output;
    }
    // The administration's work on the company list's first row, in a child stopped before
    // its first change to a file named stopAt (to any file when empty), while a program opens
    // company 1, which must find it in use; then the work goes on. Whether the work was done.
    static bool workWhileAProgramOpensCompanyOne(
        const std::string& stopAt, const std::function<bool(data::FEMPRESAS&)>& work) {
        Child administration([&](const Child::Step& step) {
            StopBeforeChangeTo stop(stopAt, step);
            auto list = openCompanyList();
            list->GOTOP();
            return work(*list) ? 0 : 3;
        });
        EXPECT_TRUE(administration.reached());
        Child program([](const Child::Step& step) { return workOnCompany(1, step); });
        if (program.reached()) program.letOn();
        EXPECT_EQ(program.end(), kToldInUse);
        administration.letOn();
        return administration.end() == 0;
    }
    // A program stopped halfway through its work on company `number` while the tool runs
    // `command`, which must be refused saying `says`; the program, to be let on.
    std::unique_ptr<Child> refusedWhileAProgramWorksOn(int number, const std::string& command,
                                                       const std::string& says) {
        auto program = std::make_unique<Child>(
            [number](const Child::Step& step) { return workOnCompany(number, step); });
        EXPECT_TRUE(program->reached());
        const auto refused = companyadmin(command);
        EXPECT_EQ(WEXITSTATUS(refused.status), 1) << command << ": " << refused.output;
        EXPECT_NE(refused.output.find(says), std::string::npos)
            << command << ": " << refused.output;
        return program;
    }
    // Lets the program end its work on company `number`, whose customers are then `names`
    // and whose tables check clean.
    void letEnd(Child& program, int number, const std::string& names) {
        program.letOn();
        EXPECT_EQ(program.end(), kWrote);
        EXPECT_EQ(customers(number), names);
        expectTablesClean(number);
    }
    // The tool's command, which must succeed.
    void expectDone(const std::string& command) {
        const auto done = companyadmin(command);
        EXPECT_EQ(WEXITSTATUS(done.status), 0) << command << ": " << done.output;
    }
    // The names in the installation's root, in order.
    std::vector<std::string> rootEntries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(root_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void expectTablesClean(int number) {
        for (const fs::directory_entry& f : fs::directory_iterator(companyDir(number)))
            if (rt::lower(f.path().extension().string()) == ".dbf") {
                EXPECT_EQ(dbf::testing::dbfcheckProblems(f.path()), "") << f.path();
            }
    }
    dbf::testing::CommandResult companyadmin(const std::string& command) {
        return dbf::testing::run((testsupport::buildFolder() / "tools/companyadmin").string() +
                                 " '" + root_.string() + "' " + command + " 2>&1");
    }
};

// A deleted company a program still has open (the program opens a company by its folder,
// listed or not) is kept by the deletion for good, which names the table in use, and the
// program's work goes on into it; once the program has ended, or was killed, the next
// deletion removes the folder: nothing it left refuses it.
TEST_F(CompanyInUse, ADeletedCompanyAProgramHasOpenIsKeptUntilTheProgramEnds) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        fs::copy(companyDir(1), companyDir(4));
        const auto program = refusedWhileAProgramWorksOn(4, "purge", "Clientes.dbf est");
        ASSERT_TRUE(fs::exists(companyFile("Clientes.dbf", 4)));
        if (killed) {
            program->kill();
            EXPECT_TRUE(fs::exists(companyFile("2.g", 4))) << "the kill leaves the table's mark";
            expectTablesClean(4);
        } else {
            letEnd(*program, 4, "Antes Despues\n");
        }
        expectDone("purge");
        EXPECT_FALSE(fs::exists(companyDir(4)));
    }
}

// A renumbering holds the company from before its copy until the old folder has gone: a
// program opening the company once it is copied is told its table is in use and writes
// nothing, where it would have written into the folder about to be removed. A program that has
// the company open refuses the renumbering, and once it has ended its customers are in the
// company under its new number; a deleted company's data the renumbering would replace is kept
// while a program has it open.
TEST_F(CompanyInUse, ARenumberingAndAProgramOnTheCompanyNeverLoseTheProgramsWork) {
    // The company copied under its new number, the list not yet changed.
    EXPECT_TRUE(workWhileAProgramOpensCompanyOne("Empresas.dbf", [](data::FEMPRESAS& list) {
        return renumberCompany(list, 1, 5) == Renumbered::Done;
    }));
    EXPECT_FALSE(fs::exists(companyDir(1)));
    EXPECT_EQ(rows(), (std::vector<Row>{{5, "Uno", "E", false}}));
    EXPECT_EQ(customers(5), "\n");

    const auto program = refusedWhileAProgramWorksOn(5, "renumber 5 6", "en uso");
    EXPECT_FALSE(fs::exists(companyDir(6)));
    program->letOn();
    EXPECT_EQ(program->end(), kWrote);
    expectDone("renumber 5 6");
    EXPECT_EQ(customers(6), "Antes Despues\n");
    expectTablesClean(6);

    // The data of a deleted company under the new number goes to the trash only once no
    // program has it open.
    fs::copy(companyDir(6), companyDir(7));
    const auto onDeleted =
        refusedWhileAProgramWorksOn(7, "renumber 6 7 --replace", "Clientes.dbf est");
    EXPECT_EQ(rows(), (std::vector<Row>{{6, "Uno", "E", false}}));
    letEnd(*onDeleted, 7, "Antes Despues Antes Despues\n");
    expectDone("renumber 6 7 --replace");
    EXPECT_EQ(customers(7), "Antes Despues\n");
}

// A new company copied from one a program has open for itself is refused, naming the table in
// use, and nothing is made; a program opening the company while it is copied is told it is in
// use, and the copy holds what the company held. Copied meanwhile, the copy took tables
// halfway through the program's writing.
TEST_F(CompanyInUse, ACompanyIsCopiedOnlyWhileNoProgramWritesIt) {
    openCompany(1);
    append(2, {{"NOMBRE", rt::Value("Cliente")}});
    data::GSERVIDORES.reset();
    data::setCompanyPath("");
    struct Case {
        const char* command;
        int32_t made;
        std::function<bool(data::FEMPRESAS&)> copy;
    };
    const std::vector<Case> cases = {
        {"copy 1 6 Copia", 6,
         [](data::FEMPRESAS& list) {
             return CREANUEVAEMPRESA(nullptr, 1, "Copia", false, false, list, std::nullopt, 6,
                                     rt::Date());
         }},
        {"test-company 1", kTestCompany,
         [](data::FEMPRESAS& list) { return makeTestCompany(nullptr, list, 1, "E"); }},
    };
    const std::vector<Row> listed = rows();
    const std::vector<std::string> entries = rootEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        {
            const auto program = refusedWhileAProgramWorksOn(1, c.command, "Clientes.dbf est");
            EXPECT_EQ(rows(), listed);
            EXPECT_EQ(rootEntries(), entries);
            program->letOn();
            EXPECT_EQ(program->end(), kWrote);
        }
        const std::string before = customers(1);
        EXPECT_TRUE(workWhileAProgramOpensCompanyOne("", c.copy));
        EXPECT_EQ(customers(1), before);
        // The test company's names are numbered placeholders: as many as the company's.
        const std::string copied = customers(c.made);
        EXPECT_EQ(std::count(copied.begin(), copied.end(), ' '),
                  std::count(before.begin(), before.end(), ' '));
        if (c.made != kTestCompany) {
            EXPECT_EQ(copied, before);
        }
        expectTablesClean(c.made);
        fs::remove_all(companyDir(c.made));
        for (const char* list : {"Comun/Empresas.dbf", "Comun/Empresas.cdx"})
            fs::remove(root_ / list);
        addRow(1, "Uno", "E");
    }
}

// A deletion for good holds the company list while it removes a deleted company's folder: an
// administration started meanwhile is refused at the list and leaves the folder being removed
// alone, where it took it for what a killed run left and removed it under the deletion, which
// then said it had kept a folder that was gone.
TEST_F(CompanyInUse, AnAdministrationStartedDuringADeletionForGoodLeavesItsFolderAlone) {
    fs::copy(companyDir(1), companyDir(4));
    const std::vector<Row> listed = rows();
    // The tool's deletion for good, stopped once the folder is out of sight, before its first
    // table is removed.
    testsupport::StoppedProgram purge(testsupport::buildFolder() / "tools/companyadmin",
                                      {root_.string(), "purge"}, "Clientes.dbf");
    ASSERT_TRUE(purge.stopped()) << purge.output();
    ASSERT_TRUE(fs::exists(root_ / ".QUB004.borrar" / "Clientes.dbf"));
    const std::vector<std::string> entries = rootEntries();
    const auto refused = companyadmin("copy 1 5 Cinco");
    EXPECT_EQ(WEXITSTATUS(refused.status), 1) << refused.output;
    EXPECT_NE(refused.output.find("Empresas.dbf"), std::string::npos) << refused.output;
    EXPECT_TRUE(fs::exists(root_ / ".QUB004.borrar" / "Clientes.dbf"));
    EXPECT_EQ(rootEntries(), entries);
    EXPECT_EQ(purge.end(), 0) << purge.output();
    EXPECT_FALSE(fs::exists(root_ / ".QUB004.borrar"));
    EXPECT_FALSE(fs::exists(companyDir(4)));
    EXPECT_FALSE(fs::exists(companyDir(5)));
    EXPECT_EQ(rows(), listed);
    expectDone("copy 1 5 Cinco");
    EXPECT_EQ(customers(5), customers(1));
}

}  // namespace
}  // namespace admin
