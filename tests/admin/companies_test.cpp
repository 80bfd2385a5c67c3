// The company list, the company chooser, the company folders and the context guard.
#include <gtest/gtest.h>

#include "tests/admin/companies_support.h"

namespace admin {
namespace {

using testing::CompaniesTest;
namespace fs = std::filesystem;

// Exercises the company list read from its table, the chooser built on it, the mapping between
// company numbers and folder names, and the guard that restores shared state. The tests write rows
// or folders under root_ through the fixture, call one function, then compare its result, the
// scripted dialog calls or the table on disk. Chooser adds program parameters, because what is
// offered depends on which company is open. Guard works with real company folders, since entering
// one changes the path, the registry and settings shared by the program.
TEST_F(CompaniesTest, ListKeepsTableOrderHistoricIncludedNamesTrimmed) {
    addRow(7, "Siete   ");
    addRow(2, "Dos", "E", true);
    rt::Value list = rt::Value::array({rt::Value("before")});
    // The array arrives holding one element and ends with three, so rows are appended to what the
    // caller has and start at index 2.
    LISTAEMPRESAS(list);
    ASSERT_EQ(list.len(), 3u);
    EXPECT_EQ(list[2][1].asString(), "Siete");
    EXPECT_EQ(list[2][2].asInt(), 7);
    EXPECT_EQ(list[3][1].asString(), "Dos");
    EXPECT_EQ(list[3][2].asInt(), 2);
}

TEST_F(CompaniesTest, MissingListIsCreatedEmptyWithItsFourFields) {
    fs::remove(root_ / "Comun" / "Empresas.dbf");
    EXPECT_TRUE(listCompanies().empty());
    data::FEMPRESAS t;
    const rt::Value fields = t.DBSTRUCT();
    ASSERT_EQ(fields.len(), 4u);
    EXPECT_EQ(fields[1][1].asString(), "NUMERO");
    EXPECT_EQ(fields[4][1].asString(), "HISTORICO");
}

TEST_F(CompaniesTest, NameWriteIgnoresTrailingBlanks) {
    addRow(1, "Uno");
    data::FEMPRESAS t;
    t.GOTOP();
    // A stored name comes back padded to the field width, so a value that differs only in trailing
    // blanks must not set LW.
    t.put("NOMBRE", rt::Value("Uno    "));
    EXPECT_FALSE(t.LW);
    t.put("NOMBRE", rt::Value("Otro"));
    EXPECT_TRUE(t.LW);
}

TEST_F(CompaniesTest, FolderNamesAndNumbers) {
    struct Case {
        const char* name;
        int32_t number;
    };
    // Three digits, or two digits and an X, must follow the prefix, in either letter case: qub12X
    // gives 12. Zero means no company, so QUB000 answers the same as a malformed name.
    for (const Case& c : {Case{"QUB007", 7}, Case{"qub12X", 12}, Case{"QUB000", 0},
                          Case{"QUBABC", 0}, Case{"QUB1234", 0}, Case{"XUB001", 0}})
        EXPECT_EQ(companyNumberOfName(c.name), c.number) << c.name;
    EXPECT_EQ(companyFolder(7), GRAIZ + "QUB007\\");
}

TEST_F(CompaniesTest, FolderScanSkipsLinksHiddenFilesAndNonCompanies) {
    for (const char* name : {"QUB003", "QUB12X", "QUB000", "qub001", "QUBABC"})
        fs::create_directories(root_ / name);
    fs::create_directory_symlink(root_ / "QUB003", root_ / "QUB004");
    dbf::testing::writeBytes(root_ / "QUB005", "file");
    // QUB004 is a link and QUB005 a plain file, so both are left out. The order matches the names
    // compared as bytes, lowercase last, not the numbers.
    EXPECT_EQ(companyFolderNumbers(), (std::vector<int32_t>{3, 12, 1}));
}

class Chooser : public CompaniesTest {
  protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
        // Company 1 becomes the open one, which the chooser leaves out unless asked for it.
        startup::GPARAMETROS->NUMEMPRESA = 1;
    }
};

TEST_F(Chooser, EmptyListOffersBaseAndModelsWithoutSeparator) {
    dialogs_.answerPick({1});
    const auto chosen = ELIGEEMPRESA(nullptr, true, false, false);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (ChosenCompany{0, GRAIZ + "Base\\", "Empresa BASE"}));
    EXPECT_EQ(dialogs_.numbers("pick"), (std::vector<int64_t>{2}));
}

TEST_F(Chooser, NothingToOfferShowsNothing) {
    addRow(1, "Abierta");
    EXPECT_FALSE(ELIGEEMPRESA(nullptr, false, false, false));
    EXPECT_TRUE(dialogs_.calls("pick").empty());
}

TEST_F(Chooser, FiltersAndResults) {
    addRow(1, "Abierta");
    addRow(7, "Siete   ");
    addRow(9, "Vieja", "E", true);
    struct Case {
        bool baseModels, open, historic;
        int64_t row;
        int64_t offered;
        std::optional<ChosenCompany> result;
    };
    // Names keep the padding of their 64-character field; Siete and Vieja both have 5 letters, so
    // one pad serves both.
    const std::string pad = std::string(64 - 5, ' ');
    // With the flags off only 7 is offered, 1 being open and 9 historic. Open and historic
    // together give 1, 7, 9, so row 3 is company 9. Base and models add a separator and two rows
    // to company 7, making 4.
    const Case cases[] = {
        {false, false, false, 1, 1, ChosenCompany{7, GRAIZ + "QUB007\\", "Siete" + pad}},
        {false, true, true, 3, 3, ChosenCompany{9, GRAIZ + "QUB009\\", "Vieja" + pad}},
        {true, false, false, 2, 4, std::nullopt},  // the separator
        {true, false, false, 4, 4, ChosenCompany{-1, GRAIZ + "Modelos\\", "MODELOS"}},
        {true, false, false, 0, 4, std::nullopt},  // cancelled
    };
    for (const Case& c : cases) {
        gui::ScriptedDialogs scripted;
        if (c.row > 0) scripted.answerPick({c.row});
        EXPECT_EQ(ELIGEEMPRESA(nullptr, c.baseModels, c.open, c.historic), c.result) << c.row;
        EXPECT_EQ(scripted.numbers("pick"), (std::vector<int64_t>{c.offered}));
        EXPECT_EQ(scripted.calls("pick").at(0).title, "ELIJA_EMPRESA");
    }
}

class Guard : public CompaniesTest {};

TEST_F(Guard, PutsBackEverythingAnOperationChanges) {
    addCompany(1, "Uno");
    addCompany(2, "Dos");
    openAsProcessCompany();
    {
        // The destructor does the restoring, so the checks must stand after the closing brace of
        // this block.
        CompanyContextGuard guard;
        guard.enter(companyFolder(2));
        EXPECT_EQ(data::companyPath(), companyFolder(2));
        data::GSERVIDORES->SOLOLECTURA(false);
        data::GSERVIDORES->N(12);
        rt::settings().exclusive = false;
        startup::GPARAMETROS->EMPRESA = "Dos";
        startup::GPARAMETROS->PATH = companyFolder(2);
        GDIGITOSCUENTA = 5;
    }
    EXPECT_EQ(data::companyPath(), companyFolder(1));
    EXPECT_EQ(data::companyName(), "Uno");
    EXPECT_TRUE(data::GSERVIDORES->readOnlyMode());
    EXPECT_FALSE(data::GSERVIDORES->SIABIERTO(12));
    EXPECT_TRUE(rt::settings().exclusive);
    EXPECT_EQ(startup::GPARAMETROS->EMPRESA, "Uno");
    EXPECT_EQ(startup::GPARAMETROS->PATH, "");
    EXPECT_EQ(GDIGITOSCUENTA, 9);
    // The restored parameters still save into their own company's table.
    startup::GPARAMETROS->IDNOMBRE = "Guardado";
    startup::GPARAMETROS->GRABAR(false);
    // A second object reads the table again, so the value still in memory cannot satisfy the
    // check.
    startup::RPARAMETROS check;
    check.PATH = companyFolder(1);
    check.LEER();
    EXPECT_EQ(check.IDNOMBRE, "Guardado");
}

TEST_F(Guard, WithoutRegistryLeavesNone) {
    {
        CompanyContextGuard guard;
        // The guard supplies a registry while it lives and must take it away again, because there
        // was none before.
        EXPECT_TRUE(data::GSERVIDORES);
    }
    EXPECT_FALSE(data::GSERVIDORES);
}

}  // namespace
}  // namespace admin
