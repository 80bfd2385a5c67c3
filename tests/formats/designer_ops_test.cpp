// The sheet's operations for its designer: the test page of designer orders, removing and
// putting back single elements, the default signature box.
#include <gtest/gtest.h>

#include "formats/modifiers.h"
#include "formats/sheet.h"
#include "tests/formats/formats_test_support.h"
#include "tests/formats/sample_invoice.h"

namespace formats::testing {
namespace {

// Checks how a sheet turns its stored lines into designer orders and how single elements are taken
// out and put back. Each test builds a sheet from text lines, then either asks it for the test
// orders or edits its lists, and compares the result with values worked out by hand. The setup
// order comes first in the list, so checks on elements start at index 1. The fixture's caption
// ERROR is what a column or variable shows when the sheet is not offered that name.
class DesignerOpsTest : public FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        texts_.set("FORM", "ERROR", "ERROR");
    }
};

// The cast is unchecked, so pass only an order that holds a text definition. A setup, line or
// picture order would be read as the wrong type.
const CLDEFTEXTO& textOf(const DesignerOrder& o) {
    return *static_cast<const CLDEFTEXTO*>(o.oOrden.get());
}

TEST(MultilineaTest, RowsBeyondTheFirstBecomeContinuationLines) {
    EXPECT_EQ(MULTILINEA("Total", 3), "Total\r\n...\r\n...");
    EXPECT_EQ(MULTILINEA("Total", 1), "Total");
    EXPECT_EQ(MULTILINEA("Total", 0), "Total");
}

TEST_F(DesignerOpsTest, EmptySheetGivesOnlyTheSetupWithoutPictures) {
    FORMATOHOJA sheet(nullptr, "APNUMERO=3\r\n");
    const DesignerOrders orders = sheet.IMPRIMEORDENESTEST();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].nClase, kKindSetup);
    // The setup carries -99 and the signature box 99, the two ends of the order numbers checked
    // here.
    EXPECT_EQ(orders[0].nOrden, -99);
    EXPECT_TRUE(static_cast<const CLDEFSETUP*>(orders[0].oOrden.get())->AGRAFICOS.empty());
}

TEST_F(DesignerOpsTest, DetailColumnsFillEverySampleRowAndOnlyTheFirstStandsForThem) {
    FORMATOHOJA sheet(nullptr,
                      sheetLine("APUNTE", "REF|2|3|12|6|1|1|0.5|N|1|0|0|A") +
                          sheetLine("APUNTE", "NADA|1|16|10|6|1|1|0|N|1|0|0|A") +
                          "APNUMERO=3\r\nAPFILA=10\r\nAPSALTO=2\r\nMARGEN_SUPERIOR=1\r\n",
                      sampleInvoiceFields());
    const DesignerOrders orders = sheet.IMPRIMEORDENESTEST();
    // One setup plus two columns on three sample rows: 1 + 2 * 3 = 7.
    ASSERT_EQ(orders.size(), 7u);
    std::vector<int32_t> kinds;
    std::vector<double> rows;
    for (size_t i = 1; i < orders.size(); ++i) {
        kinds.push_back(orders[i].nClase);
        if (orders[i].nNumero == 1) rows.push_back(textOf(orders[i]).DFILA);
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 1, 0, 0, 0, 0}));
    // First row: APFILA 10 + upper margin 1 + the 0.5 in the REF line = 11.5. Each further row
    // adds APSALTO 2.
    EXPECT_EQ(rows, (std::vector<double>{11.5, 13.5, 15.5}));
    EXPECT_EQ(textOf(orders[1]).CTEXTO, "Referencia");
    EXPECT_EQ(textOf(orders[2]).CTEXTO, "ERROR");  // a field the sheet does not offer
}

TEST_F(DesignerOpsTest, TextsShowLineBreaksContinuationsAndFallBackToFontOne) {
    FORMATOHOJA sheet(nullptr, sheetLine("TEXTO", "Uno>|>Dos|5|3|20|2|99|1|1|3|0|0|A") +
                                   sheetLine("LINEA", "1|1|2|2|2|40|1|0|0"));
    const DesignerOrders orders = sheet.IMPRIMEORDENESTEST();
    ASSERT_EQ(orders.size(), 3u);
    // The line precedes the text although the sheet text names it second.
    const DesignerOrder& line = orders[1];
    EXPECT_EQ(line.nClase, kKindLine);
    EXPECT_EQ(static_cast<const CLDEFLINEA*>(line.oOrden.get())->NTIPOLINEA, 0);
    const DesignerOrder& text = orders[2];
    EXPECT_EQ(text.nClase, kKindText);
    // The stored >|> becomes a line break. The row count 3 then adds two continuation lines,
    // whatever the number of lines the text already has.
    EXPECT_EQ(textOf(text).CTEXTO, "Uno\r\nDos\r\n...\r\n...");
    EXPECT_EQ(textOf(text).OFONT->TEXTO(), sheet.OFUENTE(1, 1, 1)->TEXTO());
}

TEST_F(DesignerOpsTest, SignatureIsThePictureAfterTheSheetsPictures) {
    FORMATOHOJA sheet(nullptr, sheetLine("GRAFICO", "a.bmp|5|3|10|4|0") +
                                   sheetLine("GRAFICO", "b.bmp|15|3|10|4|0"));
    sheet.PONFIRMA();
    const DesignerOrders orders = sheet.IMPRIMEORDENESTEST();
    const auto* setup = static_cast<const CLDEFSETUP*>(orders[0].oOrden.get());
    ASSERT_EQ(setup->AGRAFICOS.size(), 3u);
    // Two sheet pictures come first, so the signature takes index 2 here, which is picture number
    // 3 in NDIB because that count starts at 1.
    EXPECT_EQ(setup->AGRAFICOS[2], GRAIZ + "exten\\pdf\\FirmaDigital.bmp");
    const DesignerOrder& box = orders.back();
    EXPECT_EQ(box.nClase, kKindSignature);
    EXPECT_EQ(box.nOrden, 99);
    EXPECT_EQ(static_cast<const CLDEFGRAFICO*>(box.oOrden.get())->NDIB, 3);
    // The test print draws it as a picture.
    EXPECT_EQ(designerPage(orders).back().nTipo, printing::kOrderPicture);
}

TEST_F(DesignerOpsTest, VariablesShowCaptionsOrError) {
    FORMATOHOJA sheet(nullptr,
                      sheetLine("VARIABLE", "cliente|9|3|30|2|6|1|1|1|0|0|A") +
                          sheetLine("VARIABLE", "OTRA|10|3|30|2|6|1|1|1|0|0|A"),
                      std::vector<CLAPUFORM>{}, {{"Cliente", "CLIENTE"}});
    const DesignerOrders orders = sheet.IMPRIMEORDENESTEST();
    ASSERT_EQ(orders.size(), 3u);
    // The sheet says cliente and the offer CLIENTE, so names match whatever their case.
    EXPECT_EQ(textOf(orders[1]).CTEXTO, "Cliente");
    EXPECT_EQ(textOf(orders[2]).CTEXTO, "ERROR");
}

TEST_F(DesignerOpsTest, RemoveAndPutBackRenumberTheList) {
    FORMATOHOJA sheet(nullptr, sheetLine("TEXTO", "A|1|1|5|2|1|1|1|1|0|0|A") +
                                   sheetLine("TEXTO", "B|2|1|5|2|1|1|1|1|0|0|A") +
                                   sheetLine("TEXTO", "C|3|1|5|2|1|1|1|1|0|0|A"));
    // Copied before the removal, since the list entry it comes from goes away.
    const CLFMTEXTO removed = sheet.ATEXTOS[1];
    EXPECT_TRUE(sheet.BORRAUNO(4, 2));
    ASSERT_EQ(sheet.ATEXTOS.size(), 2u);
    EXPECT_EQ(sheet.ATEXTOS[1].CTEXTO, "C");
    // Number 0 appends and the answer is the new last place, 3. A number from the list, as below,
    // inserts at that place and moves the rest down.
    EXPECT_EQ(sheet.PONUNFM(4, 0, removed), 3);
    EXPECT_EQ(sheet.ATEXTOS[2].CTEXTO, "B");
    EXPECT_EQ(sheet.PONUNFM(4, 1, removed), 1);
    EXPECT_EQ(sheet.ATEXTOS[0].CTEXTO, "B");
    // Wrong kind for the class, numbers outside the list, kinds without a list.
    EXPECT_EQ(sheet.PONUNFM(3, 0, removed), -1);
    EXPECT_EQ(sheet.PONUNFM(4, 9, removed), -1);
    EXPECT_EQ(sheet.PONUNFM(8, 0, removed), -1);
    EXPECT_FALSE(sheet.BORRAUNO(4, 9));
    EXPECT_FALSE(sheet.BORRAUNO(0, 1));
}

TEST_F(DesignerOpsTest, SignatureBoxIsRemovedPutBackAndKeptWherePlaced) {
    FORMATOHOJA sheet;
    sheet.PONFIRMA();
    ASSERT_TRUE(sheet.OFIRMA);
    EXPECT_EQ(sheet.OFIRMA->DFILA, 54);
    const CLFMGRAFICO box = *sheet.OFIRMA;
    EXPECT_TRUE(sheet.BORRAUNO(10, 0));
    EXPECT_FALSE(sheet.OFIRMA);
    // A sheet has one signature box and no list of them, so the place given and answered is 0.
    EXPECT_EQ(sheet.PONUNFM(10, 0, box), 0);
    sheet.OFIRMA->DFILA = 20;
    // A second call must not put the box back on its default row 54 once it has been moved.
    sheet.PONFIRMA();
    EXPECT_EQ(sheet.OFIRMA->DFILA, 20);
}

}  // namespace
}  // namespace formats::testing
