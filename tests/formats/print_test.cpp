// A sheet turned into pages of drawing orders with the owner's data.
#include <gtest/gtest.h>

#include <fstream>

#include "formats/sheet.h"
#include "printing/page_table.h"
#include "tests/formats/formats_test_support.h"
#include "tests/formats/sample_invoice.h"
#include "tools/sample_sheet_owner.h"

namespace formats {
namespace {

using testing::dots;
using testing::FormatsTest;

// Fields offered to the sheets; a column's field name is matched by the APUNTE lines and passed on
// to the owner.
const std::vector<CLAPUFORM> kFields = {{{"REF"}, "Referencia"}, {{"IMPORTE"}, "Importe"}};

// Fixture for printing sheets written as format text. The sheet asks owner_ for its data and
// owner_ records each question, so a test can check both sides: the orders on the page and what
// the owner was asked.
class PrintTest : public FormatsTest {
  protected:
    FORMATOHOJA sheetOf(const std::string& text) { return FORMATOHOJA(&owner_, text, kFields); }
    // The page's orders as the page text gives them back.
    printing::Page page(FORMATOHOJA& sheet, int records, int blanks, int pageNo = 1,
                        int pages = 1) {
        // IMPRIMEVDIF answers the page as text and MEMO2ORDENES reads it back, so tests that use
        // this helper also check that the orders survive the round trip.
        return MEMO2ORDENES(sheet.IMPRIMEVDIF(records, blanks, pageNo, pages));
    }
    // Keeps the text orders in page order and skips the rest, for which orderAs gives null.
    static std::vector<std::string> textsOf(const printing::Page& p) {
        std::vector<std::string> out;
        for (const printing::PageEntry& e : p)
            if (auto* t = printing::orderAs<CLDEFTEXTO>(e)) out.push_back(t->CTEXTO);
        return out;
    }

    // Sheets hold its address, and its records add up over all the sheets of one test.
    SampleSheetOwner owner_;
};

TEST_F(PrintTest, DetailLinesAreTheCeilingOfRecordsOverRecordsPerLine) {
    struct Case {
        int flagged, records, blanks, lines;
    };
    // Records per line are the flagged columns plus one, and blanks count as records: (7 + 2) / 3
    // = 3 lines, 5 / 2 rounded up = 3, 4 / 1 = 4, and no records give no lines.
    const Case cases[] = {{2, 7, 2, 3}, {1, 5, 0, 3}, {0, 4, 0, 4}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        std::string text;
        // The first column stays "N" in each case, since a line starts with a record anyway; the
        // "S" flags go to the columns after it.
        for (int i = 0; i < 3; ++i)
            text += "APUNTE=" +
                    dots(std::string("REF|1|") + std::to_string(i * 10) + "|8|1|1|1|0|" +
                         (i > 0 && i <= c.flagged ? "S" : "N")) +
                    "\r\n";
        FORMATOHOJA sheet = sheetOf(text);
        EXPECT_EQ(sheet.CAMBIOSREGISTRO(), c.flagged + 1);
        sheet.IMPRIMEVDIF(c.records, c.blanks, 1, 1);
        EXPECT_EQ(sheet.NFILASAPUNTES, c.lines);
        // These sheets have 32 detail lines, so a page holds 96 records at three to a line and 32
        // at one.
        EXPECT_EQ(sheet.NUMREGISTROS(), (c.flagged + 1) * 32);
    }
    // One call for each printed sheet, even when there are no blanks or no records.
    EXPECT_EQ(owner_.blankCalls, (std::vector<int32_t>{2, 0, 0, 0}));
}

TEST_F(PrintTest, SevenRecordsAfterTwoBlanksFillThreeLinesOfThreeRecords) {
    // The "S" on the second and third columns moves on to the next record, so one line shows
    // three. The 0.5 before the last flag lowers that column by half a row.
    FORMATOHOJA sheet = sheetOf("APUNTE=" + dots("REF|2|3|8|1|1|1|0|N") +
                                "\r\nAPUNTE=" + dots("REF|2|13|8|1|1|1|0|S") +
                                "\r\nAPUNTE=" + dots("REF|2|23|8|1|1|1|0.5|S") + "\r\n");
    const printing::Page p = page(sheet, 7, 2);
    EXPECT_EQ(textsOf(p), (std::vector<std::string>{"", "", "REF 1", "REF 2", "REF 3", "REF 4",
                                                    "REF 5", "REF 6", "REF 7"}));
    // The owner is asked once per line, not once per record. The check must stop the test on
    // failure, as requests[0] is read next.
    ASSERT_EQ(owner_.lines, (std::vector<int32_t>{1, 2, 3}));
    // The flag travels with the request, so the owner can tell at which column the next record
    // begins.
    EXPECT_EQ(owner_.requests[0][1].CCAMBIOREGISTRO, "S");
    // Line 2 at row 17; the third column half a row lower.
    EXPECT_DOUBLE_EQ(printing::orderAs<CLDEFTEXTO>(p[4])->DFILA, 17.0);
    EXPECT_DOUBLE_EQ(printing::orderAs<CLDEFTEXTO>(p[6])->DFILA, 17.5);
}

TEST_F(PrintTest, NoRecordsStillTellsTheBlanksAndPrintsTheFixedElements) {
    FORMATOHOJA sheet =
        sheetOf("APUNTE=" + dots("REF|2|3|8") + "\r\nTEXTO=" + dots("Factura|5|3|20") +
                "\r\nLINEA=" + dots("1|1|4|3|4|60|1|0|0") + "\r\n");
    const printing::Page p = page(sheet, 0, 0);
    EXPECT_TRUE(owner_.lines.empty());
    // The owner hears of the blanks even when it is not asked for a single line.
    EXPECT_EQ(owner_.blankCalls, (std::vector<int32_t>{0}));
    // The setup, the text and the line; the detail column adds nothing without records.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].nTipo, printing::kOrderSetup);
    EXPECT_EQ(textsOf(p), (std::vector<std::string>{"Factura"}));
}

TEST_F(PrintTest, WithoutDetailColumnsTheOwnerIsStillAskedOncePerRecord) {
    FORMATOHOJA sheet = sheetOf("");
    const printing::Page p = page(sheet, 3, 0);
    // With no columns there are no flags either, so a line is one record and three records mean
    // three questions, each with an empty list of fields.
    EXPECT_EQ(owner_.lines, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(owner_.requests[0].empty());
    EXPECT_EQ(p.size(), 1u);
}

TEST_F(PrintTest, EveryElementBecomesItsOrderWithTheMarginsAdded) {
    const std::string kept = root_.string() + "\\no\\logo.bmp";  // could not be imported
    // The margins, 1 row at the top and 0.5 columns at the left, are added to each position
    // checked below.
    FORMATOHOJA sheet = sheetOf("APUNTE=" + dots("IMPORTE|1|40|10|2|2|1|0|N|2|255|0|T") + "\r\n" +
                                "GRAFICO=" + dots("sello.bmp|8|2|12|6") + "\r\nGRAFICO=" + kept +
                                dots("|9|3|4|5") + "\r\nFIRMA=" + dots("x.bmp|50|40|10|5|99") +
                                "\r\nLINEA=" + dots("3|2|4|5|6|7|2|9|0") +
                                "\r\nTEXTO=" + dots("Uno>|>Dos|5|3|20|4|99|1|2|2|0|0|B") +
                                "\r\nVARIABLE=" + dots("DATO|6|3|20") +
                                "\r\nFILAS=80\r\nCOLUMNAS=70\r\nMARGEN_SUPERIOR=1\r\n"
                                "MARGEN_IZQUIERDO=0.5\r\nFUENTE=9\r\nNEGRITA=2\r\n");
    const printing::Page p = page(sheet, 1, 0);
    // The setup, one detail text, two pictures, the line, the text, the variable and the
    // signature. Later checks read entries by index, so a wrong size must end the test here.
    ASSERT_EQ(p.size(), 8u);

    const auto* setup = printing::orderAs<CLDEFSETUP>(p[0]);
    EXPECT_EQ(setup->NFILAS, 80);
    EXPECT_EQ(setup->NCOLUMNAS, 70);
    EXPECT_EQ(setup->OFONT->NNUMERO, 9);
    EXPECT_TRUE(setup->OFONT->LNEGRITA);
    // A bare file name gets the form picture folder in front, while one that already has a path
    // stays as it is. The signature's file is not in this list.
    EXPECT_EQ(setup->AGRAFICOS, (std::vector<std::string>{GRAIZ + "fotos\\form\\sello.bmp", kept}));

    const auto* detail = printing::orderAs<CLDEFTEXTO>(p[1]);
    // The owner answers "IMPORTE 1", and the T at the end of the column's text adds the marks.
    EXPECT_EQ(detail->CTEXTO, "# IMPORTE 1 #");
    // The first detail line stands at row 16, plus the top margin of 1; the column is 40 + 0.5.
    EXPECT_DOUBLE_EQ(detail->DFILA, 17.0);
    EXPECT_DOUBLE_EQ(detail->DCOLUMNA, 40.5);
    EXPECT_EQ(detail->NMAXFILAS, 2);
    EXPECT_EQ(detail->NCOLOR, 255u);
    EXPECT_EQ(detail->OFONT->NNUMERO, 0);
    EXPECT_TRUE(detail->OFONT->LNEGRITA);

    const auto* second = printing::orderAs<CLDEFGRAFICO>(p[3]);
    // Pictures are named by their place in the setup's list, counted from 1, so the order of that
    // list must match the orders on the page.
    EXPECT_EQ(second->NDIB, 2);
    EXPECT_DOUBLE_EQ(second->DFILA, 10.0);
    // The signature box (print order 99) is drawn after everything.
    EXPECT_EQ(p[7].nTipo, printing::kOrderSignature);
    // 0 because the signature box refers to no picture of the list.
    EXPECT_EQ(printing::orderAs<CLDEFGRAFICO>(p[7])->NDIB, 0);
    EXPECT_DOUBLE_EQ(printing::orderAs<CLDEFGRAFICO>(p[7])->DCOLUMNA, 40.5);

    const auto* line = printing::orderAs<CLDEFLINEA>(p[4]);
    EXPECT_EQ(line->NTIPOLINEA, 2);
    // Both ends of a line move with the margins, so its size stays the same: 6 + 1 = 7 for the row
    // and 7 + 0.5 = 7.5 for the column.
    EXPECT_DOUBLE_EQ(line->DHASTAFILA, 7.0);
    EXPECT_DOUBLE_EQ(line->DHASTACOLUMNA, 7.5);

    const auto* text = printing::orderAs<CLDEFTEXTO>(p[5]);
    // Within a text, >|> is a line break and becomes CR LF; the B at the end turns the text into
    // capitals.
    EXPECT_EQ(text->CTEXTO, "UNO\r\nDOS");
    EXPECT_EQ(text->OFONT->NNUMERO, 9);  // font 99 is beyond the list: the sheet's font
    EXPECT_TRUE(text->OFONT->LCURSIVA);
    EXPECT_EQ(text->NMAXFILAS, 2);
    EXPECT_EQ(printing::orderAs<CLDEFTEXTO>(p[6])->CTEXTO, "DATO");
}

TEST_F(PrintTest, PrintOrderSortsTheEntriesAndTheDetailColumns) {
    // The last number of each column is its print order. The columns are written from right to
    // left, so the sorting has to show both by print order and by position.
    FORMATOHOJA sheet = sheetOf("APUNTE=" + dots("X30|1|30|5|0|1|1|0|N|1|0|1") +
                                "\r\nAPUNTE=" + dots("X20|1|20|5|0|1|1|0|N|1|0|-1") +
                                "\r\nAPUNTE=" + dots("X10|1|10|5|0|1|1|0|N|1|0|0") +
                                "\r\nAPUNTE=" + dots("X5|1|5|5|0|1|1|0|N|1|0|0") +
                                "\r\nFIRMA=" + dots("f|1|1|1|1|99") +
                                "\r\nTEXTO=" + dots("fondo|1|1|1|1|0|1|1|1|0|-9") +
                                "\r\nVARIABLE=" + dots(">|>|2|2|2|1|0|1|1|1|0|0") + "\r\n");
    const printing::Page p = page(sheet, 1, 0);
    std::vector<int32_t> types;
    for (const printing::PageEntry& e : p)
        types.push_back(e.nTipo);
    // The setup, six texts (four columns, the fixed text and the variable) and the signature,
    // which its order of 99 puts last.
    EXPECT_EQ(types, (std::vector<int32_t>{0, 1, 1, 1, 1, 1, 1, 6}));
    // -9, -1, then the print order 0 entries in building order, then 1.
    EXPECT_EQ(textsOf(p),
              (std::vector<std::string>{"fondo", "X20 1", "X5 1", "X10 1", ">|>", "X30 1"}));
    // The columns themselves now stand in print order 0 (left to right), 1, then -1.
    std::vector<double> columns;
    for (const CLFMAPUNTE& c : sheet.AAPUNTES)
        columns.push_back(c.DCOLUMNA);
    // Printing reorders the sheet's own list, so an index into AAPUNTES taken before a print may
    // name another column after it.
    EXPECT_EQ(columns, (std::vector<double>{5, 10, 30, 20}));
    // The same >|> that breaks a fixed text is left alone in a variable's name, and the owner gets
    // it as written.
    EXPECT_EQ(owner_.variables, (std::vector<std::string>{">|>"}));
}

TEST_F(PrintTest, ListReportsKeepTheirColumnOrder) {
    FORMATOHOJA sheet = sheetOf("APUNTE=" + dots("REF|1|30|5|0|1|1|0|N|1|0|1") +
                                "\r\nAPUNTE=" + dots("IMPORTE|1|20|5|0|1|1|0|N|1|0|-1") + "\r\n");
    // Must be cleared before printing, because the columns are sorted during the print.
    sheet.SIORDENARAPUNTES = false;
    sheet.IMPRIMEVDIF(1, 0, 1, 1);
    EXPECT_EQ(owner_.requests[0][0].SCAMPO.name, "REF");
    EXPECT_DOUBLE_EQ(sheet.AAPUNTES[0].DCOLUMNA, 30);
}

// An owner that answers fewer values than asked, and values that are not texts.
class ShortOwner : public SampleSheetOwner {
  public:
    // Two values for the three columns of the test below, and the first is a number.
    rt::Value FMAPUNTE(const std::vector<FieldRequest>&, int32_t) override {
        return rt::Value::array({rt::Value(12), "dos"});
    }
    rt::Value FMVARIABLE(const std::string&) override { return rt::Value(3.5); }
};

TEST_F(PrintTest, MissingAndNonTextValuesPrintEmpty) {
    ShortOwner owner;
    FORMATOHOJA sheet(&owner,
                      "APUNTE=" + dots("REF|1|1|5") + "\r\nAPUNTE=" + dots("REF|1|2|5") +
                          "\r\nAPUNTE=" + dots("REF|1|3|5") + "\r\nVARIABLE=V\r\n",
                      kFields);
    // In order: the number 12, the text "dos", the value that was not given, and the variable's
    // 3.5. A value of another type is not converted, and a short answer does not stop the page.
    EXPECT_EQ(textsOf(MEMO2ORDENES(sheet.IMPRIMEVDIF(1, 0, 1, 1))),
              (std::vector<std::string>{"", "dos", "", ""}));
}

TEST_F(PrintTest, ImprimeVAppendsThePageAndAnswersTheNextPageNumber) {
    auto table = CREADBHOJA();
    FORMATOHOJA sheet = sheetOf("VARIABLE=_XNHoja\r\n");
    // Page 4 of 9 answers 5, so a caller can pass the result on as the number of the next page.
    EXPECT_EQ(sheet.IMPRIMEV(*table, 0, 0, 4, 9), 5);
    EXPECT_EQ(table->LASTREC(), 1);
    const printing::Page p = MEMO2ORDENES(table->FIELDGET("HOJA").asString());
    EXPECT_EQ(textsOf(p), (std::vector<std::string>{"4"}));
    // The appended record is already marked as not pending.
    EXPECT_FALSE(table->FIELDGET("PENDIENTE").asLogical());
}

TEST_F(PrintTest, RulesAcrossTheFrame) {
    struct Case {
        const char* where;
        double row;
        int32_t order;
    };
    const Case cases[] = {{"A", 17.1, 1}, {"D", 18.1, 0}, {"M", 17.5, 0}, {"X", 18, 0}};
    for (const Case& c : cases) {
        FORMATOHOJA sheet;
        // The rule takes its two ends from the frame, 1.7 and 22.3, whatever columns the sheet
        // has.
        sheet.DCUADRODESDECOLUMNA = 1.7;
        sheet.DCUADROHASTACOLUMNA = 22.3;
        sheet.IMPRIMEMASLINEA(3, 0, c.where);
        const CLFMLINEA& l = sheet.AAPLINEAS.at(0);
        // Compared with a tolerance, as values like 17.1 have no exact binary form.
        EXPECT_NEAR(l.DDESDEFILA, c.row, 1e-9) << c.where;
        EXPECT_EQ(l.DHASTAFILA, l.DDESDEFILA);
        EXPECT_EQ(l.NTIPOLINEA, 1);
        EXPECT_EQ(l.NORDEN, c.order);
        EXPECT_EQ(l.DDESDECOLUMNA, 1.7);
        EXPECT_EQ(l.DHASTACOLUMNA, 22.3);
    }
}

TEST_F(PrintTest, ColumnsKeptAndRestoredAroundAChangedLine) {
    FORMATOHOJA sheet = sheetOf("APUNTE=" + dots("IMPORTE|1|40|10") + "\r\n");
    sheet.IMPRIMERECUPERAAPUNTES();  // nothing kept: nothing changes
    EXPECT_EQ(sheet.AAPUNTES[0].NALINEACION, 1);
    sheet.IMPRIMEGUARDAAPUNTES();
    // Changes after the columns were kept; both must be undone by the restore, which brings back
    // whole columns, field included.
    sheet.AAPUNTES[0].NALINEACION = 3;
    sheet.AAPUNTES[0].NNEGRITA = 2;
    sheet.IMPRIMERECUPERAAPUNTES();
    EXPECT_EQ(sheet.AAPUNTES[0].NALINEACION, 1);
    EXPECT_EQ(sheet.AAPUNTES[0].NNEGRITA, 1);
    EXPECT_EQ(sheet.AAPUNTES[0].SCAMPO.name, "IMPORTE");
    // Restoring drops the kept copy, so columns must be kept again before each new change.
    EXPECT_FALSE(sheet.AAPUNTESGUARDADOS.has_value());
}

// The sample invoice: two records per detail line, blank records first, a pijama frame and
// the page count.
TEST_F(PrintTest, TheSampleInvoicePageIsWrittenForPeopleToRead) {
    texts_.set("FORM", "ERROR", "?");
    const std::vector<std::string> pages = testing::sampleInvoicePages(owner_);
    // Both pages go to one file with an empty line between them; the checks below read the pages
    // from memory, not from the file.
    writeBytes(outputFolder() / "formats-sheet-page.txt", pages[0] + "\r\n\r\n" + pages[1]);

    const std::vector<std::string> texts = textsOf(MEMO2ORDENES(pages[0]));
    EXPECT_EQ(texts.back(), "CLIENTE");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Hoja 1 de 2"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "# IMPORTE 9 #"), 1);
    // A blank record still prints its column: the T modifier puts its marks around an empty text.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "#  #"), 3);  // the blank records
    // The heading appears once for each of the two records that share a line.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Referencia"), 2);
    const std::vector<std::string> second = textsOf(MEMO2ORDENES(pages[1]));
    EXPECT_EQ(std::count(second.begin(), second.end(), "# IMPORTE 15 #"), 1);
    // Record 15 is the last one, so nothing may follow it on the second page.
    EXPECT_EQ(std::count(second.begin(), second.end(), "# IMPORTE 16 #"), 0);
}

}  // namespace
}  // namespace formats
