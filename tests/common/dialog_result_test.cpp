/*
 * Checks values that the common routines share across the process: the dialog result in GR_DATOS,
 * the copy list in GCOPIARPEGAR and the pairs in GINFO. They are changed in place and read later
 * by other calls, so what is stored stays visible until it is replaced, cleared or reset.
 */
#include "common/dialog_result.h"

#include <gtest/gtest.h>

#include "common/info_bag.h"
#include "common/services.h"

namespace {

using rt::Value;

class CommonGlobals : public ::testing::Test {};

TEST_F(CommonGlobals, GrConDatosTellsWhetherADialogLeftAResult) {
    EXPECT_FALSE(GR_CONDATOS());  // before any GR_LIMPIA
    Value cleared = GR_LIMPIA();
    // GR_LIMPIA hands back the array held in GR_DATOS itself and not a copy.
    EXPECT_TRUE(cleared.sameReference(GR_DATOS));
    // No result means an empty array, a value that is no array, or an array whose single element
    // is a numeric zero. Length and type both count: two zeros are data, and so is a single false.
    struct Case {
        Value result;
        bool withData;
    } cases[] = {
        {Value::array({0}), false},    {Value::array({0, 0}), true},
        {Value::array({1}), true},     {Value::array({"texto"}), true},
        {Value::array({0.0}), false},  {Value::array(), false},
        {Value::array({false}), true}, {Value::array({Value::array()}), true},
        {Value("no es array"), false},
    };
    for (const auto& c : cases) {
        GR_DATOS = c.result;
        EXPECT_EQ(GR_CONDATOS(), c.withData) << rt::Value(c.result).typeLetter();
    }
}

TEST_F(CommonGlobals, CopyListStartsAnewOrGrows) {
    EXPECT_EQ(GCOPIARPEGAR.len(), 0u);
    _COPIARPEGARPUSH(false, "uno");
    _COPIARPEGARPUSH(false, "dos");
    EXPECT_EQ(GCOPIARPEGAR.len(), 2u);
    // The flag true empties the list before adding, so "tres" becomes element 1, the first index.
    _COPIARPEGARPUSH(true, "tres");
    ASSERT_EQ(GCOPIARPEGAR.len(), 1u);
    EXPECT_EQ(GCOPIARPEGAR[1].asString(), "tres");
}

TEST_F(CommonGlobals, InfoBagKeepsOnePairPerExactKey) {
    CLINFO bag;
    bag.MAS("DESTINO", "a@b.es");
    bag.MAS("ASUNTO", "Factura");
    bag.MAS("DESTINO", "c@d.es");
    EXPECT_EQ(bag.VALOR("DESTINO"), "c@d.es");
    bag.MAS("destino", "otro");  // keys differing in case are two keys
    EXPECT_EQ(bag.VALOR("DESTINO"), "c@d.es");
    EXPECT_EQ(bag.VALOR("destino"), "otro");
    EXPECT_EQ(bag.VALOR("DEST"), "");

    bag.MAS("ASUNTO", "   ");  // blank removes
    EXPECT_EQ(bag.VALOR("ASUNTO"), "");
    bag.MAS("NUEVA", "");  // blank on an absent key adds nothing
    EXPECT_EQ(bag.POP("NUEVA"), "");

    EXPECT_EQ(bag.POP("DESTINO"), "c@d.es");
    EXPECT_EQ(bag.POP("DESTINO"), "");
    bag.MENOS("no existe");
    EXPECT_EQ(bag.VALOR("destino"), "otro");
}

TEST_F(CommonGlobals, GinfoIsEmptiedByTheResetPoint) {
    GINFO.MAS("DOCUMENTO", "Factura 1");
    EXPECT_EQ(GINFO.VALOR("DOCUMENTO"), "Factura 1");
    common::resetCommonGlobals();
    EXPECT_EQ(GINFO.VALOR("DOCUMENTO"), "");
}

}  // namespace
