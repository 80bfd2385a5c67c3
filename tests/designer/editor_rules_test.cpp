// The element editors' and the format editor's rules without a window: the print-order list,
// each editor's checks in their order, texts of several lines, the list a variable opens in,
// fitting a picture, the format rows and the memo they are stored as.
#include <gtest/gtest.h>

#include <set>

#include "common/services.h"
#include "designer/editor_rules.h"
#include "designer/format_rules.h"
#include "designer/sheet_list.h"
#include "formats/document_formats.h"
#include "formats/sheet.h"
#include "tests/common/fake_translator.h"

namespace designer {
namespace {

using formats::FormatRow;

// Supplies the four words the print-order labels are built from; the tests that need no translated
// text use no fixture.
class RulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        common::installTranslator(&texts_);
        texts_.set("FORM", "FONDO", "Fondo");
        texts_.set("FORM", "ANTES", "Antes");
        texts_.set("FORM", "NORMAL", "Normal");
        texts_.set("FORM", "DESPUES", "Despues");
    }
    FakeTranslator texts_;
};

// Values run from -9 to 9, so value v stands at index v + 9: index 3 is -6 and index 9 is 0. The
// signs before a word count steps: three pluses take "Fondo" from -9 to -6, and eight take
// "Despues" from 1 to 9.
TEST_F(RulesTest, ThePrintOrdersRunFromBackgroundToAfterWithTheirMarks) {
    const auto list = AHOJAORDEN();
    ASSERT_EQ(list.size(), 19u);
    EXPECT_EQ(list.front(), (std::pair<std::string, int32_t>{"Fondo", -9}));
    EXPECT_EQ(list[3], (std::pair<std::string, int32_t>{"+++Fondo", -6}));
    EXPECT_EQ(list[4], (std::pair<std::string, int32_t>{"----Antes", -5}));
    EXPECT_EQ(list[9], (std::pair<std::string, int32_t>{"Normal", 0}));
    EXPECT_EQ(list.back(), (std::pair<std::string, int32_t>{"++++++++Despues", 9}));
    std::set<std::string> labels;
    for (const auto& [label, value] : list)
        labels.insert(label);
    // A set drops repeats, so 19 remaining labels prove that no two values look alike in the list.
    EXPECT_EQ(labels.size(), 19u);
}

// Several cases are wrong in more than one way, so the refusal returned shows which check runs
// first. The blank text also has a bad row, column and width, yet the text is what gets reported.
TEST(EditorChecks, TheFirstFailingCheckWinsWithItsControl) {
    // An empty Check means the values are accepted. A Refusal carries the message key and the
    // control it concerns, which is empty when no single control is to blame.
    struct Case {
        const char* what;
        Check got;
        Check expected;
    };
    // The limits are tested on both sides: equal line rows pass while 4 to 3 is refused, and a
    // picture may start at 64 but not at 64.5. Column 0 is valid, width 0 is not.
    const Case cases[] = {
        {"no field chosen", checkApunte(0, 3, 0, -1), Refusal{"FALTA_ELEGIR_CAMPO", "CAMPO"}},
        {"field beyond the list", checkApunte(4, 3, 10, 0), Refusal{"FALTA_ELEGIR_CAMPO", "CAMPO"}},
        {"width 0", checkApunte(1, 3, 0, -1), Refusal{"EL_ANCHO_HA_SER_MAYOR_QUE_CERO", "ANCHO"}},
        {"negative column", checkApunte(1, 3, 5, -0.01),
         Refusal{"LA_COLUMNA_INICIAL_HA_TENER_VALOR_POSITIVO", "COLUMNA"}},
        {"column 0", checkApunte(1, 3, 5, 0), std::nullopt},
        {"blank text", checkTexto("   ", -1, -1, 0),
         Refusal{"NO_SE_HA_INDICADO_TEXTO_IMPRIMIR", "TEXTO"}},
        {"text at row 0", checkTexto("a", 0, 0, 1), std::nullopt},
        {"text width 0", checkTexto("a", 0, 0, 0), Refusal{"NO_SE_HA_INDICADO_ANCHO", "ANCHO"}},
        {"text negative row", checkTexto("a", -1, -1, 0),
         Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_FILA", "FILA"}},
        {"variable with nothing chosen", checkVariable(1, 1, 1, ""),
         Refusal{"NO_SE_HA_INDICADO_QUE_IMPRIMIR", ""}},
        {"variable place first", checkVariable(1, -2, 1, ""),
         Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_COLUMNA", "COLUMNA"}},
        {"horizontal line", checkLinea(3, 3, 1, 9, 1), std::nullopt},
        {"line rows reversed", checkLinea(4, 3, 1, 9, 1),
         Refusal{"LA_FILA_HASTA_DEBE_SER_MAYOR_QUE_FILA_DESDE", "HFILA"}},
        {"line negative to column", checkLinea(1, 3, 1, -1, 0),
         Refusal{"ERROR_COLUMNA_HASTA__NO_SE_ADMITEN_VALORES_NEGATIVOS", "HCOLUMNA"}},
        {"line thickness 0", checkLinea(1, 3, 1, 1, 0),
         Refusal{"NO_SE_HA_INDICADO_GROSOR", "GROSOR"}},
        {"picture at 64, 64", checkGrafico(64, 64, 1, 1, "a.bmp"), std::nullopt},
        {"picture at row 64.5", checkGrafico(64.5, 0, 1, 1, "a.bmp"),
         Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_FILA_ENTRE_0_64", "FILA"}},
        {"picture height 0", checkGrafico(1, 1, 1, 0, "a.bmp"),
         Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_ALTO", "ALTO"}},
        {"picture without file", checkGrafico(1, 1, 1, 1, ""),
         Refusal{"FALTA_INDICAR_GRAFICO", ""}},
    };
    // The description is printed on failure, since the loop gives every case the same source
    // position.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(EditorTexts, LongOrSeveralLinesAreSummarisedAndStoredOnOneLine) {
    const std::string sixtyFour(64, 'a');
    // 64 characters are still shown whole; the 65th makes the text shrink to its first 60 plus the
    // dots. The flag tells whether the text was summarised.
    EXPECT_EQ(PONTEXTO(sixtyFour), (ShownText{sixtyFour, false}));
    EXPECT_EQ(PONTEXTO(sixtyFour + "b"), (ShownText{std::string(60, 'a') + " ....", true}));
    // The first line is empty, so nothing but the dots is left to show.
    EXPECT_EQ(PONTEXTO("\r\nsecond"), (ShownText{" ....", true}));
    EXPECT_EQ(PONTEXTO(fullText("Uno>|>Dos")), (ShownText{"Uno ....", true}));
    // The mark >|> stands for a line break in stored text: fullText expands it and storedText must
    // put it back, as each element is stored on one line.
    EXPECT_EQ(storedText(fullText("Uno>|>Dos")), "Uno>|>Dos");
    // Byte B7 separates the fields of a stored element, so one inside the text would split it; it
    // becomes a full stop. Only trailing blanks go, the leading ones are part of the text.
    EXPECT_EQ(storedText("  Precio\xB7unidad   "), "  Precio.unidad");
}

TEST(EditorVariables, TheNameChoosesTheListItOpensIn) {
    // An underscore alone decides nothing: "_Z1" matches no known prefix and falls back to 'V',
    // like an ordinary or an empty name.
    const std::pair<const char*, char> cases[] = {
        {"_G01", 'G'}, {"_XNHoja", 'G'}, {"_VEMP", 'E'}, {"_IDnif", 'E'},
        {"_E07", 'E'}, {"CLIENTE", 'V'}, {"", 'V'},      {"_Z1", 'V'},
    };
    for (const auto& [name, source] : cases)
        EXPECT_EQ(variableSource(name), source) << name;
}

TEST(EditorPictures, FittingKeepsTheFilesProportionsInCells) {
    // A picture of 200 x 100 pixels.
    EXPECT_DOUBLE_EQ(*fitHeight(10, 2.0, 0), 5.0);
    // The last argument scales the height per unit of width: 10 / 2.0 * 0.5 = 2.5. Zero stands for
    // no correction, which is why the case above gives 5.
    EXPECT_DOUBLE_EQ(*fitHeight(10, 2.0, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(*fitWidth(5, 2.0, 0), 10.0);
    // The inverse of fitHeight, so the factor divides here: 5 * 2.0 / 0.5 = 20.
    EXPECT_DOUBLE_EQ(*fitWidth(5, 2.0, 0.5), 20.0);
    // Not a BMP: nothing changes.
    EXPECT_FALSE(fitHeight(10, 0, 0.5));
    // A ratio this close to zero counts as no ratio, so it is never used as a divisor.
    EXPECT_FALSE(fitWidth(10, 0.00005, 0));
}

TEST(FormatRows, RowsMoveAndToggleByTheSelectedRow) {
    std::vector<FormatRow> rows{{1, 2, 2}, {2, 2, 2}, {3, 1, 1}};
    // The first row cannot go up, the last cannot go down, and 0 is no row because rows count from
    // 1. The checks below rely on these refusals leaving the list as it was.
    EXPECT_FALSE(rowUp(rows, 1));
    EXPECT_FALSE(rowDown(rows, 3));
    EXPECT_FALSE(removeRow(rows, 0));
    // The answer is the row to select afterwards, so the selection follows the moved row from 2 to
    // 1.
    EXPECT_EQ(rowUp(rows, 2), 1);
    EXPECT_EQ(rows.front().sheet, 2);
    // Toggling switches between 1 and 2 and keeps the selection on the same row.
    EXPECT_EQ(toggleTimes(rows, 1), 1);
    EXPECT_EQ(rows.front().times, 1);
    EXPECT_EQ(toggleCondition(rows, 3), 3);
    EXPECT_EQ(rows.back().condition, 2);
    EXPECT_EQ(removeRow(rows, 3), 2);  // the last one: the new last is selected
    std::vector<FormatRow> one{{5, 2, 2}};
    // With no row left the selection becomes 0.
    EXPECT_EQ(removeRow(one, 1), 0);
    EXPECT_TRUE(one.empty());
}

TEST(FormatRows, TheMemoListsTheRowsThenTheOptions) {
    // The two flags become VISTA=S and CONFIMP=N; the three strings are the printer, the paper
    // size and the orientation.
    const std::string memo =
        DAMEMEMOLISTA({{2, 2, 2}, {1, 1, 1}}, true, false, {"Oficina,winspool,USB001", "9", "2"});
    // The literals are cut after each \xB7 because a hex escape swallows every hex digit that
    // follows, so the next digit must start a new literal. Rows end in a line break, and the bar
    // separates the last row from the options.
    EXPECT_EQ(memo,
              "2\xB7"
              "2\xB7"
              "2\r\n1\xB7"
              "1\xB7"
              "1|VISTA=S\r\nCONFIMP=N\r\nIMPRESORA=Oficina,winspool,USB001\r\nTAMA\xD1"
              "O=9\r\nORIENTACION=2");
    // What the format set reads back from it.
    const formats::FormatText parsed = formats::parseFormatText(memo);
    EXPECT_EQ(parsed.rows, (std::vector<FormatRow>{{2, 2, 2}, {1, 1, 1}}));
    const auto device = formats::formatDevice(parsed);
    // Must hold before device is dereferenced below.
    ASSERT_TRUE(device);
    EXPECT_EQ(device->paperSize, 9);
    EXPECT_EQ(device->orientation, 2);
    // Without printer strings the memo yields no device at all, rather than one with empty values.
    EXPECT_FALSE(formats::formatDevice(
        formats::parseFormatText(DAMEMEMOLISTA({{1, 1, 1}}, false, false, {}))));
}

TEST(FormatRows, TheResultIsAFormatRecordWithoutItsNumber) {
    // Anything below one copy is stored as 1.
    EXPECT_EQ(copiesToStore(0), 1);
    EXPECT_EQ(copiesToStore(-3), 1);
    EXPECT_EQ(copiesToStore(4), 4);
    const rt::Value r = formatResult("01", 3, "Alfa", true, 2, "memo");
    ASSERT_EQ(r.len(), 7u);
    // Elements count from 1, and the first is left nil for the number, which is not known here.
    EXPECT_TRUE(r[1].isNil());
    EXPECT_EQ(r[2].asString(), "01");
    EXPECT_EQ(r[3].asInt(), 3);
    EXPECT_EQ(r[4].asString(), "Alfa");
    EXPECT_TRUE(r[5].asLogical());
    EXPECT_EQ(r[6].asInt(), 2);
    EXPECT_EQ(r[7].asString(), "memo");
}

TEST(SheetNumbers, TheLowestFreeNumberAndNoneWhenAllAreTaken) {
    EXPECT_EQ(formats::lowestFreeNumber({1, 2, 7}), 3);
    // Only 1 to 999 count as sheet numbers; 0, 1000 and -4 are ignored, so 1 is still free.
    EXPECT_EQ(formats::lowestFreeNumber({0, 1000, -4}), 1);
    std::vector<int64_t> all;
    for (int64_t n = 1; n <= 999; ++n)
        all.push_back(n);
    // With all 999 taken there is no answer, so callers must handle the empty case.
    EXPECT_FALSE(formats::lowestFreeNumber(all));
}

TEST(SheetCopies, CleaningKeepsWhatTheTargetTypeCanUse) {
    // Mixes lines that only some types can use with an empty line and one without an equals sign;
    // both of the latter are dropped for either kind of target.
    const std::string sheet =
        "APUNTE=REF\xB7"
        "2\r\nTEXTO=Hola\r\nVARIABLE=_XNDETHojas\xB7"
        "1\r\nVARIABLE=TITTRABAJO\xB7"
        "1\r\n\r\nsin igual\r\nPREFORMATO=1\r\nAPTEXTO=x\r\nAPLINEA=y\r\n";
    // With true, the field columns, APTEXTO, APLINEA and the TITTRABAJO variable go, while
    // _XNDETHojas and PREFORMATO stay.
    EXPECT_EQ(LIMPIA(sheet, true),
              "TEXTO=Hola\r\nVARIABLE=_XNDETHojas\xB7"
              "1\r\nPREFORMATO=1\r\n");
    // With false only PREFORMATO is lost, apart from the malformed lines.
    EXPECT_EQ(LIMPIA(sheet, false),
              "APUNTE=REF\xB7"
              "2\r\nTEXTO=Hola\r\nVARIABLE=_XNDETHojas\xB7"
              "1\r\nVARIABLE=TITTRABAJO\xB7"
              "1\r\nAPTEXTO=x\r\nAPLINEA=y\r\n");
}

}  // namespace
}  // namespace designer
