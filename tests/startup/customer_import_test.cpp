#include "startup/customer_import.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "common/arrays.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/widgets/customer_import.h"
#include "tests/fixtures/goldmine.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/startup/company_fixture.h"
#include "tests/support/another_user.h"

namespace {

namespace fs = std::filesystem;
using startup::AccountCodes;

TEST(AccountCodes, FirstFreeCodesAsTheLinearSearchFindsThem) {
    struct Case {
        int digits;
        std::vector<std::string> used;
        std::vector<std::string> expected;
    } cases[] = {
        {7, {}, {"4300001", "4300002"}},
        {7, {"4300001", "4300003"}, {"4300002", "4300004", "4300005"}},
        {7, {"4300000"}, {"4300001"}},  // "430" alone pads to 4300000 and blocks nothing
        {9, {}, {"430000001"}},
        {5, {"43001", "43002", "43004"}, {"43003", "43005"}},
    };
    for (const Case& c : cases) {
        AccountCodes codes(c.digits);
        for (const auto& u : c.used)
            codes.add(u);
        for (const auto& e : c.expected)
            EXPECT_EQ(codes.takeNew().value_or("none"), e);
    }
}

TEST(AccountCodes, RunningOutIsReportedNotLooped) {
    AccountCodes codes(4);
    for (int i = 1; i <= 9; ++i) {
        if (i != 5) codes.add("430" + std::to_string(i));
    }
    EXPECT_EQ(codes.takeNew().value_or("none"), "4305");
    EXPECT_FALSE(codes.takeNew().has_value());
}

TEST(ContactsMemo, LinesForTheFilledValuesOnly) {
    EXPECT_EQ(startup::contactsMemo("Ana      ", "   ", "600 1", "", "  "),
              "PAna      \r\nT600 1\r\n");
    EXPECT_EQ(startup::contactsMemo("", "1", "2", "3", "4"), "T1\r\nT2\r\nT3\r\nF4\r\n");
    EXPECT_EQ(startup::contactsMemo(" ", "", "", "", ""), "");
}

// A company folder with a chart holding "430" accounts and a few customers, and a GoldMine
// folder with the demo contacts.
class CustomerImport : public startup::testing::CompanyTest {
  protected:
    void SetUp() override {
        CompanyTest::SetUp();
        addAccount("4300001", "Cliente uno");
        addAccount("4300003", "Cliente tres");
        addAccount("5720001", "Banco");
        addCustomer(7, "Mueblesa", "4300001");
        addCustomer(12, "Otro cliente", "4300003");
        data::GSERVIDORES->CERRAR();
        files_ = fixtures::writeGoldMine(root_ / "GoldMine", fixtures::demoContacts());
    }
    // Every record of a company table as "field|field|..." lines, through our engine.
    std::vector<std::string> rows(const std::string& table, std::vector<std::string> fields) {
        dbf::WorkArea area;
        area.open(companyDir() / (table + ".dbf"), true, true);
        area.setOrder(0);
        std::vector<std::string> out;
        for (area.goTop(); !area.eof(); area.skip()) {
            std::string line;
            for (const auto& f : fields) {
                rt::Value v = area.fieldGet(f);
                line += (line.empty() ? "" : "|") +
                        (v.isString() ? rt::rTrim(v.asString()) : std::to_string(v.asInt()));
            }
            out.push_back(line);
        }
        return out;
    }
    std::string fileBytes(const std::string& name) {
        return dbf::testing::readBytes(companyDir() / name);
    }

    fixtures::GoldMineFiles files_;
};

TEST_F(CustomerImport, ImportsTheMarkedContactsWithNewAccounts) {
    auto result = runImport(files_.contact1);
    ASSERT_TRUE(result.done) << result.error;
    // 16 marked contacts, one of them ("Mueblesa") already a customer.
    EXPECT_EQ(result.imported, 15);
    // Two wait windows: reading, then importing with the marked contacts as the total.
    EXPECT_EQ(dialogs_.texts("wait-open"),
              (std::vector<std::string>{"Leyendo cuentas ...", "Importando clientes ..."}));
    EXPECT_EQ(dialogs_.numbers("wait-open"), (std::vector<int64_t>{0, 16}));
    EXPECT_EQ(dialogs_.calls().back().kind, "wait-close");

    // The company's tables declare Windows text: the names are stored as the contacts hold them.
    auto customers = rows("Clientes", {"NUMERO", "CUENTA", "NOMBRE", "NIF"});
    ASSERT_EQ(customers.size(), 17u);
    const std::string panaderia = rt::cp::utf8ToAnsi("Panadería Muñoz S.L.");
    EXPECT_EQ(customers[2], "13|4300002|" + panaderia + "|B12345678");
    // A0002: next free code after 4300003; A0003 brings its own code.
    EXPECT_EQ(customers[3].substr(0, 11), "14|4300004|");
    EXPECT_EQ(customers[4].substr(0, 11), "15|4300050|");
    // A0005 has no companion: new code, empty tax number.
    EXPECT_EQ(customers[5], "16|4300005|Caf\xE9 Central|");
    EXPECT_EQ(customers.back().substr(0, 3), "27|");

    auto accounts = rows("Cuentas", {"CUENTA", "TEXTO"});
    ASSERT_EQ(accounts.size(), 3u + 15u);
    EXPECT_EQ(accounts[3], "4300002|" + panaderia);
    EXPECT_EQ(accounts[5], "4300050|" + rt::cp::utf8ToAnsi("Construcciones López"));

    {
        dbf::WorkArea clientes;
        clientes.open(companyDir() / "Clientes.dbf", true, true);
        clientes.setOrder(0);
        clientes.goTo(3);
        EXPECT_EQ(clientes.fieldGet("CONTACTOS").asString(),
                  "P" + rt::padR(rt::cp::utf8ToAnsi("José Muñoz"), 40) + "\r\n" + "T" +
                      rt::padR("91 555 00 00", 25) + "\r\nT" + rt::padR("600 11 22 33", 25) +
                      "\r\nF" + rt::padR("91 555 00 01", 25) + "\r\n");
        EXPECT_EQ(rt::rTrim(clientes.fieldGet("DOMICILIO").asString()), "C/ Mayor, 1");
        EXPECT_EQ(clientes.fieldGet("COD_POSTAL").asString(), "28001");
    }

    // A second run finds every name already there.
    auto again = runImport(files_.contact1);
    ASSERT_TRUE(again.done);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(rows("Clientes", {"NUMERO"}).size(), 17u);
}

// The contact manager, in another process, has written two of contact2's records in each
// other's place and not yet their keys when the import searches them: each contact's key leads
// to the other's record. The import waits for the writer to finish and, as the index never
// comes to agree, refuses with nothing written rather than give either contact the other's tax
// number and code.
TEST_F(CustomerImport, AKeyLeadingToAnotherContactsRecordIsNotTakenForItsCompanion) {
    class WriterMeanwhile : public gui::ScriptedDialogs {
      public:
        explicit WriterMeanwhile(std::function<void()> write) : write_(std::move(write)) {}
        void waitOpen(QWidget* owner, std::string_view text, bool cancel, int32_t total) override {
            if (text == "Importando clientes ..." && write_) std::exchange(write_, nullptr)();
            gui::ScriptedDialogs::waitOpen(owner, text, cancel, total);
        }

      private:
        std::function<void()> write_;
    };
    const std::string before = fileBytes("Clientes.dbf");
    WriterMeanwhile dialogs([&] {
        ASSERT_EQ(dbf::testing::exitStatus(dbf::testing::spawn([&] {
                      const std::string table = dbf::testing::readBytes(files_.contact2);
                      const size_t header = uint8_t(table[8]) | uint8_t(table[9]) << 8;
                      const size_t length = uint8_t(table[10]) | uint8_t(table[11]) << 8;
                      const int fd = ::open(files_.contact2.c_str(), O_WRONLY);
                      const std::string swapped =
                          table.substr(header + length, length) + table.substr(header, length);
                      if (pwrite(fd, swapped.data(), swapped.size(), off_t(header)) !=
                          off_t(swapped.size()))
                          throw std::runtime_error("cannot write");
                  })),
                  0);
    });
    auto result = runImport(files_.contact1);
    EXPECT_FALSE(result.done);
    EXPECT_NE(result.error.find("no lleva al contacto"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("contact2.dbf"), std::string::npos) << result.error;
    EXPECT_EQ(dialogs.numbers("pause").size(), 19u);
    EXPECT_EQ(fileBytes("Clientes.dbf"), before);
}

// While the import walks the contacts, the contact manager gives a contact already walked an
// account that sorts after all others, rewriting both files (here while the import waits for
// it to finish a change of contact2): the walk comes to that contact's record again, and it is
// still imported once.
TEST_F(CustomerImport, AContactWhoseKeyMovesAheadOfTheWalkIsImportedOnce) {
    class WriterMeanwhile : public gui::ScriptedDialogs {
      public:
        std::function<void()> atImport, atPause;
        void waitOpen(QWidget* owner, std::string_view text, bool cancel, int32_t total) override {
            if (text == "Importando clientes ..." && atImport) std::exchange(atImport, nullptr)();
            gui::ScriptedDialogs::waitOpen(owner, text, cancel, total);
        }
        void pause(std::chrono::milliseconds duration) override {
            if (atPause) std::exchange(atPause, nullptr)();
            gui::ScriptedDialogs::pause(duration);
        }
    } dialogs;
    auto inAnotherProcess = [](const std::function<void()>& write) {
        ASSERT_EQ(dbf::testing::exitStatus(dbf::testing::spawn(write)), 0);
    };
    // Companions 3 and 4 change places first, so the walk waits at A0003, after A0001.
    dialogs.atImport = [&] {
        inAnotherProcess([&] {
            const std::string table = dbf::testing::readBytes(files_.contact2);
            const size_t header = uint8_t(table[8]) | uint8_t(table[9]) << 8;
            const size_t length = uint8_t(table[10]) | uint8_t(table[11]) << 8;
            const int fd = ::open(files_.contact2.c_str(), O_WRONLY);
            const std::string swapped = table.substr(header + 3 * length, length) +
                                        table.substr(header + 2 * length, length);
            if (pwrite(fd, swapped.data(), swapped.size(), off_t(header + 2 * length)) !=
                off_t(swapped.size()))
                throw std::runtime_error("cannot write");
        });
    };
    dialogs.atPause = [&] {
        inAnotherProcess([&] {
            auto contacts = fixtures::demoContacts();
            contacts.front().accountNo = "A9999";
            // The contact manager writes its files where they are, under the import's open.
            const fs::path fresh = root_ / "rewritten";
            fixtures::writeGoldMine(fresh, contacts);
            for (const auto& e : fs::directory_iterator(fresh)) {
                const std::string bytes = dbf::testing::readBytes(e.path());
                const fs::path target = files_.contact1.parent_path() / e.path().filename();
                const int fd = ::open(target.c_str(), O_WRONLY);
                if (fd < 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != off_t(bytes.size()) ||
                    ftruncate(fd, off_t(bytes.size())) != 0)
                    throw std::runtime_error("cannot write " + target.string());
                ::close(fd);
            }
        });
    };
    auto result = runImport(files_.contact1);
    ASSERT_TRUE(result.done) << result.error;
    EXPECT_EQ(result.imported, 15);
    const auto names = rows("Clientes", {"NOMBRE"});
    EXPECT_EQ(std::count(names.begin(), names.end(), rt::cp::utf8ToAnsi("Panadería Muñoz S.L.")),
              1);
    EXPECT_TRUE(dialogs.atPause == nullptr) << "the walk never waited";
}

TEST_F(CustomerImport, CompanionFoundWhateverItsLetterCase) {
    fs::remove_all(root_ / "GoldMine");
    auto files =
        fixtures::writeGoldMine(root_ / "GoldMine", fixtures::demoContacts(), "CONTACT2.DBF");
    auto result = runImport(files.contact1);
    ASSERT_TRUE(result.done) << result.error;
    EXPECT_EQ(rows("Clientes", {"NIF"})[2], "B12345678");
}

TEST_F(CustomerImport, BadInputIsRefusedAndWritesNothing) {
    const std::string clientes = fileBytes("Clientes.dbf");
    const std::string cuentas = fileBytes("Cuentas.dbf");
    struct Case {
        const char* name;
        std::function<fs::path()> prepare;
        const char* message;
    } cases[] = {
        {"not a contact file",
         [&] {
             dbf::WorkArea::create(root_ / "GoldMine" / "otro.dbf", {{"CODIGO", 'C', 10, 0}});
             return root_ / "GoldMine" / "otro.dbf";
         },
         "le falta el campo EXT4"},
        {"a table of the company, held open by this program",
         [&] {
             data::GSERVIDORES->N(2);
             return companyDir() / "Clientes.dbf";
         },
         "es una tabla de la empresa, no un fichero de contactos de GoldMine"},
        {"companion missing",
         [&] {
             fs::remove(files_.contact2);
             return files_.contact1;
         },
         "No se puede abrir el fichero"},
        {"damaged index",
         [&] {
             files_ = fixtures::writeGoldMine(root_ / "GoldMine", fixtures::demoContacts());
             std::string mdx = dbf::testing::readBytes(root_ / "GoldMine" / "contact2.mdx");
             for (size_t i = 512; i < mdx.size(); ++i)
                 mdx[i] = '\xEE';
             dbf::testing::writeBytes(root_ / "GoldMine" / "contact2.mdx", mdx);
             return files_.contact1;
         },
         "contact2"},
        {"every code used",
         [&] {
             files_ = fixtures::writeGoldMine(root_ / "GoldMine", fixtures::demoContacts());
             GDIGITOSCUENTA = 4;
             return files_.contact1;
         },
         "No quedan cuentas 430 libres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = runImport(c.prepare());
        EXPECT_FALSE(result.done);
        // Refused, never asked whether to try again.
        for (const auto& call : dialogs_.calls())
            EXPECT_NE(call.kind, "box") << call.text;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        EXPECT_EQ(fileBytes("Clientes.dbf"), clientes);
        EXPECT_EQ(fileBytes("Cuentas.dbf"), cuentas);
    }
}

// The codes the new customers get, the chart holding 4300001 and 4300003 and "Mueblesa" being a
// customer already: a code a companion brings is not given again, and a contact left out (a
// customer already, or without a company name) still uses up the new code it was given.
TEST_F(CustomerImport, NewCodesFollowTheContactsInOrder) {
    struct Case {
        const char* name;
        std::function<void(std::vector<fixtures::Contact>&)> change;
        std::vector<std::string> accounts;  // of the new customers, in order
    } cases[] = {
        {"a code brought by a companion",
         [](auto& contacts) {
             contacts[0].companion->ucodigocli = "4300002";  // the first free code
             contacts[1].companion->ucodigocli = "";
         },
         {"4300002", "4300004", "4300050"}},
        {"a customer already, first",
         [](auto& contacts) { contacts[0].company = "Mueblesa"; },
         {"4300004", "4300050"}},
        {"no company name, first",
         [](auto& contacts) { contacts[0].company = "   "; },
         {"4300004", "4300050"}},
    };
    const fs::path pristine = root_ / "pristine";
    fs::copy(companyDir(), pristine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(companyDir());
        fs::copy(pristine, companyDir());
        auto contacts = fixtures::demoContacts();
        contacts.resize(3);
        c.change(contacts);
        fs::remove_all(root_ / "GoldMine");
        auto files = fixtures::writeGoldMine(root_ / "GoldMine", contacts);
        auto result = runImport(files.contact1);
        ASSERT_TRUE(result.done) << result.error;
        auto customers = rows("Clientes", {"CUENTA"});
        ASSERT_GE(customers.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(customers.begin() + 2, customers.end()), c.accounts);
    }
}

TEST_F(CustomerImport, CompanionCodesLongerThanTheAccountAreRefusedByName) {
    // Three codes that differ only after the twelfth character would become one account.
    auto contacts = fixtures::demoContacts();
    contacts.resize(4);
    for (int i = 0; i < 3; ++i) {
        contacts[static_cast<size_t>(i)].ext4 = "X";
        contacts[static_cast<size_t>(i)].companion = fixtures::Companion{
            "B0000000" + std::to_string(i), "4300000000000000000" + std::to_string(i)};
    }
    fs::remove_all(root_ / "GoldMine");
    auto files = fixtures::writeGoldMine(root_ / "GoldMine", contacts, "contact2.dbf", 20);
    const std::string clientes = fileBytes("Clientes.dbf");
    const std::string cuentas = fileBytes("Cuentas.dbf");

    auto result = runImport(files.contact1);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.imported, 0);
    EXPECT_EQ(dialogs_.calls().back().kind, "wait-close");
    EXPECT_NE(result.error.find("no caben en la cuenta"), std::string::npos) << result.error;
    for (int i = 0; i < 3; ++i) {
        const fixtures::Contact& c = contacts[static_cast<size_t>(i)];
        EXPECT_NE(result.error.find(c.accountNo + " " + c.company + ": " + c.companion->ucodigocli),
                  std::string::npos)
            << result.error;
    }
    EXPECT_EQ(fileBytes("Clientes.dbf"), clientes);
    EXPECT_EQ(fileBytes("Cuentas.dbf"), cuentas);
}

TEST_F(CustomerImport, CodesOfAWiderCompanionFieldAreTakenAsTheAccountHoldsThem) {
    fs::remove_all(root_ / "GoldMine");
    auto files =
        fixtures::writeGoldMine(root_ / "GoldMine", fixtures::demoContacts(), "contact2.dbf", 20);
    auto result = runImport(files.contact1);
    ASSERT_TRUE(result.done) << result.error;
    EXPECT_EQ(result.imported, 15);
    EXPECT_EQ(rows("Cuentas", {"CUENTA"}).size(), 3u + 15u);  // no account twice
}

// Marks a company table's text as in the given code page (header byte 29).
void declareCodePage(const fs::path& table, uint8_t mark) {
    std::string bytes = dbf::testing::readBytes(table);
    bytes[29] = static_cast<char>(mark);
    dbf::testing::writeBytes(table, bytes);
}

TEST_F(CustomerImport, TextsAreStoredInTheCodePageEachTableDeclares) {
    const fs::path pristine = root_ / "pristine";
    fs::copy(companyDir(), pristine);
    const std::string name = rt::cp::utf8ToAnsi("Panadería Muñoz S.L.");
    const std::string person = rt::cp::utf8ToAnsi("José Muñoz");
    struct Case {
        uint8_t customers, accounts;  // the marks the two tables carry
        bool dosCustomers, dosAccounts;
    } cases[] = {
        {0x03, 0x03, false, false},  // as the suite makes them
        {0x57, 0x02, false, true},   // dBASE's Windows mark; FoxPro's DOS 850
        {0x14, 0x59, true, false},   // dBASE's Spanish DOS 850 and Spanish Windows
        {0x00, 0x00, true, true},    // no mark: the suite reads such tables as DOS text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.customers) + "/" + std::to_string(c.accounts));
        fs::remove_all(companyDir());
        fs::copy(pristine, companyDir());
        declareCodePage(companyDir() / "Clientes.dbf", c.customers);
        declareCodePage(companyDir() / "Cuentas.dbf", c.accounts);
        auto result = runImport(files_.contact1);
        ASSERT_TRUE(result.done) << result.error;
        EXPECT_EQ(result.imported, 15);

        auto form = [](bool dos, const std::string& text) {
            return dos ? rt::cp::ansiToOem(text) : text;
        };
        EXPECT_EQ(rows("Clientes", {"NOMBRE"})[2], form(c.dosCustomers, name));
        EXPECT_EQ(rows("Clientes", {"CONTACTOS"})[2].substr(0, 41),
                  "P" + rt::padR(form(c.dosCustomers, person), 40));
        EXPECT_EQ(rows("Cuentas", {"TEXTO"})[3], form(c.dosAccounts, name));
        // A reader that takes the code page from the header reads the contact's own name.
        if (c.customers != 0 && c.accounts != 0) {
            auto read = dbf::testing::python(
                root_,
                "import dbfread\n"
                "c = list(dbfread.DBF('" +
                    (companyDir() / "Clientes.dbf").string() +
                    "'))\n"
                    "a = list(dbfread.DBF('" +
                    (companyDir() / "Cuentas.dbf").string() +
                    "'))\n"
                    "print(c[2]['NOMBRE'].rstrip()); print(c[2]['CONTACTOS'][:11])\n"
                    "print(a[3]['TEXTO'].rstrip())\n");
            EXPECT_EQ(read.output, "Panadería Muñoz S.L.\nPJosé Muñoz\nPanadería Muñoz S.L.\n");
        }
        // Compared in the form stored, every contact is a customer already.
        auto again = runImport(files_.contact1);
        ASSERT_TRUE(again.done) << again.error;
        EXPECT_EQ(again.imported, 0);
    }
}

TEST_F(CustomerImport, ANameAnEarlierImportStoredInTheDosFormIsTheSameCustomer) {
    const std::string talleres = rt::cp::utf8ToAnsi("Talleres Martínez");
    addCustomer(20, rt::cp::ansiToOem(talleres), "4300020");
    data::GSERVIDORES->CERRAR();
    auto result = runImport(files_.contact1);
    ASSERT_TRUE(result.done) << result.error;
    EXPECT_EQ(result.imported, 14);
    auto names = rows("Clientes", {"NOMBRE"});
    EXPECT_EQ(std::count(names.begin(), names.end(), talleres), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), rt::cp::ansiToOem(talleres)), 1);
}

TEST_F(CustomerImport, ATableDeclaringAnotherCodePageIsRefused) {
    declareCodePage(companyDir() / "Cuentas.dbf", 0xC9);  // Russian Windows
    const std::string clientes = fileBytes("Clientes.dbf");
    const std::string cuentas = fileBytes("Cuentas.dbf");
    auto result = runImport(files_.contact1);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.error,
              "El fichero " + os::displayPath(os::toWindows(companyDir() / "Cuentas.dbf")) +
                  " guarda sus textos en una p\xE1gina de c\xF3"
                  "digos que la importaci\xF3n no sabe escribir; no se ha importado ning\xFAn "
                  "cliente.");
    EXPECT_EQ(fileBytes("Clientes.dbf"), clientes);
    EXPECT_EQ(fileBytes("Cuentas.dbf"), cuentas);
}

// Contacts already imported take no new account code: a rerun over more marked contacts than
// codes left finds them all and is not refused.
TEST_F(CustomerImport, ARerunOverImportedContactsNeedsNoFreeCodes) {
    GDIGITOSCUENTA = 5;  // 43001 to 43099
    std::vector<fixtures::Contact> contacts;
    for (int i = 1; i <= 70; ++i) {
        fixtures::Contact c;
        c.accountNo = "R" + std::to_string(1000 + i);
        c.company = "Empresa " + std::to_string(i);
        c.ext4 = "X";
        contacts.push_back(std::move(c));
    }
    fs::remove_all(root_ / "GoldMine");
    auto files = fixtures::writeGoldMine(root_ / "GoldMine", contacts);
    auto first = runImport(files.contact1);
    ASSERT_TRUE(first.done) << first.error;
    EXPECT_EQ(first.imported, 70);
    auto again = runImport(files.contact1);
    EXPECT_TRUE(again.done) << again.error;
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(rows("Cuentas", {"CUENTA"}).size(), 3u + 70u);
}

class MemoryParameters : public startup::ParameterRecordSource {
  public:
    std::optional<std::vector<startup::ParameterRecord>> readRecords() override {
        return std::vector<startup::ParameterRecord>{};
    }
    void writeRecords(const std::vector<startup::ParameterRecord>&) override {}
};

// The contact manager's individual contacts have no company: such a marked contact would be a
// customer nobody finds by name. It is left out, and the closing message says how many were.
TEST_F(CustomerImport, AContactWithoutACompanyNameIsLeftOutAndCounted) {
    auto contacts = fixtures::demoContacts();
    contacts[1].company = "";      // A0002, marked "x"
    contacts[5].company = "    ";  // A0006, marked "X"
    fs::remove_all(root_ / "GoldMine");
    auto files = fixtures::writeGoldMine(root_ / "GoldMine", contacts);
    auto result = runImport(files.contact1);
    ASSERT_TRUE(result.done) << result.error;
    EXPECT_EQ(result.imported, 13);
    EXPECT_EQ(result.unnamed, 2);
    for (const std::string& name : rows("Clientes", {"NOMBRE"}))
        EXPECT_FALSE(name.empty());
    for (const std::string& text : rows("Cuentas", {"TEXTO"}))
        EXPECT_FALSE(text.empty());
    EXPECT_EQ(startup::closingMessage(result),
              "Se han importado : 13 clientes\r\nNo se han importado 2 contactos por no tener "
              "nombre de empresa (COMPANY).");
    result.unnamed = 1;
    EXPECT_EQ(startup::closingMessage(result),
              "Se han importado : 13 clientes\r\nNo se ha importado 1 contacto por no tener "
              "nombre de empresa (COMPANY).");
    result.unnamed = 0;
    EXPECT_EQ(startup::closingMessage(result), "Se han importado : 13 clientes");
}

// The file button invites one of the company's own tables. A file that is not a contact file
// is refused when chosen: nothing taken, nothing remembered, the dialog open and waiting.
TEST_F(CustomerImport, AChosenFileThatIsNoContactFileIsRefusedAndNotRemembered) {
    dbf::WorkArea::create(root_ / "GoldMine" / "otro.dbf", {{"CODIGO", 'C', 10, 0}});
    struct Case {
        const char* name;
        fs::path file;
        const char* refusal;  // "" for a contact file
    } cases[] = {
        {"the company's customers", companyDir() / "Clientes.dbf",
         "es una tabla de la empresa, no un fichero de contactos de GoldMine (contact1.dbf)."},
        {"the company's chart", companyDir() / "Cuentas.dbf", "es una tabla de la empresa"},
        {"a table of another program", root_ / "GoldMine" / "otro.dbf",
         "no es un fichero de contactos de GoldMine: le falta el campo EXT4."},
        {"the contact file", files_.contact1, ""},
    };
    // The program holds the company's tables while the dialog shows.
    data::GSERVIDORES->N(2);
    data::GSERVIDORES->N(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = os::toWindows(c.file);
        const std::string refusal = startup::contactFileRefusal(file);
        if (*c.refusal == 0) {
            EXPECT_EQ(refusal, "");
            continue;
        }
        EXPECT_TRUE(refusal.starts_with("El fichero " + os::displayPath(file) + " ")) << refusal;
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;

        startup::GPARAMETROS =
            std::make_unique<startup::RPARAMETROS>(std::make_shared<MemoryParameters>());
        startup::VVEVUDOREVOZEZORA dialog(nullptr);
        dialog.show();
        gui::ScriptedDialogs script;
        script.answerFile(file);
        dialog.fileButton()->click();
        ASSERT_FALSE(script.calls().empty());
        EXPECT_EQ(script.calls().back().kind, "box");
        EXPECT_EQ(script.calls().back().box, gui::BoxKind::Error);
        EXPECT_EQ(script.calls().back().text, refusal);
        EXPECT_EQ(dialog.CFICHERO, "");
        EXPECT_FALSE(dialog.importButton()->isEnabled());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(startup::GPARAMETROS->VALORCOMANDO("GOLDMINECLIENTES"), "");
    }
    data::GSERVIDORES->CERRAR();
    EXPECT_EQ(rows("Clientes", {"NUMERO"}).size(), 2u);
}

// A company the person may read but not write: the import says it cannot write the table, not
// that it cannot read it. Run as another person, whom the permission bits bind.
TEST_F(CustomerImport, AReadOnlyCompanySaysItCannotBeWritten) {
    fs::permissions(root_, fs::perms(0755));
    for (const auto& e : fs::recursive_directory_iterator(root_))
        fs::permissions(e.path(), fs::perms(e.is_directory() ? 0755 : 0644));
    fs::permissions(companyDir(), fs::perms(0555));
    const std::string clientes = fileBytes("Clientes.dbf");
    const std::string cuentas = fileBytes("Cuentas.dbf");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const int status = testsupport::runAsAnotherUser([&] {
        const startup::ImportResult result = runImport(files_.contact1);
        const bool written = ::write(out[1], result.error.data(), result.error.size()) ==
                             static_cast<ssize_t>(result.error.size());
        return result.done || !written ? 1 : 0;
    });
    ::close(out[1]);
    std::string error;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    fs::permissions(companyDir(), fs::perms(0755));
    ASSERT_NE(status, 126) << "the test could not become another person";
    EXPECT_EQ(status, 0) << error;
    const std::string chart = os::toWindows(companyDir() / "Cuentas.dbf");
    EXPECT_TRUE(error.starts_with("No se puede escribir en el fichero " + os::displayPath(chart)))
        << error;
    EXPECT_EQ(fileBytes("Clientes.dbf"), clientes);
    EXPECT_EQ(fileBytes("Cuentas.dbf"), cuentas);
}

// Writes fail once a file would grow past the limit, as when the disk fills up.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(uintmax_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(CustomerImport, AWriteErrorStopsTheImportAndSaysSo) {
    startup::ImportResult result;
    {
        FileSizeLimit limit(fs::file_size(companyDir() / "Clientes.dbf") + 2000);
        result = runImport(files_.contact1);
    }
    EXPECT_FALSE(result.done);
    EXPECT_EQ(dialogs_.calls().back().kind, "wait-close");
    // The customers and accounts of an import count together: none of them did.
    EXPECT_EQ(result.imported, 0);
    const bool namesATable =
        result.error.starts_with("No se puede escribir en el fichero " +
                                 os::displayPath(os::toWindows(companyDir() / "Clientes.dbf"))) ||
        result.error.starts_with("No se puede escribir en el fichero " +
                                 os::displayPath(os::toWindows(companyDir() / "Cuentas.dbf")));
    EXPECT_TRUE(namesATable) << result.error;
    EXPECT_TRUE(result.error.ends_with("No se ha importado ning\xFAn cliente.")) << result.error;
    EXPECT_EQ(rows("Clientes", {"NUMERO"}).size(), 2u);
    EXPECT_EQ(rows("Cuentas", {"CUENTA"}).size(), 3u);
    EXPECT_FALSE(data::GSERVIDORES->SIABIERTO(2));
    EXPECT_FALSE(data::GSERVIDORES->SIABIERTO(3));
}

TEST_F(CustomerImport, AFailureInAnyPhaseLeavesTheDialogReadyAgain) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<std::string()> expected;  // how the error begins
        uintmax_t fileSizeLimit = 0;
    } cases[] = {
        {"damaged companion index",
         [&] {
             std::string mdx = dbf::testing::readBytes(root_ / "GoldMine" / "contact2.mdx");
             for (size_t i = 512; i < mdx.size(); ++i)
                 mdx[i] = '\xEE';
             dbf::testing::writeBytes(root_ / "GoldMine" / "contact2.mdx", mdx);
         },
         [&] { return "No se puede "; }},
        {"disk full while writing", [] {},
         [] { return std::string("No se puede escribir en el fichero "); },
         fs::file_size(companyDir() / "Clientes.dbf") + 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files_ = fixtures::writeGoldMine(root_ / "GoldMine", fixtures::demoContacts());
        c.prepare();
        startup::GPARAMETROS =
            std::make_unique<startup::RPARAMETROS>(std::make_shared<MemoryParameters>());
        startup::GPARAMETROS->ESCRIBIRCOMANDO("GOLDMINECLIENTES", os::toWindows(files_.contact1));
        startup::VVEVUDOREVOZEZORA dialog(nullptr);
        dialog.show();
        gui::ScriptedDialogs script;
        {
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit != 0) limit.emplace(c.fileSizeLimit);
            dialog.importButton()->click();
        }
        // The wait window closed before the error showed, and nothing after it reopened it.
        const std::vector<gui::ScriptedDialogs::Call>& calls = script.calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2].kind, "wait-close");
        EXPECT_EQ(calls.back().kind, "box");
        EXPECT_EQ(calls.back().box, gui::BoxKind::Error);
        EXPECT_TRUE(calls.back().text.starts_with(c.expected())) << calls.back().text;
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), dialog.fileButton());
        data::GSERVIDORES->CERRAR();
    }
}

}  // namespace
