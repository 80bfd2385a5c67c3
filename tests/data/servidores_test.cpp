/*
 * Opens tables through the registry by number and checks what the company folder, the dialogs and
 * the registry's own flags show afterwards. The fixture builds models for the four numbers these
 * tests open and puts a new registry in a global before each test, which then reaches it through
 * one accessor. Asking for a table opens it on demand: one missing on disk is recovered from its
 * model first, and a mark file stands beside it until it is closed. Locks, change flags and
 * read-only mode belong to the registry and reach the tables through it.
 */
#include <gtest/gtest.h>

#include "common/lists.h"
#include "data_test_support.h"
#include "platform/os/files.h"
#include "tests/support/byte_files.h"
#include "tests/support/tree_snapshot.h"

namespace data::testing {
namespace {

std::string readFile(const std::filesystem::path& p) {
    return testsupport::readBytes(p);
}

class ServidoresTest : public DataTest {
  protected:
    void SetUp() override {
        DataTest::SetUp();
        // The company folder starts without table files, so a number opened below needs its model
        // here first.
        for (int n : {2, 3, 7, 12})
            makeModel(n);
        // Assigning destroys a registry left by an earlier test, so no open table or change flag
        // is carried over.
        GSERVIDORES = std::make_unique<SERVIDORES>();
    }
    SERVIDORES& reg() { return *GSERVIDORES; }
};

TEST_F(ServidoresTest, RegistersTheFortySevenTablesWithoutOpeningAny) {
    EXPECT_EQ(reg().NUMDBFS(), 47);
    EXPECT_EQ(reg().NOMFICHERO(2), "Clientes");
    EXPECT_EQ(reg().TITFICHERO(2), "CLIENTES");  // the null translator answers with the key
    EXPECT_EQ(reg().QUEFICHERO(2), "CLIENTES");
    EXPECT_EQ(reg().NOMFICHERO(36), "f_ApuPre");
    for (int n = 1; n <= 47; ++n)
        EXPECT_FALSE(reg().SIABIERTO(n)) << n;
    // Registering must neither recover nor create a file. The pattern is joined directly, so
    // companyPath() ends in a separator.
    EXPECT_TRUE(os::listDirectory(companyPath() + "*.*").empty());
}

// The mark of an open table sits in the company folder, often on a share: a link planted in its
// place leads the mark nowhere, and what the link leads to stays byte for byte.
TEST_F(ServidoresTest, AMarkPlantedAsALinkLeadsNothingOutOfTheInstallation) {
    // Appending to the root's name gives a sibling folder, not one inside it, so the test removes
    // it itself.
    const std::filesystem::path outside = root_.string() + "-fuera";
    std::filesystem::create_directories(outside);
    testsupport::writeBytes(outside / "nominas.txt", "del vecino");
    std::filesystem::create_symlink(outside / "nominas.txt", companyFile("2.g"));
    EXPECT_TRUE(reg().N(2, 1).USED());
    EXPECT_EQ(readFile(outside / "nominas.txt"), "del vecino");
    reg().CERRAR();
    EXPECT_EQ(readFile(outside / "nominas.txt"), "del vecino");
    std::filesystem::remove_all(outside);
}

// A table missing from the company folder is brought back from its model: links planted at its
// names, whether they lead to another user's file or to a name not there yet, lead the model's
// copy nowhere. They go, the model's files take their places, and what was outside stays.
TEST_F(ServidoresTest, AMissingTablesNamesPlantedAsLinksLeadTheModelNowhere) {
    const std::filesystem::path outside = root_.string() + "-fuera";
    std::filesystem::create_directories(outside);
    testsupport::writeBytes(outside / "nominas.txt", "del vecino");
    // Two links have targets that do not exist, which a copy following them would create; the one
    // at the .fpt would overwrite an existing file instead.
    std::filesystem::create_symlink(outside / "nuevo.dbf", companyFile("Clientes.dbf"));
    std::filesystem::create_symlink(outside / "nominas.txt", companyFile("Clientes.fpt"));
    std::filesystem::create_symlink(outside / "nuevo.cdx", companyFile("Clientes.cdx"));
    const auto before = testsupport::treeSnapshot(outside);
    JTABLE& t = reg().N(2, 1);
    EXPECT_TRUE(t.USED());
    EXPECT_EQ(t.AINDICES()[0].tag, "NUMERO");
    reg().CERRAR();
    EXPECT_EQ(testsupport::treeSnapshot(outside), before);
    // symlink_status looks at the name itself. Plain status would follow a surviving link and
    // could report its target as a regular file.
    for (const char* name : {"Clientes.dbf", "Clientes.fpt", "Clientes.cdx"})
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(companyFile(name))))
            << name;
    std::filesystem::remove_all(outside);
}

TEST_F(ServidoresTest, MissingTableComesFromItsModelAndIsMarkedWhileOpen) {
    JTABLE& t = reg().N(2, 1);
    ASSERT_EQ(dialogs_.boxTexts(gui::BoxKind::Error).size(), 1u);
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error)[0],
              "NO_EXISTE_FICHERO\r\nSE_PROCEDE_A_RECUPERAR");
    EXPECT_TRUE(std::filesystem::exists(companyFile("Clientes.dbf")));
    EXPECT_TRUE(std::filesystem::exists(companyFile("Clientes.fpt")));
    EXPECT_TRUE(std::filesystem::exists(companyFile("Clientes.cdx")));
    EXPECT_EQ(t.INDEXORD(), 1);
    EXPECT_EQ(t.AINDICES()[0].tag, "NUMERO");
    EXPECT_EQ(readFile(companyFile("2.g")), "CLIENTES");
    // Asking again for an open table gives the same object, not a second opening.
    EXPECT_EQ(&reg().N(2), &t);

    // Closing the table directly, without the registry, must remove the mark too; the next N(2)
    // opens it again.
    t.CLOSE();
    EXPECT_FALSE(std::filesystem::exists(companyFile("2.g")));
    JTABLE& again = reg().N(2);
    EXPECT_TRUE(again.USED());
    EXPECT_TRUE(std::filesystem::exists(companyFile("2.g")));
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error).size(), 1u)
        << "the file exists now: no second recovery";
    reg().CERRAR();
    EXPECT_FALSE(std::filesystem::exists(companyFile("2.g")));
    EXPECT_FALSE(reg().SIABIERTO(2));
}

TEST_F(ServidoresTest, ModelIsNeverCopiedBesideAFileOfAnotherCase) {
    const TableDef* def = findTableByNumber(2);
    createTableFile(*def, companyPath() + "CLIENTES");
    {
        JSERVER s(companyPath() + "CLIENTES");
        s.APPEND();
        s.FIELDPUT("NOMBRE", "EXISTE");
    }
    JTABLE& t = reg().N(2);
    EXPECT_TRUE(dialogs_.boxTexts(gui::BoxKind::Error).empty());
    EXPECT_FALSE(std::filesystem::exists(companyFile("Clientes.dbf")));
    // The one record appended above shows that the existing file was opened.
    EXPECT_EQ(t.LASTREC(), 1);
}

TEST_F(ServidoresTest, ChangeFlagsLocksAndReadOnlyMode) {
    JTABLE& t = reg().N(2);
    EXPECT_FALSE(reg().SISEHAGRABADO());
    t.APPEND();
    t.put("NOMBRE", "ANA");
    EXPECT_TRUE(reg().SISEHAGRABADO());
    // The flags travel as text that CADBIN64 turns back into table numbers: only table 2 was
    // written, so the list is {2}.
    const std::string flags = reg().L64();
    EXPECT_EQ(CADBIN64(flags).ALISTA(), std::vector<int>{2});
    EXPECT_EQ(reg().L64EXT(flags), "CLIENTES");
    CADBIN64 two;
    two.ACTIVA(2);
    two.ACTIVA(47);
    EXPECT_EQ(reg().L64EXT(two.TEXTO()), "CLIENTES,PEDIDOS_CLIENTES");
    CADBIN64 none;
    // 50 lies beyond the 47 registered tables, so it contributes no title.
    none.ACTIVA(50);
    EXPECT_EQ(reg().L64EXT(none.TEXTO()), "");
    reg().UNLOCK();
    EXPECT_FALSE(reg().SISEHAGRABADO());

    // The lock reaches table 2, already open, and table 7, first opened while it holds. UNLOCK
    // puts 7 back to 1.
    reg().LOCK();
    EXPECT_EQ(reg().N(7).CONCURRENCYCONTROL(), 2);
    EXPECT_EQ(t.CONCURRENCYCONTROL(), 2);
    reg().UNLOCK();
    EXPECT_EQ(reg().N(7).CONCURRENCYCONTROL(), 1);

    // The mode applies to tables opened from now on: 3 is read-only, while the already open 2
    // stays writable.
    reg().SOLOLECTURA(true);
    EXPECT_TRUE(reg().N(3).SOLOLECTURA());
    EXPECT_FALSE(t.SOLOLECTURA());
}

TEST_F(ServidoresTest, ReadOnlyModeComesFromCompanyAndNetworkUser) {
    struct Case {
        std::optional<bool> company, user;
        bool expected;
    };
    for (const Case& c : {Case{std::nullopt, std::nullopt, false}, Case{true, std::nullopt, true},
                          Case{false, true, true}, Case{std::nullopt, false, false}}) {
        // The sources are set before the registry is built, and either one being true is enough;
        // nullopt counts as no.
        readOnlySources() = {c.company, c.user};
        SERVIDORES s;
        EXPECT_EQ(s.readOnlyMode(), c.expected);
    }
}

TEST_F(ServidoresTest, ExclusiveReopenKeepsTheSetting) {
    for (bool exclusive : {false, true}) {
        rt::settings().exclusive = exclusive;
        // The second pass asks for a table the first left open. Both times it must be exclusive,
        // with the global setting as it was.
        JTABLE& t = reg().X(12, 0);
        EXPECT_TRUE(t.USED());
        EXPECT_FALSE(t.SHARED());
        EXPECT_EQ(rt::settings().exclusive, exclusive);
    }
}

}  // namespace
}  // namespace data::testing
