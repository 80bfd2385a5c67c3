// Every program of the suite, run from a terminal as a person runs it: --help and --version
// answer on the standard output in UTF-8 and end with status 0, an unknown option is refused
// with status 2, and none of them creates anything while answering; numbers too large for a
// company never wrap onto one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbf/work_area.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/platform/os/os_test_support.h"
#include "tests/support/command_output.h"
#include "tests/support/installation_test.h"
#include "tests/support/test_output.h"
#include "tests/support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;
using testsupport::buildFolder;
using testsupport::readBytes;
using testsupport::treeSnapshot;

struct Program {
    const char* name;
    const char* path;  // under the build folder
};

const Program kPrograms[] = {
    {"dbfdump", "tools/dbfdump"},
    {"dbfcheck", "tools/dbfcheck"},
    {"mkmodels", "tools/mkmodels"},
    {"mkcontrol", "tools/mkcontrol"},
    {"gridpage", "tools/gridpage"},
    {"companyadmin", "tools/companyadmin"},
    {"mkpictures", "tools/mkpictures"},
    {"pagetool", "tools/pagetool"},
    {"sheettool", "tools/sheettool"},
    {"sheetdesigner", "tools/sheetdesigner"},
    {"mergerun", "tools/mergerun"},
    {"reportrun", "tools/reportrun"},
    {"pgctool", "tools/pgctool"},
    {"gallery", "tools/gallery/gallery"},
    {"clientesgoldmine", "app/clientesgoldmine"},
    {"ZadadiRudivu", "exten/bin/ZadadiRudivu"},
    {"FirmaDigital", "exten/pdf/FirmaDigital.exe"},
};

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program in `folder` with no display and no platform chosen for Qt: a program that
// started its windows to answer would fail there.
Outcome runIn(const fs::path& folder, const fs::path& program, const std::string& arguments,
              const fs::path& captures) {
    const fs::path out = captures / "out.txt", err = captures / "err.txt";
    const std::string command =
        "cd '" + folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
        program.string() + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    Outcome o;
    const int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = readBytes(out);
    o.err = readBytes(err);
    return o;
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// A refusal or failure as a person reads it: its status, what it says (on either output), in
// UTF-8, with none of the engine's, the system's or Python's English, nor a translation key.
void expectToldInSpanish(const Outcome& o, const std::string& run, int status,
                         const std::string& says) {
    EXPECT_EQ(o.status, status) << run << ": " << o.err;
    EXPECT_NE((o.out + o.err).find(says), std::string::npos) << run << ": " << o.out << o.err;
    EXPECT_TRUE(validUtf8(o.err)) << o.err;
    for (const char* foreign : {"cannot", "No such", "MENSAJES_", "Error:", "Errno", "keys"})
        EXPECT_EQ(o.err.find(foreign), std::string::npos) << run << ": " << o.err;
}

class CommandLine : public ::testing::TestWithParam<Program> {
  protected:
    void SetUp() override {
        const fs::path base = testsupport::testOutputFolder("command_line");
        std::string tmpl = (base / (std::string(GetParam().name) + "-XXXXXX")).string();
        folder_ = ::mkdtemp(tmpl.data());
        captures_ = folder_.string() + ".out";
        fs::create_directories(captures_);
        // The program runs from a copy in the scratch folder, so that even what it writes
        // beside itself (the signing utility's control file) shows there.
        program_ = folder_ / fs::path(GetParam().path).filename();
        std::error_code ec;
        fs::create_hard_link(buildFolder() / GetParam().path, program_, ec);
        if (ec) fs::copy_file(buildFolder() / GetParam().path, program_);
        before_ = treeSnapshot(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::remove_all(captures_, ec);
    }
    Outcome run(const std::string& arguments) {
        return runIn(folder_, program_, arguments, captures_);
    }

    fs::path folder_, captures_, program_;
    std::map<std::string, std::string> before_;
};

TEST_P(CommandLine, AnswersHelpAndVersionAndRefusesWhatItDoesNotKnowCreatingNothing) {
    const std::string name = GetParam().name;
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Uso: " + name, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_TRUE(validUtf8(help.out)) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run("-h").out, help.out);

    const Outcome version = run("--version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out.rfind(name + " (Clientes GoldMine) ", 0), 0u) << version.out;

    struct Refused {
        const char* arguments;
        const char* says;
    };
    // An unknown option beside what would otherwise be a name to create or a company to open.
    for (const Refused& r : std::vector<Refused>{{"--help-me", "opción desconocida: --help-me"},
                                                 {"--bogus salida", "opción desconocida: --bogus"},
                                                 {"1 --bogus", "opción desconocida: --bogus"},
                                                 {"-q salida", "opción desconocida: -q"}}) {
        const Outcome o = run(r.arguments);
        EXPECT_EQ(o.status, 2) << r.arguments << ": " << o.err;
        EXPECT_NE(o.err.find(r.says), std::string::npos) << r.arguments << ": " << o.err;
        EXPECT_NE(o.err.find("Uso: " + name), std::string::npos) << r.arguments << ": " << o.err;
        EXPECT_TRUE(validUtf8(o.err)) << o.err;
        EXPECT_EQ(o.out, "") << r.arguments;
    }
    EXPECT_EQ(treeSnapshot(folder_), before_) << "a program created or changed a file";
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, CommandLine, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

// A scratch folder holding the demo installation with its models ("demo"), the folder the
// programs run in ("cwd") and the one their outputs are captured in ("out"); `made` is what
// laying out the installation said when it failed.
struct DemoScratch {
    DemoScratch()
        : root(folder.path() / "demo"),
          cwd(folder.path() / "cwd"),
          captures(folder.path() / "out"),
          made(testsupport::makeDemoInstallation(root, true)) {
        fs::create_directories(cwd);
        fs::create_directories(captures);
    }
    const ostest::ScratchFolder folder;
    const fs::path root, cwd, captures;
    const std::string made;
};

// Numbers from a command line are read whole and must lie in their range, companies from 1 to
// 999: a number that would wrap onto a company or a record in 32 or 64 bits, one followed by
// letters, a sign or a blank, is refused in Spanish with status 1, and neither the installation
// nor the folder the program runs in changes. Leading zeros are a person's way of writing the
// same number: "007" is company 7, as its folder QUB007 says. A file that is not there, or an
// order a table lacks, is told in Spanish too, never in the engine's English or as a
// translation key.
TEST(Refusals, AValueOrFileThatDoesNotFitIsToldInSpanishAndNothingIsWritten) {
    const DemoScratch demo;
    ASSERT_EQ(demo.made, "");
    const fs::path &root = demo.root, &cwd = demo.cwd, &captures = demo.captures;
    fs::copy_file(buildFolder() / "app/clientesgoldmine", root / "bin/clientesgoldmine");
    const std::string r = "'" + root.string() + "'";
    // Company 2, made anew, follows no chart of accounts: none was ever chosen for it.
    ASSERT_EQ(
        runIn(cwd, buildFolder() / "tools/companyadmin", r + " create 2 Nueva", captures).status,
        0);
    const auto before = treeSnapshot(root);

    struct Case {
        const char* program;
        std::string arguments;
        const char* says;  // what it writes, on either output
        int status = 1;
    };
    const char* notACompany = "no es un número de empresa";
    const std::string table = "'" + (root / "QUB001" / "Clientes.dbf").string() + "'";
    const std::string sheet = "'" + (root / "ejemplos" / "hoja.txt").string() + "'";
    const std::vector<Case> cases = {
        {"tools/companyadmin", r + " empty 4294967297", notACompany},
        {"tools/companyadmin", r + " empty 1abc", notACompany},
        {"tools/companyadmin", r + " empty 0", notACompany},
        {"tools/companyadmin", r + " empty 1000", notACompany},
        {"tools/companyadmin", r + " empty 18446744073709551617", notACompany},
        {"tools/companyadmin", r + " empty --partial 01/01/2020 4294967297", notACompany},
        {"tools/companyadmin", r + " create 4294967298 X", notACompany},
        {"tools/companyadmin", r + " copy 4294967297 2 X", notACompany},
        {"tools/companyadmin", r + " copy 1 4294967298 X", notACompany},
        {"tools/companyadmin", r + " renumber 1 4294967305", notACompany},
        {"tools/companyadmin", r + " recover 4294967298 X", notACompany},
        {"tools/companyadmin", r + " test-company 4294967297", notACompany},
        {"tools/companyadmin", r + " empty 1 --partial 32/13/2020", "no es una fecha"},
        {"tools/pgctool", r + " convert 4294967297 PGC2007", notACompany},
        {"tools/pgctool", r + " convert 1abc PGC2007", notACompany},
        {"tools/pgctool", r + " rules 4294967297 PGC2007", notACompany},
        {"tools/mergerun", "--database " + r + "/QUB4294967297 salida.db", "no es la carpeta"},
        {"tools/mergerun", "--database " + r + "/QUB000 salida.db", "no es la carpeta"},
        {"tools/mergerun", "--database " + r + "/QUB1abc salida.db", "no es la carpeta"},
        {"app/clientesgoldmine", "4294967297", notACompany},
        {"app/clientesgoldmine", "1abc", notACompany},
        // The number refused is shown as typed, in UTF-8.
        {"tools/companyadmin", r + " empty ñ", "«ñ» no es un número de empresa"},
        {"tools/companyadmin", r + " empty ' 7'", notACompany},
        {"tools/companyadmin", r + " empty +7", notACompany},
        {"tools/companyadmin", r + " empty 007", "QUB007"},  // company 7, which has no data
        {"tools/pgctool", r + " rules 07 PGC2007", "La empresa 7 no existe"},
        {"tools/pgctool", r + " rules 2 PGC2007", "conversión desde SINPLAN.\n"},
        {"tools/pgctool", "'" + captures.string() + "' list",
         "no es la carpeta de una instalación"},
        // Other counts and positions, refused alike in their own ranges.
        {"tools/gridpage", table + " --goto 4294967297", "no vale como valor de --goto"},
        {"tools/gridpage", table + " --goto 99999999999999999999999", "del 1 al 4294967295"},
        {"tools/gridpage", table + " --rows 1abc", "no vale como valor de --rows"},
        {"tools/gridpage", table + " --rows 007 --goto 02", ">     2 | 2 |", 0},
        {"tools/dbfdump", table + " --seek NUMERO 1abc", "no vale como clave de NUMERO"},
        {"tools/sheettool", "formats " + r + " 01 --default 0", "no vale como valor de --default"},
        {"tools/sheettool", "print " + r + " 01 4294967297 --records 1 --pdf salida.pdf",
         "no vale como posición"},
        {"tools/sheettool", "page " + sheet + " --records 1abc --pdf salida.pdf", "--records"},
        {"tools/sheetdesigner", r + " 01 1abc", "no vale como número de hoja"},
        {"tools/pagetool", "paginas.txt --size 4294967297x2970 --pdf salida.pdf", "ANCHOxALTO"},
        {"tools/pagetool", "paginas.txt --png salida.png --zoom 1abc", "del 5 al 400"},
        {"tools/pagetool", "paginas.txt --adjust 1abcx0 --pdf salida.pdf", "--adjust"},
        {"tools/reportrun", table + " NUMERO:1abc --png salida", "no vale como ancho de NUMERO"},
        {"tools/reportrun", table + " NUMERO --adjust 10001x0 --png salida", "del 0 al 10000"},
        // Files that are not there, and an order the table lacks.
        {"tools/dbfdump", "nada", "no se encuentra el fichero nada.dbf"},
        {"tools/dbfcheck", "nada.dbf", "no se encuentra el fichero nada.dbf", 2},
        {"tools/gridpage", "nada.dbf", "El fichero no existe"},
        {"tools/gridpage", table + " --order NADA --rows 1", "No existe el orden NADA", 0},
        {"tools/pagetool", "nada.txt --roundtrip", "no se encuentra el fichero nada.txt"},
        {"exten/bin/ZadadiRudivu", "nada.dbf", "no se encuentra el fichero nada.dbf"},
        {"tools/mkmodels", "/proc/modelos", "no se puede crear la carpeta /proc/modelos"},
        {"tools/mkpictures", "/proc", "no se puede escribir /proc/"},
    };
    for (const Case& c : cases) {
        const std::string run = std::string(c.program) + " " + c.arguments;
        const Outcome o = runIn(cwd, buildFolder() / c.program, c.arguments, captures);
        expectToldInSpanish(o, run, c.status, c.says);
        EXPECT_TRUE(fs::is_empty(cwd)) << run;
    }
    EXPECT_EQ(treeSnapshot(root), before) << "the installation changed";
}

// A table another program has open for itself, as the suite's programs open a company's
// tables: each tool that reads it says in Spanish that the table is in use, never in the
// engine's English, ends as a failure, and the installation stays as it was. Once the other
// program has ended, the tool reads it.
TEST(Refusals, ATableAnotherProgramHasOpenIsToldInUseInSpanish) {
    const DemoScratch demo;
    ASSERT_EQ(demo.made, "");
    const fs::path &scratch = demo.folder.path(), &root = demo.root, &cwd = demo.cwd,
                   &captures = demo.captures;
    const fs::path customers = root / "QUB001" / "Clientes.dbf";
    const auto before = treeSnapshot(root);

    int held[2], done[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t program = ::fork();
    if (program == 0) {
        ::close(done[1]);
        dbf::WorkArea table;
        table.open(customers, false, false);
        char c = 1;
        if (::write(held[1], &c, 1) != 1) ::_exit(1);
        while (::read(done[0], &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(held[1]);
    ::close(done[0]);
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1) << "the other program did not open the table";

    const std::string table = "'" + customers.string() + "'";
    struct Case {
        const char* program;
        std::string arguments;
        int status;
    };
    const std::vector<Case> cases = {
        {"tools/dbfcheck", table, 2},
        {"tools/dbfdump", table, 1},
        {"tools/dbfdump", table + " --tags", 1},
        {"tools/gridpage", table + " --rows 2", 1},
        {"tools/reportrun", table + " NOMBRE --png '" + (scratch / "png").string() + "'", 1},
    };
    for (const Case& c : cases) {
        const std::string run = std::string(c.program) + " " + c.arguments;
        const Outcome o = runIn(cwd, buildFolder() / c.program, c.arguments, captures);
        expectToldInSpanish(o, run, c.status, "en uso por otro usuario");
        EXPECT_EQ(o.err.find("in use"), std::string::npos) << run << ": " << o.err;
    }
    EXPECT_EQ(treeSnapshot(root), before) << "the installation changed";

    ::close(done[1]);
    ::waitpid(program, nullptr, 0);
    const Outcome checked = runIn(cwd, buildFolder() / "tools/dbfcheck", table, captures);
    EXPECT_EQ(checked.status, 0) << checked.err;
}

// What an administrator meets on the demo, tried as a new user would: a name the tables cannot
// hold (a character outside their code page, or longer than the field), a document type the
// sheets table would pad or cut, a number that names no deleted company, an order or a field
// the table lacks, a folder that is not there. Each is refused with status 1, in Spanish, on
// lines that begin with the program's own name, and nothing of the installation changes.
TEST(Administration, WhatTheTablesCannotHoldIsRefusedInSpanishAndNothingIsWritten) {
    const ostest::ScratchFolder folder;
    const fs::path& scratch = folder.path();
    const fs::path root = scratch / "demo", cwd = scratch / "cwd", captures = scratch / "out";
    ASSERT_EQ(dbf::testing::run((buildFolder() / "tests/fixtures/make_demo_installation").string() +
                                " '" + root.string() + "' --examples 2>&1")
                  .status,
              0);
    ASSERT_EQ(dbf::testing::run((buildFolder() / "tools/mkmodels").string() + " '" +
                                (root / "Modelos").string() + "' 2>&1")
                  .status,
              0);
    fs::create_directories(cwd);
    fs::create_directories(captures);
    const auto before = treeSnapshot(root);

    const std::string r = "'" + root.string() + "'";
    const std::string table = "'" + (root / "QUB001" / "Clientes.dbf").string() + "'";
    const std::string sheet = "'" + (root / "ejemplos" / "hoja.txt").string() + "'";
    const std::string company = "'" + (root / "QUB001").string() + "'";
    const std::string longName(65, 'n'), longSheet(41, 's');
    struct Case {
        const char* program;
        std::string arguments;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"tools/companyadmin", r + " create 15 '日本'",
         "companyadmin: «日本» no vale como nombre de la empresa: las tablas no pueden guardar "
         "«日», «本»."},
        {"tools/companyadmin", r + " create 15 " + longName,
         "no vale como nombre de la empresa: tiene 65 caracteres y caben 64."},
        {"tools/companyadmin", r + " create 15 '   '", "falta el nombre de la empresa."},
        {"tools/companyadmin", r + " copy 1 15 'Copia ☃'", "no pueden guardar «☃»."},
        {"tools/companyadmin", r + " recover 5 'Ω'", "no pueden guardar «Ω»."},
        {"tools/companyadmin", r + " recover 1 X",
         "companyadmin: La empresa 1 está en la lista de empresas: no está borrada. Se pueden "
         "recuperar: 5, 6."},
        {"tools/companyadmin", r + " recover 7 X",
         "La empresa 7 no es una empresa borrada. Se pueden recuperar: 5, 6."},
        {"tools/sheettool", "store " + company + " ABC Hoja " + sheet,
         "sheettool: «ABC» no vale como tipo de documento"},
        {"tools/sheettool", "store " + company + " 1 Hoja " + sheet, "«1» no vale como tipo"},
        {"tools/sheettool", "store " + company + " 0a Hoja " + sheet, "«0a» no vale como tipo"},
        {"tools/sheettool", "store " + company + " 01 '' " + sheet, "falta el nombre de la hoja."},
        {"tools/sheettool", "store " + company + " 01 " + longSheet + " " + sheet,
         "tiene 41 caracteres y caben 40."},
        {"tools/sheettool", "formats " + r + " 1", "«1» no vale como tipo"},
        {"tools/dbfdump", table + " --order NOPE", "dbfdump: la tabla no tiene la etiqueta NOPE."},
        {"tools/reportrun", table + " NOPE:10 --png salida", "la tabla no tiene el campo NOPE"},
        {"tools/mergerun", "--database " + company + " /nonexistent/x.db",
         "mergerun: no existe la carpeta /nonexistent de x.db; no se exporta nada"},
        {"tools/pgctool", r + " rules 7 PGC2007", "pgctool: La empresa 7 no existe"},
        {"app/clientesgoldmine", "1",
         "clientesgoldmine: el programa está en " + (buildFolder() / "app").string() +
             ", que no es la carpeta bin de una instalación"},
    };
    for (const Case& c : cases) {
        const std::string run = std::string(c.program) + " " + c.arguments;
        const Outcome o = runIn(cwd, buildFolder() / c.program, c.arguments, captures);
        expectToldInSpanish(o, run, 1, c.says);
        const std::string name = fs::path(c.program).filename().string();
        std::istringstream lines(o.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  ", 0) == 0) continue;  // a message's further lines are indented
            // Qt's own word on a session without a runtime folder (a test runner's), not the
            // tool's.
            if (line.rfind("QStandardPaths: ", 0) == 0) continue;
            EXPECT_EQ(line.rfind(name + ": ", 0), 0u) << run << ": " << line;
        }
        EXPECT_TRUE(fs::is_empty(cwd)) << run;
    }
    EXPECT_EQ(treeSnapshot(root), before) << "the installation changed";
}

// A demo installation of its own, and a helper that damages an index past its header.
class DemoTools : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(testsupport::makeDemoInstallation(root_, true), "");
        fs::create_directories(captures_);
    }
    // Every byte after the index's first kilobyte overwritten.
    static void damageIndex(const fs::path& cdx) {
        std::string index = readBytes(cdx);
        ASSERT_GT(index.size(), 2048u);
        std::fill(index.begin() + 1024, index.end(), '\xFF');
        testsupport::writeBytes(cdx, index);
    }
    Outcome run(const char* program, const std::string& arguments) {
        return runIn(folder_.path(), buildFolder() / program, arguments, captures_);
    }

    const ostest::ScratchFolder folder_;
    const fs::path root_ = folder_.path() / "demo", captures_ = folder_.path() / "out";
};

// A tool's words for a person are Spanish: the tags of a table and the damage of its index as
// dbfdump shows them, and the windows the gallery lists.
TEST_F(DemoTools, ListAndReportInSpanish) {
    const std::string table = "'" + (root_ / "QUB001" / "Clientes.dbf").string() + "'";
    const Outcome tags = run("tools/dbfdump", table + " --tags");
    ASSERT_EQ(tags.status, 0) << tags.err;
    EXPECT_NE(tags.out.find("NOMBRE C 64 ASCENDENTE 2 claves|NOMBRE|\n"), std::string::npos)
        << tags.out;
    EXPECT_EQ(tags.out.find("ASCENDING"), std::string::npos) << tags.out;

    damageIndex(root_ / "QUB001" / "Clientes.cdx");
    const Outcome damaged = run("tools/dbfdump", table + " --order NOMBRE");
    EXPECT_EQ(damaged.status, 1) << damaged.err;
    EXPECT_EQ(damaged.err.rfind("dbfdump: ", 0), 0u) << damaged.err;
    EXPECT_NE(damaged.err.find("Clientes.cdx: índice dañado"), std::string::npos) << damaged.err;
    for (const char* english : {"damaged", "index", "page", "tag ", "bad "})
        EXPECT_EQ(damaged.err.find(english), std::string::npos) << damaged.err;

    const Outcome list = run("tools/gallery/gallery", "--list");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("companies"), std::string::npos) << list.out;
    for (const char* english : {"The ", " the ", " of ", " with ", " and "})
        EXPECT_EQ(list.out.find(english), std::string::npos) << english << " in:\n" << list.out;
}

// Files that are not tables, handed to the tools that read tables: each says so in Spanish, on
// a line that begins with its own name, never in the engine's English.
TEST_F(DemoTools, AFileThatIsNotATableIsToldInSpanish) {
    const fs::path shortFile = folder_.path() / "corto.dbf",
                   badHeader = folder_.path() / "raro.dbf";
    testsupport::writeBytes(shortFile, "hola");
    // A header of 32 bytes that says it is 10 long.
    testsupport::writeBytes(badHeader, std::string("\x03\x7C\x0C\x12", 4) + std::string(4, '\0') +
                                           std::string("\x0A\x00\x01\x00", 4) +
                                           std::string(20, '\0'));
    const struct {
        const char* program;
        const fs::path& file;
        int status;
        const char* says;
    } cases[] = {
        {"tools/dbfdump", shortFile, 1, "el fichero es más corto que la cabecera de una tabla"},
        {"tools/dbfcheck", shortFile, 1, "el fichero es más corto que la cabecera de una tabla"},
        {"tools/dbfdump", badHeader, 1, "la cabecera es demasiado corta"},
        {"tools/dbfcheck", badHeader, 1, "la cabecera es demasiado corta"},
    };
    for (const auto& c : cases) {
        const std::string line = std::string(c.program) + " " + c.file.string();
        const Outcome o = run(c.program, "'" + c.file.string() + "'");
        expectToldInSpanish(o, line, c.status, c.says);
        EXPECT_EQ(o.err.rfind(fs::path(c.program).filename().string() + ": ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find("no es una tabla válida"), std::string::npos) << o.err;
        for (const char* english : {"not a valid", "too short", "table header", "header length"})
            EXPECT_EQ(o.err.find(english), std::string::npos) << line << ": " << o.err;
    }
}

// The chart-of-accounts change reports in an HTML page whose footer says when it was made, in
// the program's date format.
TEST_F(DemoTools, TheConversionReportIsDated) {
    const Outcome o = run("tools/pgctool", "'" + root_.string() + "' convert 1 PGC2007");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string page = readBytes(root_ / "tmp" / "T0_1.htm");
    const std::time_t now = std::time(nullptr);
    char today[16];
    std::strftime(today, sizeof today, "%d/%m/%y", std::localtime(&now));
    EXPECT_NE(page.find(std::string("Actualizado el ") + today + "</p>"), std::string::npos)
        << page.substr(page.size() > 300 ? page.size() - 300 : 0);
}

// The test company is made from a hidden copy of its source: a damage found there is the
// source's own, and the person is told the company's file, not the copy's.
TEST_F(DemoTools, TheTestCompanyBlamesTheCompanysOwnDamagedFile) {
    const fs::path cdx = root_ / "QUB001" / "Clientes.cdx";
    damageIndex(cdx);
    const Outcome o = run("tools/companyadmin", "'" + root_.string() + "' test-company 1");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find(cdx.string()), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("/.QUB"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(root_ / "QUB950"));
}

// An installation whose bin holds no translation file still has its refusals told in the
// suite's words: they came out as empty lines, the translation of every key being missing.
TEST_F(DemoTools, CompanyAdministrationSpeaksWhereTheInstallationHoldsNoTexts) {
    fs::remove(root_ / "bin" / "trad.trd");
    const Outcome o = run("tools/companyadmin", "'" + root_.string() + "' renumber 1 950");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("El número de la empresa no puede pasar de 949."), std::string::npos)
        << o.err;
}

// The control file's name is the file's own less its last three characters, then "con": a
// file whose name ends in "con" would be overwritten by its own control text, so it is refused
// and stays as it was.
TEST(MkControl, NeverWritesOverTheFileItGuards) {
    const ostest::ScratchFolder folder;
    const fs::path& scratch = folder.path();
    const fs::path tool = buildFolder() / "tools/mkcontrol";
    const fs::path here = scratch / "scripts", captures = scratch / "out";
    fs::create_directories(captures);
    fs::create_directories(here);
    ostest::ScratchFolder::writeTo(here / "falcon", "print('hola')\n");
    const Outcome refused = runIn(here, tool, "falcon", captures);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("falcon no puede tener fichero de control"), std::string::npos)
        << refused.err;
    EXPECT_EQ(readBytes(here / "falcon"), "print('hola')\n");
}

// A PDF printed onto a disk that fills up part way: the program ends as a failure and the PDF
// that was there stays as it was, with nothing left beside it.
TEST(PdfOutput, AFullDiskLeavesTheOldPdfAndEndsAsAFailure) {
    const ostest::ScratchFolder folder;
    const fs::path& scratch = folder.path();
    const fs::path root = scratch / "demo", disk = scratch / "disco", captures = scratch / "out";
    ASSERT_EQ(
        std::system(("'" + (buildFolder() / "tests/fixtures/make_demo_installation").string() +
                     "' '" + root.string() + "' --examples >/dev/null")
                        .c_str()),
        0);
    fs::create_directories(captures);
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const char* name : {"sampler.txt", "logo.bmp", "foto.png"})
        fs::copy_file(fs::path(source) / "tests/fixtures/pages" / name, root / "ejemplos" / name);
    const std::string pages = "'" + (root / "ejemplos" / "sampler.txt").string() + "'";
    const std::string sheet = "'" + (root / "ejemplos" / "hoja.txt").string() + "'";
    const std::string old = "%PDF-1.4 el de ayer";
    const struct {
        const char* program;
        std::string arguments;
    } cases[] = {
        {"tools/pagetool", pages + " --pdf salida.pdf"},
        {"tools/sheettool", "page " + sheet + " --records 300 --pdf salida.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        fs::remove_all(disk);
        fs::create_directories(disk);
        ostest::ScratchFolder::writeTo(disk / "salida.pdf", old);
        const fs::path after = scratch / "despues";
        fs::remove_all(after);
        if (!dbf::testing::runOnSmallDisk(disk, 8 * 1024, after, [&] {
                const Outcome o = runIn(disk, buildFolder() / c.program, c.arguments, captures);
                ostest::ScratchFolder::writeTo(captures / "estado", std::to_string(o.status));
            }))
            GTEST_SKIP() << "this machine cannot mount a small file system";
        EXPECT_EQ(readBytes(captures / "estado"), "1") << readBytes(captures / "err.txt");
        EXPECT_EQ(readBytes(after / "salida.pdf"), old);
        EXPECT_EQ(ostest::namesIn(after), std::vector<std::string>{"salida.pdf"});
    }
}

// Folders and files named as people name them, with blanks, "ñ" and "€": each program finds
// them, writes where it was told, speaks UTF-8 and ends with status 0. The database export's
// script names the database it builds: a name in the suite's code page stopped Python there.
TEST(Paths, NamesWithBlanksAndAccentsAreFoundAndWrittenAsGiven) {
    const ostest::ScratchFolder folder;
    const fs::path& scratch = folder.path();
    const fs::path root = scratch / "demo ñ €", out = scratch / "salida ñ €";
    auto quoted = [](const fs::path& p) { return "'" + p.string() + "'"; };
    // The demo as its own command lays it out: the generator, the export's template and its
    // control file are there.
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(std::system(("bash " + quoted(fs::path(source) / "scripts/lay-out-demo") + " " +
                           quoted(buildFolder()) + " " + quoted(root) + " >/dev/null")
                              .c_str()),
              0);
    fs::create_directories(out);
    const std::string table = quoted(root / "QUB001" / "Clientes.dbf");

    struct Case {
        const char* program;
        std::string arguments;
        fs::path writes;  // empty when it only reads
    };
    const std::vector<Case> cases = {
        {"tools/dbfcheck", table, {}},
        {"tools/dbfdump", table + " --tags", {}},
        {"tools/gridpage", table + " --rows 1", {}},
        {"tools/mkmodels", quoted(out / "modelos ñ €"), out / "modelos ñ €" / "Clientes.dbf"},
        {"tools/mergerun",
         "--database " + quoted(root / "QUB001") + " " + quoted(out / "empresa ñ €.db"),
         out / "empresa ñ €.db"},
    };
    for (const Case& c : cases) {
        const Outcome o = runIn(out, buildFolder() / c.program, c.arguments, scratch);
        EXPECT_EQ(o.status, 0) << c.program << " " << c.arguments << ": " << o.err;
        EXPECT_TRUE(validUtf8(o.out) && validUtf8(o.err)) << o.out << o.err;
        if (!c.writes.empty()) {
            EXPECT_TRUE(fs::exists(c.writes)) << c.program;
        }
    }
    // The database holds the company, as an outside reader finds it.
    EXPECT_EQ(testsupport::commandOutput("sqlite3 -batch " + quoted(out / "empresa ñ €.db") +
                                         " 'SELECT COUNT(*) FROM Clientes'"),
              "2\n");
}

// The database export under installation folders named as a hostile or careless world names
// them: a double quote, a line end, a name of 250 characters. The export's script takes the
// paths as they are and the database holds the company, as an outside reader finds it.
TEST(Paths, TheDatabaseExportTakesAnyFolderNameTheSystemAllows) {
    const ostest::ScratchFolder folder;
    const fs::path& scratch = folder.path();
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    auto quoted = [](const fs::path& p) {
        std::string q = "'";
        for (const char c : p.string())
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    for (const std::string& name : {std::string("demo \"entre comillas\""),
                                    std::string("demo\ncon salto"), std::string(250, 'd')}) {
        SCOPED_TRACE(name);
        const fs::path root = scratch / name / "suite", out = scratch / "salida";
        fs::create_directories(out);
        ASSERT_EQ(std::system(("bash " + quoted(fs::path(source) / "scripts/lay-out-demo") + " " +
                               quoted(buildFolder()) + " " + quoted(root) + " >/dev/null")
                                  .c_str()),
                  0);
        const Outcome o = runIn(
            out, buildFolder() / "tools/mergerun",
            "--database " + quoted(root / "QUB001") + " " + quoted(out / "empresa.db"), scratch);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(testsupport::commandOutput("sqlite3 -batch " + quoted(out / "empresa.db") +
                                             " 'SELECT COUNT(*) FROM Clientes'"),
                  "2\n");
        fs::remove_all(out);
        fs::remove_all(scratch / name);
    }
}

// The programs that open windows, started where there is no display (as over ssh without X):
// they say so in Spanish and end as a failed run, not with Qt's English lines and an abort.
TEST(Display, WithoutOneTheWindowProgramsSayItInSpanishAndEndAsAFailedRun) {
    const ostest::ScratchFolder folder;
    const fs::path& scratch = folder.path();
    const fs::path root = scratch / "demo";
    ASSERT_EQ(testsupport::makeDemoInstallation(root, true), "");
    fs::copy_file(buildFolder() / "app/clientesgoldmine", root / "bin/clientesgoldmine");
    const auto before = treeSnapshot(root);
    const std::string r = "'" + root.string() + "'";
    const std::vector<std::pair<fs::path, std::string>> programs = {
        {root / "bin/clientesgoldmine", "1"},
        {buildFolder() / "tools/gallery/gallery", r + " grid"},
        {buildFolder() / "tools/sheetdesigner", r + " 01 1"},
    };
    for (const auto& [program, arguments] : programs) {
        const Outcome o = runIn(root / "bin", program, arguments, scratch);
        EXPECT_EQ(o.status, 1) << program << ": " << o.err;
        EXPECT_NE(o.err.find("no se puede abrir ninguna ventana"), std::string::npos) << o.err;
        EXPECT_TRUE(validUtf8(o.err)) << o.err;
        for (const char* foreign : {"qt.qpa", "This application", "Aborted"})
            EXPECT_EQ(o.err.find(foreign), std::string::npos) << program << ": " << o.err;
    }
    EXPECT_EQ(treeSnapshot(root), before) << "the installation changed";
}

// A company folder that is a link is refused by name as the installation opens. The gallery,
// grabbing a window of that company, ends as a failed run with the refusal, and does not go on
// to the tables it never opened.
TEST(Gallery, OverACompanyFolderThatIsALinkItEndsWithTheRefusal) {
    const ostest::ScratchFolder folder;
    const fs::path root = folder.path() / "demo", elsewhere = folder.path() / "otro";
    ASSERT_EQ(testsupport::makeDemoInstallation(root, true), "");
    fs::rename(root / "QUB001", elsewhere);
    fs::create_directory_symlink(elsewhere, root / "QUB001");
    const fs::path picture = folder.path() / "grid.png";
    const Outcome o =
        runIn(root / "bin", "/usr/bin/env",
              "QT_QPA_PLATFORM=offscreen '" + (buildFolder() / "tools/gallery/gallery").string() +
                  "' '" + root.string() + "' grid --grab '" + picture.string() + "'",
              folder.path());
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("no es una carpeta propia de la instalación"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(picture));
}

}  // namespace
