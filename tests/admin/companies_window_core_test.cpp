// The companies window's hooks without the window: the single-administrator guard, search,
// rename, delete, computed columns, reordering, printing, recovery, deletion for good,
// renumbering and the test company; and the number slots of the new-company dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "admin/companies_window.h"
#include "admin/company_numbers.h"
#include "platform/dbf/work_area.h"
#include "startup/pargen.h"
#include "tests/admin/companies_support.h"
#include "tests/support/byte_files.h"

namespace admin {
namespace {

namespace fs = std::filesystem;
using testing::CompaniesTest;

// Drives CompaniesCore, the logic behind the companies window, with a view and dialogs that answer
// from a script. A test writes its rows and folders first and then calls open(), which opens the
// table and builds the core over it. select() moves the table's current record, which is the
// company the core's commands act on. listed() closes that table to read the rows and then
// replaces both table and core, so a reference returned earlier by open() must not be used
// afterwards. TestCompany adds a source company full of personal data, and NumberSlots checks
// CompanyNumbers without a window.
class FakeView : public CompaniesView {
  public:
    QWidget* ownerWindow() override { return nullptr; }
    void refresh() override { ++refreshes; }
    std::optional<std::pair<int32_t, std::string>> askNumberAndName(
        data::FEMPRESAS&, const std::string& cProposedName) override {
        // Recorded before answering, so an empty list proves that the question was never asked,
        // even when the answer would have been a cancel.
        proposals.push_back(cProposedName);
        return numberAndName;
    }
    std::optional<std::vector<int32_t>> askOrder(
        const std::vector<std::vector<std::string>>& aLines) override {
        // Each call overwrites the lines, and a cancelled one does too, so a test sees what was
        // offered last.
        orderLines = aLines;
        return order;
    }
    void printReport(reports::ReportRequest request) override {
        // The request has to outlive IMPRIME, because the test calls its symNextRecord later to
        // walk the rows as a printout would.
        printed = std::make_unique<reports::ReportRequest>(std::move(request));
    }
    void quit() override { ++quits; }

    int refreshes = 0;
    int quits = 0;
    std::vector<std::string> proposals;
    std::optional<std::pair<int32_t, std::string>> numberAndName;
    std::vector<std::vector<std::string>> orderLines;
    std::optional<std::vector<int32_t>> order;
    std::unique_ptr<reports::ReportRequest> printed;
};

class Window : public CompaniesTest {
  protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        fixtures::makeEveryTable(GRAIZ + "Modelos\\");
        // Commands that change something demand the whole installation; without this they would be
        // refused before doing any work.
        holdInstallation();
        const std::string trash = (root_ / "trash").string();
        // The desktop trash is found through XDG_DATA_HOME. Pointing it under root_ keeps
        // discarded folders out of the user's own trash and lets a test look for them.
        setenv("XDG_DATA_HOME", trash.c_str(), 1);
    }
    void TearDown() override {
        // The core works on the table object by reference, so it is destroyed before the table,
        // and both go before the base fixture takes the installation down.
        core_.reset();
        list_.reset();
        unsetenv("XDG_DATA_HOME");
        CompaniesTest::TearDown();
    }
    // Opens the window's table and core once the rows are in place.
    CompaniesCore& open() {
        list_ = std::make_unique<data::FEMPRESAS>();
        list_->GOTOP();
        core_ = std::make_unique<CompaniesCore>(*list_, view_);
        return *core_;
    }
    // GOTO takes a record number, not a NUMERO. The two agree only where a test adds companies 1,
    // 2, 3 in that order.
    void select(int64_t recno) { list_->GOTO(recno); }
    // The table is closed first so that rows() reads what was really written. The new table starts
    // without the filter and selection of the old one, so a test that continues must set them
    // again.
    std::vector<Row> listed() {
        list_->CLOSE();
        std::vector<Row> out = rows();
        list_ = std::make_unique<data::FEMPRESAS>();
        core_ = std::make_unique<CompaniesCore>(*list_, view_);
        return out;
    }

    FakeView view_;
    std::unique_ptr<data::FEMPRESAS> list_;
    std::unique_ptr<CompaniesCore> core_;
};

TEST_F(Window, WithoutTheWholeInstallationEveryChangeIsRefused) {
    addCompany(1, "Uno");
    addCompany(2, "Dos");
    // This flag alone decides the refusal. The six calls that follow must give one message each,
    // which is why six are expected.
    startup::GRED->LEXCLUSIVOTOTAL = false;
    CompaniesCore& core = open();
    core.EDITA(1);
    EXPECT_FALSE(core.BORRA());
    core.OTROS(5);
    core.OTROS(12);
    core.OTROS(2);
    core.OTROS(3);
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Information),
              std::vector<std::string>(6, "SOLO_ADM_EXCLUSIVO"));
    // The refusal comes before any question and any disk work: no value is asked, no name
    // proposed, and folder 950 is not made.
    EXPECT_TRUE(dialogs_.calls("value").empty());
    EXPECT_TRUE(view_.proposals.empty());
    EXPECT_FALSE(fs::exists(companyDir(950)));
    // The filter hides company 1, so both its removal and the return to record 1 can be seen. The
    // message count must stay at six.
    list_->SETFILTER("NUMERO = 2");
    core.OTROS(11);  // showing all needs no guard
    EXPECT_EQ(list_->FILTER(), "");
    EXPECT_EQ(list_->RECNO(), 1);
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Information).size(), 6u);
    EXPECT_EQ(listed(), (std::vector<Row>{{1, "Uno", "E", false}, {2, "Dos", "E", false}}));
}

TEST_F(Window, SearchIsCircularAndSkipsTheSelectedRow) {
    addRow(1, "Alfa");
    addRow(2, "Beta");
    addRow(3, "Gamma alfa");
    CompaniesCore& core = open();
    struct Case {
        int64_t from;
        const char* text;
        bool found;
        int64_t at;
    };
    // From row 1, ALFA skips row 1 itself and matches inside "Gamma alfa" at 3; from row 3 the
    // search wraps round to 1. Searching beta from its own row finds nothing, since the selected
    // row is no candidate, and a failed search leaves the position alone.
    for (const Case& c : {Case{1, "ALFA", true, 3}, Case{3, "alfa", true, 1},
                          Case{2, "beta", false, 2}, Case{3, "zeta", false, 3}}) {
        select(c.from);
        EXPECT_EQ(core.BUSCA(c.text), c.found) << c.from << c.text;
        EXPECT_EQ(list_->RECNO(), c.at) << c.from << c.text;
    }
}

TEST_F(Window, RenameTakesOnlyANonEmptyAnswer) {
    addRow(1, "Uno");
    CompaniesCore& core = open();
    for (std::optional<std::string> answer :
         {std::optional<std::string>("Nuevo"), std::optional<std::string>("   "),
          std::optional<std::string>()})
        dialogs_.answerValue(answer);
    // The three calls meet a name, blanks and a cancel in turn. If blanks or the cancel were
    // written, the name would no longer be "Nuevo" at the end.
    for (int i = 0; i < 3; ++i)
        core.EDITA(1);
    EXPECT_EQ(listed(), (std::vector<Row>{{1, "Nuevo", "", false}}));
    const auto asked = dialogs_.calls("value");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].title, "INDICA_NOMBRE_APARTADO_EMPRESA");
    EXPECT_EQ(asked[0].number, 64);
}

TEST_F(Window, DeleteBlanksTheRowKeepsTheFolderAndLeavesPackFlag) {
    addCompany(1, "Uno");
    addCompany(2, "Dos");
    CompaniesCore& core = open();
    select(1);
    EXPECT_FALSE(core.BORRA());  // answered no
    dialogs_.answerBox(gui::Button::Yes);
    select(1);
    EXPECT_TRUE(core.BORRA());
    // Only the row leaves the list. The folder stays on disk, and that is what lets a company be
    // offered for recovery or deleted for good later.
    EXPECT_EQ(listed(), (std::vector<Row>{{2, "Dos", "E", false}}));
    EXPECT_TRUE(fs::exists(companyDir(1)));
    EXPECT_EQ(dbf::testing::readBytes(root_ / "Comun" / "pack.dat"), "?");
}

TEST_F(Window, ComputedColumns) {
    addCompany(1, "Euros", "E");
    addCompany(2, "Pesetas", "P");
    addRow(3, "Sin letra", "");
    addFolder(3, "Legal tres", false, "Ana");
    addRow(4, "Sin datos", "");
    // The folder exists but has no parameters. With no currency letter in the row either, all
    // columns asked of it must answer SIN_DATOS instead of failing.
    fs::create_directories(companyDir(4));
    // Reading another company's parameters could overwrite this global, so it gets a known value
    // before the columns are read and is checked after them.
    GDIGITOSCUENTA = 9;
    CompaniesCore& core = open();
    // COLUMNA answers for the current record, so each request selects its row first. Row 3 has no
    // letter in the list, and its currency comes from the parameters in its folder.
    auto column = [&](int64_t row, const char* symbol) {
        select(row);
        return core.COLUMNA(rt::Value(rt::Symbol{symbol})).asString();
    };
    EXPECT_EQ(column(1, "MONEDA"), "Euros");
    EXPECT_EQ(column(2, "MONEDA"), "Pesetas");
    EXPECT_EQ(column(3, "MONEDA"), "Pesetas");
    EXPECT_EQ(column(3, "EMPRESA"), "Legal tres");
    EXPECT_EQ(column(3, "ADMINISTRADOR"), "Ana");
    EXPECT_EQ(column(4, "MONEDA"), "SIN_DATOS");
    EXPECT_EQ(column(4, "EMPRESA"), "SIN_DATOS");
    EXPECT_TRUE(core.COLUMNA(rt::Value(rt::Symbol{"OTRA"})).isNil());
    // The open company's subaccount length is not the last company's read.
    EXPECT_EQ(GDIGITOSCUENTA, 9);
    // A row added later rebuilds the cache.
    list_->APPEND();
    list_->put("NUMERO", rt::Value(5));
    addFolder(5, "Legal cinco");
    GDIGITOSCUENTA = 9;
    // This lands on the appended row, which did not exist when the earlier columns were computed;
    // values cached then could not contain "Legal cinco".
    list_->GOBOTTOM();
    EXPECT_EQ(core.COLUMNA(rt::Value(rt::Symbol{"EMPRESA"})).asString(), "Legal cinco");
}

TEST_F(Window, ReorderingKeepsEveryFieldAndRewritesOnlyWhenAsked) {
    addRow(2, "Beta", "E", true);
    addRow(10, "Alfa", "P");
    addRow(1, "Gamma");
    open();
    // Company 1 is outside this filter, yet the first reordering must write all three rows.
    // Sorting only the visible ones would lose a company.
    list_->SETFILTER("NUMERO > 1");
    struct Case {
        int option;
        std::optional<std::vector<int32_t>> byHand;
        std::vector<int> numbers;
    };
    // Each case starts from the order left by the one before. The answer by hand lists positions
    // in the lines shown: from 10, 2, 1 the choice {3, 1, 2} takes the third, first and second,
    // giving 1, 10, 2.
    const Case cases[] = {
        {4, {}, {1, 2, 10}},
        {5, {}, {10, 2, 1}},
        {6, {}, {10, 2, 1}},                             // Alfa, Beta, Gamma
        {7, std::vector<int32_t>{3, 1, 2}, {1, 10, 2}},  // by hand
        {7, std::nullopt, {1, 10, 2}},                   // cancelled
    };
    for (const Case& c : cases) {
        view_.order = c.byHand;
        // Goes through core_ because listed() replaces the core in every round, which would leave
        // a reference from open() dangling.
        core_->OTROS(c.option);
        std::vector<int> numbers;
        for (const Row& r : listed())
            numbers.push_back(r.number);
        EXPECT_EQ(numbers, c.numbers) << c.option;
    }
    // These are the lines of the cancelled call. They already stand in the order chosen by hand,
    // so that choice had been saved.
    EXPECT_EQ(view_.orderLines, (std::vector<std::vector<std::string>>{
                                    {"1", "Gamma"}, {"10", "Alfa"}, {"2", "Beta"}}));
    // Company 2 was the one added as historic; the flag must travel with its row through all the
    // rewrites.
    for (const Row& r : listed())
        EXPECT_EQ(r.historic, r.number == 2);
}

TEST_F(Window, ReorderingOneCompanyRewritesNothing) {
    addRow(1, "Uno");
    CompaniesCore& core = open();
    const auto stamp = fs::last_write_time(root_ / "Comun" / "Empresas.dbf");
    int order = 2;
    // The order is passed by reference and comes back as 0 when there is nothing to sort. The
    // unchanged file time shows that the table was not rewritten.
    core.ORDENAR(order);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(fs::last_write_time(root_ / "Comun" / "Empresas.dbf"), stamp);
}

TEST_F(Window, ListIgnoresTheFilterAndKeepsThePosition) {
    addRow(1, "Uno");
    addRow(2, "Dos");
    addRow(3, "Tres");
    CompaniesCore& core = open();
    list_->SETFILTER("NUMERO = 2");
    // The filter makes record 2 the top. The listing has to visit all three records and then put
    // back both this position and the filter.
    list_->GOTOP();
    const std::vector<rt::Value> all = core.LISTAEMPRESAS();
    ASSERT_EQ(all.size(), 3u);
    // The vector counts from 0 but the row inside it counts from 1, so all[2][1] is the first
    // element of the third company.
    EXPECT_EQ(all[2][1].asInt(), 3);  // record number
    EXPECT_EQ(all[2][2].asInt(), 3);  // NUMERO
    EXPECT_EQ(list_->RECNO(), 2);
    EXPECT_EQ(list_->FILTER(), "NUMERO = 2");
}

TEST_F(Window, PrintsTheListReportOfFiveColumns) {
    addCompany(1, "Uno");
    addCompany(2, "Dos", "P");
    CompaniesCore& core = open();
    core.IMPRIME();
    ASSERT_TRUE(view_.printed);
    const reports::ReportRequest& r = *view_.printed;
    EXPECT_EQ(r.nJob, 200u);
    EXPECT_EQ(r.cJobTitle, "LISTADO_EMPRESAS");
    EXPECT_EQ(r.nOrientation, 1);
    EXPECT_FALSE(r.lDconPerRecord);
    EXPECT_FALSE(r.lNoLines);
    std::vector<std::string> keys;
    for (const reports::CLCOLREPORT& c : r.aColumns)
        keys.push_back(c.SCLAVE.name);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"NOMBRE", "NUMERO", "MONEDA", "EMPRESA", "ADMINISTRADOR"}));
    // Columns count from 0 here: 1 is NUMERO, 2 is MONEDA and 3 is EMPRESA.
    EXPECT_EQ(r.aColumns[1].SISUMABLE, 2);
    EXPECT_EQ(r.aColumns[2].NALINEACION, 3);
    EXPECT_FALSE(r.aColumns[3].SIPORDEFECTO);
    std::vector<std::string> currencies;
    // The callback takes true for the first record and false for the following ones, and answers 1
    // while there is a record. Each call moves the list, so IMPFUNCION then reads the currency of
    // the company just reached.
    for (bool first = true; r.symNextRecord(first).asInt() == 1; first = false)
        currencies.push_back(core.IMPFUNCION(rt::Symbol{"MONEDA"}).asString());
    EXPECT_EQ(currencies, (std::vector<std::string>{"Euros", "Pesetas"}));
}

TEST_F(Window, RecoveryOffersUnlistedFoldersAndEndsTheProgram) {
    addCompany(1, "Uno");
    CompaniesCore& core = open();
    // The one company folder present is listed, so nothing can be recovered, and a message says
    // so.
    core.OTROS(8);
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Information),
              (std::vector<std::string>{"NO_HAY_NINGUNA_EMPRESA_RECUPERABLE"}));

    fs::create_directories(companyDir(3));  // no parameters
    addFolder(5, "Cinco", false);
    // Two folders are offered, 3 and then 5. Row 1 is the one without parameters, so it is refused
    // and the program goes on.
    dialogs_.answerPick({1});
    dialogs_.answerValue("Tres");
    core.OTROS(8);
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>{"NO_RECUPERABLE_FALTAN_PARAMETROS"}));
    EXPECT_EQ(dialogs_.numbers("pick"), (std::vector<int64_t>{2}));
    EXPECT_EQ(view_.quits, 0);

    dialogs_.answerPick({2});
    dialogs_.answerValue("Cinco");
    core.OTROS(8);
    EXPECT_EQ(view_.quits, 1);
    // A recovery that succeeds closes the list and asks the view to quit once, so nothing goes on
    // working with the table as it was before.
    EXPECT_FALSE(list_->USED());
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Information).back(), "SALIMOS_DEL_PROGRAMA");
    // The person gave only a name; the currency P comes from the parameters in the recovered
    // folder.
    EXPECT_EQ(rows().back(), (Row{5, "Cinco", "P", false}));
}

TEST_F(Window, DeletionForGoodAsksFirst) {
    addCompany(1, "Uno");
    addFolder(4);
    CompaniesCore& core = open();
    // Folder 4 has no row in the list, which makes it a candidate. With no answer scripted the
    // question counts as a no, and the folder stays.
    core.OTROS(9);
    EXPECT_TRUE(fs::exists(companyDir(4)));
    dialogs_.answerBox(gui::Button::Yes);
    core.OTROS(9);
    EXPECT_FALSE(fs::exists(companyDir(4)));
    EXPECT_TRUE(fs::exists(companyDir(1)));
}

TEST_F(Window, RenumberingAsksAgainAfterEachRefusal) {
    addCompany(1, "Uno");
    addCompany(2, "Dos");
    CompaniesCore& core = open();
    select(2);
    // 950 exceeds the limit, 1 belongs to the other company, and 949 is the highest number
    // accepted. A single command uses up all three answers, because each refusal asks again.
    for (const char* answer : {"950", "1", "949"})
        dialogs_.answerValue(std::string(answer));
    core.OTROS(10);
    EXPECT_EQ(
        dialogs_.boxTexts(gui::BoxKind::Error),
        (std::vector<std::string>{"EL_NUMERO_EMPRESA_NO_PUEDE_EXCEDER_949", "NUMERO_YA_USADO"}));
    EXPECT_EQ(listed().back(), (Row{949, "Dos", "E", false}));
    // Row and folder must change together: the tables are found under the new number and nothing
    // stays under the old one.
    EXPECT_TRUE(fs::exists(companyDir(949) / "Param.dbf"));
    EXPECT_FALSE(fs::exists(companyDir(2)));
}

TEST_F(Window, RenumberingOverADeletedCompanyTrashesItsDataAfterAsking) {
    addCompany(1, "Uno");
    // Company 7 has a folder but no row, so its number is free in the list while its place on disk
    // is taken. That is why the renumbering has to ask.
    addFolder(7, "Antigua");
    dbf::testing::writeBytes(companyDir(7) / "antigua.txt", "vieja");
    CompaniesCore& core = open();
    select(1);
    dialogs_.answerValue("7");
    core.OTROS(10);  // answered no
    EXPECT_EQ(dbf::testing::readBytes(companyDir(7) / "antigua.txt"), "vieja");
    EXPECT_TRUE(fs::exists(companyDir(1)));

    dialogs_.answerValue("7");
    dialogs_.answerBox(gui::Button::Yes);
    core.OTROS(10);
    EXPECT_EQ(listed(), (std::vector<Row>{{7, "Uno", "E", false}}));
    // The old folder is replaced as a whole, not merged: a file left from company 7 would
    // otherwise become part of company 1.
    EXPECT_FALSE(fs::exists(companyDir(7) / "antigua.txt"));
    EXPECT_TRUE(fs::exists(root_ / "trash" / "Trash" / "files"));
}

TEST_F(Window, RenumberingOntoALinkedFolderTrashesNothingOutside) {
    addCompany(1, "Uno");
    // This folder lies beside root_, outside the installation, so the test has to remove it
    // itself.
    const fs::path outside = root_.parent_path() / (root_.filename().string() + ".fuera");
    // fs::copy fails on a file that already exists, so what an interrupted run left here must go
    // first.
    fs::remove_all(outside);
    fs::copy(companyDir(1), outside);
    dbf::testing::writeBytes(outside / "antigua.txt", "vieja");
    // The place of company 7 is a link to the outside folder. Even with a yes scripted, the
    // command must refuse, leaving the link, the files behind it and the list as they were.
    fs::create_directory_symlink(outside, companyDir(7));
    CompaniesCore& core = open();
    select(1);
    dialogs_.answerValue("7");
    dialogs_.answerBox(gui::Button::Yes);
    core.OTROS(10);
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error), (std::vector<std::string>{"CARPETA_AJENA"}));
    EXPECT_EQ(dbf::testing::readBytes(outside / "antigua.txt"), "vieja");
    EXPECT_TRUE(fs::exists(outside / "Param.dbf"));
    EXPECT_TRUE(fs::is_symlink(companyDir(7)));
    EXPECT_EQ(listed(), (std::vector<Row>{{1, "Uno", "E", false}}));
    fs::remove_all(outside);
}

TEST_F(Window, RenumberingRefusesACompanyInUse) {
    addCompany(1, "Uno");
    addCompany(2, "Dos");
    startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
    // The first way of being in use: company 1 is the one this program has open.
    startup::GPARAMETROS->NUMEMPRESA = 1;
    CompaniesCore& core = open();
    select(1);
    dialogs_.answerValue("5");
    core.OTROS(10);
    dbf::WorkArea held;
    // The second way: company 2 is not the open one, but another work area holds its parameter
    // table. Both cases end with the same message, and neither moves a folder or changes a row.
    held.open(companyDir(2) / "Param.dbf", false);
    select(2);
    dialogs_.answerValue("6");
    core.OTROS(10);
    held.close();
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>(2, "PRUEBE_MAS_TARDE")));
    EXPECT_TRUE(fs::exists(companyDir(1)));
    EXPECT_TRUE(fs::exists(companyDir(2)));
    EXPECT_EQ(listed(), (std::vector<Row>{{1, "Uno", "E", false}, {2, "Dos", "E", false}}));
}

// A company with personal data in every kind of place the test company must clean.
class TestCompany : public Window {
  protected:
    void SetUp() override {
        Window::SetUp();
        fixtures::Company(3).everyTable().make();
        addRow(3, "Fuente", "P");
        addFolder(3, "Fuente Legal SA", false, "Maria Secreta");
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
        startup::GPARAMETROS->NUMEMPRESA = 1;
        startup::GPARAMETROS->EMPRESA = "Abierta";
        data::setCompanyPath(companyFolder(1));
        data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
        {
            // The rows go into company 3 while company 1 counts as open; leaving the block brings
            // the state of company 1 back.
            CompanyContextGuard guard;
            guard.enter(companyFolder(3));
            append(2, {{"NUMERO", rt::Value(12)},
                       {"NOMBRE", rt::Value("Juan Privado")},
                       {"NIF", rt::Value("12345678Z")},
                       {"CUENTA", rt::Value("4300012")},
                       {"NOTAS", rt::Value("Nota confidencial")}});
            // The memo written twice: the first text stays in a freed block.
            data::GSERVIDORES->N(2).FIELDPUT("NOTAS", rt::Value("Nota confidencial larga del "
                                                                "cliente, bien larga"));
            append(13, {{"NUMERO", rt::Value(4)},
                        {"NOMBRE", rt::Value("Proveedora Oculta")},
                        {"CUENTA", rt::Value("4000004")}});
            // This entry has a negative number and must keep its name in the copy, while the
            // ordinary bank after it must lose both name and account.
            append(1, {{"NUMERO", rt::Value(-1)}, {"NOMBRE", rt::Value("Caja")}});
            append(1, {{"NUMERO", rt::Value(1)},
                       {"NOMBRE", rt::Value("Banco Discreto")},
                       {"NUMCTA", rt::Value("00490001")}});
            // The account texts repeat the names held in the other tables. Each is replaced
            // according to its account: 4300012 becomes PRIV_CLIENTE and 4000004 becomes
            // PRIV_PROVEEDOR.
            append(3, {{"CUENTA", rt::Value("4300012")}, {"TEXTO", rt::Value("Juan Privado")}});
            append(3,
                   {{"CUENTA", rt::Value("4000004")}, {"TEXTO", rt::Value("Proveedora Oculta")}});
            append(42, {{"TEXTO", rt::Value("Etiqueta Juan Privado")}});
            append(37, {{"NUMERO", rt::Value(2)}, {"TEXTO", rt::Value("Familia Reservada")}});
        }
        // The name is inside a file that is not a table, where no field can be cleaned, so the
        // file must not appear in the copy at all.
        dbf::testing::writeBytes(companyDir(3) / "copia.zip", "Juan Privado");
        // Folder 950 exists beforehand without a row. A successful run must clear its leftover
        // file, and a refused one must leave it untouched.
        fs::create_directories(companyDir(950));
        dbf::testing::writeBytes(companyDir(950) / "resto.txt", "Juan Privado");
    }
    // Every file under QUB950 that holds the text.
    std::vector<std::string> holding(const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(companyDir(950))) {
            if (!e.is_regular_file()) continue;
            // Searches the raw bytes instead of the fields, so text surviving in freed memo
            // blocks, deleted records or indexes is found too.
            const std::string bytes = testsupport::readBytes(e.path());
            if (bytes.find(text) != std::string::npos)
                found.push_back(e.path().filename().string());
        }
        return found;
    }
};

TEST_F(TestCompany, AnonymisedCopyIsTheOnlyRow950) {
    CompaniesCore& core = open();
    // Record 1 is company 3, the first row added by the fixture.
    select(1);
    core.OTROS(3);
    select(1);
    core.OTROS(3);  // twice: still one row 950
    const std::vector<Row> all = listed();
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Row& r) { return r.number == 950; }),
              1);
    // The copy takes the currency P from its source and stands last in the list.
    EXPECT_EQ(all.back(), (Row{950, "EMPRESA_PRUEBAS", "P", false}));
    for (const char* secret : {"Juan", "12345678Z", "confidencial", "Proveedora", "Discreto",
                               "00490001", "Reservada", "Fuente Legal", "Maria"})
        EXPECT_EQ(holding(secret), std::vector<std::string>{}) << secret;
    EXPECT_FALSE(fs::exists(companyDir(950) / "copia.zip"));

    CompanyContextGuard guard;
    guard.enter(companyFolder(950));
    data::JTABLE& customers = data::GSERVIDORES->N(2);
    customers.GOTOP();
    EXPECT_EQ(rt::rTrim(customers.FIELDGET("NOMBRE").asString()), "PRIV_CLIENTE");
    EXPECT_EQ(rt::rTrim(customers.FIELDGET("NIF").asString()), "XXXXXXXXX");
    data::JTABLE& banks = data::GSERVIDORES->N(1);
    // Order 0 is plain record order, so record 1 is the row that was appended first.
    banks.SETORDER(0);
    banks.GOTO(1);
    EXPECT_EQ(rt::rTrim(banks.FIELDGET("NOMBRE").asString()), "Caja");
    data::JTABLE& accounts = data::GSERVIDORES->N(3);
    accounts.SETORDER(0);
    accounts.GOTO(1);
    EXPECT_EQ(rt::rTrim(accounts.FIELDGET("TEXTO").asString()), "PRIV_CLIENTE");
    accounts.GOTO(2);
    EXPECT_EQ(rt::rTrim(accounts.FIELDGET("TEXTO").asString()), "PRIV_PROVEEDOR");
    const auto parameters = readCompanyParameters(companyFolder(950));
    // The mask is as long as the text it hides: 15 characters for "Fuente Legal SA" and, below, 13
    // for "Maria Secreta".
    EXPECT_EQ(parameters->IDNOMBRE, "XXXXXXXXXXXXXXX");
    EXPECT_EQ(parameters->IDADMINISTRADOR, "XXXXXXXXXXXXX");
}

TEST_F(TestCompany, ARealCompany950IsNeverReplaced) {
    // Here 950 is listed as an ordinary company. The command has to stop before touching its row,
    // its tables or the other files in its folder.
    addRow(950, "Real");
    dbf::testing::writeBytes(companyDir(950) / "Param.dbf", "datos");
    CompaniesCore& core = open();
    select(1);
    core.OTROS(3);
    EXPECT_EQ(listed().back(), (Row{950, "Real", "", false}));
    EXPECT_EQ(dbf::testing::readBytes(companyDir(950) / "Param.dbf"), "datos");
    EXPECT_EQ(dbf::testing::readBytes(companyDir(950) / "resto.txt"), "Juan Privado");
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>{"EL_950_NO_ES_EMPRESA_PRUEBAS"}));
}

TEST_F(TestCompany, NothingForTheTestCompanyItself) {
    addRow(950, "Pruebas");
    CompaniesCore& core = open();
    // The last row is 950 itself, so source and target would be the same company. Nothing is
    // started, not even the wait dialog.
    list_->GOBOTTOM();
    core.OTROS(3);
    EXPECT_TRUE(dialogs_.calls("wait-open").empty());
    EXPECT_EQ(dbf::testing::readBytes(companyDir(950) / "resto.txt"), "Juan Privado");
}

class NumberSlots : public CompaniesTest {};

TEST_F(NumberSlots, ProposalAndStateTexts) {
    struct Case {
        std::vector<int> listed;
        std::vector<int> folders;
        int32_t proposal;
    };
    // The proposal is the lowest number missing from the list: 1, 2, 4 gives 3. The last case also
    // gives 3 although that folder exists, because folders do not count here.
    const Case cases[] = {{{}, {}, 1}, {{1, 2, 4}, {}, 3}, {{1, 2}, {3}, 3}};
    for (const Case& c : cases) {
        // The list starts afresh for every case, whereas folders would accumulate; only the last
        // case makes one.
        fs::remove(root_ / "Comun" / "Empresas.dbf");
        openCompanyList()->CLOSE();
        for (int n : c.listed)
            addRow(n, "Empresa " + std::to_string(n));
        for (int n : c.folders)
            fs::create_directories(companyDir(n));
        data::FEMPRESAS list;
        CompanyNumbers numbers;
        EXPECT_EQ(numbers.SETUP2(list), c.proposal);
    }
    // The last case: 3 is a deleted company's, proposed all the same, and refused.
    data::FEMPRESAS list;
    CompanyNumbers numbers;
    numbers.SETUP2(list);
    EXPECT_EQ(numbers.TEXTONUMERO(3), "NUMERO_EMPRESA_BORRADA_ANTERIORMENTE");
    EXPECT_EQ(numbers.TEXTONUMERO(1), "Empresa 1");
    EXPECT_EQ(numbers.TEXTONUMERO(5), "NUMERO_EMPRESA_LIBRE");
    EXPECT_EQ(numbers.TEXTONUMERO(951), "ERROR_NUMERO_HA_ESTAR_ENTRE_1_Y_950");
    using F = CompanyNumbers::Fault;
    EXPECT_EQ(numbers.check(3, "Nueva"), F::Taken);
    // The number is judged before the name: 951 and 1 report their own fault although the name is
    // empty too. NoName appears only once the number is free.
    EXPECT_EQ(numbers.check(951, ""), F::Range);
    EXPECT_EQ(numbers.check(1, ""), F::Taken);
    EXPECT_EQ(numbers.check(5, "  "), F::NoName);
    EXPECT_EQ(numbers.check(5, "Nueva"), F::None);
    // 950 is free in the list, but it is the test company's.
    EXPECT_EQ(numbers.TEXTONUMERO(950), "NUMERO_RESERVADO_EMPRESA_PRUEBAS");
    EXPECT_EQ(numbers.check(950, "Nueva"), F::Reserved);
}

TEST_F(NumberSlots, FullListProposesZeroAndPacksDeletedRows) {
    {
        data::FEMPRESAS t;
        for (int n = 1; n <= 950; ++n) {
            t.APPEND();
            t.put("NUMERO", rt::Value(n));
            t.put("NOMBRE", rt::Value("E"));
        }
        // Deleting record 5, which holds number 5, opens the single gap in an otherwise full list.
        t.GOTO(5);
        t.BORRAREGISTRO();
        t.CLOSE();
    }
    data::FEMPRESAS list;
    CompanyNumbers numbers;
    // The deleted row must not count as taken, so 5 is proposed. The same call packs the table,
    // which is why 949 records remain of 950.
    EXPECT_EQ(numbers.SETUP2(list), 5);
    EXPECT_EQ(list.LASTREC(), 949);
    list.APPEND();
    list.put("NUMERO", rt::Value(5));
    list.put("NOMBRE", rt::Value("E"));
    // With 5 in use again no number is left, and 0 says so. It lies outside the accepted range, so
    // its text is the range error and it cannot pass for a usable number.
    EXPECT_EQ(numbers.SETUP2(list), 0);
    EXPECT_EQ(numbers.TEXTONUMERO(0), "ERROR_NUMERO_HA_ESTAR_ENTRE_1_Y_950");
}

}  // namespace
}  // namespace admin
