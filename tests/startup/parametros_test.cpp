/*
 * Checks how the company parameters turn stored text into typed fields and back. LEER fills the
 * fields, supplies defaults and corrects what is out of range; GRABAR writes entries for the
 * fields and keeps those it does not know. Many cases compare the field after reading with the
 * entry after saving, because the two may differ: defaults can be left out, and odd texts stay
 * while their field is unchanged. GRABAR(false) saves the parameters alone, while GRABAR() also
 * updates the company list. The last tests do this in a real company folder, where PATH must be
 * set before LEER.
 */
#include "startup/parametros.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/arrays.h"
#include "parameter_test_support.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/strings.h"

namespace startup {
namespace {

const std::string kDot = "\xB7";

class ParametrosTest : public ::testing::Test {
  protected:
    std::shared_ptr<MemoryParameterSource> table = std::make_shared<MemoryParameterSource>();
    RPARAMETROS params{table};
};

TEST_F(ParametrosTest, EmptyTableGivesTheDefaults) {
    // The digit count is a global; starting from 10 shows that LEER resets it and does not keep
    // what another company left.
    GDIGITOSCUENTA = 10;
    params.LEER();
    EXPECT_FALSE(params.ENEUROS);
    EXPECT_EQ(params.DECIMALES, 0);
    EXPECT_EQ(GDECIMALESGRID, 0);
    EXPECT_EQ(GDIGITOSCUENTA, 7);
    EXPECT_EQ(params.ETIIVA, "IVA");
    EXPECT_EQ(params.INFERROR, "ERROR");
    EXPECT_EQ(params.GINGRESOS, "7");
    EXPECT_EQ(params.GGASTOS, "6");
    EXPECT_EQ(params.VTOIRPFRECIBIDAS, "D=20 M+1 A=");
    EXPECT_EQ(params.PLEMICON, "Emi. {PLANTILLA} {?COMERCIAL}");
    EXPECT_EQ(params.PLRECCON, "Rec. {PLANTILLA} {?COMERCIAL}");
    EXPECT_TRUE(params.SIFCONTRECPROV);
    EXPECT_EQ(params.NORDENEMITIDAS, 2);
    // Depends on the clock: 1 January of the current year.
    EXPECT_EQ(params.FINIEJE, rt::Date::fromYmd(rt::Date::today().year(), 1, 1));
    for (SeriesList* list : {&params.PLNUMEMI, &params.PLNUMALBINV}) {
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ((*list)[0].codigo, "0");
        EXPECT_EQ((*list)[0].defecto, "S");
    }
}

TEST_F(ParametrosTest, InvoiceTemplatesDefaultTogether) {
    // Only one of the pair is stored, and even that one gives way to its default.
    table->set("PLANTILLA_RECCON", "mine");
    params.LEER();
    EXPECT_EQ(params.PLRECCON, "Rec. {PLANTILLA} {?COMERCIAL}");
}

TEST_F(ParametrosTest, CurrencyTextOtherThanEReadsAsPesetasAndSurvivesASave) {
    table->set("EN_EUROS", "e");
    params.LEER();
    EXPECT_FALSE(params.ENEUROS);
    EXPECT_EQ(params.DECIMALES, 0);
    EXPECT_EQ(params.DECPRECIOS, 0);
    // ENEUROS is unchanged since the read, so the stored "e" is not rewritten as another currency
    // text.
    params.GRABAR(false);
    EXPECT_EQ(table->get("EN_EUROS"), "e");

    params.ENEUROS = true;
    params.GRABAR(false);
    EXPECT_EQ(table->get("EN_EUROS"), "E");
    // GRABAR also recomputes what follows from the currency; no new LEER is needed.
    EXPECT_EQ(params.DECIMALES, 2);
}

TEST_F(ParametrosTest, SubaccountDigits) {
    struct Case {
        std::string stored;
        uint16_t digits;         // after LEER
        std::string savedAs;     // "" for no entry
        std::string pygAccount;  // "PYG" holding 129 after LEER
    };
    // Up to 12 digits are accepted; text, negatives and 13 fall back to 7. As the default, 7 is
    // not stored. Accounts are filled with zeros to the length: "129" with 10 digits becomes
    // "1290000000".
    const Case cases[] =
        {
            {"", 7, "", "1290000"},         {"7", 7, "", "1290000"},
            {"10", 10, "10", "1290000000"}, {"12", 12, "12", "129000000000"},
            {"13", 7, "", "1290000"},  // longer than an account field holds
            {"x", 7, "", "1290000"},        {"-3", 7, "", "1290000"},
        };
    for (const Case& c : cases) {
        // The same params object serves all cases, so LEER must also undo the values of the case
        // before.
        table->records.clear();
        if (!c.stored.empty()) table->set("DIGITOS_CUENTA", c.stored);
        table->set("PYG", "129");
        params.LEER();
        EXPECT_EQ(GDIGITOSCUENTA, c.digits) << c.stored;
        EXPECT_EQ(params.PYG, c.pygAccount) << c.stored;
        params.GRABAR(false);
        EXPECT_EQ(table->get("DIGITOS_CUENTA"), c.savedAs) << c.stored;
    }
}

TEST_F(ParametrosTest, DigitsChangedOutOfRangeFallBackToSeven) {
    table->set("DIGITOS_CUENTA", "10");
    params.LEER();
    // Set after the read, so only the check in GRABAR can catch it. The stored "10" is removed as
    // well, not kept as a fallback.
    GDIGITOSCUENTA = 20;
    params.GRABAR(false);
    EXPECT_EQ(GDIGITOSCUENTA, 7);
    EXPECT_FALSE(table->has("DIGITOS_CUENTA"));
}

TEST_F(ParametrosTest, TaxLabel) {
    struct Case {
        std::string siIva, etiIva, label, savedLabel;
    };
    // With SI_IVA at "S" the label is always "IVA" and a stored one is dropped at the save. With
    // "N" the stored label counts, and it may be empty.
    const Case cases[] = {
        {"S", "TVA", "IVA", ""},
        {"N", "", "", ""},
        {"N", "IGIC", "IGIC", "IGIC"},
    };
    for (const Case& c : cases) {
        table->records.clear();
        table->set("SI_IVA", c.siIva);
        // An empty text encodes to no records, so this is the same as no entry.
        table->set("ETI_IVA", c.etiIva);
        params.LEER();
        EXPECT_EQ(params.ETIIVA, c.label) << c.siIva << c.etiIva;
        params.GRABAR(false);
        EXPECT_EQ(table->get("ETI_IVA"), c.savedLabel) << c.siIva << c.etiIva;
    }
}

TEST_F(ParametrosTest, WithholdingPercentage) {
    table->set("IRPF_PORCENTAJE", "15,5");
    params.LEER();
    EXPECT_EQ(params.IRPFPORC, "15.5");
    params.GRABAR(false);
    // The save removes the entry; it does not write "15.5" back.
    EXPECT_FALSE(table->has("IRPF_PORCENTAJE"));
}

TEST_F(ParametrosTest, Warehouses) {
    // In each part the first character is the code and the rest the name, so "C" alone is a
    // warehouse without a name.
    table->set("ALMACENES", "Acentral" + kDot + "Btienda" + kDot + "C");
    params.LEER();
    EXPECT_EQ(params.AALMACENES,
              (std::vector<Almacen>{{"central", "A"}, {"tienda", "B"}, {"", "C"}}));
    params.GRABAR(false);
    EXPECT_EQ(table->get("ALMACENES"), "Acentral" + kDot + "Btienda" + kDot + "C");
    // An empty list deletes the entry, so no empty text is left behind.
    params.AALMACENES.clear();
    params.GRABAR(false);
    EXPECT_FALSE(table->has("ALMACENES"));
}

TEST_F(ParametrosTest, UnknownKeysAndLowerCaseFlagsSurviveASave) {
    table->set("GOLDMINECLIENTES", "c:\\gm\\contact1.dbf");
    table->set("CLAVE_DE_OTRO", "valor");
    // Only a capital "S" switches the flag on. The save keeps the "s" because the flag was not
    // changed.
    table->set("SOLO_LECTURA", "s");
    table->set("_E05", "Ruta" + kDot + "c:\\x");
    params.LEER();
    EXPECT_FALSE(params.SOLOLECTURA);
    params.GRABAR(false);
    EXPECT_EQ(table->get("GOLDMINECLIENTES"), "c:\\gm\\contact1.dbf");
    EXPECT_EQ(table->get("CLAVE_DE_OTRO"), "valor");
    EXPECT_EQ(table->get("SOLO_LECTURA"), "s");
    EXPECT_EQ(table->get("_E05"), "Ruta" + kDot + "c:\\x");
}

TEST_F(ParametrosTest, DatesFollowTheCenturySetting) {
    // Both reading and writing of dates use this global setting; with it on, the year has four
    // digits. The day comes first, so the text below is 1 February.
    rt::settings().century = true;
    table->set("FECHA_INICIO", "01/02/2024");
    params.LEER();
    EXPECT_EQ(params.FECHAINICIO, rt::Date::fromYmd(2024, 2, 1));
    EXPECT_TRUE(params.FECHAFINAL.isEmpty());
    params.GRABAR(false);
    EXPECT_EQ(table->get("FECHA_INICIO"), "01/02/2024");
    // An empty date is stored as no entry.
    EXPECT_FALSE(table->has("FECHA_FINAL"));
}

// The company parameters in a real company folder, with the company list beside.
class ParametrosOnDiskTest : public InstallationTest {
  protected:
    std::filesystem::path companyList() const { return root_ / "Comun" / "Empresas.dbf"; }
    static void makeCompanyList() {
        // Company 2 is listed before company 1, so a lookup by row position instead of NUMERO
        // would hit the wrong row.
        fixtures::listCompanies({{2, "Empresa 2", "P"}, {1, "Empresa 1", "P"}});
    }
    // Opens the list afresh on each call to see what was saved. A number that is not listed gives
    // two empty strings.
    std::pair<std::string, std::string> companyRow(int n) {
        dbf::WorkArea t;
        t.open(companyList(), false, true);
        for (t.goTop(); !t.eof(); t.skip())
            if (t.fieldGet("NUMERO").asNumber() == n)
                return {rt::rTrim(t.fieldGet("NOMBRE").asString()),
                        t.fieldGet("MONEDA").asString()};
        return {};
    }
};

TEST_F(ParametrosOnDiskTest, CompanyOpeningReadsAndSavesItsOwnFolder) {
    makeCompanyList();
    RPARAMETROS params;
    params.NUMEMPRESA = 1;
    params.PATH = companyPath();
    params.LEER();
    params.ENEUROS = true;
    params.ESCRIBIRCOMANDO("GOLDMINECLIENTES", "c:\\gm\\contact1.dbf");
    params.GRABAR(false);
    // Still "P" although ENEUROS is now true: GRABAR(false) does not touch the list.
    EXPECT_EQ(companyRow(1).second, "P");

    RPARAMETROS again;
    again.PATH = params.PATH;
    again.LEER();
    EXPECT_TRUE(again.ENEUROS);
    EXPECT_EQ(again.VALORCOMANDO("GOLDMINECLIENTES"), "c:\\gm\\contact1.dbf");

    params.EMPRESA = "Nueva";
    params.GRABAR();
    // The full save writes the name and also carries over the currency set before the earlier
    // partial save.
    EXPECT_EQ(companyRow(1), (std::pair<std::string, std::string>{"Nueva", "E"}));
    EXPECT_EQ(companyRow(2).first, "Empresa 2");
}

TEST_F(ParametrosOnDiskTest, ReadingLeavesTheCompanyListAlone) {
    // A list no program could open: reading the parameters never reaches it.
    std::ofstream(companyList()) << "not a table";
    RPARAMETROS params;
    params.NUMEMPRESA = 1;
    params.PATH = companyPath();
    params.LEER();
    // The name stays empty because LEER does not take it from the list.
    EXPECT_EQ(params.EMPRESA, "");
    EXPECT_EQ(params.IDNOMBRE, "");
    EXPECT_EQ(params.INFERROR, "ERROR");
}

TEST_F(ParametrosOnDiskTest, EmptyNameNeverReplacesTheListedOne) {
    makeCompanyList();
    RPARAMETROS params;
    params.NUMEMPRESA = 2;
    params.PATH = companyPath();
    params.LEER();
    // Saving this as it stands would blank the company's name in the list, so GRABAR has to leave
    // the listed name in place.
    params.EMPRESA.clear();
    params.GRABAR();
    EXPECT_EQ(companyRow(2).first, "Empresa 2");
}

}  // namespace
}  // namespace startup
