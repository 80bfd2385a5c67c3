// The element editor openers: which element the editor gets, a new element's defaults, and a
// new element kept only when the editor was accepted.
#include <gtest/gtest.h>

#include "common/dialog_result.h"
#include "formats/sheet_editors.h"
#include "tests/formats/formats_test_support.h"

namespace formats {
namespace {

using testing::sheetLine;

// Dialogs that accept or cancel as told, after changing the element they got.
class ScriptedEditors : public SheetEditors {
  public:
    // Decides whether a result is left in GR_DATOS, and whether VFTEXTOS changes the text.
    bool accept = true;
    // Counts the editors opened, which tells a cancelled editor from one that was not shown, as
    // both make the opener answer 0.
    int shown = 0;
    // These hold the element as the editor received it, and stay empty until that editor opens.
    std::optional<CLFMLINEA> line;
    std::optional<CLFMTEXTO> text;
    std::optional<CLFMAPUNTE> column;
    std::optional<CLFMVARIABLE> variable;
    std::optional<CLFMGRAFICO> picture;
    double k = 0;

    void VFLINEAS(FORMATOHOJA&, CLFMLINEA& e) override { answer(e, line); }
    // The copy is taken before the change, so text keeps what the opener handed over. Nothing is
    // changed on cancel, because e may be the sheet's own element.
    void VFTEXTOS(FORMATOHOJA&, CLFMTEXTO& e) override {
        answer(e, text);
        if (accept) e.CTEXTO = "Nuevo";
    }
    void VFAPUNTES(FORMATOHOJA&, CLFMAPUNTE& e) override { answer(e, column); }
    void VFVARIABLES(FORMATOHOJA&, CLFMVARIABLE& e) override { answer(e, variable); }
    void VFGRAFICOS(FORMATOHOJA&, CLFMGRAFICO& e, double factor) override {
        answer(e, picture);
        k = factor;
    }

  private:
    template <class E>
    void answer(E& element, std::optional<E>& seen) {
        ++shown;
        // A copy, so a test can still read it after the opener has returned.
        seen = element;
        // A cancelled editor leaves no result; an accepted one leaves {true}.
        if (accept) GR_DATOS = rt::Value::array({true});
    }
};

class OpenersTest : public testing::FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        // Installed by address: editors_ is a member so that it lives as long as the test that
        // uses it.
        installSheetEditors(&editors_);
    }
    // The order of the fields and variables matters: new elements take the first of each, REF and
    // CLIENTE. The one column starts at 20 and is 10 wide, so the next free column is 30.
    FORMATOHOJA sheet(std::vector<CLAPUFORM> fields = {{{"REF"}, "Referencia"},
                                                       {{"IMPORTE"}, "Importe"}}) {
        return FORMATOHOJA(nullptr,
                           sheetLine("APUNTE", "IMPORTE|1|20|10|6|1|1|0|N|1|0|0|A") +
                               sheetLine("TEXTO", "Hola|2|3|30|2|1|1|1|1|0|0|A"),
                           std::move(fields), {{"Cliente", "CLIENTE"}, {"Fecha", "FECHA"}});
    }
    ScriptedEditors editors_;
};

TEST_F(OpenersTest, ANewElementJoinsItsListOnlyWhenAccepted) {
    FORMATOHOJA s = sheet();
    editors_.accept = false;
    // The 0 after the kind asks for a new element. The answer is 0 on cancel, otherwise the
    // element's number counted from 1: here 2, after "Hola".
    EXPECT_EQ(s.EDITATEXTOS(4, 0, 5, 6, 7), 0);
    EXPECT_EQ(s.ATEXTOS.size(), 1u);
    editors_.accept = true;
    EXPECT_EQ(s.EDITATEXTOS(4, 0, 5, 6, 7), 2);
    ASSERT_EQ(s.ATEXTOS.size(), 2u);
    EXPECT_EQ(s.ATEXTOS[1].CTEXTO, "Nuevo");
    // The opener uses up the editor's result, so an old acceptance cannot be taken for the answer
    // of a later dialog.
    EXPECT_FALSE(GR_CONDATOS());
    // Kind 6: the texts of the detail area.
    EXPECT_EQ(s.EDITATEXTOS(6, 0, 5, 6, 7), 1);
    EXPECT_EQ(s.AAPTEXTOS.size(), 1u);
}

TEST_F(OpenersTest, AnExistingElementIsEditedInPlaceAndKeptWhenCancelled) {
    FORMATOHOJA s = sheet();
    editors_.accept = false;
    // Number 1 is the first text of the list, so the zeros given for position and size do not
    // touch it.
    EXPECT_EQ(s.EDITATEXTOS(4, 1, 0, 0, 0), 0);
    EXPECT_EQ(s.ATEXTOS[0].CTEXTO, "Hola");
    editors_.accept = true;
    EXPECT_EQ(s.EDITATEXTOS(4, 1, 0, 0, 0), 1);
    EXPECT_EQ(s.ATEXTOS[0].CTEXTO, "Nuevo");
    // A number beyond the list names nothing: no editor opens.
    const int shown = editors_.shown;
    EXPECT_EQ(s.EDITATEXTOS(4, 5, 0, 0, 0), 0);
    // The unchanged count shows that this 0 is not a cancelled edit.
    EXPECT_EQ(editors_.shown, shown);
}

TEST_F(OpenersTest, NewElementsTakeTheirDefaults) {
    FORMATOHOJA s = sheet();
    s.EDITALINEAS(3, 0, 20, 5, 10, 0);
    // Stops the test here if no editor opened, since reading an empty optional is undefined.
    ASSERT_TRUE(editors_.line);
    EXPECT_EQ(editors_.line->DDESDEFILA, 20);
    EXPECT_EQ(editors_.line->DDESDECOLUMNA, 5);
    EXPECT_EQ(editors_.line->DHASTAFILA, 20);
    // Starting column 5 plus length 10; the end row equals the start row, so a new line is
    // horizontal.
    EXPECT_EQ(editors_.line->DHASTACOLUMNA, 15);
    EXPECT_EQ(editors_.line->NFORMA, 1);
    EXPECT_EQ(editors_.line->NGROSOR, 1);
    EXPECT_EQ(s.EDITALINEAS(5, 0, 20, 5, 10, 2), 1);
    // The last argument is taken off the row: 20 - 2 = 18.
    EXPECT_EQ(s.AAPLINEAS[0].DDESDEFILA, 18);

    s.EDITAGRAFICOS(0, 3, 4, 10, 0, 0.5);
    ASSERT_TRUE(editors_.picture);
    EXPECT_EQ(editors_.picture->DALTO, 10);  // ten by ten
    EXPECT_EQ(editors_.k, 0.5);
    EXPECT_TRUE(editors_.picture->CFICHERO.empty());

    s.EDITAVARIABLES(0, 1, 2, 3);
    ASSERT_TRUE(editors_.variable);
    // The first variable the sheet offers.
    EXPECT_EQ(editors_.variable->CVARIABLE, "CLIENTE");
    EXPECT_EQ(editors_.variable->NALINEACION, 2);
    EXPECT_EQ(editors_.variable->NFONT, 1);
    EXPECT_EQ(editors_.variable->NFILASOCUPADAS, 1);
}

TEST_F(OpenersTest, ANewDetailColumnGoesAfterTheLastOne) {
    struct Case {
        double column;
        bool withColumns;
        double expected;
    };
    // A column of 0, or as near to it as 0.0005, counts as not given: the new one goes to 20 + 10
    // = 30, or to 3 when there are no columns. A real position such as 7.5 is kept.
    for (const Case c :
         {Case{0, true, 30}, Case{0.0005, true, 30}, Case{7.5, true, 7.5}, Case{0, false, 3.0}}) {
        // A new sheet for each case, because an accepted column stays in the list and would move
        // the end of the last one.
        FORMATOHOJA s = sheet();
        if (!c.withColumns) s.AAPUNTES.clear();
        s.EDITAAPUNTES(0, c.column, 8);
        ASSERT_TRUE(editors_.column);
        EXPECT_EQ(editors_.column->DCOLUMNA, c.expected) << c.column;
        EXPECT_EQ(editors_.column->SCAMPO.name, "REF");
        EXPECT_EQ(editors_.column->DANCHO, 8);
        EXPECT_EQ(editors_.column->CCAMBIOREGISTRO, "N");
        EXPECT_EQ(editors_.column->NALINEACION, 2);
    }
}

TEST_F(OpenersTest, NoDetailColumnsWhereTheDocumentOffersNoFields) {
    FORMATOHOJA s = sheet({});
    EXPECT_EQ(s.EDITAAPUNTES(0, 0, 10), 0);
    // The 0 came before any editor was shown, not from a cancelled one.
    EXPECT_EQ(editors_.shown, 0);
}

}  // namespace
}  // namespace formats
