/*
 * Checks the lookup of stored texts by section and key, and the filling of their %1 and %2 marks.
 * Each test stores texts in a fake translator and reads them back through the section functions.
 */
#include "common/texts.h"

#include <gtest/gtest.h>

#include "tests/common/fake_translator.h"

namespace {

struct FillCase {
    const char* text;
    const char* p1;
    const char* p2;
    const char* expected;
};

class TextSectionFill : public ::testing::TestWithParam<FillCase> {
  protected:
    FakeTranslator texts_;
};

// Filled-in values are not searched again. With "a%20b.pdf" for %1 and an empty second value, a
// second pass would take the "%2" inside the name for a mark and give "a0b.pdf". Marks without a
// value, such as %3, stay.
TEST_P(TextSectionFill, FillsEachPlaceholderOfTheStoredTextOnce) {
    const FillCase& c = GetParam();
    texts_.set("FICHEROS", "CLAVE", c.text);
    EXPECT_EQ(common::texts::FICHEROS("CLAVE", c.p1, c.p2), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSectionFill,
    ::testing::Values(
        // A file name with an escaped space keeps its "%20"; only the text's own marks are filled.
        FillCase{"No existe el fichero %1.", "a%20b.pdf", "", "No existe el fichero a%20b.pdf."},
        FillCase{"%1 de %2", "a%2b", "X", "a%2b de X"},
        FillCase{"%2 antes que %1", "uno", "dos", "dos antes que uno"},
        FillCase{"%1 y otra vez %1", "eco", "", "eco y otra vez eco"},
        FillCase{"Sin marcas, 100%", "x", "y", "Sin marcas, 100%"},
        FillCase{"Hasta el %3", "x", "y", "Hasta el %3"}));

// The same key holds different texts in two sections, so a mix-up would show; a key that is not
// stored gives an empty string.
TEST(TextSection, ReadsItsOwnSectionAndLeavesTheMarksOfAPlainLookup) {
    FakeTranslator texts;
    texts.set("COMUN", "CLAVE", "Fichero %1");
    texts.set("VARIOS", "CLAVE", "Otro");
    EXPECT_EQ(common::texts::COMUN("CLAVE"), "Fichero %1");
    EXPECT_EQ(common::texts::VARIOS("CLAVE"), "Otro");
    EXPECT_EQ(common::texts::AVISOS("CLAVE"), "");
}

}  // namespace
