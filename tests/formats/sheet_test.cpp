// The stored sheet: reading a text of "KEY=value" lines and writing it back in its fixed
// order, and storing it in the sheet table as a new or an existing sheet.
#include <gtest/gtest.h>

#include "formats/sheet.h"
#include "formats/sheet_editors.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "tests/formats/formats_test_support.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace formats {
namespace {

using testing::dots;
using testing::FormatsTest;
using testing::sheetLine;

// Follows a sheet from text to object, back to text, and into a record of the sheet table. The
// FORMATOHOJA constructor reads the lines, putting defaults where a value is unusable, and
// storedText() writes the elements in a fixed group order followed by these ten settings. GRABA
// stores that same text in DATOS, so this constant is the expected ending of a sheet whose
// settings were left alone. The tests that save need the registry opened first, because they share
// its table and the record it stands on.
const char kTenSettings[] =
    "FILAS=64\r\nCOLUMNAS=64\r\nAPFILA=16\r\nAPSALTO=1\r\nAPNUMERO=32\r\nFUENTE=3\r\n"
    "NEGRITA=3\r\nCURSIVA=3\r\nMARGEN_SUPERIOR=0\r\nMARGEN_IZQUIERDO=0\r\n";

class SheetTest : public FormatsTest {};

TEST_F(SheetTest, AnEmptyTextIsTheDefaultSheetWrittenAsTheTenSettingLines) {
    FORMATOHOJA sheet(nullptr, "");
    EXPECT_TRUE(sheet.AAPUNTES.empty());
    EXPECT_EQ(sheet.FILAS, 64u);
    EXPECT_EQ(sheet.APNUMERO, 32u);
    // The font number in memory is two above the stored one: 5 here is written as FUENTE=3, and a
    // stored 0 is read as 2.
    EXPECT_EQ(sheet.FUENTE, 5u);
    EXPECT_EQ(sheet.ACADFUENTES.size(), 17u);
    EXPECT_EQ(sheet.ANC, (std::vector<std::string>{"Por defecto", "Si", "No"}));
    EXPECT_EQ(sheet.storedText(), kTenSettings);
}

TEST_F(SheetTest, ReadingTable) {
    struct Case {
        std::string text;
        std::function<void(const FORMATOHOJA&)> check;
    };
    // A value is split from its key at the first equals sign, so "a=b" survives whole. Settings
    // take the first part of a divided value, 70 out of 70 and 9. When FIRMA or PREFORMATO is
    // repeated, the last line wins.
    const std::vector<Case> cases = {
        {"FILAS=   \r\n", [](auto& s) { EXPECT_EQ(s.FILAS, 64u); }},
        {"FILAS=" + dots("70|9") + "\r\n", [](auto& s) { EXPECT_EQ(s.FILAS, 70u); }},
        {"FILAS=0\r\nCOLUMNAS=-5\r\n",  // a zero grid would divide every renderer by zero
         [](auto& s) {
             EXPECT_EQ(s.FILAS, 64u);
             EXPECT_EQ(s.COLUMNAS, 64u);
         }},
        {"FUENTE=0\r\n", [](auto& s) { EXPECT_EQ(s.FUENTE, 2u); }},
        {"FUENTE=40\r\n", [](auto& s) { EXPECT_EQ(s.FUENTE, 5u); }},
        {"FUENTE=-3\r\n", [](auto& s) { EXPECT_EQ(s.FUENTE, 5u); }},
        {"APFILA=1e400\r\nAPSALTO=1.5\r\n",
         [](auto& s) {
             // 1e400 is beyond the range of a double. The result is 1, not the 16 that a text
             // without APFILA gives, and the line after it is still read.
             EXPECT_DOUBLE_EQ(s.APFILA, 1.0);
             EXPECT_DOUBLE_EQ(s.APSALTO, 1.5);
         }},
        {"TEXTO=a=b" + dots("|1|2") + "\r\n",
         [](auto& s) { EXPECT_EQ(s.ATEXTOS.at(0).CTEXTO, "a=b"); }},
        {"texto=x\r\nOTRA=1\r\nTEXTO =y\r\nsin igual\r\n",
         [](auto& s) {
             // Keys must match exactly: lower case, a space before the equals sign, an unknown key
             // or no equals sign at all makes the line count for nothing, and it is not written
             // back.
             EXPECT_TRUE(s.ATEXTOS.empty());
             EXPECT_EQ(s.storedText(), kTenSettings);
         }},
        {"FIRMA=" + dots("a.bmp|1") + "\r\nFIRMA=" + dots("b.bmp|2") + "\r\n",
         [](auto& s) { EXPECT_EQ(s.OFIRMA->CFICHERO, "b.bmp"); }},
        {"MASFUENTE=" + dots("Arial|11") + "\r\nMASFUENTE=Solo\r\n",
         [](auto& s) {
             // The second line has no size and adds no font. The first also extends the list of
             // font names, at its end.
             ASSERT_EQ(s.AMASFUENTES.size(), 1u);
             EXPECT_EQ(s.AMASFUENTES[0], (AddedFont{"Arial", 11}));
             EXPECT_EQ(s.ACADFUENTES.back(), "Arial 11 Pts");
         }},
        {"PREFORMATO=1\r\nPREFORMATO=" + dots("2|0.5") + "\r\n",
         [](auto& s) { EXPECT_EQ(s.OPREFORMATO->NRECUADRO, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FORMATOHOJA sheet(nullptr, c.text);
        c.check(sheet);
    }
}

TEST_F(SheetTest, DamagedTextsKeepTheDefaults) {
    const std::string huge(1'000'000, '9');
    // The literal is broken after the second \0 because "\05" would be read as a single octal
    // escape. The text is later built with an explicit length, sizeof less the final terminator,
    // since a plain C string would end at the first NUL.
    static const char nuls[] =
        "FILAS=\0\r\nAPFILA=\0"
        "5\r\nTEXTO=\0";
    const std::vector<std::string> damaged = {
        "FILAS",
        "FILAS=" + huge + "\r\nCOLUMNAS=" + huge + ".5\r\nAPNUMERO=-" + huge,
        std::string(nuls, sizeof nuls - 1),
        "APSALTO=1e400\r\nMARGEN_SUPERIOR=x",
    };
    // Each text meets all four checks, so a bad line must not disturb settings it does not name:
    // the first text holds only FILAS, yet COLUMNAS has to stay 64 too.
    for (const std::string& text : damaged) {
        FORMATOHOJA sheet(nullptr, text);
        EXPECT_EQ(sheet.FILAS, 64u);
        EXPECT_EQ(sheet.COLUMNAS, 64u);
        EXPECT_EQ(sheet.APSALTO, 1.0);
        EXPECT_EQ(sheet.MARGENSUPERIOR, 0.0);
    }
}

TEST_F(SheetTest, ARoundTripKeepsEveryElementInTheGroupsOrder) {
    const std::string variable = sheetLine("VARIABLE", "_XNHoja|60|50|5|1|1|1|1|1|0|0|A");
    const std::string column = sheetLine("APUNTE", "IMPORTE|1|40|10|1|1|1|0|N|1|0|0|E");
    const std::string rule = sheetLine("APLINEA", "1|1|15|1|15|60|1|0|0");
    const std::string text = sheetLine("TEXTO", "Factura|5|3|20|2|7|2|1|1|255|0|B");
    const std::string line = sheetLine("LINEA", "2|3|4|5|6|7|2|16711680|-2");
    const std::string signature = sheetLine("FIRMA", "firma.bmp|50|40|10|5|99");
    const std::string picture = sheetLine("GRAFICO", "logo.bmp|8|2|12|6|-3");
    const std::string header = sheetLine("APTEXTO", "Cabecera|15|3|8|3|3|2|1|1|0|0|A");
    const std::string font = sheetLine("MASFUENTE", "Arial|11");
    FORMATOHOJA sheet(nullptr,
                      variable + column + rule + text + line + signature + picture + header + font +
                          sheetLine("PREFORMATO", "1|1|3") +
                          "FUENTE=16\r\nAPNUMERO=20\r\nAPFILA=17.5\r\n",
                      std::vector<CLAPUFORM>{{{"IMPORTE"}, "Importe"}});
    // Stored 16 becomes 18, which is past the 17 built-in names and fits only because the
    // MASFUENTE line adds an eighteenth.
    EXPECT_EQ(sheet.FUENTE, 18u);
    // The input order is deliberately different from the output order, so this fails if elements
    // are written as they were read. The short PREFORMATO comes back with its remaining values
    // filled in.
    EXPECT_EQ(sheet.storedText(),
              column + picture + line + text + rule + header + variable + font +
                  sheetLine("PREFORMATO", "1|1|3|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|15066597") +
                  signature +
                  "FILAS=64\r\nCOLUMNAS=64\r\nAPFILA=17.5\r\nAPSALTO=1\r\nAPNUMERO=20\r\n"
                  "FUENTE=16\r\nNEGRITA=3\r\nCURSIVA=3\r\nMARGEN_SUPERIOR=0\r\n"
                  "MARGEN_IZQUIERDO=0\r\n");
}

TEST_F(SheetTest, AColumnWithoutAFieldListIsSavedWithItsField) {
    const std::string line = "APUNTE=" + dots("IMPORTE|1|40|10|1|1|1|0|N|1|0|0|A") + "\r\n";
    FORMATOHOJA sheet(nullptr, line);  // no list of offered fields
    // With no list to match against, the field symbol stays empty, but the column still has to
    // write IMPORTE or saving would lose its field.
    EXPECT_EQ(sheet.AAPUNTES.at(0).SCAMPO.name, "");
    EXPECT_EQ(sheet.storedText(), line + kTenSettings);
}

TEST_F(SheetTest, APicturePathIsCopiedIntoTheSheetPictureFolderAndKeepsOnlyItsName) {
    writeBytes(root_ / "logo.bmp", "BMpicture");
    const std::string text = "GRAFICO=" + root_.string() + "\\logo.bmp" + dots("|1|2|3|4") + "\r\n";
    // Reading the text is what copies the file; nothing is saved before the copy is looked for.
    FORMATOHOJA sheet(nullptr, text);
    ASSERT_EQ(sheet.AGRAFICOS.size(), 1u);
    EXPECT_EQ(sheet.AGRAFICOS[0].CFICHERO, "logo.bmp");
    EXPECT_EQ(readBytes(root_ / "fotos" / "form" / "logo.bmp"), "BMpicture");
    // The first 21 characters are "GRAFICO=logo.bmp" (16) and the five of the divided "1" and "2",
    // so no folder is left before the name.
    EXPECT_EQ(sheet.storedText().substr(0, 21), "GRAFICO=logo.bmp" + dots("|1|2|"));
}

TEST_F(SheetTest, APictureThatCannotBeCopiedKeepsItsPathInsteadOfBeingDropped) {
    const std::string missing = root_.string() + "\\no\\such.bmp";
    FORMATOHOJA sheet(nullptr, "GRAFICO=" + missing + dots("|1|2|3|4") + "\r\n");
    ASSERT_EQ(sheet.AGRAFICOS.size(), 1u);
    EXPECT_EQ(sheet.AGRAFICOS[0].CFICHERO, missing);
}

TEST_F(SheetTest, DimeArrayIsTheListItself) {
    FORMATOHOJA sheet;
    // DIMEARRAY answers a pointer inside a variant, so what is added through it lands in the
    // sheet's own list. A number with no list, such as 8, gives monostate.
    auto* texts = std::get<std::vector<CLFMTEXTO>*>(sheet.DIMEARRAY(6));
    texts->emplace_back().CTEXTO = "x";
    EXPECT_EQ(sheet.AAPTEXTOS.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sheet.DIMEARRAY(8)));
    sheet.AVARIABLES.emplace_back().CVARIABLE = "_XNHoja";
    EXPECT_TRUE(sheet.ESVARIABLE("_XNHoja"));
    EXPECT_FALSE(sheet.ESVARIABLE("_xnhoja"));
}

TEST_F(SheetTest, OpenersAnswerZeroUntilTheDesignerInstallsItsEditors) {
    FORMATOHOJA sheet;
    EXPECT_EQ(sheet.EDITALINEAS(3, 0, 20, 5, 10, 0), 0);
    EXPECT_EQ(sheet.EDITAAPUNTES(0, 0, 10), 0);
    EXPECT_TRUE(sheet.ALINEAS.empty());
}

class StoredSheetTest : public FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        openRegistry();
    }
    data::JTABLE& table() { return data::GSERVIDORES->N(24); }
    // Leaves the table standing on the new record, which the test of an existing sheet relies on.
    void addRecord(const char* type, int number) {
        table().APPEND();
        table().put("TIPO", type);
        table().put("NUMERO", number);
    }
};

TEST_F(StoredSheetTest, NewSheetsAreNumberedAboveTheHighestOfTheirType) {
    addRecord("FA", 1);
    addRecord("FA", 2);
    addRecord("FA", 7);
    addRecord("AL", 40);
    FORMATOHOJA sheet;
    // The highest FA is 7, so the next is 8: the gap from 3 to 6 is not filled, and the 40 belongs
    // to another type. A type with no records starts at 1.
    EXPECT_EQ(sheet.GRABA(true, "FA", "Factura"), 8);
    EXPECT_EQ(sheet.GRABA(true, "PR", "Presupuesto"), 1);
    EXPECT_EQ(table().get("TIPO").asString(), "PR");
    EXPECT_EQ(table().get("DATOS").asString(), kTenSettings);
}

TEST_F(StoredSheetTest, PastNineHundredNinetyNineTheLowestFreeNumberIsTakenElseAnError) {
    addRecord("FA", 999);
    addRecord("FA", 1);
    FORMATOHOJA sheet;
    // 999 is taken, so the search turns to gaps and finds 2. The loop then fills 3 to 998, leaving
    // no number free.
    EXPECT_EQ(sheet.GRABA(true, "FA", "Otra"), 2);
    for (int n = 3; n < 999; ++n)
        addRecord("FA", n);
    const int64_t before = table().LASTREC();
    EXPECT_THROW(sheet.GRABA(true, "FA", "Sobra"), rt::RuntimeError);
    // The error must come before a record is appended, or a failed save would leave a blank one
    // behind.
    EXPECT_EQ(table().LASTREC(), before);
}

TEST_F(StoredSheetTest, AnExistingSheetIsWrittenWhereTheTableStands) {
    addRecord("FA", 3);
    FORMATOHOJA sheet(nullptr, "TEXTO=" + dots("Hola|1|2") + "\r\n");
    // Saving an existing sheet answers 0 rather than its number, and rewrites the current record,
    // which keeps its 3.
    EXPECT_EQ(sheet.GRABA(false, "FA", "Renombrada"), 0);
    EXPECT_EQ(table().get("NUMERO").asInt(), 3);
    EXPECT_EQ(rt::rTrim(table().get("TEXTO").asString()), "Renombrada");
}

TEST_F(StoredSheetTest, TheIndependentReaderFindsTheStoredTextByteForByte) {
    const std::string text = "TEXTO=" + dots("Se\xF1or|5|3|20") + "\r\n";
    FORMATOHOJA sheet(nullptr, text);
    sheet.GRABA(true, "FA", "Factura");
    // Closes the tables before another process opens the file.
    data::GSERVIDORES->CERRAR();
    const auto r = dbf::testing::python(
        root_,
        "import dbfread\n"
        "t = dbfread.DBF(r'" +
            companyFile("Formhoja.dbf").string() +
            "', encoding='latin-1')\n"
            "for rec in t:\n"
            "    print(repr((rec['TIPO'], int(rec['NUMERO']), rec['TEXTO'])))\n"
            "    print(rec['DATOS'].encode('latin-1').hex())\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string hex;
    // The unsigned type matters: 0xF1 must give the indexes 15 and 1, "f1", while a negative char
    // would index before the digits. Latin-1 maps every byte to one character, so the script's hex
    // is of the bytes as stored.
    for (unsigned char c : sheet.storedText()) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    EXPECT_EQ(r.output, "('FA', 1, 'Factura')\n" + hex + "\n");
}

}  // namespace
}  // namespace formats
