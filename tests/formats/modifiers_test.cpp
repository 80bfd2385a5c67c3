// Modifiers applied to printed values, and where each variable's value comes from.
#include <gtest/gtest.h>

#include <regex>

#include "common/arrays.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "common/words.h"
#include "formats/modifiers.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/pargen.h"
#include "tests/formats/formats_test_support.h"
#include "tools/sample_sheet_owner.h"

namespace formats {
namespace {

using testing::FormatsTest;

// Fixture that pins down the settings the expected texts depend on: month and day names, date
// wording, currencies, separators, decimals and symbols. A test that needs another value changes
// it in its own body after SetUp.
class ModifiersTest : public FormatsTest {
  protected:
    // The base setup goes first, so nothing it puts in place can replace the values below.
    void SetUp() override {
        FormatsTest::SetUp();
        GMESES = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                  "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
        // The list starts on Monday, so 05/03/2024, a Tuesday, must give the second name. Accented
        // letters are single bytes. The literal "s\xE1" is closed before "bado" because b, a and d
        // are hex digits and would be read as part of the escape.
        GDIAS = {"lunes",
                 "martes",
                 "mi\xE9rcoles",
                 "jueves",
                 "viernes",
                 "s\xE1"
                 "bado",
                 "domingo"};
        // %1 is the day, %2 the month and %3 the year: 05/03/2024 becomes "5 de marzo de 2024"
        // with code R, and the same in capitals with Q.
        texts_.set("FECHAS", "COMO_TEXTO", "%1 de %2 de %3");
        MONEDAS("pesetas", "euros", 166.386);
        // With a comma for decimals and a point for thousands, "1.234,50" reads as 1234.5, the
        // number given to the spelling functions in EveryCode.
        GSIGNODECIMAL = ",";
        GSIGNOMILES = ".";
        // New objects for each test, so a changed DECIMALES or an added command does not reach the
        // next one.
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
        startup::GPARAMETROS->DECIMALES = 2;
        startup::GPARGEN = std::make_unique<startup::RPARGEN>();
        // Each symbol carries its own leading blank, which is why "100" becomes "100 Pts" with
        // none added by the modifier.
        startup::GPARGEN->SIMBOLO0 = " Pts";
        startup::GPARGEN->SIMBOLO2 = " \x80";
    }
};

TEST_F(ModifiersTest, EveryCode) {
    // The expected words come from the spelling functions themselves, so these cases check the
    // reading of the number and the capitals, not the wording.
    const std::string words = NUMEROENLETRAS(1234.5, true);
    const std::string catalan = NUMEROENLETRASCATALAN(1234.5, true);
    struct Case {
        const char* text;
        const char* code;
        std::string expected;
    };
    // Codes are case sensitive: "b", like the unknown "Z" and the empty code, leaves the text
    // alone. A text that is no date also comes back unchanged, "abc" with J. T trims the outer
    // blanks before it adds the marks, so "  12,50 " gives "# 12,50 #".
    const std::vector<Case> cases = {
        {"caja", "A", "caja"},
        {"caja", "B", "CAJA"},
        {"CAJA", "C", "caja"},
        {"caja", "D", "Caja"},
        {"caja", "Z", "caja"},
        {"caja", "", "caja"},
        {"caja", "b", "caja"},
        {"1.234,50", "E", rt::upper(words)},
        {"1.234,50", "G", rt::lower(words)},
        {"1.234,50", "F", PRIMERAMAYUSCULA(words)},
        {"1.234,50", "U", rt::upper(catalan)},
        {"1.234,50", "W", rt::lower(catalan)},
        {"1.234,50", "V", PRIMERAMAYUSCULA(catalan)},
        {"05/03/2024", "H", "5"},
        {"05/03/2024", "I", "3"},
        {"05/03/2024", "J", "2024"},
        {"05/03/2024", "K", "MARTES"},
        {"05/03/2024", "L", "martes"},
        {"05/03/2024", "M", "Martes"},
        {"05/03/2024", "N", "MARZO"},
        {"05/03/2024", "O", "marzo"},
        {"05/03/2024", "P", "Marzo"},
        {"05/03/2024", "Q", "5 DE MARZO DE 2024"},
        {"05/03/2024", "R", "5 de marzo de 2024"},
        {"abc", "J", "abc"},
        {"", "H", ""},
        {"100", "S", "100 \x80"},
        {"  12,50 ", "T", "# 12,50 #"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FMMODIFICADOR(c.text, c.code), c.expected) << c.text << " " << c.code;
}

TEST_F(ModifiersTest, ACompanyWithoutDecimalsTakesTheFirstCurrencysSymbol) {
    startup::GPARAMETROS->DECIMALES = 0;
    EXPECT_EQ(FMMODIFICADOR("100", "S"), "100 Pts");
    // "abc" holds no number and is spelled as 0; the false goes with a company that has no
    // decimals.
    EXPECT_EQ(FMMODIFICADOR("abc", "E"), rt::upper(NUMEROENLETRAS(0, false)));
}

TEST_F(ModifiersTest, TheCatalogueHasTheTwentyThreeRowsInItsOrder) {
    texts_.set("FORM", "SIN_MODIFICACION", "Sin modificar");
    const std::vector<CatalogueRow> rows = FMMODIFICADORES();
    std::string codes;
    for (const CatalogueRow& r : rows)
        codes += r.value;
    // Joining the codes checks their number and order at once. The order is not alphabetical: G
    // stands before F, and W before V.
    EXPECT_EQ(codes, "ABCDEGFHIJKLMNOPQRSTUWV");
    EXPECT_EQ(rows[0].caption, "Sin modificar");
    EXPECT_EQ(rows[1].caption, "EN MAYUSCULAS");
    EXPECT_EQ(FMMODIFETIQUETA("Total  ", "A"), "Total  ");
    // B cuts the label's trailing blanks before adding its caption, whereas A and an unknown code
    // return the label as it came.
    EXPECT_EQ(FMMODIFETIQUETA("Total  ", "B"), "Total * EN MAYUSCULAS");
    EXPECT_EQ(FMMODIFETIQUETA("Total", "Z"), "Total");
}

TEST_F(ModifiersTest, PageDateAndTimeVariables) {
    struct Case {
        const char* name;
        int page, pages;
        std::string expected;
    };
    // The names ending in 1 stay empty when the document has a single page: page 1 of 1 gives "",
    // page 1 of 2 gives "Hoja 1 de 2". Unknown names and names in the wrong case are empty too.
    const std::vector<Case> cases = {
        {"_XNHoja", 4, 12, "4"},
        {"_XTHojas", 4, 12, "12"},
        {"_XNTHojas", 3, 12, "3/12"},
        {"_XNDETHojas", 1, 1, "Hoja 1 de 1"},
        {"_XNDETPaginas", 2, 3, "P\xE1gina 2 de 3"},
        {"_XNDETHojas1", 1, 1, ""},
        {"_XNDETHojas1", 1, 2, "Hoja 1 de 2"},
        {"_XNDETPaginas1", 1, 1, ""},
        {"_XNDETPaginas1", 2, 2, "P\xE1gina 2 de 2"},
        {"_XNFecha", 1, 1, rt::dtoc(rt::Date::today())},
        {"_XABC", 1, 1, ""},
        {"_xnhoja", 1, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FMVALORX(c.name, c.page, c.pages), c.expected) << c.name;
    // The clock moves, so just the form is checked: hours 01 to 12, with " pm" as an optional
    // ending.
    const std::string time = FMVALORX("_XNHora", 1, 1);
    EXPECT_TRUE(std::regex_match(time, std::regex("(0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9]( pm)?")))
        << time;
}

TEST_F(ModifiersTest, CompanyIdentityVariables) {
    startup::RPARAMETROS& p = *startup::GPARAMETROS;
    p.EMPRESA = "Empresa SL";
    p.IDNOMBRE = "Nombre";
    p.IDCOMERCIAL = "Comercial";
    p.IDDOMICILIO = "Calle 1";
    p.IDLOCALIDAD = "Lugar";
    p.IDPROVINCIA = "Provincia";
    p.IDCOD_POSTAL = "08001";
    p.IDAP_CORREOS = "12";
    p.IDEMAIL = "a@b.es";
    p.IDTELEFONO = "900";
    p.IDCOLONIA = "Colonia";
    p.IDESTADO = "Estado";
    p.IDNIF = "B123";
    p.IDADMINISTRADOR = "Admin";
    // The last two names show that being recognised and having a value are separate: the _ID
    // prefix is enough for FMSIESVARIABLEID, but the rest must match exactly or the value is
    // empty.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"_VEMP", "Empresa SL"},
        {"_IDnombre", "Nombre"},
        {"_IDcomercial", "Comercial"},
        {"_IDdomicilio", "Calle 1"},
        {"_IDlocalidad", "Lugar"},
        {"_IDprovincia", "Provincia"},
        {"_IDcod_postal", "08001"},
        {"_IDap_correos", "12"},
        {"_IDemail", "a@b.es"},
        {"_IDtelefono", "900"},
        {"_IDcolonia", "Colonia"},
        {"_IDestado", "Estado"},
        {"_IDnif", "B123"},
        {"_IDadministrador", "Admin"},
        {"_IDNOMBRE", ""},
        {"_IDotro", ""},
    };
    for (const auto& [name, value] : cases) {
        EXPECT_TRUE(FMSIESVARIABLEID(name)) << name;
        EXPECT_EQ(FMLEEVARIABLEID(name), value) << name;
    }
    EXPECT_FALSE(FMSIESVARIABLEID("_idnombre"));
    // _VEMP and thirteen _ID names; the two that read empty are not in the catalogue.
    EXPECT_EQ(FMVARIABLESID().size(), 14u);
}

TEST_F(ModifiersTest, CataloguesAreBuiltOnceInTheLanguageOfTheirFirstUse) {
    texts_.set("FORM", "NUMERO_HOJA", "N\xFAmero de hoja");
    // This first use builds the catalogue, so the text set on the next line no longer reaches it.
    EXPECT_EQ(FMTITULOVARIABLEX("_XNHoja"), "N\xFAmero de hoja");
    texts_.set("FORM", "NUMERO_HOJA", "Full");
    EXPECT_EQ(FMVARIABLESX().front().caption, "N\xFAmero de hoja");
    EXPECT_EQ(FMVARIABLESX().size(), 9u);
    EXPECT_EQ(FMTITULOVARIABLEX("_XNHORA"), "");
    // The identity catalogue is separate and is first used on the next line, so a text set this
    // late still counts.
    texts_.set("FORM", "NIF", "NIF");
    EXPECT_EQ(FMTITULOVARIABLEID("_IDnif"), "NIF");
    // The reset point every test uses rebuilds them.
    common::resetCommonGlobals();
    // The translator goes in again after the reset and before the next use, so that the rebuilt
    // catalogue reads "Full" from texts_.
    common::installTranslator(&texts_);
    EXPECT_EQ(FMTITULOVARIABLEX("_XNHoja"), "Full");
}

TEST_F(ModifiersTest, EachNameSpaceSuppliesItsVariables) {
    // The \xB7 byte parts the label from the value, and the variable gives what follows it. The
    // literal is split there because the E of "ES12" is a hex digit and would join the escape.
    startup::GPARAMETROS->ESCRIBIRCOMANDO("_E01",
                                          "Banco\xB7"
                                          "ES12 3456");
    startup::GPARGEN->ESCRIBIRCOMANDO("_G02", "Sin etiqueta");
    startup::GPARAMETROS->IDNIF = "B123";
    SampleSheetOwner owner;
    EXPECT_EQ(variableValue("_E01", 1, 1, &owner), "ES12 3456");
    EXPECT_EQ(variableValue("_G02", 1, 1, &owner), "Sin etiqueta");
    EXPECT_EQ(variableValue("_XNTHojas", 2, 5, &owner), "2/5");
    EXPECT_EQ(variableValue("_IDnif", 1, 1, &owner), "B123");
    EXPECT_EQ(variableValue("_idnif", 1, 1, &owner), "_idnif");
    EXPECT_EQ(variableValue("CLIENTE", 1, 1, &owner), "CLIENTE");
    // Names that no name space recognises go to the owner, which here answers with the name
    // itself. The four variables asked before them were settled without it.
    EXPECT_EQ(owner.variables, (std::vector<std::string>{"_idnif", "CLIENTE"}));
}

}  // namespace
}  // namespace formats
