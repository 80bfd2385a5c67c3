/*
 * Opens JSERVER and table classes on real files in a company folder, with scripted dialogs
 * answering for the user. The fixture makes table 2 before each test; the tests open it as
 * FCLIENTES, append rows and read them back by moves, seeks or a second opening of the file. They
 * cover failed openings, orders, whole-file rewrites, the change flag LW, reuse of blanked
 * records, rebuilds and read-only mode. The last case hands a written file to dbfread, so that a
 * reader outside the table layer judges the format.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "data/jserver.h"
#include "data_test_support.h"
#include "platform/os/files.h"
#include "platform/runtime/strings.h"

namespace data::testing {
namespace {

class JServerTest : public DataTest {
  protected:
    // The base SetUp has to run first: it makes company 1 current, and makeCompanyTable writes to
    // companyPath().
    void SetUp() override {
        DataTest::SetUp();
        makeCompanyTable(2);  // Clientes
    }
    // Appends a customer through the field properties.
    static void addCustomer(JTABLE& t, int numero, const std::string& nombre,
                            const std::string& cuenta) {
        // A failed ASSERT leaves this helper alone, not the calling test, which then goes on
        // without the record.
        ASSERT_TRUE(t.APPEND());
        t.put("NUMERO", numero);
        t.put("NOMBRE", nombre);
        t.put("CUENTA", cuenta);
    }
    // Every tag walked in its order must give the keys of the live records, sorted as a
    // rebuilt tag would give them.
    static void expectTagsMatchRebuild(JTABLE& t) {
        for (int order = 1; order <= t.NINDICES(); ++order) {
            t.PONORDEN(order);
            std::vector<int64_t> walked;
            for (t.GOTOP(); !t.EOF_(); t.SKIP())
                walked.push_back(t.RECNO());
            const std::string tag = t.AINDICES()[order - 1].tag;
            // The tag's own key is indexed afresh as CHECK, and the walk below relies on CHECK
            // being the current order after that.
            t.CREAINDICECDX("CHECK", t.AINDICES()[order - 1].key);
            // CHECK is ascending; a descending definition walks backwards.
            std::vector<int64_t> rebuilt;
            for (t.GOTOP(); !t.EOF_(); t.SKIP())
                rebuilt.push_back(t.RECNO());
            // With keys B, A, B in records 1 to 3 the ascending walk is 2, 1, 3, so a descending
            // tag must give 3, 1, 2: equal keys run backwards too.
            if (!t.AINDICES()[order - 1].ascending) std::reverse(rebuilt.begin(), rebuilt.end());
            // Equal keys go by record number in both, so the walks must agree exactly.
            EXPECT_EQ(walked, rebuilt) << tag;
            // CHECK is still current here; the tag must be selected again before its keys are
            // counted.
            t.PONORDEN(order);
            EXPECT_EQ(walked.size(), static_cast<size_t>(t.ORDERKEYCOUNT())) << tag;
        }
    }
};

TEST_F(JServerTest, MissingFileIsTriedThreeTimesASecondApartThenThrown) {
    try {
        JSERVER s("NoHay");
        FAIL() << "opened a missing file";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().osCode, rt::kOsFileNotFound);
    }
    // Three tries have two gaps between them, hence two recorded pauses of 1000.
    EXPECT_EQ(dialogs_.numbers("pause"), (std::vector<int64_t>{1000, 1000}));
    // ABREDBFDUDOSO answers the same missing file with a null pointer where the constructor
    // throws.
    EXPECT_EQ(ABREDBFDUDOSO("NoHay"), nullptr);
}

TEST_F(JServerTest, SharingViolationAsksAndYesRetries) {
    auto first = std::make_unique<FCLIENTES>();
    // The holder goes away while the question is up: the second answer finds it free.
    int asked = 0;
    // Counts the questions and lets go of the holder at the second one. The using-declaration
    // keeps the base's other messageBox overloads visible, which the override would otherwise
    // hide.
    struct ClosingDialogs : gui::ScriptedDialogs {
        std::unique_ptr<FCLIENTES>* holder;
        int* asked;
        using gui::ScriptedDialogs::messageBox;
        gui::Button messageBox(QWidget* o, gui::BoxKind k, std::string_view t, std::string_view x,
                               gui::Buttons b) override {
            ++*asked;
            // The reset comes before the answer is returned, so the retry after the second Yes
            // finds the file free. The retry after the first Yes still fails, which gives two
            // questions in total.
            if (*asked == 2) holder->reset();
            return gui::ScriptedDialogs::messageBox(o, k, t, x, b);
        }
    } closing;
    closing.holder = &first;
    closing.asked = &asked;
    closing.answerBox(gui::Button::Yes);
    closing.answerBox(gui::Button::Yes);
    FCLIENTES second;
    EXPECT_TRUE(second.USED());
    EXPECT_EQ(asked, 2);
    ASSERT_FALSE(closing.calls().empty());
    EXPECT_EQ(closing.calls()[0].box, gui::BoxKind::Question);
    EXPECT_EQ(closing.calls()[0].title, "MENSAJES_PREGUNTA");
    EXPECT_NE(closing.calls()[0].text.find("ERROR_ABRIENDO_DBF"), std::string::npos);
    EXPECT_TRUE(dialogs_.calls("pause").empty());
}

TEST_F(JServerTest, SharingViolationNoCommitsAndClosesEverythingThenEnds) {
    makeCompanyTable(3);
    GSERVIDORES = std::make_unique<SERVIDORES>();
    // The appended row is not committed by the test, so it can reach the disk only through the
    // closing that the answer No sets off.
    JTABLE& cuentas = GSERVIDORES->N(3);
    ASSERT_TRUE(cuentas.APPEND());
    cuentas.put("CUENTA", "430000000001");
    ASSERT_TRUE(std::filesystem::exists(companyFile("3.g")));
    FCLIENTES holder;
    dialogs_.answerBox(gui::Button::No);
    // The service was asked to end the program; as it returned, the open fails instead.
    EXPECT_THROW(FCLIENTES(), rt::RuntimeError);
    EXPECT_EQ(dialogs_.numbers("end"), std::vector<int64_t>{1});
    // The other tables were closed cleanly: control file gone, the appended row on disk.
    EXPECT_FALSE(cuentas.USED());
    // holder was opened outside GSERVIDORES and is closed as well, so the closing reaches beyond
    // the registry.
    EXPECT_FALSE(holder.USED());
    EXPECT_FALSE(std::filesystem::exists(companyFile("3.g")));
    // A new opening reads the file again, which shows that the row was really written.
    FCUENTAS again;
    EXPECT_EQ(again.LASTREC(), 1);
    again.GOTOP();
    EXPECT_EQ(again.FIELDGET("CUENTA").asString(), "430000000001");
}

TEST_F(JServerTest, OrderKeysByNumberAsTheDefinitionsGiveThem) {
    FCLIENTES t;
    const TableDef& def = *findTableByClass("FCLIENTES");
    ASSERT_EQ(t.ORDCOUNT(), static_cast<int>(def.tags.size()));
    // Orders count from 1 and def.tags from 0. Case is ignored in the comparison.
    for (int order = 1; order <= t.ORDCOUNT(); ++order)
        EXPECT_EQ(rt::upper(t.ORDKEY(order)), rt::upper(std::string(def.tags[order - 1].key)));
    // Numbers just outside the range, 0 and the count plus 1, give an empty text and no error.
    EXPECT_EQ(t.ORDKEY(0), "");
    EXPECT_EQ(t.ORDKEY(t.ORDCOUNT() + 1), "");
}

TEST_F(JServerTest, CreateOrderTakesThePendingConditionOnce) {
    FCLIENTES t;
    for (int i = 1; i <= 6; ++i)
        addCustomer(t, i, i % 2 ? "Impar" : "Par", "430");
    // Of rows 1 to 6 the condition keeps 4, 5 and 6, so ALTOS has 3 keys.
    t.SETORDERCONDITION("numero > 3");
    ASSERT_TRUE(t.CREATEORDER("ALTOS", "nombre"));
    EXPECT_EQ(t.ORDERKEYCOUNT(), 3);
    ASSERT_TRUE(t.CREATEORDER("TODOS", "nombre"));  // the condition was used up
    EXPECT_EQ(t.ORDERKEYCOUNT(), 6);
    // Naming a separate index file as third argument is refused with an exception.
    EXPECT_THROW(t.CREATEORDER("OTRO", "nombre", "c:\\otro.cdx"), rt::RuntimeError);
}

TEST_F(JServerTest, RewriteReplacesTheContentAndKeepsItWhenTheFillFails) {
    const std::string file = companyPath() + "Notas.dbf";
    auto write = [&](std::vector<std::string> memos) {
        JSERVER::REWRITE(file, findTableByFile("VideoTrad")->fields, [&](TableWriter& t) {
            for (const std::string& m : memos) {
                t.APPEND();
                t.FIELDPUT("SECUENCIA", rt::Value("001"));
                t.FIELDPUT(t.FIELDPOS("CAMPOS"), rt::Value(m));
            }
        });
    };
    // Opens the file anew on each call, so it sees what REWRITE left on disk.
    auto memos = [&] {
        JSERVER t(file);
        std::vector<std::string> out;
        for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
            out.push_back(t.FIELDGET("CAMPOS").asString());
        return out;
    };
    write({"uno"});  // no table yet: made of the definition
    EXPECT_EQ(memos(), std::vector<std::string>{"uno"});
    write({"dos", "tres"});
    EXPECT_EQ(memos(), (std::vector<std::string>{"dos", "tres"}));
    // The fill fails after one append. The exception must reach the caller with its type, and the
    // two old rows must still be there.
    EXPECT_THROW(JSERVER::REWRITE(file, {},
                                  [](TableWriter& t) {
                                      t.APPEND();
                                      throw std::runtime_error("cut off");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(memos(), (std::vector<std::string>{"dos", "tres"}));
}

TEST_F(JServerTest, OrderByNameAndMemory) {
    FCLIENTES t;
    // Numbers run against record order: record 1 gets 5 and record 5 gets 1.
    for (int i = 1; i <= 5; ++i)
        addCustomer(t, 6 - i, "N" + std::to_string(i), "4300000000" + std::to_string(i));
    EXPECT_EQ(t.SETORDER("numero"), 1);
    t.PONORDEN(1);
    t.GOTO(3);
    // Changing to order 2 remembers order 1 and record 3. POPORDERRECNO brings both back although
    // the position has moved to 5 meanwhile.
    EXPECT_EQ(t.PONORDEN(2), 2);
    t.GOTO(5);
    t.POPORDERRECNO();
    EXPECT_EQ(t.INDEXORD(), 1);
    EXPECT_EQ(t.RECNO(), 3);
    t.GOTO(4);
    t.POPORDER();  // nothing to restore twice
    EXPECT_EQ(t.INDEXORD(), 1);
    EXPECT_EQ(t.SETORDER(1), 1);  // the current order: nothing changes

    // An unknown tag gives 0 and an information box, not an exception.
    EXPECT_EQ(t.SETORDER("NOSUCHTAG"), 0);
    ASSERT_EQ(dialogs_.boxTexts(gui::BoxKind::Information).size(), 1u);
    EXPECT_NE(dialogs_.boxTexts(gui::BoxKind::Information)[0].find("ERROR_NO_ORDEN"),
              std::string::npos);
}

TEST_F(JServerTest, PropertyWritesFollowTheChangeRules) {
    FCLIENTES t;
    ASSERT_TRUE(t.APPEND());
    t.put("NUMERO", 0);  // same as the blank: nothing written
    EXPECT_FALSE(t.LW);
    t.put("NOMBRE", "ANA");
    EXPECT_TRUE(t.LW);
    // LW is lowered by hand between writes, so that a raised flag can only come from the write
    // just made.
    t.LW = false;
    // Trailing blanks are no change to a padded field, but the leading blank written next is one.
    t.put("NOMBRE", "ANA   ");
    EXPECT_FALSE(t.LW);
    t.put("NOMBRE", " ANA");
    EXPECT_TRUE(t.LW);
    EXPECT_EQ(rt::rTrim(t.get("NOMBRE").asString()), " ANA");

    t.LW = false;
    t.put("CONTACTOS", "texto");
    t.put("CONTACTOS", "");
    // An emptied memo is stored as one blank, and writing empty text over that blank counts as no
    // change.
    EXPECT_EQ(t.FIELDGET("CONTACTOS").asString(), " ");
    t.LW = false;
    t.put("CONTACTOS", "");
    EXPECT_FALSE(t.LW);

    t.put("CUENTA", "430000000123");
    // get cuts an account to its leading digits, seven here and nine once GDIGITOSCUENTA is 9,
    // while FIELDGET still gives the twelve stored ones.
    EXPECT_EQ(t.get("CUENTA").asString(), "4300000");
    GDIGITOSCUENTA = 9;
    EXPECT_EQ(t.get("CUENTA").asString(), "430000000");
    EXPECT_EQ(t.FIELDGET("CUENTA").asString(), "430000000123");

    t.SOLOLECTURA(true);
    t.LW = false;
    t.put("NOMBRE", "OTRO");
    // In read-only mode put still raises LW although the field keeps its old text.
    EXPECT_TRUE(t.LW);
    EXPECT_EQ(rt::rTrim(t.FIELDGET("NOMBRE").asString()), " ANA");
    EXPECT_FALSE(t.APPEND());
}

TEST_F(JServerTest, BlankedRecordIsReusedAndEveryTagStaysRight) {
    FCLIENTES t;
    for (int i = 1; i <= 6; ++i)
        addCustomer(t, i, "CLIENTE " + std::to_string(i), "43000000000" + std::to_string(i));
    t.GOTO(3);
    t.BORRAREGISTRO();
    t.GOTO(3);
    EXPECT_TRUE(t.DELETED());
    EXPECT_EQ(t.FIELDGET("NUMERO").asInt(), 0);
    EXPECT_EQ(rt::allTrim(t.FIELDGET("NOMBRE").asString()), "");

    t.PONORDEN(1);
    // The blanked record 3 has NUMERO 0 and is taken back for the new row, so the file stays at 6
    // records.
    ASSERT_TRUE(t.REGNUEVO(rt::Value(0)));
    EXPECT_EQ(t.RECNO(), 3);
    EXPECT_FALSE(t.DELETED());
    EXPECT_EQ(t.LASTREC(), 6);
    t.put("NUMERO", 7);
    t.put("NOMBRE", "REUSADO");
    t.COMMIT();
    expectTagsMatchRebuild(t);
    // expectTagsMatchRebuild leaves the last tag selected, so order 1 must be chosen again before
    // seeking a number.
    t.PONORDEN(1);
    ASSERT_TRUE(t.SEEK(rt::Value(7)));
    EXPECT_EQ(t.RECNO(), 3);
}

TEST_F(JServerTest, RegeneraKeepsEveryLiveRowWhateverFilterAndScope) {
    FCLIENTES t;
    for (int i = 1; i <= 20; ++i)
        addCustomer(t, i, "C" + std::to_string(i), "4300000000" + std::to_string(i));
    t.GOTO(5);
    t.BORRAREGISTRO();
    t.PONORDEN(1);
    // Filter and scope together would show just 16, 17 and 18. The rebuild must look past both and
    // keep 19 rows: 20 less the blanked one.
    t.SETFILTER("NUMERO > 15");
    t.ORDERSCOPE(0, rt::Value(16));
    t.ORDERSCOPE(1, rt::Value(18));
    t.REGENERA();
    EXPECT_EQ(t.LASTREC(), 19);
    EXPECT_EQ(t.FILTER(), "");
    std::vector<int64_t> numbers;
    t.PONORDEN(1);
    for (t.GOTOP(); !t.EOF_(); t.SKIP())
        numbers.push_back(t.FIELDGET("NUMERO").asInt());
    EXPECT_EQ(numbers.size(), 19u);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 5), 0);
    EXPECT_TRUE(os::listDirectory(GTMP + "*.*").empty()) << "temporary copy left behind";
}

TEST_F(JServerTest, ReadOnlyRefusesWritesAndRebuilds) {
    FCLIENTES t;
    addCustomer(t, 1, "UNO", "430000000001");
    t.SOLOLECTURA(true);
    // Refusals differ by call: FIELDPUT gives NIL and REGNUEVO false, while BORRAREGISTRO and
    // REGENERA return nothing and leave the row as it was.
    EXPECT_TRUE(t.FIELDPUT("NOMBRE", "DOS").isNil());
    EXPECT_FALSE(t.REGNUEVO(rt::Value(1)));
    t.BORRAREGISTRO();
    EXPECT_FALSE(t.DELETED());
    t.REGENERA();
    EXPECT_EQ(t.LASTREC(), 1);
    EXPECT_EQ(rt::rTrim(t.FIELDGET("NOMBRE").asString()), "UNO");
}

TEST_F(JServerTest, WrittenCustomerFileReadsInDbfread) {
    {
        // The inner scope closes the table before the other program reads its file.
        FCLIENTES t;
        addCustomer(t, 1, "ANA", "430000000001");
    }
    const auto r = python(root_,
                          "import dbfread\n"
                          "t = dbfread.DBF('" +
                              companyFile("Clientes.dbf").string() +
                              "', encoding='cp1252')\n"
                              "print(','.join(t.field_names))\n"
                              "print(list(t)[0]['NOMBRE'])\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string expected;
    for (const FieldDef& f : findTableByNumber(2)->fields)
        expected += (expected.empty() ? "" : ",") + std::string(f.name);
    EXPECT_EQ(r.output, expected + "\nANA\n");
}

}  // namespace
}  // namespace data::testing
