// The import of definitions without its window: rows offered per table, running numbers after
// the highest of the type, defaults, padded accounts copied from the source chart, report forms
// with their lines, and the refusal of numbers that would overflow.
#include <gtest/gtest.h>

#include "admin/import_definitions.h"
#include "tests/admin/pgc_test_support.h"

namespace admin::testing {
namespace {

// Each test starts with a company open on the plan PGC1990 and a base folder whose tables are
// empty. A test fills the source tables, calls setupCore with a table number and a type, then
// setSource, and passes _GRABADATOS one flag per offered row. The outcome is read back from the
// company's own tables.
class ImportTest : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        writeDemoPlans();
        openCompany("PGC1990");
        fs::create_directories(root_ / "base");
        // The tables the tests read from the base: those imported, plus the chart of accounts, 3,
        // and the report lines, 20, that some imports draw on.
        for (int n : {3, 6, 8, 10, 15, 19, 20, 24}) {
            const data::TableDef* def = data::findTableByNumber(n);
            data::createTableFile(*def, GRAIZ + "base\\" + std::string(def->file));
        }
    }
    // A table of the base company.
    std::unique_ptr<data::JTABLE> base(int n) {
        // The table closes when the pointer goes. The tests therefore fill their sources inside a
        // block of their own, so the file is released before the import opens it.
        const data::TableDef* def = data::findTableByNumber(n);
        return std::make_unique<data::JTABLE>(*def, GRAIZ + "base\\" + std::string(def->file));
    }
    void add(data::JSERVER& t, std::initializer_list<std::pair<std::string_view, rt::Value>> f) {
        t.APPEND();
        for (const auto& [name, value] : f)
            t.FIELDPUT(name, value);
    }
    // The records of a company table in record order, as "FIELD=value" texts joined by "|".
    std::vector<std::string> records(int n, std::vector<std::string> fields) {
        std::vector<std::string> out;
        data::JTABLE& t = table(n);
        // Both ends of the scope are cleared and the order set to 0, so records that an earlier
        // use of the table had scoped out are read as well.
        t.ORDERSCOPE(0, rt::Value());
        t.ORDERSCOPE(1, rt::Value());
        t.SETORDER(0);
        for (t.GOTOP(); !t.EOF_(); t.SKIP()) {
            std::string row;
            // Blank fields still leave their bar, as in "3|Propio||" for four fields of which the
            // last two are empty. The bar depends on there being text already, so the first field
            // asked for is one that has a value.
            for (const std::string& f : fields)
                row += (row.empty() ? "" : "|") + rt::rTrim(rt::asText(t.FIELDGET(f)));
            out.push_back(row);
        }
        return out;
    }
    static std::vector<std::string> texts(const ImportDefinitions& im) {
        std::vector<std::string> out;
        for (const ImportRow& r : im.rows())
            out.push_back(r.text);
        return out;
    }
};

TEST_F(ImportTest, NothingChosenOffersNothing) {
    ImportDefinitions im;
    // No source is set, so there are no rows to offer, and writing an empty choice succeeds
    // without doing anything.
    im.setupCore(15, "A");
    EXPECT_TRUE(im.rows().empty());
    EXPECT_TRUE(im._GRABADATOS({}));
    EXPECT_TRUE(records(15, {"NUMERO"}).empty());
}

TEST_F(ImportTest, ReferenceTypesNumberAfterTheHighestOfTheType) {
    // The gap at 3 and 4 is deliberate: new numbers follow the highest, 5, and do not fill gaps.
    for (int n : {1, 2, 5})
        append(15, {{"TIPO", "A"}, {"NUMERO", n}, {"TEXTO", "Propia " + std::to_string(n)}});
    // A higher number in another type, which must not push up the numbering of type A.
    append(15, {{"TIPO", "B"}, {"NUMERO", 9}, {"TEXTO", "Otra"}});
    {
        auto src = base(15);
        add(*src, {{"TIPO", "A"}, {"NUMERO", 1}, {"TEXTO", "Zeta"}});
        add(*src, {{"TIPO", "B"}, {"NUMERO", 1}, {"TEXTO", "De otro tipo"}});
        add(*src, {{"TIPO", "A"}, {"NUMERO", 2}, {"TEXTO", "Alfa"}});
    }
    ImportDefinitions im;
    im.setupCore(15, "A");
    im.setSource(kSourceBase);
    // Source order: type and name.
    EXPECT_EQ(texts(im), (std::vector<std::string>{"Alfa", "Zeta"}));
    // The highest number in use, not the next free one: the first row written gets 6.
    EXPECT_EQ(im.runningNumber(), 5);
    ASSERT_TRUE(im._GRABADATOS({true, true}));
    // The numbers of the source, 2 for Alfa and 1 for Zeta, are dropped. Both get new ones in the
    // order offered, 6 and 7.
    EXPECT_EQ(records(15, {"TIPO", "NUMERO", "TEXTO"}),
              (std::vector<std::string>{"A|1|Propia 1", "A|2|Propia 2", "A|5|Propia 5", "B|9|Otra",
                                        "A|6|Alfa", "A|7|Zeta"}));
}

TEST_F(ImportTest, FirstNumberOfAnEmptyTypeIsOne) {
    {
        auto src = base(24);
        // Neither source type is the target's, "PR", and both records have number 4. For table 24
        // rows of other types are offered too, with their type in brackets, and are written under
        // the target's type.
        add(*src, {{"TIPO", "FA"}, {"NUMERO", 4}, {"TEXTO", "Factura"}});
        add(*src, {{"TIPO", "AL"}, {"NUMERO", 4}, {"TEXTO", "Albar\xE1n"}});
    }
    ImportDefinitions im;
    im.setupCore(24, "PR");
    im.setSource(kSourceBase);
    EXPECT_EQ(texts(im), (std::vector<std::string>{"[AL] Albar\xE1n", "[FA] Factura"}));
    ASSERT_TRUE(im._GRABADATOS({true, true}));
    // Numbering starts at 1 for a type without records; the 4 of the source has no influence.
    EXPECT_EQ(records(24, {"TIPO", "NUMERO", "TEXTO"}),
              (std::vector<std::string>{"PR|1|Albar\xE1n", "PR|2|Factura"}));
}

TEST_F(ImportTest, AccountsPresentAreNotOfferedAndAreWrittenPadded) {
    append(3, {{"CUENTA", "4300000"}, {"TEXTO", "Clientes"}});
    {
        auto src = base(3);
        // Accounts here have seven digits, so "430" stands for 4300000, which the company already
        // has. The comparison is made on the padded code, or this row would be offered.
        add(*src, {{"CUENTA", "430"}, {"TEXTO", "Ya est\xE1"}});
        add(*src, {{"CUENTA", "572"}, {"TEXTO", "Bancos"}});
    }
    ImportDefinitions im;
    im.setupCore(3, "");
    im.setSource(kSourceBase);
    // The row shows the code as the source has it; padding to 5720000 happens on writing.
    EXPECT_EQ(texts(im), (std::vector<std::string>{"572 - Bancos"}));
    ASSERT_TRUE(im._GRABADATOS({true}));
    EXPECT_EQ(records(3, {"CUENTA", "TEXTO"}),
              (std::vector<std::string>{"4300000|Clientes", "5720000|Bancos"}));
}

TEST_F(ImportTest, LongerCodesCutToOneAccountAreWrittenOnceAndTheRestNamed) {
    {
        auto src = base(3);
        // Eight digits are cut to seven, so this code and the next both become 4300000. The first
        // in source order is the one written.
        add(*src, {{"CUENTA", "43000001"}, {"TEXTO", "Primero"}});
        add(*src, {{"CUENTA", "43000002"}, {"TEXTO", "Segundo"}});
        add(*src, {{"CUENTA", "57200001"}, {"TEXTO", "Banco"}});
    }
    ImportDefinitions im;
    im.setupCore(3, "");
    im.setSource(kSourceBase);
    // All three are offered: the clash between the first two is dealt with when writing, not when
    // listing.
    ASSERT_EQ(im.rows().size(), 3u);
    ASSERT_TRUE(im._GRABADATOS({true, true, true}));
    EXPECT_EQ(records(3, {"CUENTA", "TEXTO"}),
              (std::vector<std::string>{"4300000|Primero", "5720000|Banco"}));
    // Skipping the repeated account is no failure: the import returns true and tells of it in an
    // information box, not an error.
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Information),
              (std::vector<std::string>{"IMPORTACION_CUENTAS_REPETIDAS"}));
}

TEST_F(ImportTest, VatTypesKeepTheirDefaultOnlyWhereTheTypeHasNone) {
    {
        auto src = base(8);
        // 472 becomes 4720000, which the base chart below contains. The second type uses 4720001,
        // which it does not, so one account can be copied and the other cannot.
        add(*src, {{"TIPO", "R"},
                   {"NUMERO", 1},
                   {"TEXTO", "General"},
                   {"CTA_IVA", "472"},
                   {"PORDEFECTO", true}});
        add(*src, {{"TIPO", "R"},
                   {"NUMERO", 2},
                   {"TEXTO", "Reducido"},
                   {"CTA_IVA", "4720001"},
                   {"PORDEFECTO", true}});
        auto chart = base(3);
        add(*chart, {{"CUENTA", "4720000"}, {"TEXTO", "IVA soportado"}});
    }
    ImportDefinitions im;
    im.setupCore(8, "R");
    im.setSource(kSourceBase);
    EXPECT_TRUE(im.accountCheck());
    ASSERT_TRUE(im._GRABADATOS({true, true}));
    // No default in the type: both keep theirs. The account of the first is copied; the
    // second's is in neither chart and stays missing.
    EXPECT_EQ(records(8, {"NUMERO", "CTA_IVA", "PORDEFECTO"}),
              (std::vector<std::string>{"1|4720000|.T.", "2|4720001|.T."}));
    EXPECT_EQ(records(3, {"CUENTA", "TEXTO"}), (std::vector<std::string>{"4720000|IVA soportado"}));

    // A second import of the same source, now that the company has a default for this type.
    ImportDefinitions again;
    again.setupCore(8, "R");
    again.setSource(kSourceBase);
    EXPECT_TRUE(again.targetHasDefault());
    ASSERT_TRUE(again._GRABADATOS({true, false}));
    // The row was a default in the source and loses the mark here, as the type already has one.
    // Its number follows the two written before.
    EXPECT_EQ(records(8, {"NUMERO", "PORDEFECTO"}).back(), "3|.F.");
}

TEST_F(ImportTest, OperationTypesCheckAccountsOnlyForTypesOfER) {
    {
        auto src = base(10);
        // The two types are alike but for their letter: each has one record whose account is in
        // the base chart and not in the company's. Any difference in the result therefore comes
        // from the type.
        add(*src, {{"TIPO", "C"}, {"NUMERO", 1}, {"TEXTO", "Compras"}, {"CUENTA", "600"}});
        add(*src, {{"TIPO", "E"}, {"NUMERO", 1}, {"TEXTO", "Ventas"}, {"CUENTA", "700"}});
        auto chart = base(3);
        add(*chart, {{"CUENTA", "6000000"}, {"TEXTO", "Compras"}});
        add(*chart, {{"CUENTA", "7000000"}, {"TEXTO", "Ventas"}});
    }
    ImportDefinitions c;
    c.setupCore(10, "C");
    c.setSource(kSourceBase);
    EXPECT_FALSE(c.accountCheck());
    ASSERT_TRUE(c._GRABADATOS({true}));
    ImportDefinitions e;
    e.setupCore(10, "E");
    e.setSource(kSourceBase);
    EXPECT_TRUE(e.accountCheck());
    ASSERT_TRUE(e._GRABADATOS({true}));
    EXPECT_EQ(records(10, {"TIPO", "NUMERO", "CUENTA"}),
              (std::vector<std::string>{"C|1|6000000", "E|1|7000000"}));
    // The operation of type C was written with its account padded, but 6000000 itself was not
    // brought along; for type E the account came too.
    EXPECT_EQ(records(3, {"CUENTA"}), (std::vector<std::string>{"7000000"}));
}

TEST_F(ImportTest, TemplatesBringTheAccountsOfTheirLines) {
    {
        auto src = base(6);
        // The content has one line per account, with the code before the first bar. A blank line
        // and a line with no bar are included, and neither may stop the reading or yield a false
        // account.
        add(*src, {{"TEXTO", "Cobro"}, {"CONTENIDO", "5720001|D|importe\r\n\r\n4300001\r\n"}});
        auto chart = base(3);
        add(*chart, {{"CUENTA", "5720001"}, {"TEXTO", "Banco"}});
        add(*chart, {{"CUENTA", "4300001"}, {"TEXTO", "Cliente"}});
    }
    ImportDefinitions im;
    im.setupCore(6, "");
    im.setSource(kSourceBase);
    ASSERT_TRUE(im._GRABADATOS({true}));
    EXPECT_EQ(records(6, {"TEXTO"}), (std::vector<std::string>{"Cobro"}));
    // The accounts are added in the order of the template's lines, not in order of code.
    EXPECT_EQ(records(3, {"CUENTA", "TEXTO"}),
              (std::vector<std::string>{"5720001|Banco", "4300001|Cliente"}));
}

TEST_F(ImportTest, ReportFormsFollowedByTheirLines) {
    const std::string planFolder = GRAIZ + "modelos\\estandar\\pgcs\\pgc1990\\";
    for (int n : {19, 20})
        data::createTableFile(*data::findTableByNumber(n),
                              planFolder + std::string(data::findTableByNumber(n)->file));
    append(19, {{"NUMERO", 3}, {"NOMBRE", "Propio"}});
    // The same form and lines go into both sources, so the differences in the result come from the
    // source chosen.
    for (const std::string& folder : {planFolder, GRAIZ + "base\\"}) {
        data::JSERVER reports(folder + "Informes");
        add(reports, {{"NUMERO", 7}, {"NOMBRE", "Balance"}, {"PGC", "PGC1990"}, {"CLAVE", "K1"}});
        reports.CLOSE();
        data::JSERVER lines(folder + "Infapun");
        // Belongs to form 8, which is not in the source, so it must not come along with form 7.
        add(lines, {{"INFORME", 8}, {"TEXTO", "ajena"}});
        add(lines, {{"INFORME", 7}, {"TEXTO", "primera"}});
        add(lines, {{"INFORME", 7}, {"TEXTO", "segunda"}});
        lines.CLOSE();
    }
    ImportDefinitions models;
    models.setupCore(19, "");
    models.setSource(kSourceModels);
    EXPECT_EQ(texts(models), (std::vector<std::string>{"[PGC1990] Balance"}));
    ASSERT_TRUE(models._GRABADATOS({true}));
    ImportDefinitions fromBase;
    fromBase.setupCore(19, "");
    fromBase.setSource(kSourceBase);
    ASSERT_TRUE(fromBase._GRABADATOS({true}));
    // The form present has number 3, so the imports get 4 and 5. Neither keeps the plan name; the
    // key "K1" stays with the form from the models and is blank in the one from the base.
    EXPECT_EQ(records(19, {"NUMERO", "NOMBRE", "PGC", "CLAVE"}),
              (std::vector<std::string>{"3|Propio||", "4|Balance||K1", "5|Balance||"}));
    // The lines point to the new number of their form, 4 or 5 in place of 7, and keep their order.
    EXPECT_EQ(records(20, {"INFORME", "TEXTO"}),
              (std::vector<std::string>{"4|primera", "4|segunda", "5|primera", "5|segunda"}));
}

TEST_F(ImportTest, NumbersThatWouldOverflowAreRefusedBeforeAnyWrite) {
    // 998 leaves room for one more number of three digits. Two rows would need 999 and 1000.
    append(15, {{"TIPO", "A"}, {"NUMERO", 998}, {"TEXTO", "Casi al final"}});
    {
        auto src = base(15);
        add(*src, {{"TIPO", "A"}, {"NUMERO", 1}, {"TEXTO", "Una"}});
        add(*src, {{"TIPO", "A"}, {"NUMERO", 2}, {"TEXTO", "Dos"}});
    }
    ImportDefinitions im;
    im.setupCore(15, "A");
    im.setSource(kSourceBase);
    // The whole choice is refused, including the first row, which would have fitted; the check
    // below finds no record added.
    EXPECT_FALSE(im._GRABADATOS({true, true}));
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>{"IMPORTACION_NUMEROS"}));
    EXPECT_EQ(records(15, {"NUMERO"}), (std::vector<std::string>{"998"}));
    // The same object can be used again after the refusal. With one row chosen the last number is
    // 999, which still fits.
    EXPECT_TRUE(im._GRABADATOS({true, false}));
    EXPECT_EQ(records(15, {"NUMERO"}), (std::vector<std::string>{"998", "999"}));
}

TEST_F(ImportTest, SourceFolders) {
    ImportDefinitions im;
    im.setupCore(3, "");
    // A company number is padded to three digits in the folder name.
    EXPECT_EQ(im.sourceFolder(7), GRAIZ + "QUB007\\");
    EXPECT_EQ(im.sourceFolder(kSourceBase), GRAIZ + "base\\");
    EXPECT_EQ(im.sourceFolder(kSourceCommon), GCOMUN);
    EXPECT_EQ(im.sourceFolder(kSourceModels), GRAIZ + "modelos\\estandar\\pgcs\\PGC1990\\");
    // The plan is changed after setupCore, and the next call already follows it: the folder is
    // worked out on each call. For table 3, a plan without a folder falls back to the models'
    // root.
    startup::GPARAMETROS->PGC = "SINPLAN";
    EXPECT_EQ(im.sourceFolder(kSourceModels), GRAIZ + "modelos\\");
    im.setupCore(19, "");
    // Report forms do not fall back: their folder is named after the plan even when it is the
    // unknown one.
    EXPECT_EQ(im.sourceFolder(kSourceModels), GRAIZ + "modelos\\estandar\\pgcs\\SINPLAN\\");
    im.setupCore(8, "R");
    // VAT types are looked for in the models' root and not under a plan.
    EXPECT_EQ(im.sourceFolder(kSourceModels), GRAIZ + "modelos\\");
}

}  // namespace
}  // namespace admin::testing
