// Creation, copying and emptying of companies, recovery, deletion for good and the test
// company, each leaving the process on its own company.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>

#include "admin/company_work.h"
#include "data/jtable.h"
#include "platform/dbf/work_area.h"
#include "tests/admin/companies_support.h"
#include "tests/support/command_output.h"
#include "tests/support/tree_snapshot.h"

namespace admin {
namespace {

namespace fs = std::filesystem;
using testing::CompaniesTest;

// What the process works on, to compare before and after an operation.
struct Context {
    std::string path;
    std::string name;
    bool readOnly = false;
    bool exclusive = true;
    std::string parametersPath;
    std::string parametersName;
    std::string legalName;
    uint16_t digits = 0;
    // The defaulted comparison takes in each member, so a new field is compared without further
    // work. The printer below has to be extended by hand, or two contexts that differ only in that
    // field would print alike in a failure message.
    friend bool operator==(const Context&, const Context&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Context& c) {
        return os << c.path << "|" << c.name << "|" << c.readOnly << "|" << c.exclusive << "|"
                  << c.parametersPath << "|" << c.parametersName << "|" << c.legalName << "|"
                  << c.digits;
    }
};

// Each test starts with company 1 listed under the name "Uno", its folder holding the tables, and
// the process open on it. The test then creates, empties or removes other folders beside it, and
// TearDown compares the process's context with the one taken at the start, so a test that leaves
// the process on another company fails even if its own checks pass.
class Operations : public CompaniesTest {
  protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        fixtures::makeEveryTable(GRAIZ + "Modelos\\");
        fixtures::makeEveryTable(GRAIZ + "base\\");
        // The folder of company 1 has to be there with its tables before the company is listed and
        // opened in the next steps.
        fixtures::Company(1).everyTable().make();
        addCompany(1, "Uno");
        openAsProcessCompany();
        // Taken last, once company 1 is open. Taken earlier it would describe the state before the
        // opening, and the comparison in TearDown would fail.
        before_ = context();
    }
    void TearDown() override {
        // Compared before the base class tears down, because context() reads the live globals. It
        // is an EXPECT, not an ASSERT, so the base class still cleans up after a mismatch.
        EXPECT_EQ(context(), before_);
        CompaniesTest::TearDown();
    }
    // Gathers the state from four separate places: the data module, the runtime settings, the
    // parameters object and the digits global. A null GSERVIDORES counts as not read-only, but
    // GPARAMETROS is dereferenced without a check, so a company has to be open when this is
    // called.
    static Context context() {
        return {data::companyPath(),
                data::companyName(),
                data::GSERVIDORES ? data::GSERVIDORES->readOnlyMode() : false,
                rt::settings().exclusive,
                startup::GPARAMETROS->PATH,
                startup::GPARAMETROS->EMPRESA,
                startup::GPARAMETROS->IDNOMBRE,
                GDIGITOSCUENTA};
    }
    // Runs f with the registry on another folder, then back.
    template <typename F>
    void inFolder(const std::string& folder, F f) {
        // The guard lives until this function returns, so the way back is also taken when a fatal
        // assertion ends f early. Such an assertion leaves only f: the test itself goes on with
        // its next statement.
        CompanyContextGuard guard;
        guard.enter(folder);
        // Set after entering the folder and before f, since the callers append to and zap the
        // tables from inside f.
        data::GSERVIDORES->SOLOLECTURA(false);
        f();
    }
    template <typename F>
    void inCompany(int number, F f) {
        inFolder(companyFolder(number), f);
    }
    // Counts by walking the table in record order, order 0, so the number does not depend on an
    // index. It leaves the table past its last record with order 0 set; callers that read a field
    // afterwards go to the top first.
    static int64_t count(int table) {
        data::JTABLE& t = data::GSERVIDORES->N(table);
        t.SETORDER(0);
        int64_t n = 0;
        for (t.GOTOP(); !t.EOF_(); t.SKIP())
            ++n;
        return n;
    }
    Context before_;
};

TEST_F(Operations, NewCompanyFromBaseIsListedInEurosWithoutTheBaseFormats) {
    // One record of each kind is planted in the base: a sheet in table 24, which the new company
    // must not inherit, and a customer in table 2, which it must. Without the customer, a copy
    // that lost everything would pass the check on the sheets.
    inFolder(GRAIZ + "base\\", [this] {
        append(24, {{"TEXTO", rt::Value("Hoja base")}});
        append(2, {{"NUMERO", rt::Value(1)}, {"NOMBRE", rt::Value("Cliente base")}});
    });
    dbf::testing::writeBytes(root_ / "base" / "copia.zip", "zip");

    data::FEMPRESAS list;
    // Source 0 is the base, where the other tests pass 1 to copy company 1, and 5 is the number of
    // the new company. The two false flags ask for no emptying. The true after the list chooses
    // euros; std::nullopt in that place keeps the currency of the source.
    ASSERT_TRUE(CREANUEVAEMPRESA(nullptr, 0, "Nueva", false, false, list, true, 5, rt::Date()));
    list.CLOSE();
    EXPECT_EQ(rows().back(), (Row{5, "Nueva", "E", false}));
    // The archive stays behind in the base: it is neither copied nor moved, which the next line
    // confirms from the other side.
    EXPECT_FALSE(fs::exists(companyDir(5) / "copia.zip"));
    EXPECT_TRUE(fs::exists(root_ / "base" / "copia.zip"));
    const auto parameters = readCompanyParameters(companyFolder(5));
    ASSERT_TRUE(parameters);
    EXPECT_TRUE(parameters->ENEUROS);
    inCompany(5, [] {
        EXPECT_EQ(count(24), 0);  // the base's own sheet is gone
        EXPECT_EQ(count(2), 1);   // its customers are not
    });
}

TEST_F(Operations, FailedCopyListsNothingAndLeavesNoFolder) {
    // With the source folder gone the copy cannot succeed, whatever the other arguments say.
    fs::remove_all(root_ / "base");
    data::FEMPRESAS list;
    EXPECT_FALSE(CREANUEVAEMPRESA(nullptr, 0, "Nueva", false, false, list, true, 5, rt::Date()));
    list.CLOSE();
    // Just the row of company 1 that SetUp added.
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_FALSE(fs::exists(companyDir(5)));
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>{"NO_SE_HA_PODIDO_COPIAR_EMPRESA"}));
}

// A partial emptying carries a bank's balance and an article's stock over; an amount its field
// cannot hold would be written as the overflow mark, which reads 0. The emptying and a copy
// emptied so are refused, naming the record, and nothing changes: the company's files byte for
// byte, its balance as dbfread reads it, no copy listed or left.
TEST_F(Operations, AnAmountCarriedOverThatItsFieldCannotHoldRefusesThePartialEmptying) {
    const struct {
        // Writes the one record whose carried amount does not fit. It runs inside the company's
        // folder, after both tables have been zapped.
        std::function<void()> plant;
        const char* file;    // the table planted, as dbfread reads it after the refusal
        const char* fields;  // its fields printed
        const char* read;
        const char* refusal;
    } cases[] = {
        {[this] {
             // The balance carried over is SALDOINI plus SALDOACT: 99999999999.99 + 0.01 =
             // 100000000000.00. Written with two decimals that takes 15 characters, one more than
             // the 14 of the field, while each of the two amounts fits on its own.
             append(1, {{"NUMERO", rt::Value(3)},
                        {"NOMBRE", rt::Value("Caja")},
                        {"SALDOINI", rt::Value(99999999999.99)},
                        {"SALDOACT", rt::Value(0.01)}});
         },
         "Bancos.dbf", "SALDOINI SALDOACT", "99999999999.99 0.01\n",
         "BANCOS 3 (Caja): el saldo 100000000000,00 no cabe en el campo SALDOINI de BANCOS (14 "
         "caracteres). No se ha hecho nada."},
        {[this] {
             // The stock carried over is QINVENT + QCOMPRAS - QVENTAS: 99999999999.5 + 0.5 - 0 =
             // 100000000000. With five decimals that is 18 characters, and the CANTIDAD field of
             // the line it would go to has 17.
             append(28, {{"NUMERO", rt::Value(12)},
                         {"NOMBRE", rt::Value("Tornillo")},
                         {"QINVENT", rt::Value(99999999999.5)},
                         {"QCOMPRAS", rt::Value(0.5)},
                         {"QVENTAS", rt::Value(0.0)}});
         },
         "F_art.dbf", "QINVENT QCOMPRAS QVENTAS", "99999999999.5 0.5 0.0\n",
         "ARTICULOS 12 (Tornillo): la existencia 100000000000,00000 no cabe en el campo CANTIDAD "
         "de APUNTES_ALBARANES (17 caracteres). No se ha hecho nada."},
    };
    const rt::Date date = rt::Date::fromYmd(2027, 1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        inCompany(1, [&] {
            // Both tables are emptied for each case. Otherwise the bank planted by the first case
            // would still be there in the second and could be the one refused instead of the
            // article.
            data::GSERVIDORES->ZAP(1);
            data::GSERVIDORES->ZAP(28);
            c.plant();
            // Closed before the snapshot, so that the files compared and later read by another
            // program are not held open with the planted record still in hand.
            data::GSERVIDORES->CERRAR();
        });
        const auto before = testsupport::treeSnapshot(companyDir(1));
        // The dialogs pile up over the cases, so the count so far marks where the messages of this
        // case begin.
        const size_t shown = dialogs_.boxTexts(gui::BoxKind::Error).size();
        EXPECT_FALSE(VACIAEMPRESA(1, false, date));
        data::FEMPRESAS list;
        // The same partial emptying, asked for this time on a copy of company 1 that would become
        // company 2.
        EXPECT_FALSE(
            CREANUEVAEMPRESA(nullptr, 1, "Copia", true, false, list, std::nullopt, 2, date));
        list.CLOSE();
        const std::vector<std::string> errors = dialogs_.boxTexts(gui::BoxKind::Error);
        // Two equal texts are expected: one from emptying company 1 in place, one from the emptied
        // copy. The record is named in the same way on both paths.
        EXPECT_EQ(
            std::vector<std::string>(errors.begin() + static_cast<ptrdiff_t>(shown), errors.end()),
            (std::vector<std::string>{c.refusal, c.refusal}));
        EXPECT_TRUE(testsupport::treeSnapshot(companyDir(1)) == before);
        EXPECT_FALSE(fs::exists(companyDir(2)));
        EXPECT_EQ(rows().size(), 1u);
        // Python gets the table's path as its first argument and the field names, split at blanks,
        // as its second. It prints one line per record, so the expected text with a single line
        // break also shows that the table still holds just the planted record. The interpreter at
        // that path needs the dbfread module.
        EXPECT_EQ(
            testsupport::commandOutput("/usr/bin/python3 -c \"import dbfread,sys\n"
                                       "[print(*(r[f] for f in sys.argv[2].split())) for r in "
                                       "dbfread.DBF(sys.argv[1])]\" '" +
                                       (companyDir(1) / c.file).string() + "' '" + c.fields + "'"),
            c.read);
    }
}

// What others planted in the source folder: a link to a private file of the person copying is
// not followed (the copy is refused, nothing of the file reaches the new folder), and a large
// sparse file is copied as it is, its holes taking no disk.
TEST_F(Operations, CopyFollowsNoPlantedLinkAndKeepsASparseFileSparse) {
    // The folder is inside the test's root but outside the company folders, so a change in it
    // could only come from following the link.
    const fs::path outside = root_ / "private";
    fs::create_directories(outside);
    dbf::testing::writeBytes(outside / "secreto.dbf", "private text");
    ASSERT_EQ(::chmod((outside / "secreto.dbf").c_str(), 0600), 0);
    const auto before = testsupport::treeSnapshot(outside);
    struct Case {
        const char* what;
        std::function<void()> plant;
        bool copied;
    };
    // One gibibyte, 1 << 30 bytes, of which a single byte is written.
    const uint64_t kSparse = uint64_t(1) << 30;
    // The order matters: the second case first removes the link planted by the first, which would
    // otherwise have its copy refused too.
    const Case cases[] = {
        {"link", [&] { fs::create_symlink(outside / "secreto.dbf", companyDir(1) / "Enlace.dbf"); },
         false},
        {"sparse",
         [&] {
             fs::remove(companyDir(1) / "Enlace.dbf");
             const int fd =
                 ::open((companyDir(1) / "Grande.bak").c_str(), O_WRONLY | O_CREAT, 0644);
             ASSERT_GE(fd, 0);
             // The byte goes at offset 512 MiB, and the next call extends the file to 1 GiB, so
             // there is a hole on either side of the data. A copy has to keep both the hole before
             // it and the one that runs to the end.
             ASSERT_EQ(::pwrite(fd, "x", 1, kSparse / 2), 1);
             ASSERT_EQ(::ftruncate(fd, off_t(kSparse)), 0);
             ::close(fd);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        data::FEMPRESAS list;
        EXPECT_EQ(
            CREANUEVAEMPRESA(nullptr, 1, "Copia", false, false, list, std::nullopt, 4, rt::Date()),
            c.copied);
        list.CLOSE();
        EXPECT_EQ(testsupport::treeSnapshot(outside), before);
        // symlink_status looks at the entry itself. A plain exists() follows a link and reports a
        // dangling one as absent, so a copied link could go unnoticed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(companyDir(4) / "Enlace.dbf")));
        // The size and disk checks need the copied file, which exists just in the case that
        // succeeds.
        if (!c.copied) continue;
        struct stat st {};
        ASSERT_EQ(::stat((companyDir(4) / "Grande.bak").c_str(), &st), 0);
        EXPECT_EQ(uint64_t(st.st_size), kSparse);
        // st_blocks counts units of 512 bytes whatever the block size of the disk. The bound of 1
        // << 24 is 16 MiB, far below the 1 GiB of the apparent size, yet roomy enough for a disk
        // that allocates in large pieces.
        EXPECT_LT(uint64_t(st.st_blocks) * 512, uint64_t(1) << 24);
    }
}

TEST_F(Operations, CopyEmptiedInTotalKeepsMasterDataAndTheSourceCurrency) {
    // Set to false so that the currency of the copy tells where it came from: company 1 would
    // otherwise be listed as "E", as a company made in euros is.
    editParameters(1, [](startup::RPARAMETROS& p) { p.ENEUROS = false; });
    inCompany(1, [this] {
        // Both amounts are non-zero, so that total emptying, which clears them, can be told from a
        // partial one, which would carry 125 over.
        append(1, {{"NUMERO", rt::Value(1)},
                   {"SALDOINI", rt::Value(100.0)},
                   {"SALDOACT", rt::Value(25.0)}});
        append(2, {{"NUMERO", rt::Value(1)}, {"NOMBRE", rt::Value("Cliente")}});
        append(30, {{"NUMERO", rt::Value(1)}});
        append(35, {{"ALBARAN", rt::Value(1)}, {"TALBARAN", rt::Value("E")}});
        append(17, {{"ASIENTO", rt::Value(1)}});
        append(24, {{"TEXTO", rt::Value("Hoja propia")}});
    });
    data::FEMPRESAS list;
    // The two true flags ask for a copy that is emptied, and emptied in total. No currency is
    // given, so the source decides.
    ASSERT_TRUE(
        CREANUEVAEMPRESA(nullptr, 1, "Copia", true, true, list, std::nullopt, 2, rt::Date()));
    list.CLOSE();
    EXPECT_EQ(rows().back(), (Row{2, "Copia", "P", false}));
    inCompany(2, [] {
        EXPECT_EQ(count(2), 1);
        EXPECT_EQ(count(24), 1);  // a copy keeps the source's formats
        // Notes, their lines and ledger entries had one record each in the source. The label on
        // the check names the table that still holds something.
        for (int table : {30, 35, 17})
            EXPECT_EQ(count(table), 0) << table;
        // The bank record itself survives total emptying; just its two balances go back to zero.
        data::JTABLE& banks = data::GSERVIDORES->N(1);
        banks.GOTOP();
        EXPECT_EQ(banks.FIELDGET("SALDOINI").asNumber(), 0);
        EXPECT_EQ(banks.FIELDGET("SALDOACT").asNumber(), 0);
    });
}

TEST_F(Operations, PartialEmptyingCarriesTheStateOfTheBusiness) {
    const rt::Date date = rt::Date::fromYmd(2027, 1, 1);
    inCompany(1, [this] {
        append(1, {{"NUMERO", rt::Value(1)},
                   {"SALDOINI", rt::Value(100.0)},
                   {"SALDOACT", rt::Value(25.0)}});
        // Document 7 names supplier 33. Of the two goods below that refer to it, the first has no
        // supplier of its own and must take 33 before the document goes, and the second already
        // has 5 and must keep it.
        append(14, {{"NUMERO", rt::Value(7)}, {"PROVEEDOR", rt::Value(33)}});
        append(26, {{"RECIBIDA", rt::Value(7)}, {"PROVEEDOR", rt::Value(0)}});
        append(26, {{"RECIBIDA", rt::Value(7)}, {"PROVEEDOR", rt::Value(5)}});
        // Note 1 invoiced, note 2 pending; a received note invoiced.
        append(30, {{"NUMERO", rt::Value(1)}, {"FACTURA", rt::Value(9)}});
        // FACTURA 0 is what makes a note pending. Note 1 above has 9 there and counts as invoiced.
        append(30, {{"NUMERO", rt::Value(2)}, {"FACTURA", rt::Value(0)}});
        append(31, {{"NUMERO", rt::Value(1)}, {"FACTURA", rt::Value(4)}});
        // A line belongs to its note by number and type together: number 1 appears as "E" and as
        // "R", and 3 as "T" and as "%". Of these five lines just "E" 2 survives, because its note
        // is the pending one.
        append(35, {{"ALBARAN", rt::Value(1)}, {"TALBARAN", rt::Value("E")}});
        append(35, {{"ALBARAN", rt::Value(2)}, {"TALBARAN", rt::Value("E")}});
        append(35, {{"ALBARAN", rt::Value(1)}, {"TALBARAN", rt::Value("R")}});
        append(35, {{"ALBARAN", rt::Value(3)}, {"TALBARAN", rt::Value("T")}});
        append(35, {{"ALBARAN", rt::Value(3)}, {"TALBARAN", rt::Value("%")}});
        append(34, {{"NUMERO", rt::Value(3)}});
        append(32, {{"ALBARAN", rt::Value(1)}});
        // 2 + 5 - 7 leaves a stock of 0, so this article gets no line in the opening inventory.
        append(28, {{"NUMERO", rt::Value(1)},
                    {"NOMBRE", rt::Value("Sin stock")},
                    {"QINVENT", rt::Value(2.0)},
                    {"QCOMPRAS", rt::Value(5.0)},
                    {"QVENTAS", rt::Value(7.0)}});
        // 0 + 1 - 4 gives -3. A negative stock is carried over like a positive one, not dropped or
        // raised to zero.
        append(28, {{"NUMERO", rt::Value(2)},
                    {"NOMBRE", rt::Value("Negativo")},
                    {"QINVENT", rt::Value(0.0)},
                    {"QCOMPRAS", rt::Value(1.0)},
                    {"QVENTAS", rt::Value(4.0)}});
    });
    VACIAEMPRESA(1, false, date);
    inCompany(1, [&] {
        data::JTABLE& banks = data::GSERVIDORES->N(1);
        banks.GOTOP();
        // The opening balance takes in the movements, 100 + 25, and the current one starts again
        // from zero.
        EXPECT_EQ(banks.FIELDGET("SALDOINI").asNumber(), 125);
        EXPECT_EQ(banks.FIELDGET("SALDOACT").asNumber(), 0);

        data::JTABLE& goods = data::GSERVIDORES->N(26);
        goods.SETORDER(0);
        // With order 0 set the goods are reached by record number, that is, in the order in which
        // they were appended above.
        goods.GOTO(1);
        EXPECT_EQ(goods.FIELDGET("PROVEEDOR").asInt(), 33);
        // The link to the received document is cut as well, since table 14 ends up empty and 7
        // would refer to nothing.
        EXPECT_EQ(goods.FIELDGET("RECIBIDA").asInt(), 0);
        goods.GOTO(2);
        EXPECT_EQ(goods.FIELDGET("PROVEEDOR").asInt(), 5);
        EXPECT_EQ(count(14), 0);

        EXPECT_EQ(count(30), 1);
        data::JTABLE& notes = data::GSERVIDORES->N(30);
        notes.GOTOP();
        EXPECT_EQ(notes.FIELDGET("NUMERO").asInt(), 2);
        EXPECT_EQ(count(31), 0);
        EXPECT_EQ(count(32), 0);

        // The pending note's line and the opening inventory's line for article 2.
        std::vector<std::pair<std::string, double>> lines;
        // The lines are collected as type plus number with their quantity, so one comparison
        // covers which lines are left, their order and their amounts.
        data::JTABLE& apu = data::GSERVIDORES->N(35);
        apu.SETORDER(0);
        for (apu.GOTOP(); !apu.EOF_(); apu.SKIP())
            lines.emplace_back(rt::rTrim(apu.FIELDGET("TALBARAN").asString()) +
                                   std::to_string(apu.FIELDGET("ALBARAN").asInt()),
                               apu.FIELDGET("CANTIDAD").asNumber());
        // "E2" reads 0 because no CANTIDAD was written when it was appended. "T1" is the new line
        // with the stock of article 2: the old inventory 3 is gone and the new one takes number 1.
        EXPECT_EQ(lines, (std::vector<std::pair<std::string, double>>{{"E2", 0}, {"T1", -3}}));
        data::JTABLE& inventory = data::GSERVIDORES->N(34);
        // Counted before going to the top, because count() leaves the table past its end.
        ASSERT_EQ(count(34), 1);
        inventory.GOTOP();
        // The inventory's own tally agrees with the single line found above, and its date is the
        // one passed to VACIAEMPRESA.
        EXPECT_EQ(inventory.FIELDGET("APUNTES").asInt(), 1);
        EXPECT_EQ(inventory.FIELDGET("FECHA").asDate(), date);
        EXPECT_EQ(rt::rTrim(inventory.FIELDGET("TIPO").asString()), "T");
    });
}

TEST_F(Operations, RecoveryCurrencyAndFlags) {
    addFolder(4, "Cuatro", false);
    addFolder(6, "Seis", true);
    fs::create_directories(companyDir(8));  // no parameters
    editParameters(6, [](startup::RPARAMETROS& p) { p.ESCRIBIRCOMANDO("EN_EUROS", ""); });
    // Folder 8 is reported although it is empty: the search goes by folders that are not among the
    // listed numbers. Whether one can be recovered is decided later, by recoverCompany.
    EXPECT_EQ(unlistedCompanyFolders({1}), (std::vector<int32_t>{4, 6, 8}));
    EXPECT_EQ(recoveredCurrency(companyFolder(4)), "P");
    data::FEMPRESAS list;
    // The refused recovery comes first, so the next line can show that it wrote no PrimeraVez.txt.
    // After the successful one the file exists and could no longer tell.
    EXPECT_FALSE(recoverCompany(nullptr, list, 8, "Ocho"));
    EXPECT_FALSE(fs::exists(root_ / "bin" / "PrimeraVez.txt"));
    EXPECT_TRUE(recoverCompany(nullptr, list, 4, "Cuatro"));
    list.CLOSE();
    // The currency is taken from the folder's own parameters, made here without euros, hence "P".
    EXPECT_EQ(rows().back(), (Row{4, "Cuatro", "P", false}));
    // A successful recovery leaves two marks with the same two bytes, one in the company folder
    // and one in bin.
    EXPECT_EQ(dbf::testing::readBytes(companyDir(4) / "retodo.dat"), "xx");
    EXPECT_EQ(dbf::testing::readBytes(root_ / "bin" / "PrimeraVez.txt"), "xx");
}

TEST_F(Operations, PurgeRemovesUnlistedFoldersOnlyAndFollowsNoLink) {
    addFolder(4);
    fs::create_directories(root_ / "outside");
    dbf::testing::writeBytes(root_ / "outside" / "keep.txt", "keep");
    // A link to a folder, inside the company to be purged. The removal has to take away the link
    // as an entry and not go down into the folder behind it.
    fs::create_directory_symlink(root_ / "outside", companyDir(4) / "link");
    // The leading dot keeps this name out of the purge, although the rest looks like a company
    // folder that is not listed.
    fs::create_directories(root_ / ".QUB007");
    EXPECT_EQ(purgeUnlistedCompanies({1}).removed, (std::vector<std::string>{GRAIZ + "QUB004\\"}));
    EXPECT_FALSE(fs::exists(companyDir(4)));
    EXPECT_TRUE(fs::exists(companyDir(1) / "Param.dbf"));
    EXPECT_TRUE(fs::exists(root_ / "outside" / "keep.txt"));
    EXPECT_TRUE(fs::exists(root_ / ".QUB007"));
}

// Someone who may write the company folders plants folders in one that is to be purged, and
// once the purge removes its first file, a process of theirs swaps each of them for a link to a
// folder of the person purging: nothing there goes, and the company folder goes whole.
TEST_F(Operations, PurgeFollowsNoFolderSwappedForALinkWhileItRemoves) {
    addFolder(4);
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside / "inner");
    dbf::testing::writeBytes(outside / "victim.txt", "private");
    dbf::testing::writeBytes(outside / "inner" / "deep.txt", "deep");
    const std::vector<std::string> planted = {"za", "zb", "zc", "zd"};
    // Four folders of 50 files each give the removal plenty left to do at the moment its first
    // file goes, when the swap takes place.
    for (const std::string& folder : planted)
        for (int i = 0; i < 50; ++i) {
            fs::create_directories(companyDir(4) / folder);
            dbf::testing::writeBytes(companyDir(4) / folder / ("f" + std::to_string(i)), "x");
        }
    // The swap renames the planted folders into this one, so it has to exist beforehand.
    fs::create_directories(root_ / "aside");
    const auto before = testsupport::treeSnapshot(outside);
    // Puts itself in as the fault layer while it is being constructed and puts the previous layer
    // back when destroyed, so it is active for the rest of the test. The root and the folder names
    // are filled in afterwards, before the purge starts.
    struct Planter : dbf::FaultLayer {
        fs::path root;
        std::vector<std::string> folders;
        int swapped = -1;
        dbf::FaultLayer* previous = dbf::setFaultLayer(this);
        ~Planter() override { dbf::setFaultLayer(previous); }
        size_t before(dbf::FileChange change, const fs::path&, uint64_t, size_t n,
                      uint64_t) override {
            // Acts on the first removal only: swapped is -1 until then and holds the child's exit
            // code, 0 or more, from then on.
            if (change == dbf::FileChange::Remove && swapped < 0) {
                // By the time files are removed the company folder already bears this hidden name,
                // so the planted folders have to be looked for here and not under QUB004.
                const fs::path hidden = root / (".QUB004" + std::string(detail::kRemovalSuffix));
                // The swap is done by another process, as in the situation being tested. The
                // parent waits for it, so all the links are in place before the removal goes on
                // and the outcome does not depend on timing.
                const pid_t planter = ::fork();
                if (planter == 0) {
                    int moved = 0;
                    for (const std::string& folder : folders) {
                        const fs::path at = hidden / folder;
                        const fs::path away = root / "aside" / folder;
                        const fs::path to = root / "outside";
                        // A folder counts once it has been both moved away and replaced by the
                        // link. _exit passes the count back without running the exit handlers or
                        // flushing the buffers that the child shares with the test process.
                        moved += ::rename(at.c_str(), away.c_str()) == 0 &&
                                 ::symlink(to.c_str(), at.c_str()) == 0;
                    }
                    ::_exit(moved);
                }
                int status = 0;
                ::waitpid(planter, &status, 0);
                // A child that ended by a signal counts as 0 swaps, which also keeps the swap from
                // being tried again.
                swapped = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
            }
            return change == dbf::FileChange::Sync ? 1 : n;
        }
    } planter;
    planter.root = root_;
    planter.folders = planted;
    EXPECT_EQ(purgeUnlistedCompanies({1}).removed, (std::vector<std::string>{GRAIZ + "QUB004\\"}));
    // Shows that the test really took place: with fewer than four swaps the checks below could
    // pass without a link ever having been met.
    EXPECT_EQ(planter.swapped, 4);
    // Looks at the entry itself, so that a leftover link under the company's name would count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(companyDir(4))));
    EXPECT_EQ(testsupport::treeSnapshot(outside), before);
}

TEST_F(Operations, PurgeKeepsWholeAFolderHoldingAHiddenFolderAndSaysSo) {
    addFolder(4);
    // Company 4 has the hidden folder directly inside it, company 5 below has one a level further
    // down, and company 6 has none. The search for hidden folders therefore has to reach
    // subfolders before anything is removed.
    fs::create_directories(companyDir(4) / ".oculta");
    dbf::testing::writeBytes(companyDir(4) / ".oculta" / "copia.txt", "copia");
    addFolder(5);
    fs::create_directories(companyDir(5) / "informes" / ".svn");
    addFolder(6);
    const std::string before = testsupport::readBytes(companyDir(4) / "Param.dbf");
    const PurgeResult purged = purgeUnlistedCompanies({1});
    EXPECT_EQ(purged.removed, (std::vector<std::string>{GRAIZ + "QUB006\\"}));
    // One text for each folder kept, 4 and 5. The purge goes on past them and still removes 6.
    EXPECT_EQ(purged.kept,
              (std::vector<std::string>{"CARPETA_OCULTA_NO_BORRADA", "CARPETA_OCULTA_NO_BORRADA"}));
    EXPECT_EQ(testsupport::readBytes(companyDir(4) / "Param.dbf"), before);
    EXPECT_EQ(testsupport::readBytes(companyDir(4) / ".oculta" / "copia.txt"), "copia");
    EXPECT_TRUE(fs::exists(companyDir(5) / "Param.dbf"));
    EXPECT_TRUE(fs::exists(companyDir(5) / "informes" / ".svn"));
    EXPECT_FALSE(fs::exists(companyDir(6)));
}

TEST_F(Operations, RecoveryRefusesWhatIsNoWholeCompanyAndTheTestCompanysNumberUnderAnotherName) {
    struct Case {
        const char* what;
        int32_t number;
        std::function<void(const fs::path&)> spoil;
        std::string name;
        std::string refusal;  // "" recovered
    };
    // Builds a step that removes the customers' file with the given extension. Names are compared
    // in lower case, so it works however the file is spelled on disk.
    const auto without = [](const char* ext) {
        return [ext](const fs::path& folder) {
            for (const fs::directory_entry& e : fs::directory_iterator(folder))
                if (rt::lower(e.path().filename().string()) == std::string("clientes.") + ext)
                    fs::remove(e.path());
        };
    };
    // The refusals come first and the two recoveries last, since a recovery adds its number to the
    // list. Recovering 4 earlier would leave the later cases working on a company already listed.
    const std::vector<Case> cases = {
        {"950 under another name", 950, [](const fs::path&) {}, "Otra empresa",
         "NUMERO_RESERVADO_EMPRESA_PRUEBAS"},
        {"a table without its index", 4, without("cdx"), "Cuatro", "NO_RECUPERABLE_INCOMPLETA"},
        {"an index without its table", 4, without("dbf"), "Cuatro", "NO_RECUPERABLE_INCOMPLETA"},
        {"a table shorter than its header says", 4,
         [](const fs::path& folder) {
             const fs::path table = folder / "Param.dbf";
             // Ten bytes are cut from the end while the header keeps its record count, so the file
             // is shorter than header and records together require.
             fs::resize_file(table, fs::file_size(table) - 10);
         },
         "Cuatro", "NO_RECUPERABLE_INCOMPLETA"},
        {"unfinished work", 4,
         [](const fs::path& folder) { dbf::testing::writeBytes(folder / ".a_medias", ""); },
         "Cuatro", "NO_RECUPERABLE_INCOMPLETA"},
        {"the test company as itself", 950, [](const fs::path&) {}, "EMPRESA_PRUEBAS", ""},
        {"a whole company", 4, [](const fs::path&) {}, "Cuatro", ""},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of company 1, so the damage done by one case does not
        // reach the next.
        fs::remove_all(companyDir(c.number));
        fs::copy(companyDir(1), companyDir(c.number));
        c.spoil(companyDir(c.number));
        const size_t shown = dialogs_.boxTexts(gui::BoxKind::Error).size();
        const std::vector<Row> before = rows();
        data::FEMPRESAS list;
        EXPECT_EQ(recoverCompany(nullptr, list, c.number, c.name), c.refusal.empty()) << c.what;
        list.CLOSE();
        if (c.refusal.empty()) {
            // "E" comes from the parameters copied along with company 1.
            EXPECT_EQ(rows().back(), (Row{c.number, c.name, "E", false})) << c.what;
            continue;
        }
        // Exactly one message more, so a refusal is neither silent nor reported twice.
        EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error).size(), shown + 1) << c.what;
        EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error).back(), c.refusal) << c.what;
        EXPECT_EQ(rows(), before) << c.what;
        // This mark is written by a successful recovery, so its absence shows that the refusal
        // came before any writing in the folder.
        EXPECT_FALSE(fs::exists(companyDir(c.number) / "retodo.dat")) << c.what;
    }
}

TEST_F(Operations, ForeignFoldersAreRefusedAndWhatTheyPointAtStaysByteForByte) {
    addCompany(2, "Dos");
    addCompany(6, "Seis");
    // Placed beside the test's root, not under it, with a name derived from the root's. What an
    // earlier run left there is cleared before the copy.
    const fs::path outside = root_.parent_path() / (root_.filename().string() + ".fuera");
    fs::remove_all(outside);
    fs::copy(companyDir(1), outside);
    // Keyed by file name, so the comparison does not depend on the order in which the directory is
    // listed. Added, removed and changed files each make the maps differ.
    const auto bytes = [&] {
        std::map<std::string, std::string> all;
        for (const fs::directory_entry& e : fs::directory_iterator(outside))
            all[e.path().filename().string()] = testsupport::readBytes(e.path());
        return all;
    };
    const std::map<std::string, std::string> pristine = bytes();
    struct Case {
        const char* what;
        int32_t linked;  // the company folder made a link, 0 none
        std::function<void()> link;
        std::function<bool()> run;
        bool says;  // shows the refusal itself
    };
    // The number is captured by value because the parameter is gone once linkFolder has returned;
    // the other names refer to variables of the test, which outlive the cases.
    const auto linkFolder = [&](int32_t n) {
        return [&, n] { fs::create_directory_symlink(outside, companyDir(n)); };
    };
    const std::vector<Case> cases = {
        {"the test company over a linked QUB950", 950, linkFolder(950),
         [] {
             data::FEMPRESAS list;
             return makeTestCompany(nullptr, list, 2, "E");
         },
         true},
        {"emptying an unlisted linked QUB021", 21, linkFolder(21),
         [] { return VACIAEMPRESA(21, true, rt::Date()); }, true},
        {"emptying a company holding a linked table", 0,
         [&] {
             // Here the folder is genuine and a single table in it is a link, so checking the
             // folder alone would not be enough. linked is 0 because no folder link has to be
             // taken away afterwards.
             for (const fs::directory_entry& e : fs::directory_iterator(outside))
                 if (rt::lower(e.path().filename().string()) == "diario.dbf") {
                     fs::remove(companyDir(2) / e.path().filename());
                     fs::create_symlink(e.path(), companyDir(2) / e.path().filename());
                 }
         },
         [] { return VACIAEMPRESA(2, true, rt::Date()); }, true},
        {"a new company over a linked QUB005", 5, linkFolder(5),
         [] {
             data::FEMPRESAS list;
             return CREANUEVAEMPRESA(nullptr, 0, "Nueva", false, false, list, true, 5, rt::Date());
         },
         true},
        {"recovering a linked QUB021", 21, linkFolder(21),
         [] {
             data::FEMPRESAS list;
             return recoverCompany(nullptr, list, 21, "Veintiuna");
         },
         true},
        {"renumbering a linked company", 6,
         [&] {
             // Company 6 is listed and has a real folder, which has to go before a link can take
             // its name.
             fs::remove_all(companyDir(6));
             linkFolder(6)();
         },
         [] {
             data::FEMPRESAS list;
             // Places the list on the row of company 6 before the renumbering. The loop has no
             // check for the end: it relies on the row added at the start of the test.
             for (list.GOTOP(); list.get("NUMERO").asInt() != 6; list.SKIP()) {
             }
             // The refusal is told by the result alone, so the case expects no message and says is
             // false.
             return renumberCompany(list, 6, 30) == Renumbered::Done;
         },
         false},
    };
    for (const Case& c : cases) {
        // The messages shown so far are the start of what is expected; the case adds one or none
        // to them.
        const std::vector<std::string> shown = dialogs_.boxTexts(gui::BoxKind::Error);
        c.link();
        EXPECT_FALSE(c.run()) << c.what;
        std::vector<std::string> expected = shown;
        if (c.says) expected.push_back("CARPETA_AJENA");
        EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error), expected) << c.what;
        EXPECT_EQ(bytes(), pristine) << c.what;
        if (c.linked) {
            // The link itself must still be there: refusing means neither following it nor
            // replacing it.
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(companyDir(c.linked)))) << c.what;
            // fs::remove takes away the link and not its target. Company 21 is used by two cases,
            // and the second could not create its link if the first one's were still there.
            fs::remove(companyDir(c.linked));
        }
        // 30 is the number the renumbering would have moved company 6 to.
        EXPECT_FALSE(fs::exists(companyDir(30))) << c.what;
    }
    EXPECT_EQ(rows().size(), 3u);
    fs::remove_all(outside);
}

TEST_F(Operations, PurgeRemovesTheFoldersItFoundByTheirOwnNames) {
    // One name has a letter where a digit would be, the other is in lower case. Names rebuilt from
    // a number would miss both on a disk that tells case apart, so the purge has to use the names
    // as found.
    for (const char* name : {"QUB12X", "qub013"})
        fs::create_directories(root_ / name);
    EXPECT_EQ(purgeUnlistedCompanies({1}).removed,
              (std::vector<std::string>{GRAIZ + "QUB12X\\", GRAIZ + "qub013\\"}));
    EXPECT_FALSE(fs::exists(root_ / "QUB12X"));
    EXPECT_FALSE(fs::exists(root_ / "qub013"));
    EXPECT_TRUE(fs::exists(companyDir(1) / "Param.dbf"));
}

TEST_F(Operations, WhatAKillLeftIsToldApartFromDeletedCompanies) {
    fs::create_directories(root_ / ".QUB005.nueva");
    dbf::testing::writeBytes(root_ / ".QUB005.nueva" / "Param.dbf", "a medias");
    addFolder(6);  // moved into place, never listed
    dbf::testing::writeBytes(companyDir(6) / ".a_medias", "");
    dbf::testing::writeBytes(companyDir(1) / ".a_medias", "");  // listed: done
    addFolder(7);                                               // a deleted company: kept
    // Pushed aside by a replacement: back when the replacement never counted, else removed.
    addFolder(8);
    // Company 8 now exists under its set-aside name alone, so it has to be put back. Company 9
    // below has a folder in place as well, so there the set-aside one is the leftover.
    fs::rename(companyDir(8), root_ / ".QUB008.vieja");
    addFolder(9);
    fs::create_directories(root_ / ".QUB009.vieja");
    addFolder(10);
    fs::rename(companyDir(10), root_ / ".QUB010.borrar");  // being deleted for good
    // Two texts come back although more leftovers than that are handled, so part of the work is
    // done without a message.
    EXPECT_EQ(clearInterruptedWork({1}), (std::vector<std::string>{"EMPRESA_A_MEDIAS_ELIMINADA",
                                                                   "EMPRESA_A_MEDIAS_ELIMINADA"}));
    EXPECT_TRUE(fs::exists(companyDir(8) / "Param.dbf"));
    EXPECT_TRUE(fs::exists(companyDir(9) / "Param.dbf"));
    for (const char* gone : {".QUB008.vieja", ".QUB009.vieja", ".QUB010.borrar"})
        EXPECT_FALSE(fs::exists(root_ / gone)) << gone;
    EXPECT_FALSE(fs::exists(root_ / ".QUB005.nueva"));
    EXPECT_FALSE(fs::exists(companyDir(6)));
    // The listing decides: the same mark that condemns the unlisted company 6 is merely removed
    // from company 1, whose tables stay.
    EXPECT_FALSE(fs::exists(companyDir(1) / ".a_medias"));
    EXPECT_TRUE(fs::exists(companyDir(1) / "Param.dbf"));
    // Company 7 is not listed either, but it carries no mark, and that alone sets it apart from
    // company 6.
    EXPECT_TRUE(fs::exists(companyDir(7) / "Param.dbf"));
}

TEST_F(Operations, InUseMeansOpenHereOrHeldElsewhere) {
    addCompany(2, "Dos");
    EXPECT_TRUE(companyInUse(1));  // this process's company
    EXPECT_FALSE(companyInUse(2));
    dbf::WorkArea held;
    // Opened through a work area of its own, not through the process's table server, so it stands
    // for a holder other than the open company.
    held.open(companyDir(2) / "Param.dbf", false);
    EXPECT_TRUE(companyInUse(2));
    held.close();
    EXPECT_FALSE(companyInUse(2));
}

TEST_F(Operations, RewrittenListKeepsEveryFieldInTheNewOrder) {
    addRow(3, "Tres", "P", true);
    data::FEMPRESAS list;
    // The rows are given in the opposite order to the one on disk, 3 before 1. Company 3 also
    // differs in currency and flag, so a field lost or left at its old place would show.
    rewriteCompanyList(
        list, {rt::Value::array({3, "Tres", "P", true}), rt::Value::array({1, "Uno", "E", false})});
    // The list is left on its first row, not on the last one written.
    EXPECT_EQ(list.RECNO(), 1);
    list.CLOSE();
    EXPECT_EQ(rows(), (std::vector<Row>{{3, "Tres", "P", true}, {1, "Uno", "E", false}}));
}

TEST_F(Operations, MaskCountsCharactersBeforeTrailingBlanks) {
    // Nine characters and three trailing blanks give nine marks: the blanks are not counted.
    EXPECT_EQ(maskText("B1234567Z   "), "XXXXXXXXX");
    EXPECT_EQ(maskText(""), "");
    // Leading blanks do count: two of them and the letter make three, and just the last blank is
    // dropped.
    EXPECT_EQ(maskText("  a "), "XXX");
}

}  // namespace
}  // namespace admin
