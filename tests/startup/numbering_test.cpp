/*
 * Checks how numbering series are built from stored parameter entries, defaulted, edited and
 * written back, and which template menus and tokens go with each table number. The fixture tests
 * put series entries into an in-memory source and call LEER, which builds the lists. They then
 * look at the lists, or save and look at the entries left in the source. The token lists tested at
 * the end are globals with a life of their own: INIGSPLANTILLAS fills them and
 * common::resetCommonGlobals empties them.
 */
#include "startup/numbering.h"

#include <gtest/gtest.h>

#include "parameter_test_support.h"
#include "startup/parametros.h"

namespace startup {
namespace {

// One byte, not UTF-8; it separates the three parts of a stored series.
const std::string kDot = "\xB7";
const std::string kYear = "A\xD1O";

class NumberingTest : public ::testing::Test {
  protected:
    // Stores a series as name, template and default flag joined by dots. Call it before LEER,
    // since the lists are built there.
    void series(const std::string& key, const std::string& name, const std::string& templ,
                const std::string& flag) {
        table->set(key, name + kDot + templ + kDot + flag);
    }
    // Declared before params, whose initialiser uses it.
    std::shared_ptr<MemoryParameterSource> table = std::make_shared<MemoryParameterSource>();
    RPARAMETROS params{table};
};

TEST_F(NumberingTest, StoreWithoutSeriesGivesTheBasicSeriesOfEveryType) {
    params.LEER();
    for (const NumberingType& t : numberingTypes()) {
        const SeriesList& list = *params.DAMEPLANTILLAS(t.table);
        EXPECT_EQ(list, (SeriesList{{"0", "BASICA", std::string(t.defaultTemplate), "S"}}));
        EXPECT_EQ(params.TIPONUMDEFECTO(t.table), "0");
    }
    EXPECT_EQ(params.PLEMITIDAS(""), "{FACTURA}/{" + kYear + "}");
    EXPECT_EQ(params.PLALBINVENTARIOS("Q"), "{INVENTARIO}/{" + kYear + "}");
    // An unknown table still answers with code "0", but its list is a null pointer, so callers of
    // DAMEPLANTILLAS have to check before dereferencing.
    EXPECT_EQ(params.TIPONUMDEFECTO(99), "0");
    EXPECT_EQ(params.DAMEPLANTILLAS(99), nullptr);
    EXPECT_TRUE(params.DAMENUMS(99).empty());
}

TEST_F(NumberingTest, DefaultSeriesOtherThanZero) {
    series("NUMEMI_A", "Serie A", "A{FACTURA}", "S");
    params.LEER();
    // A basic "0" series is added behind the stored one, flagged "N" because A already holds the
    // default.
    ASSERT_EQ(params.PLNUMEMI.size(), 2u);
    EXPECT_EQ(params.PLNUMEMI[1].codigo, "0");
    EXPECT_EQ(params.PLNUMEMI[1].defecto, "N");
    EXPECT_EQ(params.TIPONUMDEFECTO(4), "A");
    // An empty code means series "0", even though A is the default; only an unknown code such as
    // "Z" falls back to the default series.
    EXPECT_EQ(params.PLEMITIDAS(""), "{FACTURA}/{" + kYear + "}");
    EXPECT_EQ(params.PLEMITIDAS("Z"), "A{FACTURA}");
    EXPECT_EQ(params.DAMENUMS(4), (std::vector<std::string>{"A", "0"}));
}

TEST_F(NumberingTest, ZeroSeriesBecomesTheDefaultWhenNoneIs) {
    // Stored with "N", yet it comes back as "S": a list must have a default, and "0" takes that
    // role when no series claims it.
    series("NUMREC_0", "Base", "{FACTURA}", "N");
    params.LEER();
    EXPECT_EQ(params.PLNUMREC, (SeriesList{{"0", "Base", "{FACTURA}", "S"}}));
}

TEST_F(NumberingTest, UnreadableSeriesIsSkippedAndRemovedAtTheNextSave) {
    // The dot inside the name makes four parts instead of three, so the entry cannot be split
    // reliably and is left out of the list.
    series("NUMEXT_B", "Con" + kDot + "punto", "{EXTRA}", "N");
    params.LEER();
    EXPECT_EQ(params.DAMENUMS(7), (std::vector<std::string>{"0"}));
    params.GRABAR(false);
    EXPECT_FALSE(table->has("NUMEXT_B"));
}

TEST_F(NumberingTest, SavingSupplierOrdersKeepsCustomerOrderSeries) {
    // The two keys share the start NUMALBPED, so a save that removed old entries by that bare
    // prefix would take the customer series too.
    series("NUMALBPED_A", "Prov", "{PEDIDO}", "N");
    series("NUMALBPEDE_A", "Cli", "{PEDIDO}", "N");
    params.LEER();
    params.PLNUMALBPED.erase(params.PLNUMALBPED.begin());
    params.GRABAR(false);
    EXPECT_FALSE(table->has("NUMALBPED_A"));
    EXPECT_EQ(table->get("NUMALBPEDE_A"), "Cli" + kDot + "{PEDIDO}" + kDot + "N");
    EXPECT_EQ(table->get("NUMALBPED_0"), "BASICA" + kDot + "{PEDIDO}/{" + kYear + "}" + kDot + "S");
}

TEST_F(NumberingTest, EditedRowsWithoutNameOrTemplateAreDropped) {
    params.LEER();
    // Code "9" may lack a template, while "5" with the same gap is dropped; "A" goes because it
    // has no name.
    rt::Value rows = rt::Value::array({
        rt::Value::array({"0", "Base", "{FACTURA}", "S"}),
        rt::Value::array({"9", "Libre", "", "N"}),
        rt::Value::array({"5", "Sin plantilla", "", "N"}),
        rt::Value::array({"A", "", "{FACTURA}", "N"}),
    });
    params.PLGRABADB(4, rows);
    EXPECT_EQ(params.DAMENUMS(4), (std::vector<std::string>{"0", "9"}));
    // The entry is there without a call to GRABAR: PLGRABADB saves by itself.
    EXPECT_EQ(table->get("NUMEMI_9"), "Libre" + kDot + kDot + "N");
}

TEST_F(NumberingTest, CompleteListForAnEditor) {
    params.LEER();
    struct Case {
        int table;
        std::vector<std::string> digits;  // codes before the letters
    };
    const Case cases[] = {
        {4, {"0", "1", "2", "3", "9"}},
        {14, {"0", "1", "2", "9"}},
        {30, {"0", "1", "9"}},
        {7, {"0", "9"}},
        {34, {"0", "9"}},
    };
    for (const Case& c : cases) {
        const std::optional<SeriesList> list = params.PLCOMPLETA(c.table);
        ASSERT_TRUE(list);
        // The 26 are the letters A to Z, so table 4 gives 5 + 26 = 31 rows. Codes without a stored
        // series appear as empty rows flagged "N".
        ASSERT_EQ(list->size(), c.digits.size() + 26) << c.table;
        for (size_t i = 0; i < c.digits.size(); ++i)
            EXPECT_EQ((*list)[i].codigo, c.digits[i]) << c.table;
        EXPECT_EQ(list->back(), (NumberingSeries{"Z", "", "", "N"}));
    }
    EXPECT_EQ((*params.PLCOMPLETA(4))[3].nombre, "AUTOFACTURAS");
    EXPECT_FALSE(params.PLCOMPLETA(2));
}

TEST(NumberingMenus, TokenMenuPerTable) {
    const std::optional<TemplateMenu> invoices = PLMENUYOPCIONES(14);
    ASSERT_TRUE(invoices);
    // The asterisk marks the default template. Options and menu texts run in parallel, so menu[1]
    // describes options[1].
    EXPECT_EQ(invoices->options,
              (std::vector<std::string>{"*{FACTURA,P}/{" + kYear + "}", "{FACTURA}",
                                        "{2" + kYear + "}", "{" + kYear + "}", "{2" + kYear + "R}",
                                        "{" + kYear + "R}", "{MES}", "{MESR}"}));
    EXPECT_EQ(invoices->menu[1], "NUMERO_FACTURA : {FACTURA}");
    EXPECT_EQ(invoices->menu[0], "VALOR_POR_DEFECTO");

    const std::optional<TemplateMenu> orders = PLMENUYOPCIONES(47);
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->options,
              (std::vector<std::string>{"*{PEDIDO,P}/{" + kYear + "}", "{PEDIDO}",
                                        "{2" + kYear + "}", "{" + kYear + "}", "{MES}"}));
    EXPECT_EQ(orders->menu[4], "MES : {MES}");
    EXPECT_FALSE(PLMENUYOPCIONES(2));
}

TEST(NumberingTokens, ListsBuiltAtStartUp) {
    INIGSPLANTILLAS();
    EXPECT_EQ(GPLFACTURAS.size(), 7u);
    EXPECT_EQ(GPLCONCEPTOS.back(), "FPROV");
    // Tokens are held without the braces they carry in templates.
    EXPECT_EQ(GPLPEDIDOSE, (std::vector<std::string>{"PEDIDO", "2" + kYear, kYear, "MES"}));
    common::resetCommonGlobals();
    EXPECT_TRUE(GPLFACTURAS.empty());
}

}  // namespace
}  // namespace startup
