/*
 * Checks how the general parameters turn stored key and text records into typed members, and back
 * again. Most tests put raw texts in a table the fixture shares with the store, call LEER, and
 * compare the members with the expected values or defaults. Where saving matters they change
 * members, call GRABAR and look at the raw records, or read them into a second store. LEER also
 * publishes part of what it reads to process-wide state, such as GSIGNODECIMAL, GDLVCONF and
 * rt::settings(), so those hold the values of the latest read. No translations are loaded here, so
 * default names appear as their bare keys.
 */
#include "startup/pargen.h"

#include <gtest/gtest.h>

#include "common/cipher.h"
#include "common/numbers.h"
#include "parameter_test_support.h"
#include "platform/gui/dialog_service.h"
#include "startup/list_look.h"

namespace startup {
namespace {

// Separates the parts of one stored text, such as a mark's name and colour or an application's
// name and command.
const std::string kDot = "\xB7";

class PargenTest : public ::testing::Test {
  protected:
    // Declared before pargen, whose initialiser uses it; members are built in declaration order,
    // so swapping the two would hand the store an unbuilt pointer.
    std::shared_ptr<MemoryParameterSource> table = std::make_shared<MemoryParameterSource>();
    RPARGEN pargen{table};
    // Saves and reads the table into a fresh store.
    RPARGEN& reread() {
        // The save has to come first, since the new store sees only what has reached the table.
        // Each call replaces the store in again, so a reference to an earlier one must not be used
        // afterwards.
        pargen.GRABAR();
        again = std::make_unique<RPARGEN>(table);
        return again->LEER();
    }
    std::unique_ptr<RPARGEN> again;
};

TEST_F(PargenTest, EmptyTableGivesTheDefaults) {
    pargen.LEER();
    EXPECT_FALSE(pargen.SIGLO);
    EXPECT_FALSE(rt::settings().century);
    EXPECT_EQ(pargen.DESTINOCS, "A:\\");
    EXPECT_EQ(pargen.FONDORED, 41);
    EXPECT_EQ(pargen.FONDOGREEN, 80);
    EXPECT_EQ(pargen.FONDOBLUE, 99);
    EXPECT_EQ(pargen.FONDODEMITIDAS, RGB(255, 255, 223));
    EXPECT_EQ(pargen.FONDOPTECOBRAR, 0u);
    EXPECT_DOUBLE_EQ(pargen.CAMBIO02, 166.386);
    EXPECT_DOUBLE_EQ(GCAMBIO02, 166.386);
    EXPECT_EQ(pargen.SIMBOLO0, "Pts");
    EXPECT_EQ(pargen.SIMBOLO2, "\x80");
    EXPECT_EQ(GSIGNODECIMAL, ",");
    EXPECT_EQ(GSIGNOMILES, ".");
    EXPECT_EQ(rt::settings().decimalSep, ',');
    EXPECT_TRUE(pargen.ADVVTOSPAGADOS && pargen.ADVBANCOSENEXTRAS && pargen.ADVSTOCKNEGATIVO);
    // Pins only the sum of the four counts; CSSEMANALES alone is checked as 3 in
    // CountsTakeTheirDefaultOnlyWhenEmpty.
    EXPECT_EQ(pargen.CSDIARIAS + pargen.CSSEMANALES + pargen.CSMENSUALES + pargen.CSANUALES, 12);
    EXPECT_EQ(pargen.RESRAPIDOS, 5);
    EXPECT_EQ(pargen.NAJUSTEIMPRESIONANCHO, 100);
    EXPECT_EQ(GAJIMPANCHO, 100);
    // Every name of the reductions reads the one value.
    EXPECT_EQ(GAJUSTEIMPANCHO, 100);
    EXPECT_EQ(GAJUSTEIMPRESIONANCHO, 100);
    EXPECT_EQ(pargen.NAJUSTEIMPRESIONALTO, 0);
    EXPECT_EQ(GREFRESCORED, 5);
    for (bool nFlag :
         {pargen.SIFACTURACION, pargen.PREGENTSUCESIVAS, pargen.BUSQRAPCLPR, pargen.SITESPLANTINI,
          pargen.SIEXTPLANTINI, pargen.SIBANDAPRINCIPAL, pargen.SIMENSCANCELAR})
        EXPECT_TRUE(nFlag);
    for (bool sFlag : {pargen.SIANALITICA, pargen.FACTNUEPAGOS, pargen.RECNUEFECHA,
                       pargen.ERVENCIMIENTOS, pargen.SIAUTOASIENTO, pargen.SIMINUSCULAS,
                       pargen.SIIAEMITIDAS, pargen.SIIAALBPEDE, pargen.SILOGRED})
        EXPECT_FALSE(sFlag);
    EXPECT_EQ(pargen.MONEDA0, "PESETAS");  // the key itself while no translations are loaded
    EXPECT_EQ(pargen.DIASIVA, (std::vector<int>{25, 25, 25, 25}));
    EXPECT_EQ(pargen.OTRASAPLICACIONES.size(), 50u);
    EXPECT_EQ(pargen.DECLTERCEROS[0], "NO_DECLARABLE");
    EXPECT_EQ(pargen.DECLTERCEROS[1], "DECLARACION_NORMAL");
    EXPECT_TRUE(pargen.AUSUARIOS.empty());
    ASSERT_EQ(pargen.MARCAS.size(), 1u);
    // With no mark stored the list still holds this one, so code that works on MARCAS finds a BAN
    // mark after reading an empty table.
    EXPECT_EQ(pargen.MARCAS[0], (Marca{"BAN", "X", "PENDIENTE_REVISAR", RGB(187, 233, 255)}));
}

TEST_F(PargenTest, CenturyAndSeparators) {
    table->set("SIGLO", "S");
    table->set("SIGNODECIMAL", ".");
    table->set("CAMBIO02", "166,386");
    pargen.LEER();
    EXPECT_TRUE(rt::settings().century);
    // The thousands sign is not stored here but follows from the decimal one: a decimal "." gives
    // ",", and the default "," gives ".".
    EXPECT_EQ(GSIGNOMILES, ",");
    EXPECT_EQ(rt::settings().thousandSep, ',');
    EXPECT_DOUBLE_EQ(pargen.CAMBIO02, 166.386);
}

TEST_F(PargenTest, Backgrounds) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> stored;
        uint16_t red, green, blue;
    };
    // FONDO_RED decides for all three colours. When it is present the missing ones read as 0, so
    // red 10 alone gives 10, 0, 0. When it is missing, stored green and blue are ignored and 41,
    // 80, 99 apply. A red of "x" counts as present and reads as 0.
    const Case cases[] = {
        {{{"FONDO_RED", "10"}}, 10, 0, 0},
        {{{"FONDO_GREEN", "1"}, {"FONDO_BLUE", "2"}}, 41, 80, 99},
        {{{"FONDO_RED", "x"}, {"FONDO_GREEN", "5"}}, 0, 5, 0},
    };
    for (const Case& c : cases) {
        // Without this the FONDO_RED of the first case would still be there in the second, which
        // depends on its absence.
        table->records.clear();
        for (const auto& [k, v] : c.stored)
            table->set(k, v);
        pargen.LEER();
        EXPECT_EQ(pargen.FONDORED, c.red);
        EXPECT_EQ(pargen.FONDOGREEN, c.green);
        EXPECT_EQ(pargen.FONDOBLUE, c.blue);
    }
    table->set("FONDO_DEXTRAS", "0");
    // The expected 7 is the fallback passed in the call, not the 0 put in the table.
    EXPECT_EQ(pargen.LEERFONDO("FONDO_DEXTRAS", 7), 7u);
}

// A text that is not a number is still an entry, so "x" gives 0 and not the default. A stored "0"
// likewise stays 0 instead of becoming 5, while CSSEMANALES, with no entry, gets its 3.
TEST_F(PargenTest, CountsTakeTheirDefaultOnlyWhenEmpty) {
    table->set("CSDIARIAS", "x");
    table->set("REFRESCORED", "0");
    pargen.LEER();
    EXPECT_EQ(pargen.CSDIARIAS, 0);
    EXPECT_EQ(pargen.CSSEMANALES, 3);
    EXPECT_EQ(pargen.NREFRESCORED, 0);
}

TEST_F(PargenTest, WarningSwitchedOffIsStoredAsNAndOnAsNoEntry) {
    pargen.LEER();
    pargen.ADVSTOCKNEGATIVO = false;
    pargen.GRABAR();
    EXPECT_EQ(table->get("ADVSTOCKNEGATIVO"), "N");
    // Switching the warning back on has to delete the "N" saved before, because a missing entry is
    // what reads as on.
    pargen.ADVSTOCKNEGATIVO = true;
    pargen.GRABAR();
    EXPECT_FALSE(table->has("ADVSTOCKNEGATIVO"));
}

TEST_F(PargenTest, WarningTickedOffIsSavedAndNotShownAgain) {
    gui::ScriptedDialogs dialogs;
    dialogs.answerWarning({false, true});
    pargen.LEER();
    EXPECT_FALSE(pargen.ADVIERTESTOCKNEGATIVO(nullptr, true, "ART1"));
    // The test never calls GRABAR: the warning method itself writes the change to the table.
    EXPECT_EQ(table->get("ADVSTOCKNEGATIVO"), "N");
    EXPECT_FALSE(pargen.ADVIERTESTOCKNEGATIVO(nullptr, false, "ART1"));
    // Shown once, without the cancel button.
    ASSERT_EQ(dialogs.calls("warning").size(), 1u);
    // The message joins two text keys with a blank and puts the article on a line of its own.
    EXPECT_EQ(dialogs.calls("warning")[0].text,
              "LOS_SIGUIENTES_ARTICULOS_TIENEN UN_STOCK_NEGATIVO\r\nART1");
    EXPECT_EQ(dialogs.calls("warning")[0].number, 0);
}

TEST_F(PargenTest, ListLook) {
    pargen.LEER();
    EXPECT_EQ(GDLVCONF->COLORTEXTO, RGB(64, 0, 0));
    EXPECT_EQ(GDLVCONF->TIPOLETRA, "MS Sans Serif");
    EXPECT_EQ(GDLVCONF->TAMLETRA, 8);
    EXPECT_EQ(GDLVCONF->ALTURALINEA, 18);
    EXPECT_TRUE(GDLVCONF->SIGRABARAUTOMATICO);

    table->set("DLVNEGRITA", "N");
    table->set("DLVCURSIVA", "x");
    table->set("DLVGRABARAUTOMATICO", "N");
    table->set("DLVCOLORFONDO", "255");
    table->set("DLVTIPOLETRA", "Arial");
    GDLVCONF->SINEGRITA = true;  // changed since: reading starts from the defaults again
    pargen.LEER();
    EXPECT_FALSE(GDLVCONF->SINEGRITA);
    EXPECT_FALSE(GDLVCONF->SICURSIVA);
    EXPECT_FALSE(GDLVCONF->SIGRABARAUTOMATICO);
    EXPECT_EQ(GDLVCONF->COLORFONDO, 255u);
    EXPECT_EQ(GDLVCONF->TIPOLETRA, "Arial");
}

TEST_F(PargenTest, VatDays) {
    struct Case {
        std::string stored;
        std::vector<int> days;
    };
    // Days are stored as two digits each, and the length must give an accepted count: 8, 12 and 24
    // characters work as 4, 6 and 12 days, while 10, 25 and 46 fall back to four days of 25.
    // Within an accepted length a bad day is replaced on its own: "00452031" splits into 00, 45,
    // 20, 31, and only the first two become 25.
    const Case cases[] = {
        {"20202020", {20, 20, 20, 20}},
        {"0102030405060708091011121314151617181920212223", {25, 25, 25, 25}},  // 46 characters
        {"010203040506", {1, 2, 3, 4, 5, 6}},
        {"0102030405060708091011121", {25, 25, 25, 25}},
        {"1020304050", {25, 25, 25, 25}},
        {"00452031", {25, 25, 20, 31}},
    };
    for (const Case& c : cases) {
        table->records.clear();
        table->set("DIASIVA", c.stored);
        pargen.LEER();
        EXPECT_EQ(pargen.DIASIVA, c.days) << c.stored;
        EXPECT_EQ(pargen.NTIPOIVA, static_cast<int>(c.days.size())) << c.stored;
    }
    table->records.clear();
    table->set("DIASIVA", "010203040506070809101112");
    pargen.LEER();
    EXPECT_EQ(pargen.NTIPOIVA, 12);
    EXPECT_EQ(pargen.DIASIVA[11], 12);
    pargen.DIASIVA[0] = 5;
    EXPECT_EQ(reread().DIASIVA[0], 5);
    // The day 5 is padded to "05"; a single digit would shift every later pair and make the length
    // odd.
    EXPECT_EQ(table->get("DIASIVA").substr(0, 4), "0502");
}

// The key carries the mark's type and letter, and the text its name and decimal colour. A BAN mark
// is added after the two stored ones because none is stored, and it takes its colour from
// FONDO_ERRORES.
TEST_F(PargenTest, Marks) {
    table->set("MARCA_EMI_A", "Urgente" + kDot + "255");
    table->set("MARCA_EMI_B", "Revisar" + kDot + "65280");
    table->set("FONDO_ERRORES", "123");
    pargen.LEER();
    ASSERT_EQ(pargen.MARCAS.size(), 3u);
    EXPECT_EQ(pargen.MARCAS[0], (Marca{"EMI", "A", "Urgente", 255}));
    EXPECT_EQ(pargen.MARCAS[2].color, 123u);

    pargen.MARCAS.erase(pargen.MARCAS.begin() + 1);  // mark B of issued invoices
    // A separator inside a name would split the stored text in the wrong place, so saving turns it
    // into a plain point.
    pargen.MARCAS[0].nombre = "Muy" + kDot + "urgente";
    pargen.MARCAS[1].nombre = "Mine";
    RPARGEN& read = reread();
    EXPECT_FALSE(table->has("MARCA_EMI_B"));
    // The colour 123 now travels in the BAN mark's own entry, so the older key is removed on
    // saving.
    EXPECT_FALSE(table->has("FONDO_ERRORES"));
    ASSERT_EQ(read.MARCAS.size(), 2u);
    EXPECT_EQ(read.MARCAS[0].nombre, "Muy.urgente");
    EXPECT_EQ(read.MARCAS[1], (Marca{"BAN", "X", "Mine", 123}));
}

// An application counts only with exactly two filled parts; a missing command or a third part
// leaves the slot empty. Keys count from 1 and the vectors from 0, so OTRAS_1 fills element 0.
TEST_F(PargenTest, OtherApplicationsAndDeclarationKeys) {
    table->set("OTRAS_1", "Calc" + kDot + "calc.exe");
    table->set("OTRAS_2", "Solo nombre" + kDot);
    table->set("OTRAS_3", "a" + kDot + "b" + kDot + "c");
    table->set("DECLTERC_3", "Otra");
    pargen.LEER();
    EXPECT_EQ(pargen.OTRASAPLICACIONES[0], (OtraAplicacion{"Calc", "calc.exe"}));
    EXPECT_EQ(pargen.OTRASAPLICACIONES[1], OtraAplicacion{});
    EXPECT_EQ(pargen.OTRASAPLICACIONES[2], OtraAplicacion{});
    EXPECT_EQ(pargen.DECLTERCEROS[2], "Otra");

    pargen.OTRASAPLICACIONES[3] = {"Nombre", ""};
    pargen.DECLTERCEROS[2].clear();
    pargen.GRABAR();
    EXPECT_EQ(table->get("OTRAS_4"), "Nombre" + kDot);
    // OTRAS_2 was read as an empty slot, so saving drops its text. The default in DECLTERC_1, by
    // contrast, is written out although it was never stored.
    EXPECT_FALSE(table->has("OTRAS_2"));
    EXPECT_FALSE(table->has("DECLTERC_3"));
    EXPECT_EQ(table->get("DECLTERC_1"), "NO_DECLARABLE");
    EXPECT_EQ(reread().OTRASAPLICACIONES[3], OtraAplicacion{});
}

TEST_F(PargenTest, UsersListIsWrittenBackAsItWasRead) {
    // Two users as the suite's other programs store them, in two pieces.
    const std::string joined = std::string(398, 'a') + "|" + "bbb";
    // The joined list has 398 + 1 + 3 = 402 characters, so the cut at 400 leaves "b" in the first
    // piece and "bb" in the second. The pieces are enciphered separately, and must be deciphered
    // and joined before the list is split at "|".
    table->set("SEGCOPDATOS", ENCRIPTA(joined.substr(0, 400), ROTULODLL()));
    table->set("SEGCOPDATOS1", ENCRIPTA(joined.substr(400), ROTULODLL()));
    const std::string first = table->get("SEGCOPDATOS");
    const std::string second = table->get("SEGCOPDATOS1");
    pargen.LEER();
    ASSERT_EQ(pargen.AUSUARIOS.size(), 2u);
    EXPECT_EQ(pargen.AUSUARIOS[1]->TEXTO(), "bbb");
    pargen.GRABAR();
    EXPECT_EQ(table->get("SEGCOPDATOS"), first);
    EXPECT_EQ(table->get("SEGCOPDATOS1"), second);

    pargen.AUSUARIOS.erase(pargen.AUSUARIOS.begin());
    pargen.GRABAR();
    EXPECT_EQ(table->get("SEGCOPDATOS"), ENCRIPTA("bbb", ROTULODLL()));
    // A second piece left behind would be joined to the shorter list at the next read.
    EXPECT_FALSE(table->has("SEGCOPDATOS1"));
}

TEST_F(PargenTest, UsersPiecesOf400) {
    struct Case {
        size_t length;
        size_t pieces;
    };
    // Lengths on both sides of each limit: exactly 400 or 800 characters must not produce an extra
    // empty piece, and one more character must open a new one.
    for (const Case c : {Case{400, 1}, Case{401, 2}, Case{800, 2}, Case{801, 3}}) {
        // A longer list saved before, in three pieces.
        table->records.clear();
        for (const char* key : {"SEGCOPDATOS", "SEGCOPDATOS1", "SEGCOPDATOS2"})
            table->set(key, ENCRIPTA("x", ROTULODLL()));
        pargen.LEER();
        pargen.AUSUARIOS.clear();
        pargen.AUSUARIOS.push_back(std::make_shared<CLUSUARIO>());
        pargen.AUSUARIOS.back()->LEE(std::string(c.length, 'u'));
        pargen.GRABAR();
        // Looks one key beyond the longest list, so it catches both leftovers of the old three
        // pieces and a piece too many.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(table->has(i == 0 ? "SEGCOPDATOS" : "SEGCOPDATOS" + std::to_string(i)),
                      i < c.pieces)
                << c.length << " piece " << i;
        RPARGEN read(table);
        read.LEER();
        ASSERT_EQ(read.AUSUARIOS.size(), 1u) << c.length;
        EXPECT_EQ(read.AUSUARIOS[0]->TEXTO(), std::string(c.length, 'u'));
    }
}

TEST_F(PargenTest, UnreadableTableGivesTheInstallationPassword) {
    // Returning nullopt says the table could not be read, which differs from a readable table with
    // no records.
    class OldLayout : public MemoryParameterSource {
        std::optional<std::vector<ParameterRecord>> readRecords() override { return std::nullopt; }
    };
    setDefaultPargenPassword("24680");
    RPARGEN old(std::make_shared<OldLayout>());
    old.LEER();
    EXPECT_EQ(old.PASS, "24680");
    EXPECT_EQ(old.RESRAPIDOS, 5);
}

// Saving must leave alone the entries it has no member for, and must not rebuild the table from
// the known parameters only. The separator inside the _G01 text has to come through unchanged too.
TEST_F(PargenTest, TranslationEntryAndUnknownKeysSurviveASave) {
    table->set("TRADUCCION", "cat");
    table->set("_G01", "Etiqueta" + kDot + "valor");
    table->set("CARPETA_EXPORTAR", "c:\\exp");
    pargen.LEER();
    pargen.GRABAR();
    EXPECT_EQ(table->get("TRADUCCION"), "cat");
    EXPECT_EQ(table->get("_G01"), "Etiqueta" + kDot + "valor");
    EXPECT_EQ(table->get("CARPETA_EXPORTAR"), "c:\\exp");
}

}  // namespace
}  // namespace startup
