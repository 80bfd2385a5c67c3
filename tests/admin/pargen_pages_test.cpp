// The general, additions and warnings pages as values: what an empty or stored set of general
// parameters shows, what "Valores por defecto" puts in, and what accepting writes.
#include <gtest/gtest.h>

#include <memory>

#include "admin/pargen_pages.h"
#include "tests/admin/store_test_support.h"

namespace admin {
namespace {

using startup::RPARGEN;

using PargenPages = testing::StoreTest;

TEST_F(PargenPages, EmptyStoreShowsTheUnsetValues) {
    const RPARGEN store = read();
    const PageValues general = fillPage(generalPage(), store);
    // The whole map is compared, so a check box added to or removed from the general page fails
    // here until this list follows.
    const std::map<std::string, bool, std::less<>> expected{
        {"SIGLO", false},        {"PREGENTSUCESIVAS", true}, {"BUSQRAPCLPR", true},
        {"SITESPLANTINI", true}, {"SIEXTPLANTINI", true},    {"SIAUTOASIENTO", false},
        {"SIMINUSCULAS", false}, {"SIMENSCANCELAR", true}};
    EXPECT_EQ(general.checks, expected);
    // With nothing stored the width reduction shows 100 and the height reduction 0. The page
    // defaults are different: they set both to 0.
    EXPECT_EQ(general.texts.at("AJIMPANCHO"), "100");
    EXPECT_EQ(general.texts.at("AJIMPALTO"), "0");

    const PageValues additions = fillPage(additionsPage(), store);
    for (const auto& [name, on] : additions.checks)
        EXPECT_EQ(on, name == "SIFACTURACION") << name;
    for (const auto& [name, on] : fillPage(warningsPage(), store).checks)
        EXPECT_TRUE(on) << name;
}

TEST_F(PargenPages, DefaultsResetReductionsToZeroAndKeepLowerCase) {
    PageValues v = fillPage(generalPage(), read());
    // SIAUTOASIENTO, unset in the store, goes in as true here, so the false expected below can
    // only come from defaultPage.
    for (auto& [name, on] : v.checks)
        on = !on;  // every box the opposite of the store
    // The defaults leave this box alone, so it has to come out with the inverted value it went in
    // with.
    const bool lower = v.checks.at("SIMINUSCULAS");
    v.texts["AJIMPALTO"] = "55";
    defaultPage(generalPage(), v);
    EXPECT_EQ(v.checks.at("SIMINUSCULAS"), lower);
    EXPECT_TRUE(v.checks.at("SIGLO"));
    EXPECT_FALSE(v.checks.at("SIAUTOASIENTO"));
    EXPECT_EQ(v.texts.at("AJIMPANCHO"), "0");
    EXPECT_EQ(v.texts.at("AJIMPALTO"), "0");

    PageValues more = fillPage(additionsPage(), read());
    // With every box on beforehand, the defaults must switch off all but SIFACTURACION. The
    // warnings below go the other way: all off first, then all on.
    for (auto& [name, on] : more.checks)
        on = true;
    defaultPage(additionsPage(), more);
    for (const auto& [name, on] : more.checks)
        EXPECT_EQ(on, name == "SIFACTURACION") << name;

    PageValues warn = fillPage(warningsPage(), read());
    for (auto& [name, on] : warn.checks)
        on = false;
    defaultPage(warningsPage(), warn);
    for (const auto& [name, on] : warn.checks)
        EXPECT_TRUE(on) << name;
}

TEST_F(PargenPages, ReductionsReadTheirWholeNumber) {
    // Leading spaces are skipped and reading stops at the first character that cannot continue a
    // whole number: "3.9" gives 3 without rounding and "25x" gives 25. Text with no number at its
    // start gives 0.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"", 0}, {"abc", 0}, {"12", 12}, {" 7", 7}, {"3.9", 3}, {"25x", 25}};
    for (const auto& c : cases) {
        RPARGEN store = read();
        PageValues v = fillPage(generalPage(), store);
        v.texts["AJIMPANCHO"] = c.text;
        v.texts["AJIMPALTO"] = c.text;
        // Copying the page sets the globals as well as the store's own field, at once and without
        // a save.
        copyPage(generalPage(), v, store);
        EXPECT_EQ(store.NAJUSTEIMPRESIONANCHO, c.value) << c.text;
        EXPECT_EQ(startup::GAJIMPANCHO, c.value) << c.text;
        EXPECT_EQ(startup::GAJIMPALTO, c.value) << c.text;
    }
}

TEST_F(PargenPages, AcceptedValuesReachTheStoredKeys) {
    // For a warning, a stored "N" means off and a missing key means on, which is why the empty
    // store shows them all checked.
    source->set("ADVSTOCKNEGATIVO", "N");
    RPARGEN store = read();
    EXPECT_FALSE(fillPage(warningsPage(), store).checks.at("STOCKNEGATIVO"));

    PageValues warn = fillPage(warningsPage(), store);
    warn.checks["STOCKNEGATIVO"] = true;
    warn.checks["VTOSPAGADOS"] = false;
    copyPage(warningsPage(), warn, store);
    PageValues more = fillPage(additionsPage(), store);
    more.checks["IAALBPEDE"] = true;
    copyPage(additionsPage(), more, store);
    PageValues general = fillPage(generalPage(), store);
    general.checks["SIGLO"] = true;
    general.texts["AJIMPALTO"] = "40";
    // The three pages are copied into the same store and saved once, so no page may undo what
    // another one has just put there.
    copyPage(generalPage(), general, store);
    store.GRABAR();

    // A warning switched on again leaves its key out; one switched off is stored "N".
    EXPECT_FALSE(source->has("ADVSTOCKNEGATIVO") && !source->get("ADVSTOCKNEGATIVO").empty());
    // The name on the page is not always the stored key: VTOSPAGADOS is kept as ADVVTOSPAGADOS and
    // IAALBPEDE as SIIAALBPEDE, while SIGLO and AJIMPALTO keep their names.
    EXPECT_EQ(source->get("ADVVTOSPAGADOS"), "N");
    EXPECT_EQ(source->get("SIIAALBPEDE"), "S");
    EXPECT_EQ(source->get("SIGLO"), "S");
    EXPECT_EQ(source->get("AJIMPALTO"), "40");

    // A fresh read shows that the missing key, the "N" and the number turn back into the values
    // that were accepted.
    const RPARGEN again = read();
    EXPECT_EQ(fillPage(generalPage(), again).texts.at("AJIMPALTO"), "40");
    EXPECT_TRUE(fillPage(warningsPage(), again).checks.at("STOCKNEGATIVO"));
    EXPECT_FALSE(fillPage(warningsPage(), again).checks.at("VTOSPAGADOS"));
}

}  // namespace
}  // namespace admin

namespace admin {
namespace {

using CurrencyAndBackup = testing::StoreTest;

TEST_F(CurrencyAndBackup, EmptyStoreShowsTheUnsetValues) {
    const startup::RPARGEN store = read();
    const PageValues money = fillCurrency(store);
    EXPECT_EQ(money.texts.at("MONEDA0"), "PESETAS");  // the key's text: no translations loaded
    EXPECT_EQ(money.texts.at("MONEDA2"), "EUROS");
    EXPECT_EQ(money.texts.at("CAMBIO02"), "166.386");
    EXPECT_EQ(money.texts.at("SIMBOLO0"), "Pts");
    // Byte 80 is the euro sign in Windows-1252.
    EXPECT_EQ(money.texts.at("SIMBOLO2"), "\x80");
    EXPECT_EQ(money.texts.at("SEPARADOR"), ",");
    const PageValues backup = fillBackup(store);
    for (const char* name : {"DIARIAS", "SEMANALES", "MENSUALES", "ANUALES"})
        EXPECT_EQ(backup.texts.at(name), "3") << name;
    EXPECT_EQ(backup.texts.at("RESRAPIDOS"), "5");
}

TEST_F(CurrencyAndBackup, ChecksStopAtTheFirstFault) {
    // The rate takes a decimal comma and must be greater than zero: "0,00001" passes, while "0",
    // "-3", an empty text and "abc" are faults. A name made only of spaces counts as empty. When
    // both names and the rate are wrong, MONEDA0 is the one reported.
    const struct {
        const char* name0;
        const char* name2;
        const char* rate;
        const char* control;  // "" when the check passes
    } cases[] = {
        {"Pesetas", "Euros", "166,386", ""},     {"Pesetas", "Euros", "0,00001", ""},
        {"Pesetas", "Euros", "0", "CAMBIO02"},   {"Pesetas", "Euros", "", "CAMBIO02"},
        {"Pesetas", "Euros", "abc", "CAMBIO02"}, {"Pesetas", "Euros", "-3", "CAMBIO02"},
        {"   ", "Euros", "1", "MONEDA0"},        {"", "", "0", "MONEDA0"},
        {"Pesetas", " ", "1", "MONEDA2"},
    };
    for (const auto& c : cases) {
        PageValues v;
        v.texts = {{"MONEDA0", c.name0}, {"MONEDA2", c.name2}, {"CAMBIO02", c.rate}};
        const auto fault = checkCurrency(v);
        // No fault is turned into an empty text, so passing and failing cases share one
        // comparison.
        EXPECT_EQ(fault ? std::string(fault->control) : std::string(), c.control)
            << c.name0 << "|" << c.name2 << "|" << c.rate;
    }
}

TEST_F(CurrencyAndBackup, CopyingBackTrimsNamesReadsRatesAndBoundsCounts) {
    startup::RPARGEN store = read();
    PageValues money = fillCurrency(store);
    money.texts["MONEDA0"] = "  Pesetas ";
    // A symbol loses only its trailing spaces and keeps the leading one, whereas a currency name
    // is trimmed on both sides.
    money.texts["SIMBOLO0"] = " Pts  ";
    money.texts["CAMBIO02"] = " 200,5";
    money.texts["SEPARADOR"] = ".";
    copyCurrency(money, store);
    PageValues backup = fillBackup(store);
    // A negative count loses its sign, so -4 ends as 4. A typed 0 is kept as 0, but an empty text
    // gives RESRAPIDOS its unset value, 5.
    backup.texts["DIARIAS"] = "-4";
    backup.texts["ANUALES"] = "0";
    backup.texts["RESRAPIDOS"] = "";
    copyBackup(backup, store);
    store.GRABAR();

    EXPECT_EQ(source->get("MONEDA0"), "Pesetas");
    EXPECT_EQ(source->get("SIMBOLO0"), " Pts");
    // The rate typed as " 200,5" is checked through a fresh read, so this covers the comma, the
    // leading space and the stored form together.
    EXPECT_DOUBLE_EQ(read().CAMBIO02, 200.5);
    // The page's SEPARADOR is stored under another key, SIGNODECIMAL.
    EXPECT_EQ(source->get("SIGNODECIMAL"), ".");
    EXPECT_EQ(store.CSDIARIAS, 4);
    EXPECT_EQ(store.CSANUALES, 0);
    EXPECT_EQ(store.RESRAPIDOS, 5);
}

}  // namespace
}  // namespace admin
