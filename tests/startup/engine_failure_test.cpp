// Failures of the table engine as a person reads them: in Spanish, naming the file in this
// system's form, the engine's English detail kept for the developer in the error log.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/engine_failure.h"
#include "common/files.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/work_area.h"
#include "platform/dbf/write_batch.h"
#include "platform/gui/error_handler.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings.h"
#include "startup/clll.h"
#include "tests/fixtures/goldmine.h"
#include "tests/platform/dbf/failure_cases.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/startup/company_fixture.h"
#include "tests/support/file_permissions.h"

namespace startup {
namespace {

namespace fs = std::filesystem;

class EngineFailures : public testing::CompanyTest {
  protected:
    void SetUp() override {
        CompanyTest::SetUp();
        texts_ = std::make_unique<CLLL>(
            os::toWindows(fs::path(std::getenv("SUITE_SOURCE_DIR")) / "resources") + "\\");
        common::installTranslator(texts_.get());
        gui::setErrorWording(common::engineFailureText);
        rt::settings().errorLog = true;
        gui::setErrorLogPath(root_ / "error.log");
    }
    std::string log() const { return dbf::testing::readBytes(root_ / "error.log"); }
    std::string shown(const fs::path& p) const { return rt::cp::utf8ToAnsi(p.string()); }

    std::unique_ptr<CLLL> texts_;
};

// A table with one tag in its structural index and one record.
fs::path indexedTable(const fs::path& path) {
    dbf::WorkArea::create(path, {{"NOMBRE", 'C', 20, 0}});
    dbf::WorkArea w;
    w.open(path, false);
    w.append();
    w.fieldPut("NOMBRE", rt::Value("Mueblesa"));
    w.createOrder("NOMBRE", "NOMBRE");
    w.close();
    return path;
}

// A copy of the table beside it, "Medias.dbf", with the journal of a batch cut short after it
// appended a record: the next open must undo it.
fs::path halfDone(const fs::path& table) {
    const fs::path half = table.parent_path() / "Medias.dbf";
    std::error_code ec;
    fs::remove(dbf::journalPath(half), ec);
    for (const char* ext : {".dbf", ".cdx"})
        fs::copy_file(fs::path(table).replace_extension(ext), fs::path(half).replace_extension(ext),
                      fs::copy_options::overwrite_existing);
    const fs::path copy = table.parent_path() / "journal.copy";
    {
        dbf::WorkArea w;
        w.open(half, false);
        dbf::WriteBatch batch({&w});
        w.append();
        w.commit();
        fs::copy_file(dbf::journalPath(half), copy, fs::copy_options::overwrite_existing);
    }
    fs::copy_file(copy, dbf::journalPath(half));
    fs::remove(copy);
    return half;
}

// A folder and its files only readable for the scope: what a person without the right to change
// them finds.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.is_regular_file())
                set(e.path(), fs::perms::owner_write, fs::perm_options::remove);
        set(folder_, fs::perms::owner_write, fs::perm_options::remove);
    }
    ~ReadOnlyFolder() {
        set(folder_, fs::perms::owner_write, fs::perm_options::add);
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.is_regular_file()) set(e.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  private:
    static void set(const fs::path& p, fs::perms perms, fs::perm_options how) {
        std::error_code ec;
        fs::permissions(p, perms | fs::perms::group_write | fs::perms::others_write, how, ec);
    }
    fs::path folder_;
};

TEST_F(EngineFailures, EachFailureIsWordedInSpanishAndItsDetailLogged) {
    const fs::path table = indexedTable(root_ / "Param.dbf");
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string text;
        const char* logged;  // a piece of the engine's own detail
    };
    const Case cases[] = {
        {"header longer than the file",
         [&] {
             const std::string bytes = dbf::testing::readBytes(table);
             dbf::testing::writeBytes(root_ / "Corta.dbf", bytes.substr(0, 40));
             dbf::WorkArea().open(root_ / "Corta.dbf", false);
         },
         "El fichero " + shown(root_ / "Corta.dbf") +
             " est\xE1 da\xF1"
             "ado o no es una tabla que el programa pueda leer.",
         "not a valid table"},
        {"structural index missing",
         [&] {
             fs::copy_file(table, root_ / "Sin.dbf", fs::copy_options::overwrite_existing);
             dbf::WorkArea().open(root_ / "Sin.dbf", false);
         },
         "Falta el \xEDndice de la tabla " + shown(root_ / "Sin.dbf") + " (fichero .mdx o .cdx).",
         "structural index"},
        {"seek without an order",
         [&] {
             dbf::WorkArea w;
             w.open(table, false);
             w.setOrder(0);
             w.seek(rt::Value("M"));
         },
         "La tabla " + shown(table) + " no tiene puesto ning\xFAn orden por el que buscar.",
         "no order is set"},
        // A batch cut short that the open cannot undo: another open holds the table, or the
        // person may not write its files. The text says what to do, and which program to run.
        {"a table a batch cut short, held by another open",
         [&] {
             const fs::path half = halfDone(table);
             dbf::File held(half, dbf::File::Mode::ReadOnly, "OPEN");
             ASSERT_TRUE(held.lockShare(false));
             dbf::WorkArea().open(half, false, true);
         },
         "El fichero " + shown(root_ / "Medias.dbf") +
             " qued\xF3 a medio modificar por un programa que se interrumpi\xF3, y otro programa "
             "lo tiene abierto. Cierre los dem\xE1s programas que usan la empresa y vuelva a "
             "ejecutar " +
             program_invocation_short_name + ": al abrirla deshace lo que qued\xF3 a medias.",
         "another open has it"},
        {"a table a batch cut short, the person may not write it",
         [&] {
             const fs::path half = halfDone(table);
             ReadOnlyFolder readOnly(root_);
             testsupport::PermissionsBindEveryone asAnyUser;
             dbf::WorkArea().open(half, false, true);
         },
         "El fichero " + shown(root_ / "Medias.dbf") +
             " qued\xF3 a medio modificar por un programa que se interrumpi\xF3, y usted no "
             "tiene permiso para deshacerlo. Ejecute " +
             program_invocation_short_name +
             " con un usuario que pueda modificar los ficheros de la empresa: al abrirla "
             "deshace lo que qued\xF3 a medias.",
         "right to write"},
        // The system refuses to open a good index for writing: it is not damaged, and a person
        // who rebuilt it would lose nothing but would not be told the cause.
        {"an index the person may only read",
         [&] {
             fs::copy_file(table, root_ / "Cuentas.dbf", fs::copy_options::overwrite_existing);
             fs::copy_file(root_ / "Param.cdx", root_ / "Cuentas.cdx",
                           fs::copy_options::overwrite_existing);
             fs::permissions(root_ / "Cuentas.cdx", fs::perms::owner_read | fs::perms::group_read |
                                                        fs::perms::others_read);
             testsupport::PermissionsBindEveryone asAnyUser;
             dbf::WorkArea().open(root_ / "Cuentas.dbf", false);
         },
         "No se ha podido abrir el fichero " + shown(root_ / "Cuentas.cdx") +
             ". No tiene permiso para usar el fichero.",
         "Permission denied"},
        {"a file that is not there", [&] { dbf::WorkArea().open(root_ / "Nada.dbf", false); },
         "No se ha podido abrir el fichero " + shown(root_ / "Nada.dbf") +
             ". El fichero no existe.",
         "Nada.dbf"},
    };
    for (const Case& c : cases) {
        // Unhandled, as an event handler meets it: the box says it in Spanish.
        const size_t boxes = dialogs_.calls().size();
        EXPECT_FALSE(gui::guard(nullptr, c.fail)) << c.what;
        ASSERT_EQ(dialogs_.calls().size(), boxes + 1) << c.what;
        EXPECT_EQ(dialogs_.calls().back().text, c.text) << c.what;
        // Handled by a caller that words it itself: the same text.
        try {
            c.fail();
            ADD_FAILURE() << c.what << ": did not fail";
        } catch (const std::exception& e) {
            EXPECT_EQ(common::loggedEngineFailure(e), c.text) << c.what;
        }
        EXPECT_NE(log().find(c.logged), std::string::npos) << c.what << "\n" << log();
    }
}

// Each failure is worded naming the file at fault, whole, though its folder's name holds ": "
// (which a reader of the engine's English text would take for the end of the path).
TEST_F(EngineFailures, EachFailureNamesTheFileAtFaultWholeThoughItsFolderHoldsAColon) {
    const fs::path folder = root_ / "a: b";
    const auto damagedIndex = [&](const char* file) {
        return "El \xEDndice " + shown(folder / file) +
               " est\xE1 da\xF1"
               "ado: hay que volver a crearlo.";
    };
    const std::string missingIndex = "Falta el \xEDndice de la tabla " +
                                     shown(folder / "contact1.dbf") + " (fichero .mdx o .cdx).";
    // Met by the index and header code itself: an index is called damaged whatever went wrong in
    // it; the bytes of a header name no file.
    const std::map<std::string, std::string> raw = {
        {"damaged CDX", damagedIndex("cuentas.cdx")},
        {"CDX of a variant not read", damagedIndex("cuentas.cdx")},
        {"CDX full", damagedIndex("cuentas.cdx")},
        {"damaged MDX", damagedIndex("contact1.mdx")},
        {"MDX write refused", damagedIndex("contact1.mdx")},
        {"structural index missing", missingIndex},
        {"table header cut short",
         "No se ha podido completar la operaci\xF3n. El detalle queda en "
         "el registro de errores."},
    };
    // Met through a work area: worded by what went wrong, naming the file it was in.
    const std::map<std::string, std::string> throughWorkArea = {
        {"damaged CDX", damagedIndex("cuentas.cdx")},
        {"table header cut short", "El fichero " + shown(folder / "cuentas.dbf") +
                                       " est\xE1 da\xF1"
                                       "ado o no es una tabla que el programa pueda leer."},
        {"structural index missing", missingIndex},
        {"a tag added to an MDX", "El fichero " + shown(folder / "contact1.mdx") +
                                      " est\xE1 abierto s\xF3lo para consulta: no se puede "
                                      "modificar."},
        {"a tag added to a full CDX",
         "No se ha podido escribir en el fichero " + shown(folder / "cuentas.cdx") + "."},
    };
    // The error object a guarded block's recovery and the error log receive names the file too.
    const auto check = [&](const char* what, const std::string& file,
                           const std::function<void(const fs::path&)>& fail,
                           const std::map<std::string, std::string>& texts) {
        SCOPED_TRACE(what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        try {
            fail(folder);
            ADD_FAILURE() << "did not fail";
        } catch (const std::exception& e) {
            EXPECT_EQ(common::engineFailureText(e), texts.at(what));
            EXPECT_EQ(errorInfoOf(e).fileName, file.empty() ? "" : (folder / file).string());
        }
    };
    for (const dbf::testing::FailureCase& c : dbf::testing::engineFailures())
        check(c.what, c.file, c.fail, raw);
    for (const dbf::testing::WorkAreaFailureCase& c : dbf::testing::workAreaFailures())
        check(c.what, c.file, c.fail, throughWorkArea);
}

TEST_F(EngineFailures, TheImportOnAFullDiskSaysSoInSpanish) {
    fixtures::Contact contact;
    contact.accountNo = "ACC1";
    contact.company = "Empresa nueva";
    contact.ext4 = "X";
    const fs::path contact1 = fixtures::writeGoldMine(root_ / "GoldMine", {contact}).contact1;
    ImportResult result;
    {
        dbf::testing::FaultyDisk full(0, 0);
        result = runImport(contact1);
    }
    EXPECT_FALSE(result.done);
    EXPECT_NE(result.error.find("El disco est\xE1 lleno."), std::string::npos) << result.error;
    for (const char* english : {"write", "error", "No space", "device", "WRITE"})
        EXPECT_EQ(result.error.find(english), std::string::npos) << english << ": " << result.error;
    EXPECT_NE(log().find("No space left on device"), std::string::npos) << log();
}

}  // namespace
}  // namespace startup
