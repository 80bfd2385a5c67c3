// The program end to end on a copy of the demo installation: the executable without a company,
// and START driven in-process through its dialog.
#include "startup/widgets/start.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "common/command_line.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "platform/dbf/work_area.h"
#include "platform/dbf/write_batch.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/video.h"
#include "startup/widgets/customer_import.h"
#include "tests/fixtures/goldmine.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/installation_test.h"
#include "tests/support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;
using dbf::testing::run;

using testsupport::treeSnapshot;

class DemoInstallation : public dbf::testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        // The installation lives under a folder with a blank, as installations often do.
        root_ = dir_ / "dir with space" / "demo";
        ASSERT_EQ(testsupport::makeDemoInstallation(root_, true), "");
        fs::copy_file(testsupport::buildFolder() / "app/clientesgoldmine",
                      root_ / "bin/clientesgoldmine");
    }
    void TearDown() override {
        testsupport::resetProgramGlobals();  // the registry closes before its folder goes
        TableTest::TearDown();
    }

    // START as the program runs it, pressing the import button once the dialog shows.
    void startAndImport(const char* companyArgument) {
        setProgramArguments(companyArgument);
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = dynamic_cast<startup::VVEVUDOREVOZEZORA*>(w)) {
                    ASSERT_TRUE(dialog->importButton()->isEnabled());
                    dialog->importButton()->click();
                }
            }
        });
        startup::START(root_ / "bin");
    }

    // The command line as the program gets it: its own path first.
    void setProgramArguments(const char* companyArgument) {
        const std::string program = (root_ / "bin" / "clientesgoldmine").string();
        const char* argv[] = {program.c_str(), companyArgument};
        setCommandLine(2, argv);
    }

    std::string python(const std::string& program) {
        auto out = run("/usr/bin/python3 -c \"import dbfread; " + program + "\"");
        EXPECT_EQ(out.status, 0) << out.output;
        return out.output;
    }

    fs::path root_;
};

// Without a company to open the program touches nothing and starts no window: the suite's "0"
// ends it silently, no argument shows the usage, and anything that is not a whole company
// number is refused in Spanish; none ends as a success.
TEST_F(DemoInstallation, WithoutACompanyTheProgramEndsAtOnceTouchingNothing) {
    const auto before = treeSnapshot(root_);
    struct Case {
        const char* arguments;
        int status;
        const char* says;  // "" when it must say nothing
    };
    for (const Case& c : std::vector<Case>{{"", 2, "Uso: clientesgoldmine"},
                                           {"0", 1, ""},
                                           {"abc", 1, "no es un número de empresa"},
                                           {"'\"1\"'", 1, "no es un número de empresa"},
                                           {"4294967297", 1, "no es un número de empresa"},
                                           {"-3", 2, "opción desconocida: -3"}}) {
        auto result = run("cd '" + root_.string() + "'" +
                          " && env -u DISPLAY QT_QPA_PLATFORM=none bin/clientesgoldmine " +
                          c.arguments + " 2>&1");
        EXPECT_EQ(WEXITSTATUS(result.status), c.status) << c.arguments << ": " << result.output;
        if (*c.says == '\0')
            EXPECT_EQ(result.output, "") << c.arguments;
        else
            EXPECT_NE(result.output.find(c.says), std::string::npos)
                << c.arguments << ": " << result.output;
    }
    EXPECT_EQ(treeSnapshot(root_), before);
}

TEST_F(DemoInstallation, ImportThroughTheDialogAndAgain) {
    gui::ScriptedDialogs script;
    script.answerBox(gui::Button::Ok);
    startAndImport("1");
    ASSERT_FALSE(script.calls().empty());
    EXPECT_EQ(script.calls().back().text, "Se han importado : 15 clientes");
    EXPECT_EQ(script.calls().back().title, "Informaci\xF3n");
    EXPECT_FALSE(data::GSERVIDORES->SIABIERTO(2));
    // Qt's standard buttons and file dialog speak Spanish too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8("&S\u00ed"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), "Abrir");
    // The layout memory knows the screen it places windows on.
    ASSERT_NE(startup::GVIDEO, nullptr);
    EXPECT_GT(startup::GVIDEO->MAXCLX, 0);
    EXPECT_GT(startup::GVIDEO->MAXCLY, 0);

    const std::string company = (root_ / "QUB001").string();
    const std::string customers =
        python("t = dbfread.DBF('" + company +
               "/Clientes.dbf'); r = list(t);"
               " print(len(r)); print(r[2]['NUMERO'], r[2]['CUENTA'], r[2]['NOMBRE'], r[2]['NIF']);"
               " print(repr(r[2]['CONTACTOS'])); print(r[-1]['NUMERO'], r[-1]['CUENTA']);"
               " print(sorted(set(x['NOMBRE'] for x in r if x['NOMBRE'] in"
               " ('Mueblesa', 'Distribuciones García', 'Librería Cervantes'))))");
    EXPECT_EQ(customers,
              "17\n"
              "3 4300002 Panadería Muñoz S.L. B12345678\n"
              "'PJosé Muñoz                              \\r\\nT91 555 00 00             "
              "\\r\\nT600 11 22 33             \\r\\nF91 555 00 01             \\r\\n'\n"
              "17 4300017\n"  // the customer already there used up the code it was given
              "['Mueblesa']\n");
    const std::string accounts = python("t = dbfread.DBF('" + company +
                                        "/Cuentas.dbf'); r = list(t);"
                                        " print(len(r)); print(r[4]['CUENTA'], r[4]['TEXTO'])");
    EXPECT_EQ(accounts, "19\n4300002 Panadería Muñoz S.L.\n");
    // Read in the code page each table declares, the names are the contacts' own: every marked
    // contact once beside the demo's two customers, and in the chart beside its other accounts.
    std::set<std::string> names = {"Comercial Levante", "Mueblesa"};
    for (const fixtures::Contact& c : fixtures::demoContacts())
        if (c.ext4 == "X" || c.ext4 == "x") names.insert(rt::cp::ansiToUtf8(c.company));
    auto sorted = [&](const char* table, const char* field) {
        return python("print('\\n'.join(sorted(x['" + std::string(field) +
                      "'].rstrip() for x in dbfread.DBF('" + company + "/" + table + ".dbf'))))");
    };
    auto lines = [](const std::set<std::string>& set) {
        std::string out;
        for (const std::string& line : set)
            out += line + "\n";
        return out;
    };
    EXPECT_EQ(sorted("Clientes", "NOMBRE"), lines(names));
    names.insert({"Banco de la demo", "Ventas"});
    EXPECT_EQ(sorted("Cuentas", "TEXTO"), lines(names));
    const std::string parameters =
        python("t = dbfread.DBF('" + company +
               "/Param.dbf', encoding='cp1252');"
               " print([x['TEXTO'] for x in t if x['ETIQUETA'] == 'GOLDMINECLIENTES'][0][-22:])");
    EXPECT_EQ(parameters, "\\GoldMine\\contact1.dbf\n");

    // The same contacts again: every name is there now.
    common::resetCommonGlobals();
    script.answerBox(gui::Button::Ok);
    startAndImport("001");
    EXPECT_EQ(script.calls().back().text, "Se han importado : 0 clientes");
}

TEST_F(DemoInstallation, ACompanyWithoutItsFolderIsRefusedAndNothingIsCreated) {
    const auto before = treeSnapshot(root_);
    for (const char* company : {"7", "65537"}) {  // 65537 is company 1 in sixteen bits
        common::resetCommonGlobals();
        gui::ScriptedDialogs script;
        setProgramArguments(company);
        EXPECT_FALSE(startup::START(root_ / "bin")) << "the program must not end as a success";
        ASSERT_EQ(script.calls().size(), 1u) << company;
        EXPECT_EQ(script.calls()[0].box, gui::BoxKind::Error);
        const std::string folder =
            rt::cp::utf8ToAnsi((root_ / ("QUB" + rt::padL(company, 3, '0')) / "").string());
        EXPECT_EQ(script.calls()[0].text, "La empresa " + std::string(company) +
                                              " no existe: no se encuentra la carpeta " + folder +
                                              ".");
    }
    EXPECT_EQ(treeSnapshot(root_), before);
}

// A company folder that is a link, or holds one, leads elsewhere: the start refuses it naming
// the folder, and neither the installation nor the place the link leads to is touched.
TEST_F(DemoInstallation, ACompanyFolderThatIsOrHoldsALinkIsRefusedTouchingNothing) {
    const fs::path company = root_ / "QUB001", outside = dir_ / "outside";
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"the folder is a link",
         [&] {
             fs::rename(company, outside / "QUB001");
             fs::create_directory_symlink(outside / "QUB001", company);
         }},
        {"the folder holds a link",
         [&] {
             fs::rename(company / "Param.dbf", outside / "Param.dbf");
             fs::create_symlink(outside / "Param.dbf", company / "Param.dbf");
         }},
    };
    const fs::path pristine = dir_ / "pristine";
    fs::copy(root_, pristine, fs::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::resetProgramGlobals();
        common::resetCommonGlobals();
        fs::remove_all(root_);
        fs::remove_all(outside);
        fs::copy(pristine, root_, fs::copy_options::recursive);
        fs::create_directories(outside);
        c.plant();
        const auto installation = treeSnapshot(root_), elsewhere = treeSnapshot(outside);
        gui::ScriptedDialogs script;
        setProgramArguments("1");
        // Were the company opened, its import dialog would wait for a person.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = dynamic_cast<startup::VVEVUDOREVOZEZORA*>(w)) dialog->reject();
        });
        EXPECT_FALSE(startup::START(root_ / "bin"));
        ASSERT_EQ(script.calls().size(), 1u);
        EXPECT_EQ(script.calls()[0].box, gui::BoxKind::Error);
        EXPECT_EQ(script.calls()[0].text,
                  "La carpeta " + rt::cp::utf8ToAnsi(company.string()) +
                      " no es una carpeta propia de la instalaci\xF3n: es un enlace a otro sitio "
                      "o guarda alguno. No se ha tocado nada.");
        EXPECT_EQ(treeSnapshot(root_), installation);
        EXPECT_EQ(treeSnapshot(outside), elsewhere);
    }
}

TEST_F(DemoInstallation, ACompanyWithoutItsParametersGetsTheModelTableAfterAnError) {
    fs::remove(root_ / "QUB001" / "Param.dbf");
    gui::ScriptedDialogs script;
    setProgramArguments("1");
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<startup::VVEVUDOREVOZEZORA*>(w)) dialog->reject();
    });
    startup::START(root_ / "bin");
    ASSERT_FALSE(script.calls().empty());
    EXPECT_EQ(script.calls()[0].box, gui::BoxKind::Error);
    EXPECT_EQ(script.calls()[0].text,
              "No existe el fichero Par\xE1metros.\r\nSe crea vac\xEDo a partir del modelo.");
    EXPECT_TRUE(fs::exists(root_ / "QUB001" / "Param.dbf"));
}

// A company table the engine cannot read: the start fails (so the program does not end as a
// success) with a box in Spanish that names the file as this system does.
TEST_F(DemoInstallation, AnUnreadableTableFailsTheStartWithASpanishBox) {
    const fs::path param = root_ / "QUB001" / "Param.dbf";
    dbf::testing::writeBytes(param, dbf::testing::readBytes(param).substr(0, 40));
    gui::ScriptedDialogs script;
    setProgramArguments("1");
    EXPECT_FALSE(gui::guard(nullptr, [&] { startup::START(root_ / "bin"); }));
    ASSERT_FALSE(script.calls().empty());
    EXPECT_EQ(script.calls().back().box, gui::BoxKind::Error);
    EXPECT_EQ(script.calls().back().text, "El fichero " + rt::cp::utf8ToAnsi(param.string()) +
                                              " est\xE1 da\xF1"
                                              "ado o no es una tabla que el programa pueda leer.");
}

// A tool's batch killed, as a real process, while it rewrites the company's parameters (the
// table every program reads first, and read-only) together with its customers: the program's
// next start undoes the batch and opens the company. While another process still has the
// parameters open, nothing is undone under it and the start says in Spanish what to do; once
// that process has gone, the start opens the company.
TEST_F(DemoInstallation, AStartAfterABatchKilledOverTheParametersOpensTheCompany) {
    const fs::path company = root_ / "QUB001";
    const fs::path param = company / "Param.dbf", customers = company / "Clientes.dbf";
    // Emptied and filled again, as emptying a company does with its parameters.
    auto rewrite = [&] {
        dbf::WorkArea p, c;
        p.open(param, false, false);
        c.open(customers, false, false);
        dbf::WriteBatch batch({&p, &c});
        std::vector<std::vector<rt::Value>> rows;
        for (p.goTop(); !p.eof(); p.skip()) {
            rows.emplace_back();
            for (int f = 1; f <= p.fCount(); ++f)
                rows.back().push_back(p.fieldGet(f));
        }
        p.zap();
        for (const auto& row : rows) {
            p.append();
            for (int f = 1; f <= p.fCount(); ++f)
                p.fieldPut(f, row[size_t(f - 1)]);
        }
        // Written again as they are: the import that follows finds the same customers.
        for (c.goTop(); !c.eof(); c.skip())
            c.fieldPut("NOMBRE", c.fieldGet("NOMBRE"));
        batch.commit();
    };
    const fs::path pristine = dir_ / "pristine";
    fs::copy(root_, pristine, fs::copy_options::recursive);
    auto reset = [&] {
        testsupport::resetProgramGlobals();
        common::resetCommonGlobals();
        fs::remove_all(root_);
        fs::copy(pristine, root_, fs::copy_options::recursive);
    };
    uint64_t changes = 0;
    {
        dbf::testing::FaultyDisk counting;
        rewrite();
        changes = counting.changes();
    }
    reset();
    const std::string before = dbf::testing::tableState(param);
    reset();
    // Kills spread over the batch; the ones that leave the parameters cut are among them.
    bool sawCut = false;
    for (uint64_t n = changes / 8; n < changes; n += std::max<uint64_t>(1, changes / 8)) {
        SCOPED_TRACE("killed before change " + std::to_string(n));
        reset();
        ASSERT_TRUE(dbf::testing::runKilledBefore(n, rewrite));
        sawCut |= fs::exists(company / "Param.jnl") &&
                  dbf::testing::readBytes(param) !=
                      dbf::testing::readBytes(pristine / "QUB001" / "Param.dbf");
        gui::ScriptedDialogs script;
        script.answerBox(gui::Button::Ok);
        startAndImport("1");
        ASSERT_FALSE(script.calls().empty());
        EXPECT_EQ(script.calls().back().text, "Se han importado : 15 clientes");
        // Undone: no batch mark is left (a journal of a batch that had changed nothing may be).
        for (const auto& e : fs::directory_iterator(company))
            EXPECT_NE(e.path().extension(), ".mrk") << e.path();
        EXPECT_EQ(dbf::testing::tableState(param), before);
    }
    EXPECT_TRUE(sawCut);

    // Another process holds the parameters open as the engine's opens do (a shared lock).
    reset();
    ASSERT_TRUE(dbf::testing::runKilledBefore(changes / 2, rewrite));
    ASSERT_TRUE(fs::exists(company / "Param.jnl"));
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(param.c_str(), O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        (void)!::write(ready[1], held ? "h" : "n", 1);
        char c;
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'h');
    const auto folder = treeSnapshot(company);
    {
        gui::ScriptedDialogs script;
        setProgramArguments("1");
        EXPECT_FALSE(gui::guard(nullptr, [&] { startup::START(root_ / "bin"); }));
        ASSERT_FALSE(script.calls().empty());
        EXPECT_EQ(script.calls().back().box, gui::BoxKind::Error);
        EXPECT_EQ(script.calls().back().text,
                  "El fichero " + rt::cp::utf8ToAnsi(param.string()) +
                      " qued\xF3 a medio modificar por un programa que se interrumpi\xF3, y otro "
                      "programa lo tiene abierto. Cierre los dem\xE1s programas que usan la "
                      "empresa y vuelva a ejecutar " +
                      program_invocation_short_name +
                      ": al abrirla deshace lo que qued\xF3 a medias.");
    }
    EXPECT_EQ(treeSnapshot(company), folder);
    (void)!::write(go[1], "g", 1);
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : {go[0], go[1], ready[0], ready[1]})
        ::close(fd);
    testsupport::resetProgramGlobals();
    common::resetCommonGlobals();
    gui::ScriptedDialogs script;
    script.answerBox(gui::Button::Ok);
    startAndImport("1");
    ASSERT_FALSE(script.calls().empty());
    EXPECT_EQ(script.calls().back().text, "Se han importado : 15 clientes");
    EXPECT_EQ(dbf::testing::tableState(param), before);
}

// Every program that opens an installation (the gallery and the tools too, not only START)
// shows Qt's own texts, the file dialog's for one, in Spanish.
TEST_F(DemoInstallation, OpeningTheInstallationPutsQtsOwnTextsInSpanish) {
    gui::ScriptedDialogs script;
    ASSERT_TRUE(startup::openInstallation(os::toWindows(root_) + "\\", 1));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "&Choose"), QString("&Choose"));
}

// The print dialog as a person reads it: its double-sided printing and its page list too, which
// Qt 6 names with texts its Spanish catalogue does not hold.
TEST_F(DemoInstallation, ThePrintDialogSpeaksSpanish) {
    gui::ScriptedDialogs script;
    ASSERT_TRUE(startup::openInstallation(os::toWindows(root_) + "\\", 1));
    QPrinter printer;
    QPrintDialog dialog(&printer);
    dialog.show();
    std::set<std::string> shown;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (const auto* b = qobject_cast<QAbstractButton*>(w))
            shown.insert(b->text().toStdString());
        if (const auto* g = qobject_cast<QGroupBox*>(w)) shown.insert(g->title().toStdString());
        if (!w->toolTip().isEmpty()) shown.insert(w->toolTip().toStdString());
    }
    EXPECT_TRUE(shown.contains("Impresión a doble cara"));
    EXPECT_TRUE(shown.contains("Páginas"));
    for (const char* english :
         {"Double Sided Printing", "Off", "Long side binding", "Short side binding", "Pages"})
        EXPECT_FALSE(shown.contains(english)) << english;
    for (const std::string& text : shown)
        EXPECT_EQ(text.find("Specify"), std::string::npos) << text;
}

// The chooser's kind column, as a person reads it: a folder is a "Carpeta", not a "Folder".
TEST_F(DemoInstallation, TheFileChooserNamesFoldersInSpanish) {
    gui::ScriptedDialogs script;
    ASSERT_TRUE(startup::openInstallation(os::toWindows(root_) + "\\", 1));
    gui::FileRequest request;
    request.title = "Elija el fichero";
    request.folder = root_.string();
    const std::unique_ptr<QFileDialog> chooser = gui::makeFileDialog(nullptr, request);
    chooser->show();
    auto* view = chooser->findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    const auto* model = qobject_cast<const QFileSystemModel*>(view->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->index(QString::fromStdString((root_ / "QUB001").string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->type(folder) != QString(); }));
    const QModelIndex kind = view->model()->index(folder.row(), 2, folder.parent());
    EXPECT_EQ(kind.data().toString().toStdString(), "Carpeta");
}

}  // namespace
