// The sheet list's work on real tables: the sheets a copy from elsewhere offers (other
// locations, other companies, folders without sheets), the numbers new sheets get, the
// search by name, and a copy into type "00" as an independent reader sees it.
#include <gtest/gtest.h>

#include "common/arrays.h"
#include "data/jtable.h"
#include "data/record_arrays.h"
#include "data/servidores.h"
#include "designer/format_rules.h"
#include "designer/sheet_list.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "tests/formats/formats_test_support.h"

namespace designer {
namespace {

using formats::FORMATOHOJA;
using formats::testing::sheetLine;

class SheetListTest : public formats::testing::FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        texts_.set("FORM", "COMUN", "Comun");
        texts_.set("FORM", "ESTANDAR", "Estandar");
        texts_.set("FORM", "EMPRESA_ACTIVA", "Activa");
        texts_.set("FORM", "NUEVA_HOJA", "%1 (copia)");
        openRegistry();
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
        // Makes company 1 the active one, so its entry in the company list is not offered as
        // another company.
        startup::GPARAMETROS->NUMEMPRESA = 1;
        // An empty location selects the company's own sheets; one test switches to the common
        // folder instead.
        PONGSITUACION("");
    }

    // A sheet table in a folder holding the sheets {type, name, text}.
    void sheetsIn(const std::string& folder,
                  const std::vector<std::tuple<std::string, std::string, std::string>>& sheets) {
        std::filesystem::create_directories(os::resolve(folder));
        data::createTableFile(*data::findTableByNumber(24), folder + "Formhoja");
        data::JSERVER table(folder + "Formhoja.dbf");
        // Runs on across types: in a folder given one "01" and one "03" sheet they get numbers 1
        // and 2.
        int number = 1;
        for (const auto& [type, name, text] : sheets) {
            table.APPEND();
            table.FIELDPUT("TIPO", rt::Value(type));
            table.FIELDPUT("NUMERO", rt::Value(int64_t{number++}));
            table.FIELDPUT("TEXTO", rt::Value(name));
            table.FIELDPUT("DATOS", rt::Value(text));
        }
        // Written and closed, so the code under test opens the finished file itself.
        table.COMMIT();
        table.CLOSE();
    }

    // The company's sheets of the listed type, as the list shows them.
    data::JTABLE& listed(const std::string& type) {
        data::JTABLE& t = data::GSERVIDORES->N(24, 2);
        // The same type as both lower and upper bound leaves only its sheets visible; GOTOP then
        // moves to the first of them, as the current record may lie outside.
        t.ORDERSCOPE(0, rt::Value(type));
        t.ORDERSCOPE(1, rt::Value(type));
        t.GOTOP();
        return t;
    }

    // Goes through GRABA, so the sheets get their numbers as in real use: the first of a type is
    // 1, the next 2.
    void ownSheets(const std::vector<std::pair<std::string, std::string>>& sheets) {
        for (const auto& [type, name] : sheets)
            FORMATOHOJA(nullptr, sheetLine("TEXTO", "x|1|1|1|1|1|1|1|1|0|0|A"))
                .GRABA(true, type, name);
        data::GSERVIDORES->N(24).COMMIT();
    }

    static std::vector<std::string> described(const std::vector<SheetCandidate>& list) {
        std::vector<std::string> out;
        // Gives "label:type:name". Both fields are padded to their width in the table, hence the
        // trimming.
        for (const SheetCandidate& c : list)
            out.push_back(c.label + ":" + rt::rTrim(c.record[2].asString()) + ":" +
                          rt::rTrim(c.record[4].asString()));
        return out;
    }
};

TEST_F(SheetListTest, ACopyOffersTheOtherLocationsAndCompaniesSkippingFoldersWithoutSheets) {
    ownSheets({{"01", "Factura"}, {"02", "Albaran"}});
    sheetsIn(GCOMUN, {{"01", "Comun uno", ""}, {"03", "Comun tres", ""}});
    sheetsIn(GRAIZ + "modelos\\estandar\\", {{"01", "Modelo", ""}});
    sheetsIn(GRAIZ + "QUB002\\", {{"01", "De la dos", ""}});
    std::filesystem::create_directories(companyDir(4));  // a folder without sheets
    // Company 3 has no folder at all and company 4 an empty one; both must be passed over
    // silently.
    fixtures::listCompanies({{1, "Propia"}, {2, "Segunda"}, {3, "Sin carpeta"}, {4, "Vacia"}});

    data::JTABLE& table = listed("01");
    // With true only sheets of type "01" are offered, and none of the active company's: its own
    // "Factura" is missing here but appears in the wider list below.
    EXPECT_EQ(described(copyCandidates(&table, "01", true)),
              (std::vector<std::string>{"Comun:01:Comun uno", "Estandar:01:Modelo",
                                        "Segunda:01:De la dos"}));
    // A folder without sheets must not raise a message.
    EXPECT_TRUE(dialogs_.calls("box").empty());

    // Collecting the active company's sheets of every type means leaving this table's scope, so
    // position and scope both have to be restored.
    const int64_t at = table.RECNO();
    EXPECT_EQ(described(copyCandidates(&table, "01", false)),
              (std::vector<std::string>{"Activa:01:Factura", "Activa:02:Albaran",
                                        "Comun:01:Comun uno", "Comun:03:Comun tres",
                                        "Estandar:01:Modelo", "Segunda:01:De la dos"}));
    // The list is back on its type and record.
    EXPECT_EQ(table.RECNO(), at);
    int shown = 0;
    for (table.GOTOP(); !table.EOF_(); table.SKIP(1))
        ++shown;
    // The company has two sheets, so a count of 1 proves the scope is back on type "01".
    EXPECT_EQ(shown, 1);
}

TEST_F(SheetListTest, FromTheCommonLocationTheCommonFolderIsNotOfferedTwice) {
    sheetsIn(GCOMUN, {{"01", "Comun uno", ""}});
    PONGSITUACION(GCOMUN);
    // Closed so that listed() opens the table from the new location.
    data::GSERVIDORES->DBFCIERRA(24);
    data::JTABLE& table = listed("01");
    fixtures::listCompanies({{1, "Propia"}});
    // The open table already is the common one, so its sheet must appear once, labelled as common
    // and not as the active company's.
    EXPECT_EQ(described(copyCandidates(&table, "01", false)),
              (std::vector<std::string>{"Comun:01:Comun uno"}));
}

TEST_F(SheetListTest, ACopyFromElsewhereTakesTheLowestFreeNumberACopyHereTheNextOne) {
    ownSheets({{"01", "A"}, {"01", "B"}, {"01", "C"}, {"02", "D"}});
    data::JTABLE& table = listed("01");
    table.GOBOTTOM();  // C, number 3, becomes 7
    table.put("NUMERO", int64_t{7});
    table.COMMIT();
    // Type "01" now holds 1, 2 and 7: a copy from elsewhere fills the gap at 3, while a new sheet
    // goes past the highest, to 8.
    EXPECT_EQ(NUMERONUEVA(table, "01"), 3);
    EXPECT_EQ(formats::newSheetNumber(table, "01"), 8);
}

TEST_F(SheetListTest, PastNumber999ANewSheetTakesTheLowestFreeOne) {
    ownSheets({{"01", "A"}, {"01", "B"}});
    data::JTABLE& table = listed("01");
    table.GOBOTTOM();
    table.put("NUMERO", int64_t{999});
    table.COMMIT();
    // After 999 comes no valid number, so the search falls back to the first gap, which is 2
    // beside 1 and 999.
    EXPECT_EQ(formats::newSheetNumber(table, "01"), 2);
}

TEST_F(SheetListTest, ANewFormatIsProposedTheLowestFreeNumberOfItsType) {
    createCompanyTables({23, 24});
    data::JTABLE& formats = data::GSERVIDORES->N(23);
    // Leaves the commit to the caller, so many records are written at once.
    auto add = [&](const char* type, int64_t number) {
        formats.APPEND();
        formats.put("TIPO", std::string(type));
        formats.put("NUMERO", number);
    };
    for (int64_t n : {1, 2, 4})
        add("01", n);
    add("02", 3);
    formats.COMMIT();
    // The 3 belongs to type "02" and does not count: "01" holds 1, 2 and 4.
    EXPECT_EQ(DAMENUMEROFORM("01"), 3);
    // 4 is skipped because it exists already; after this every number from 1 to 999 is taken.
    for (int64_t n = 3; n <= 999; ++n)
        if (n != 4) add("01", n);
    formats.COMMIT();
    // Unlike the sheet numbers, a full range still yields a proposal: 1.
    EXPECT_EQ(DAMENUMEROFORM("01"), 1);
}

TEST_F(SheetListTest, TheSearchGoesRoundAndStaysPutWhenNothingMatches) {
    ownSheets({{"01", "Albaran"}, {"01", "Factura"}, {"01", "Pedido"}});
    data::JTABLE& table = listed("01");
    table.GOTOP();
    table.SKIP(1);  // Factura
    ASSERT_EQ(rt::rTrim(table.get("TEXTO").asString()), "Factura");
    // Albaran lies before the current record, so it is found only by going on from the end to the
    // start. Case is ignored.
    EXPECT_TRUE(BUSCAHOJA(table, "alb"));
    EXPECT_EQ(rt::rTrim(table.get("TEXTO").asString()), "Albaran");
    EXPECT_TRUE(BUSCAHOJA(table, "fac"));
    EXPECT_EQ(rt::rTrim(table.get("TEXTO").asString()), "Factura");
    // A failed search has passed over every sheet, so it must return to the record it began on.
    EXPECT_FALSE(BUSCAHOJA(table, "presupuesto"));
    EXPECT_EQ(rt::rTrim(table.get("TEXTO").asString()), "Factura");
}

TEST_F(SheetListTest, ACopyIntoType00IsReadBackCleanedByAnIndependentReader) {
    const std::string text = sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A") +
                             sheetLine("TEXTO", "Hola|2|3|30|2|1|1|1|1|0|0|A") +
                             sheetLine("VARIABLE", "_XNDETHojas|1|1|1|1|1|1|1|1|0|0|A") +
                             sheetLine("VARIABLE", "TITTRABAJO|1|1|1|1|1|1|1|1|0|0|A");
    // The blanks around the name show that the copy trims it before building "Factura (copia)".
    sheetsIn(GRAIZ + "QUB002\\", {{"01", "  Factura  ", text}});
    fixtures::listCompanies({{1, "Propia"}, {2, "Segunda"}});
    ownSheets({{"00", "Listado"}});
    data::JTABLE& table = listed("00");
    const std::vector<SheetCandidate> candidates = copyCandidates(&table, "00", false);
    // The company's own "Listado" comes first, so the sheet of company 2 is the second candidate,
    // index 1 below.
    ASSERT_EQ(candidates.size(), 2u);
    const std::optional<int32_t> number = NUMERONUEVA(table, "00");
    ASSERT_EQ(number, 2);
    // ARRAY2DBF fills the current record, so an empty one has to be appended first.
    table.APPEND();
    data::ARRAY2DBF(table, copiedRecord(candidates[1], "00", *number));
    table.COMMIT();
    // The reader is another process, so all tables are closed to have everything in the file.
    data::GSERVIDORES->CERRAR();
    // The script turns byte 183, the field separator, into a bar and prints with repr, so that the
    // line breaks become visible in the output.
    const auto r =
        readWithDbfread("Formhoja.dbf",
                        "    print(rec['TIPO'], int(rec['NUMERO']), rec['TEXTO'])\n"
                        "    if int(rec['NUMERO']) == 2: print(repr(rec['DATOS'].replace(chr(183), "
                        "'|')))\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // The field column and TITTRABAJO are gone, as type "00" cannot use them, while the text and
    // _XNDETHojas survive.
    EXPECT_EQ(r.output,
              "00 1 Listado\n"
              "00 2 Factura (copia)\n"
              "'TEXTO=Hola|2|3|30|2|1|1|1|1|0|0|A\\r\\nVARIABLE=_XNDETHojas|1|1|1|1|1|1|1|1|0|0|A"
              "\\r\\n'\n");
}

}  // namespace
}  // namespace designer
