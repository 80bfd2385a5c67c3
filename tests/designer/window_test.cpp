// The designer window's logic: commands, menus and their action table, marking through pick
// lists, the clipboard, and the questions on accepting and closing.
#include <gtest/gtest.h>

#include <functional>

#include "tests/designer/designer_test_support.h"

namespace designer::testing {
namespace {

// Gives the command number the last built menu assigned to an action, or 0 if that menu did not
// offer it. Build the menu first, or the numbers are stale.
int32_t action(const DesignerWindow& w, Accion a) {
    return w.ACCIONES[static_cast<size_t>(a)];
}

TEST_F(DesignerTest, ContextMenuNumbersItsLeavesFrom5000) {
    open(threeTexts());
    mark(2, 2);
    window_->MENUCONTEXTUAL();
    // Jumps in the numbers are entries not listed here: 5008 and 5009, for example, are new text
    // and new variable, between shape and picture. The zeros at the end are actions this menu
    // leaves out, such as paste with an empty clipboard.
    const std::vector<std::pair<Accion, int32_t>> expected = {{Accion::Propiedades, 5000},
                                                              {Accion::CentrarH, 5001},
                                                              {Accion::CentrarV, 5002},
                                                              {Accion::Fuente, 5003},
                                                              {Accion::NegritaPoner, 5004},
                                                              {Accion::NegritaQuitar, 5005},
                                                              {Accion::Alineacion, 5006},
                                                              {Accion::NuevaForma, 5007},
                                                              {Accion::NuevaImagen, 5010},
                                                              {Accion::MarcarTodos, 5011},
                                                              {Accion::MarcarFondo, 5013},
                                                              {Accion::DesmarcarTodos, 5014},
                                                              {Accion::DesmarcarCampos, 5016},
                                                              {Accion::DesmarcarGraficos, 5020},
                                                              {Accion::Borrar, 5021},
                                                              {Accion::Cortar, 5022},
                                                              {Accion::Copiar, 5023},
                                                              {Accion::NuevoApunte, 0},
                                                              {Accion::AlinearIzq, 0},
                                                              {Accion::CuadroManual, 0},
                                                              {Accion::Pegar, 0},
                                                              {Accion::Preformato, 0}};
    for (const auto& [a, n] : expected)
        EXPECT_EQ(action(*window_, a), n) << static_cast<int>(a);
}

TEST_F(DesignerTest, MenuWithNothingMarkedStartsWithAddAndOffersPasteOnlyWithLines) {
    texts_.set("FORM",
               "A\xD1"
               "ADIR",
               "Add");
    texts_.set("FORM", "COLUMNA_APUNTES", "Column");
    open(threeTexts(), formats::testing::sampleInvoiceFields());
    // The rows count from 1. The first holds the heading and then its entries; a heading has no
    // number, so the column entry below it gets 5000.
    rt::Value menu = window_->MENUCONTEXTUAL();
    EXPECT_EQ(menu[1][1].asString(), "Add");
    EXPECT_EQ(menu[1][2].asString(), "Column");
    EXPECT_EQ(action(*window_, Accion::NuevoApunte), 5000);
    EXPECT_GT(action(*window_, Accion::CuadroPijama), 0);
    EXPECT_EQ(action(*window_, Accion::Borrar), 0);
    EXPECT_EQ(action(*window_, Accion::Pegar), 0);
    // A line on the clipboard is enough to offer paste, but ACCIONES changes only when the menu is
    // built again.
    _COPIARPEGARPUSH(true, "41x");
    window_->MENUCONTEXTUAL();
    EXPECT_GT(action(*window_, Accion::Pegar), 0);
}

TEST_F(DesignerTest, NewElementMenuWithoutDetailFieldsStartsWithShape) {
    texts_.set("FORM", "FORMA", "Shape");
    open("");
    // 3020 opens the menu of new elements through the shell, which records it. Without detail
    // fields the column entry drops out and shape moves up to 5000.
    window_->MENUCOMMAND(3020);
    ASSERT_EQ(shell_.menus.size(), 1u);
    EXPECT_EQ(shell_.menus[0].first[1].asString(), "Shape");
    EXPECT_EQ(action(*window_, Accion::NuevaForma), 5000);
    EXPECT_EQ(action(*window_, Accion::Firma), 5004);
    // The number goes back through the ordinary router, which finds the action in the table filled
    // by the last menu.
    window_->MENUCOMMAND(5004);
    EXPECT_TRUE(sheet_->OFIRMA);
    EXPECT_TRUE(window_->SIMOVIMIENTOS);
    // 5001 is the entry after shape, new text. The editor is called with kind 4 and number 0,
    // where 0 stands for an element that does not exist yet.
    window_->MENUCOMMAND(5001);
    EXPECT_EQ(editors_.calls.back().substr(0, 10), "textos 4 0");
}

TEST_F(DesignerTest, CommandRouterZoomsAndIgnoresUnknownNumbers) {
    open("");
    for (int32_t cmd : {3009, 3010, 4001, 4004, 4005, 3333})
        window_->MENUCOMMAND(cmd);
    // Six commands give five zooms: 4004 arrives as 3009, 4005 as 3010, and 3333 asks for none.
    EXPECT_EQ(shell_.zooms, (std::vector<int32_t>{3009, 3010, 4001, 3009, 3010}));
    window_->MENUCOMMAND(9999);  // no action has it
    EXPECT_FALSE(window_->SIMOVIMIENTOS);
}

TEST_F(DesignerTest, MarkAllSkipsRepeatedRowsAndMakesTheTopmostPrincipal) {
    // APNUMERO=3 repeats the detail column over three sample rows, which take up entries in the
    // order list without being elements of their own.
    open(threeTexts() + sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A") + "APNUMERO=3\r\n",
         formats::testing::sampleInvoiceFields());
    // The third argument drops with the position, 99 for entry 2 and 98 for entry 3, so later
    // entries lie higher on the page.
    for (size_t i = 1; i < view().AORDENES.size(); ++i)
        box(static_cast<int32_t>(i + 1), 0, 100 - static_cast<int32_t>(i), 10, 120);
    window_->SELECCIONARTODOS(true);
    size_t marked = 0;
    for (const auto& o : view().AORDENES) {
        if (o.nClase == 0) {
            EXPECT_EQ(o.nMarca, 0);
        }
        if (o.nMarca) ++marked;
    }
    // Three texts and the one detail column, whatever the number of sample rows.
    EXPECT_EQ(marked, 4u);
    // DAMEMARCADOS puts the principal first. Here it is the third text, the highest box among
    // those marked.
    EXPECT_EQ(view().DAMEMARCADOS().front().nOrden, indexOf(4, 3));
}

TEST_F(DesignerTest, UnmarkingByKindPassesThePrincipalMarkOn) {
    open(threeTexts() + sheetLine("GRAFICO", "a.bmp|5|3|10|4|0"));
    // The picture is the principal and the text an ordinary mark. Unmarking kind 2, pictures,
    // removes the principal, so the remaining text must rise from 1 to 2; marks without a
    // principal are not allowed.
    mark(indexOf(2, 1), 2);
    mark(indexOf(4, 2), 1);
    window_->DESELECCIONAR(2);
    EXPECT_EQ(view().DAMEMARCADOS(), (std::vector<Marked>{{indexOf(4, 2), 2}}));
}

TEST_F(DesignerTest, MarkingByChoiceSortsDetailColumnsLastAndCancelUnmarksAll) {
    texts_.set("FORM", "CAMPO", "Campo");
    texts_.set("FORM", "TEXTO", "Texto");
    open(threeTexts() + sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A") + "APNUMERO=2\r\n",
         formats::testing::sampleInvoiceFields());
    auto rows = window_->GENERALISTATODOS();
    EXPECT_EQ(rows.size(), 4u);  // one row per detail column, not per sample row
    // Sorts the rows in place and returns, in the same order, the positions of their elements in
    // the order list.
    const std::vector<int32_t> indexes = sortPickRows(rows);
    EXPECT_EQ(indexes.back(), indexOf(1, 1));
    EXPECT_EQ(rows.front().size(), 5u);
    // Picked rows count from 1: row 1 is indexes[0] and row 4 the detail column, which sorts last.
    // The first one picked becomes the principal.
    dialogs_.answerPick({1, 4});
    window_->SELECCIONAR(true);
    EXPECT_EQ(view().DAMEMARCADOS(), (std::vector<Marked>{{indexes[0], 2}, {indexOf(1, 1), 1}}));
    // No answer is queued this time, which counts as cancelling, and the marks from the previous
    // pick are dropped.
    window_->SELECCIONAR(false);  // cancelled
    EXPECT_TRUE(view().DAMEMARCADOS().empty());
}

// With no element fit to be a background, the user gets one message and no empty list to choose
// from.
TEST_F(DesignerTest, BackgroundPickWithoutCandidatesShowsAnError) {
    open(threeTexts());
    window_->SELECCIONARUNFONDO();
    EXPECT_EQ(dialogs_.calls("box").size(), 1u);
    EXPECT_TRUE(dialogs_.calls("pick").empty());
}

TEST_F(DesignerTest, CancelledManualFrameBringsTheDetailTextsBack) {
    open(sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A") +
             sheetLine("APTEXTO", "Cab|15|3|10|2|1|1|1|1|0|0|A") +
             sheetLine("APLINEA", "1|1|15|2|15|40|1|0|0"),
         formats::testing::sampleInvoiceFields());
    // Called for its side effect: it fills ACCIONES, from which the next line takes the command
    // number.
    window_->MENUCONTEXTUAL();
    window_->BDEJECUTA(action(*window_, Accion::CuadroManual));
    // No answer was queued for the frame, so it counts as cancelled. The heading text and the line
    // must both be back, and no undo step may be left for a change that did not happen.
    EXPECT_EQ(sheet_->AAPTEXTOS.size(), 1u);
    EXPECT_EQ(sheet_->AAPLINEAS.size(), 1u);
    EXPECT_TRUE(view().AHISTORICO.empty());
}

TEST_F(DesignerTest, AutomaticFrameRecordsNoUndoAndLeavesTheChangeFlag) {
    open(sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A"),
         formats::testing::sampleInvoiceFields());
    window_->MENUCONTEXTUAL();
    window_->BDEJECUTA(action(*window_, Accion::CuadroSencillo));
    EXPECT_FALSE(sheet_->AAPLINEAS.empty());
    // The lines were added to the sheet directly, so there is no step to undo and closing has no
    // change to ask about.
    EXPECT_TRUE(view().AHISTORICO.empty());
    EXPECT_FALSE(window_->SIMOVIMIENTOS);
}

TEST_F(DesignerTest, EachContextMenuEntryRunsWhatItNames) {
    struct Case {
        Accion a;
        std::function<void()> check;
    };
    // With no call recorded this gives an empty string, so a check fails cleanly where back() on
    // an empty vector would be undefined.
    const auto lastCall = [this] {
        return editors_.calls.empty() ? std::string() : editors_.calls.back();
    };
    // Each check runs after its action on a fresh sheet whose first text is marked. Properties
    // opens the text editor with number 1, the existing element, and new text with 0. Setting bold
    // stores 2 and removing it stores 3. Unmarking texts leaves no marks because a text was the
    // only thing marked.
    const std::vector<Case> cases = {
        {Accion::Propiedades, [&] { EXPECT_EQ(lastCall().substr(0, 10), "textos 4 1"); }},
        {Accion::NegritaPoner, [&] { EXPECT_EQ(sheet_->ATEXTOS[0].NNEGRITA, 2); }},
        {Accion::NegritaQuitar, [&] { EXPECT_EQ(sheet_->ATEXTOS[0].NNEGRITA, 3); }},
        {Accion::NuevaForma, [&] { EXPECT_EQ(lastCall().substr(0, 6), "lineas"); }},
        {Accion::NuevoTexto, [&] { EXPECT_EQ(lastCall().substr(0, 10), "textos 4 0"); }},
        {Accion::NuevaVariable, [&] { EXPECT_EQ(lastCall(), "variables 0"); }},
        {Accion::NuevaImagen, [&] { EXPECT_EQ(lastCall(), "graficos 0"); }},
        {Accion::MarcarTodos, [&] { EXPECT_EQ(view().DAMEMARCADOS().size(), 3u); }},
        {Accion::DesmarcarTodos, [&] { EXPECT_TRUE(view().DAMEMARCADOS().empty()); }},
        {Accion::DesmarcarTextos, [&] { EXPECT_TRUE(view().DAMEMARCADOS().empty()); }},
        {Accion::Borrar, [&] { EXPECT_EQ(texts().size(), 2u); }},
        {Accion::Copiar,
         [&] {
             EXPECT_EQ(GCOPIARPEGAR.len(), 1u);
             EXPECT_EQ(texts().size(), 3u);
         }},
        {Accion::Cortar,
         [&] {
             EXPECT_EQ(GCOPIARPEGAR.len(), 1u);
             EXPECT_EQ(texts().size(), 2u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.a));
        // The clipboard is global and copy or cut leaves a line on it, so it is emptied for each
        // case, together with the recorded editor calls.
        GCOPIARPEGAR_VALORINICIAL();
        editors_.calls.clear();
        open(threeTexts());
        mark(indexOf(4, 1), 2);
        window_->MENUCONTEXTUAL();
        // Stops here if the menu lacks the entry, since 0 would not name any command.
        ASSERT_GT(action(*window_, c.a), 0);
        window_->BDEJECUTA(action(*window_, c.a));
        c.check();
    }
}

// ---- clipboard ----

TEST_F(DesignerTest, CopyThreeAndPasteTwiceShiftsByHalfRowsAndMarksOnlyThePasted) {
    open(threeTexts());
    // Positions 2 to 4 are the three texts, and the middle one, Dos, is the principal.
    for (int32_t n = 2; n <= 4; ++n)
        mark(n, n == 3 ? 2 : 1);
    EXPECT_TRUE(window_->COPIAR());
    EXPECT_EQ(GCOPIARPEGAR.len(), 3u);
    // The principal is copied first. A line starts with the kind and the mark, so 42Dos is kind 4,
    // mark 2, followed by the text.
    EXPECT_EQ(GCOPIARPEGAR[1].asString().substr(0, 5), "42Dos");
    window_->PEGAR();
    window_->PEGAR();
    // Each paste lies half a row beyond the one before: Dos goes from 8.00 to 8.50 and then 9.00.
    // The copies are appended in clipboard order, so Dos comes before Uno.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Uno@5.00", "Dos@8.00", "Tres@11.00", "Dos@8.50",
                                                 "Uno@5.50", "Tres@11.50", "Dos@9.00", "Uno@6.00",
                                                 "Tres@12.00"}));
    const std::vector<Marked> marked = view().DAMEMARCADOS();
    ASSERT_EQ(marked.size(), 3u);
    // Three originals and three copies from the first paste make the principal of the second paste
    // the seventh text.
    EXPECT_EQ(marked.front().nOrden, indexOf(4, 7));
    // Pasting counts as a change to be saved, yet it adds no undo step.
    EXPECT_TRUE(window_->SIMOVIMIENTOS);
    EXPECT_TRUE(view().AHISTORICO.empty());
}

TEST_F(DesignerTest, CutThenPasteComesBackInPlace) {
    open(threeTexts());
    mark(indexOf(4, 2), 2);
    window_->CORTAR();
    EXPECT_EQ(sheet_->ATEXTOS.size(), 2u);
    // After a cut the first paste has no shift, so Dos returns to 8.00; the second lies at 8.50.
    // After a copy even the first paste is shifted, as the original is still in place.
    window_->PEGAR();
    window_->PEGAR();
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Uno@5.00", "Tres@11.00", "Dos@8.00", "Dos@8.50"}));
}

TEST_F(DesignerTest, CopyWithNothingMarkedChangesNothing) {
    open(threeTexts());
    _COPIARPEGARPUSH(true, "41x");
    // An arbitrary value that must survive: a copy that finds nothing marked may reset neither the
    // clipboard nor the paste shift.
    GDESPLAZAPEGAR = 1.5;
    EXPECT_FALSE(window_->COPIAR());
    EXPECT_EQ(GCOPIARPEGAR.len(), 1u);
    EXPECT_EQ(GDESPLAZAPEGAR, 1.5);
}

// The signature box is never copied, and a line of a kind paste does not know is skipped.
TEST_F(DesignerTest, SignatureIsNotCopiedAndUnknownKindsAreNotPasted) {
    open(threeTexts());
    // Places the signature, which the order list holds as kind 10 with number 0.
    view().PONFIRMA();
    mark(indexOf(10, 0), 2);
    EXPECT_FALSE(window_->COPIAR());
    EXPECT_EQ(GCOPIARPEGAR.len(), 0u);
    // The literal is split after each \xB7 because the digit 1 that follows would otherwise be
    // read into the hex escape.
    _COPIARPEGARPUSH(true,
                     "101x\xB7"
                     "1\xB7"
                     "1");
    _COPIARPEGARPUSH(false, "91y");
    window_->PEGAR();
    // Neither line adds anything, so the sheet keeps its three texts and gains no picture.
    EXPECT_EQ(sheet_->AGRAFICOS.size(), 0u);
    EXPECT_EQ(sheet_->ATEXTOS.size(), 3u);
}

// Detail elements wait on the clipboard for a sheet with detail fields.
TEST_F(DesignerTest, DetailLinesSkipASheetWithoutDetailFieldsButStayCopied) {
    open(sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A") +
             sheetLine("TEXTO", "T|5|3|10|2|1|1|1|1|0|0|A"),
         formats::testing::sampleInvoiceFields());
    // The column is the principal and the text an ordinary mark, so both kinds are on the
    // clipboard when the sheet changes.
    mark(indexOf(1, 1), 2);
    mark(indexOf(4, 1), 1);
    ASSERT_TRUE(window_->COPIAR());
    // The clipboard outlives the sheet. This one has no detail fields, so the text is pasted, the
    // column is passed over, and both lines stay for a later paste.
    open("");
    window_->PEGAR();
    EXPECT_EQ(sheet_->ATEXTOS.size(), 1u);
    EXPECT_EQ(GCOPIARPEGAR.len(), 2u);
    open("", formats::testing::sampleInvoiceFields());
    window_->PEGAR();
    // The same clipboard on a sheet with detail fields now gives the column too, tied to its field
    // by name.
    ASSERT_EQ(sheet_->AAPUNTES.size(), 1u);
    EXPECT_EQ(sheet_->AAPUNTES[0].SCAMPO.name, "REF");
}

// ---- ending ----

TEST_F(DesignerTest, AcceptingAnEmptySheetAsksAndNoKeepsTheWindowOpen) {
    open("");
    // An empty sheet is questioned before it is accepted. Without a queued answer the reply is no
    // and the window stays; after yes it ends once with SIGRABAR set, which tells the caller to
    // store the sheet.
    window_->MENUCOMMAND(3018);
    EXPECT_EQ(shell_.ended, 0);
    dialogs_.answerBox(gui::Button::Yes);
    window_->MENUCOMMAND(3018);
    EXPECT_EQ(shell_.ended, 1);
    EXPECT_TRUE(window_->SIGRABAR);
}

TEST_F(DesignerTest, CancelAsksOnlyAfterAChangeAndOverlaysAreNoChange) {
    open(threeTexts());
    // Switching an overlay changes only what is displayed, so the cancel that follows ends the
    // window without a question.
    window_->MENUCOMMAND(4507);
    window_->MENUCOMMAND(3019);
    EXPECT_EQ(shell_.ended, 1);
    EXPECT_TRUE(dialogs_.calls("box").empty());
    open(threeTexts());
    mark(2, 2);
    view().PULSADODELETE();
    window_->MENUCOMMAND(3019);  // "no" keeps it open
    // The shell's counter carries over from the first half, so 1 means that this second cancel did
    // not end the window.
    EXPECT_EQ(shell_.ended, 1);
    EXPECT_EQ(dialogs_.calls("box").size(), 1u);
}

// The only change undone leaves the sheet as it came: closing asks nothing, whether through the
// frame or by cancelling; a change left in place still asks.
TEST_F(DesignerTest, AChangeUndoneLeavesNothingToSaveOrGiveUp) {
    for (const bool undone : {true, false}) {
        SCOPED_TRACE(undone ? "undone" : "kept");
        // 0 stands for closing through the frame with CLOSE() and 3019 for the cancel command;
        // both must ask under the same condition.
        for (const int32_t close : {0, 3019}) {
            open(threeTexts());
            const size_t asked = dialogs_.calls("box").size();
            mark(2, 2);
            view().PULSADODELETE();
            ASSERT_TRUE(window_->SIMOVIMIENTOS);
            // Undoing the only step has to clear the change flag as well, which the missing
            // question shows.
            if (undone) view().DESHACER();
            if (close == 0) {
                // With the change undone the window must agree to close. With the change kept
                // either result passes, and the question count below is what is checked.
                EXPECT_TRUE(window_->CLOSE() || !undone);
            } else {
                window_->MENUCOMMAND(close);
            }
            EXPECT_EQ(dialogs_.calls("box").size() - asked, undone ? 0u : 1u) << close;
        }
    }
}

// Closing through the frame after a change never stores a nameless sheet.
TEST_F(DesignerTest, FrameCloseAsksToSaveAndThenForAMissingName) {
    open(threeTexts());
    window_->CNOMBRE.clear();
    window_->SIMOVIMIENTOS = true;
    // Yes to saving, then a name made of blanks, which counts as none: the window stays open and
    // nothing is to be stored.
    dialogs_.answerBox(gui::Button::Yes);
    dialogs_.answerValue("  ");
    EXPECT_FALSE(window_->CLOSE());
    EXPECT_FALSE(window_->SIGRABAR);
    dialogs_.answerBox(gui::Button::Yes);
    // The blanks around the name are trimmed, and the result goes to both the sheet's name and the
    // window caption.
    dialogs_.answerValue(" Factura ");
    EXPECT_TRUE(window_->CLOSE());
    EXPECT_TRUE(window_->SIGRABAR);
    EXPECT_EQ(window_->CNOMBRE, "Factura");
    EXPECT_EQ(shell_.caption, "Factura");
}

TEST_F(DesignerTest, NotEditableShowsTerminateAndNeverSaves) {
    open(threeTexts(), {}, false);
    const std::vector<ToolButton> bar = window_->TOOLBAR();
    EXPECT_EQ(bar.front().nCommand, 3011);
    EXPECT_EQ(bar.size(), 9u);
    // The flag is forced on to show that a read-only window closes without asking even then, and
    // without asking for a save.
    window_->SIMOVIMIENTOS = true;
    EXPECT_TRUE(window_->CLOSE());
    EXPECT_FALSE(window_->SIGRABAR);
    EXPECT_TRUE(dialogs_.calls().empty());
}

// One typed answer to a settings command and the value the sheet should hold afterwards, which is
// the old one when the input is refused.
struct SettingCase {
    int32_t command;
    std::string typed;
    double expected;
};
class SettingsTest : public DesignerTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingsTest, TypedValuesChangeTheSheetWhenAllowed) {
    // Starts with 5 detail rows and first row 10. No top margin is given, so it starts at 0.
    open("APNUMERO=5\r\nAPFILA=10\r\n");
    dialogs_.answerValue(GetParam().typed);
    window_->CONFIGURA(GetParam().command);
    // 4501 reads the number of rows and 4502 the first row; the remaining command used, 4505,
    // reads the top margin.
    const double value = GetParam().command == 4501   ? sheet_->APNUMERO
                         : GetParam().command == 4502 ? sheet_->APFILA
                                                      : sheet_->MARGENSUPERIOR;
    EXPECT_DOUBLE_EQ(value, GetParam().expected);
}

// A negative row count or first row is refused and leaves 5 or 10. A comma works as a decimal
// sign, so 12,5 gives 12.5. The top margin may be negative, and text that is no number leaves it
// at 0.
INSTANTIATE_TEST_SUITE_P(Values, SettingsTest,
                         ::testing::Values(SettingCase{4501, "7", 7}, SettingCase{4501, "-1", 5},
                                           SettingCase{4502, "12,5", 12.5},
                                           SettingCase{4502, "-2", 10},
                                           SettingCase{4505, "-0.5", -0.5},
                                           SettingCase{4505, "abc", 0}));

TEST_F(DesignerTest, ReorderingDetailColumnsKeepsUndoOnTheRightColumn) {
    open(sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A") +
             sheetLine("APUNTE", "IMPORTE|1|16|10|6|1|1|0|N|1|0|0|A") + "APNUMERO=1\r\n",
         formats::testing::sampleInvoiceFields());
    // Records the first column while it still stands at 3, before the next line moves it to 30.
    view().HISTORICOPUSH(true, 1, indexOf(1, 1));
    sheet_->AAPUNTES[0].DCOLUMNA = 30;
    // The answer to the ordering window lists old positions in their new order, so 2, 1 swaps the
    // two columns.
    shell_.reorder = std::vector<int32_t>{2, 1};
    window_->ORDENARAPUNTES();
    EXPECT_EQ(sheet_->AAPUNTES[0].SCAMPO.name, "IMPORTE");
    // The recorded step has to follow REF to second place. If it still pointed at the first, undo
    // would act on IMPORTE and REF would stay at 30.
    view().DESHACER();
    EXPECT_EQ(sheet_->AAPUNTES[1].DCOLUMNA, 3);
}

}  // namespace
}  // namespace designer::testing
