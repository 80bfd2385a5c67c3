// The general, additions and warnings pages as values: what an empty or stored set of general
// parameters shows, what "Valores por defecto" puts in, and what accepting writes.
#include <gtest/gtest.h>

#include <memory>

#include "admin/pargen_pages.h"
#include "tests/startup/parameter_test_support.h"

namespace admin {
namespace {

using startup::MemoryParameterSource;
using startup::RPARGEN;

class PargenPages : public startup::CleanGlobalsTest {
  protected:
    void SetUp() override {
        CleanGlobalsTest::SetUp();
        source = std::make_shared<MemoryParameterSource>();
    }
    RPARGEN read() {
        RPARGEN store(source);
        store.LEER();
        return store;
    }
    std::shared_ptr<MemoryParameterSource> source;
};

TEST_F(PargenPages, EmptyStoreShowsTheUnsetValues) {
    const RPARGEN store = read();
    const PageValues general = fillPage(generalPage(), store);
    const std::map<std::string, bool, std::less<>> expected{
        {"SIGLO", false},        {"PREGENTSUCESIVAS", true}, {"BUSQRAPCLPR", true},
        {"SITESPLANTINI", true}, {"SIEXTPLANTINI", true},    {"SIAUTOASIENTO", false},
        {"SIMINUSCULAS", false}, {"SIMENSCANCELAR", true}};
    EXPECT_EQ(general.checks, expected);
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
    for (auto& [name, on] : v.checks)
        on = !on;  // every box the opposite of the store
    const bool lower = v.checks.at("SIMINUSCULAS");
    v.texts["AJIMPALTO"] = "55";
    defaultPage(generalPage(), v);
    EXPECT_EQ(v.checks.at("SIMINUSCULAS"), lower);
    EXPECT_TRUE(v.checks.at("SIGLO"));
    EXPECT_FALSE(v.checks.at("SIAUTOASIENTO"));
    EXPECT_EQ(v.texts.at("AJIMPANCHO"), "0");
    EXPECT_EQ(v.texts.at("AJIMPALTO"), "0");

    PageValues more = fillPage(additionsPage(), read());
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
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"", 0}, {"abc", 0}, {"12", 12}, {" 7", 7}, {"3.9", 3}, {"25x", 25}};
    for (const auto& c : cases) {
        RPARGEN store = read();
        PageValues v = fillPage(generalPage(), store);
        v.texts["AJIMPANCHO"] = c.text;
        v.texts["AJIMPALTO"] = c.text;
        copyPage(generalPage(), v, store);
        EXPECT_EQ(store.NAJUSTEIMPRESIONANCHO, c.value) << c.text;
        EXPECT_EQ(startup::GAJUSTEIMPRESIONANCHO, c.value) << c.text;
        EXPECT_EQ(startup::GAJUSTEIMPRESIONALTO, c.value) << c.text;
    }
}

TEST_F(PargenPages, AcceptedValuesReachTheStoredKeys) {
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
    copyPage(generalPage(), general, store);
    store.GRABAR();

    // A warning switched on again leaves its key out; one switched off is stored "N".
    EXPECT_FALSE(source->has("ADVSTOCKNEGATIVO") && !source->get("ADVSTOCKNEGATIVO").empty());
    EXPECT_EQ(source->get("ADVVTOSPAGADOS"), "N");
    EXPECT_EQ(source->get("SIIAALBPEDE"), "S");
    EXPECT_EQ(source->get("SIGLO"), "S");
    EXPECT_EQ(source->get("AJIMPALTO"), "40");

    const RPARGEN again = read();
    EXPECT_EQ(fillPage(generalPage(), again).texts.at("AJIMPALTO"), "40");
    EXPECT_TRUE(fillPage(warningsPage(), again).checks.at("STOCKNEGATIVO"));
    EXPECT_FALSE(fillPage(warningsPage(), again).checks.at("VTOSPAGADOS"));
}

}  // namespace
}  // namespace admin
