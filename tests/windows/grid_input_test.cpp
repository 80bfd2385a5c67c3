// The grid's column model, keys and mouse, without a window.
#include <gtest/gtest.h>

#include "tests/windows/grid_test_support.h"

namespace windows::testing {
namespace {

using ColumnsTest = GridTest;
using InputTest = GridTest;

// Widths with the fake view's 6-pixel characters: Num 39, Nombre 123, Importe 75, Act 21.
TEST_F(ColumnsTest, SetupDisplaysEveryDefinitionAtItsOwnWidth) {
    makeGrid(5);
    ASSERT_EQ(grid_->NCOLVISIBLES(), 4);
    const int widths[] = {39, 123, 75, 21};
    int left = 0;
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(grid_->columns().column(c).width, widths[c - 1]);
        EXPECT_EQ(grid_->columns().column(c).left, left);
        // Each left edge is the sum of the widths before it: 0, 39, 162 and 237. The mouse tests
        // further down take their x positions from these same edges.
        left += widths[c - 1];
    }
    EXPECT_EQ(grid_->columns().totalWidth(), 258);
    // The ten-character string gives 10, not the 60 pixels its characters would span in the fake
    // view.
    EXPECT_EQ(grid_->TAMTXT("pWHX123IiL"), 10);
}

// The array is shared, not copied, so the elements the grid adds appear in defs. A five-element
// definition grows to ten; its missing caption comes from the header if there is one ("Num"), else
// from the field name in mixed case ("Nombre"). The third definition already has ten elements, so
// its empty caption stays.
TEST_F(ColumnsTest, ShortDefinitionsAreCompletedInPlace) {
    rt::Value defs = rt::Value::array({
        rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 20, "", 0}),
        rt::Value::array({rt::Symbol{"NUMERO"}, 3, 6, "Num", 3}),
        rt::Value::array(
            {rt::Symbol{"X"}, "bad", 6, "X", 0, 1, rt::Value(), rt::Value(), rt::Value(), ""}),
    });
    makeGrid(3, 1, defs);
    EXPECT_TRUE(grid_->ADLV().sameReference(defs)) << "the caller's array itself";
    EXPECT_EQ(defs[1].len(), 10u);
    EXPECT_EQ(defs[1][kRotulo].asString(), "Nombre");
    EXPECT_EQ(defs[2][kRotulo].asString(), "Num");
    EXPECT_EQ(defs[3][kRotulo].asString(), "") << "a full definition keeps its caption";
    EXPECT_EQ(definitionKind(defs[3]), 1) << "a kind that is no number shows the value as is";
    grid_->COLUMNAACTIVA = 1;
    grid_->SIEDITABLE = true;
    EXPECT_FALSE(grid_->edit().SICOLEDITABLE()) << "no edit kind";
    // The caption editor changes the definitions; the displayed headers follow on demand.
    defs[2][kCabecera] = "Numero";
    grid_->RELEECABECERAS();
    EXPECT_EQ(grid_->columns().column(2).header, "Numero");
}

// Built from one definition, the object gives the missing elements defaults: edit kind 5, nil for
// EDICIONVARIOS and both colour flags false. ROTULO becomes the field name as written, NOMBRE, and
// not the header Nombre.
TEST_F(ColumnsTest, ObjectFormOfADefinition) {
    CLDLVCOLUMNA five(rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 20, "Nombre", 0}));
    EXPECT_EQ(five.EDICION, 5);
    EXPECT_TRUE(five.EDICIONVARIOS.isNil());
    EXPECT_FALSE(five.CONCOLORTEXTO);
    EXPECT_FALSE(five.CONCOLORFONDO);
    EXPECT_EQ(five.ROTULO, "NOMBRE");
    // The ninth element, 255, is the background colour. With no text colour given, COLORTEXTO
    // reads 0, which is also a valid colour, so CONCOLORTEXTO is what tells "none" from black.
    CLDLVCOLUMNA eight(
        rt::Value::array({rt::Symbol{"A"}, 1, 5, "A", 0, 1, rt::Value(), rt::Value(), 255}));
    EXPECT_FALSE(eight.CONCOLORTEXTO);
    EXPECT_EQ(eight.COLORTEXTO, 0u);
    EXPECT_TRUE(eight.CONCOLORFONDO);
    EXPECT_EQ(eight.COLORFONDO, 255u);
}

TEST_F(ColumnsTest, UnknownDefinitionNumbersAreSkipped) {
    makeGrid(5);
    // Each pair is a definition number and a width in pixels. Only 1 to 4 are defined, so 9 and 0
    // drop out and two columns remain; the order of the valid ones is not disturbed by the gaps.
    grid_->PONERCOLUMNAS(rt::Value::array({rt::Value::array({2, 50}), rt::Value::array({9, 50}),
                                           rt::Value::array({0, 50}), rt::Value::array({4, 30})}));
    EXPECT_EQ(grid_->ACOLUMNASN().len(), 2u);
    grid_->ADDCOLUMN("Z", 99, 10, 0, std::nullopt, std::nullopt);
    EXPECT_EQ(grid_->NCOLVISIBLES(), 2);
    // An empty list is legal and takes away all the columns, leaving a width and an offset of
    // zero.
    grid_->PONERCOLUMNAS(rt::Value::array());
    EXPECT_EQ(grid_->NCOLVISIBLES(), 0);
    EXPECT_EQ(grid_->columns().totalWidth(), 0);
    EXPECT_EQ(grid_->columns().DESPLAZAX, 0);
}

TEST_F(ColumnsTest, ColumnsChangedThroughTheConfiguration) {
    makeGrid(5);
    // The argument is a definition number, not a position. After Nombre goes, position 2 holds
    // definition 3 and starts at 39, where Nombre used to start. The second call therefore finds
    // no definition 2 and leaves Importe alone, and the owner hears of one change, not two.
    grid_->BORRACOLUMNA(2);
    EXPECT_TRUE(rt::exactlyEquals(grid_->ACOLUMNASN()[2], rt::Value(3)));
    EXPECT_EQ(grid_->columns().column(2).left, 39);
    grid_->BORRACOLUMNA(2);  // not displayed: nothing
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"REHACERANCHO"}));
    // The column comes back at the end of the list, as the fourth, and not in its old second
    // place.
    grid_->NUEVACOLUMNA(2);
    EXPECT_EQ(grid_->columns().column(4).width, 20) << "LONGITUD taken as pixels";
    EXPECT_TRUE(grid_->SIESTACAMPO(rt::Symbol{"NOMBRE"}));
    const rt::Value cols = grid_->ACOLUMNAS();
    EXPECT_EQ(cols[4][1].asString(), "NOMBRE");
    EXPECT_EQ(cols[4][2].asInt(), 20);
}

TEST_F(ColumnsTest, HorizontalScrollInsideAWideLastColumn) {
    view_.width = 300;  // columns may span 300 - 16 - 10 = 274 before stepping back
    makeGrid(5);
    grid_->PONERCOLUMNAS(rt::Value::array({rt::Value::array({1, 50}), rt::Value::array({2, 600})}));
    // A reference, so each check below reads the scroll state as the latest call left it.
    const GridColumns& cols = grid_->columns();
    // Hiding column 1 moves the view by its whole width, 50. Asking to hide column 2, the last
    // one, cannot hide it, so each call moves 100 pixels further inside it: 50 + 100 = 150, then
    // 250 and 350, and the fourth call returns to 50.
    grid_->ESCONDECOLHASTA(1);
    EXPECT_EQ(cols.DESPLAZAX, 50);
    std::vector<int> offsets;
    for (int i = 0; i < 4; ++i) {
        grid_->ESCONDECOLHASTA(2);
        offsets.push_back(cols.DESPLAZAX);
    }
    EXPECT_EQ(offsets, (std::vector<int>{150, 250, 350, 50})) << "past 274 it starts again";
    grid_->ESCONDECOLHASTA(2);
    grid_->ESCONDECOLHASTA(2);
    // DESPLAZAEXTRA is the part of the offset that lies inside the last column: two steps make
    // 200, for a DESPLAZAX of 50 + 200 = 250.
    EXPECT_EQ(cols.DESPLAZAEXTRA, 200);
    // Although 0 asks for no hidden column, a pending step is undone first: 250 becomes 150 and
    // column 1 stays hidden.
    grid_->ESCONDECOLHASTA(0);  // left: the steps are undone one at a time
    EXPECT_EQ(cols.DESPLAZAX, 150);
    EXPECT_EQ(cols.COLOCULTAS, 1);
    // The extra offset of 100 is dropped, 150 - 100 = 50, and what remains is the width of the
    // first column.
    grid_->PONERCOLUMNAS(rt::Value::array({rt::Value::array({1, 50}), rt::Value::array({2, 600})}));
    EXPECT_EQ(cols.DESPLAZAEXTRA, 0);
    EXPECT_EQ(cols.DESPLAZAX, 50) << "a new column list takes back one step only";
    grid_->ESCONDECOLHASTA(3);  // beyond the last column: nothing
    EXPECT_EQ(cols.DESPLAZAX, 50);
}

// With three of four columns hidden only Act is shown. Once it is removed, three hidden columns
// would leave nothing on screen, so the count falls to 2 and Importe appears, at offset 39 + 123 =
// 162.
TEST_F(ColumnsTest, RemovingTheLastShownColumnScrollsBack) {
    makeGrid(5);
    grid_->ESCONDECOLHASTA(3);
    EXPECT_EQ(grid_->columns().COLOCULTAS, 3);
    grid_->BORRACOLUMNA(4);
    EXPECT_EQ(grid_->columns().COLOCULTAS, 2);
    EXPECT_EQ(grid_->columns().DESPLAZAX, 39 + 123);
}

TEST_F(ColumnsTest, LookOfANewGrid) {
    makeGrid(1);
    EXPECT_EQ(grid_->TAMFILA, 18);
    EXPECT_EQ(grid_->TAMCABECERA, 18);
    EXPECT_EQ(grid_->COLORTEXTO, startup::RGB(64, 0, 0));
    EXPECT_EQ(grid_->COLORFONDO(), startup::RGB(255, 255, 255));
    EXPECT_EQ(grid_->COLORFONDOCA, startup::RGB(0, 75, 150));
    EXPECT_EQ(grid_->COLORLINEAS, startup::RGB(166, 166, 166));
    EXPECT_EQ(grid_->HFUENTE().face, "MS Sans Serif");
    // 8 * 96 / 72 is 10.67, rounded to 11.
    EXPECT_EQ(grid_->HFUENTE().pixelSize, 11);  // 8 points at 96 pixels per inch
    // Setting the background recomputes the line colour and overwrites one set earlier, so a
    // caller who wants its own line colour must set it after the background. The recomputed grey
    // is about 30 percent darker than white (179), while a new grid starts 35 percent darker
    // (166), the value VTDARKCOLOR gives in the last check.
    grid_->COLORLINEAS = 0x123456;
    grid_->COLORFONDO(startup::RGB(255, 255, 255));
    EXPECT_EQ(grid_->COLORLINEAS, startup::RGB(179, 179, 179));
    grid_->COLORLINEAS = 0x123456;
    EXPECT_EQ(grid_->COLORLINEAS, 0x123456u);
    EXPECT_EQ(VTDARKCOLOR(startup::RGB(255, 255, 255), 35), startup::RGB(166, 166, 166));
}

// ------------------------------------------------------------------------------------------
// Keys

struct KeyCase {
    const char* what;
    int startColumn;
    int hidden;  // columns scrolled off at the left
    int vk;
    bool shift;
    int column;
    // Expected COLOCULTAS; it differs from hidden only when the key made the columns scroll.
    int hiddenAfter;
};

// Column 2 ends at 162 and fits in the 182 pixels, so moving to it scrolls nothing. Column 3 ends
// at 237 and does not, so one column is hidden, and only one, even though 237 - 39 = 198 is still
// too wide. At either end of the columns the key changes nothing but still counts as handled.
TEST_F(InputTest, ColumnKeys) {
    view_.width = 200;  // 200 - 16 - 2 = 182 shown
    const KeyCase cases[] = {
        {"Right", 1, 0, VK_RIGHT, false, 2, 0},
        {"Tab", 1, 0, VK_TAB, false, 2, 0},
        {"Right past the edge scrolls", 2, 0, VK_RIGHT, false, 3, 1},
        {"Right on the last column", 4, 0, VK_RIGHT, false, 4, 0},
        {"Tab on the last column", 4, 0, VK_TAB, false, 4, 0},
        {"Shift+Tab on column 1", 1, 0, VK_TAB, true, 1, 0},
        {"Left from the first shown column", 4, 3, VK_LEFT, false, 3, 2},
        {"Shift+Tab", 3, 0, VK_TAB, true, 2, 0},
    };
    for (const KeyCase& c : cases) {
        // A new grid for each case, because the hidden columns and the active column would carry
        // over into the next one.
        makeGrid(20);
        grid_->ESCONDECOLHASTA(c.hidden);
        grid_->COLUMNAACTIVA = c.startColumn;
        EXPECT_TRUE(grid_->keyDown(c.vk, c.shift, false)) << c.what;
        EXPECT_EQ(grid_->COLUMNAACTIVA, c.column) << c.what;
        EXPECT_EQ(grid_->columns().COLOCULTAS, c.hiddenAfter) << c.what;
    }
}

TEST_F(InputTest, KeysForwardedToTheOwner) {
    makeGrid(20);
    // The list adds keys for the owner but cannot take one from the grid: Up moves the cursor and
    // gives no event. Escape and Return reach the owner without being listed, since this grid is
    // not editable. The numbers in the events are the decimal key codes, 0x70 being 112.
    grid_->ATECLASCONTROL = {0x70 /* F1 */, VK_UP};
    EXPECT_TRUE(grid_->keyDown(0x70, false, false));
    EXPECT_TRUE(grid_->keyDown(VK_UP, false, false));  // the table's own key wins
    EXPECT_TRUE(grid_->keyDown(VK_ESCAPE, false, false));
    EXPECT_TRUE(grid_->keyDown(VK_RETURN, false, false));
    EXPECT_FALSE(grid_->keyDown(0x71, false, false)) << "a key nobody handles is not consumed";
    grid_->charTyped('a');
    grid_->charTyped(8);  // consumed, sent nowhere
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"TECLACONTROL 112", "TECLACONTROL 27",
                                                       "TECLACONTROL 13", "TECLAPULSADA 97"}));
}

// The character event of a grid that is not editable holds only the code, as in the test above. In
// an editable grid standing on a column without an edit kind, the event also names the field, so
// the owner can act on that cell.
TEST_F(InputTest, CharacterOnACellThatIsNotEditedCarriesTheCell) {
    makeGrid(20, 3);
    grid_->SIEDITABLE = true;
    grid_->COLUMNAACTIVA = 1;  // Num: no edit kind
    grid_->charTyped(0xE9);    // e acute in CP1252
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"TECLAPULSADA 233 3 NUMERO"}));
}

// With no record there is no cell to edit, so Return takes the same way as in a grid that is not
// editable.
TEST_F(InputTest, EnterInAnEmptyEditableGridGoesToTheOwner) {
    makeGrid(0);
    grid_->SIEDITABLE = true;
    grid_->keyDown(VK_RETURN, false, false);
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"TECLACONTROL 13"}));
}

// ------------------------------------------------------------------------------------------
// Mouse

TEST_F(InputTest, ClicksMoveTheCursor) {
    makeGrid(20);
    // x = 50 lies between the edges 39 and 162, so the click lands in column 2.
    grid_->MOUSEBUTTONDOWN(MouseButton::Left, 50, rowY(4));  // Nombre, row 4
    EXPECT_EQ(grid_->page().FILAACTUAL, 4);
    EXPECT_EQ(grid_->COLUMNAACTIVA, 2);
    // Past 258 there is no column, yet the row is still valid: the cursor changes row and keeps
    // its column.
    grid_->MOUSEBUTTONDOWN(MouseButton::Left, 390, rowY(2));  // beyond the last column
    EXPECT_EQ(grid_->page().FILAACTUAL, 2);
    EXPECT_EQ(grid_->COLUMNAACTIVA, 2);
    // The right button moves the cursor before the owner is told, so a menu opened from
    // BOTONDERECHO finds the table on the clicked record. The left clicks send no event.
    grid_->MOUSEBUTTONDOWN(MouseButton::Right, 10, rowY(6));
    EXPECT_EQ(table_->RECNO(), 6);
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"BOTONDERECHO"}));
}

// Three records fill rows 1 to 3 of the page. Row 5 is inside the window but holds no record, so
// neither a click nor a double click there may move the cursor or reach the owner.
TEST_F(InputTest, ClicksOutsideTheFilledRowsChangeNothing) {
    makeGrid(3);
    grid_->MOUSEBUTTONDOWN(MouseButton::Left, 50, rowY(5));
    grid_->MOUSEBUTTONDOUBLECLICK(50, rowY(5));
    EXPECT_EQ(grid_->page().FILAACTUAL, 1);
    EXPECT_TRUE(owner_.events.empty());
}

TEST_F(InputTest, MarkersScrollOneColumn) {
    view_.width = 200;
    makeGrid(5);  // with a full page the last row lies under the strip
    const int strip = view_.height - 4;
    // The four columns need 258 pixels and 182 are shown, so there is something to scroll to on
    // the right.
    grid_->MOUSEBUTTONDOWN(MouseButton::Left, 200 - 16 - 10, strip);  // right marker
    EXPECT_EQ(grid_->columns().COLOCULTAS, 1);
    grid_->MOUSEBUTTONDOWN(MouseButton::Left, 10, strip);  // left marker
    EXPECT_EQ(grid_->columns().COLOCULTAS, 0);
    grid_->MOUSEBUTTONDOWN(MouseButton::Left, 100, strip);  // between them: nothing
    EXPECT_EQ(grid_->columns().COLOCULTAS, 0);
}

TEST_F(InputTest, HeaderDoubleClickReportsTheColumnDrawnUnderThePointer) {
    makeGrid(20);
    grid_->ESCONDECOLHASTA(1);  // Nombre first on screen
    // x is a screen position, so the 39 hidden pixels are added: 10 + 39 = 49 falls in Nombre.
    // Without that the event would name NUMERO.
    grid_->MOUSEBUTTONDOUBLECLICK(10, 5);
    grid_->MOUSEBUTTONDOUBLECLICK(10, 17);  // y + 1 = TAMCABECERA: the rows area
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"CAMBIAORDEN NOMBRE", "DOBLECLICK"}));
}

TEST_F(InputTest, RightClickInTheHeaderOnlyForAnOwnerThatWantsIt) {
    makeGrid(20);
    grid_->MOUSEBUTTONDOWN(MouseButton::Right, 50, 5);
    EXPECT_TRUE(owner_.events.empty());
    // The owner is asked at the time of the click, so the grid that ignored the first click
    // reports the second without being built again.
    owner_.columnRightClick = true;
    grid_->MOUSEBUTTONDOWN(MouseButton::Right, 50, 5);
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"COLBOTONDERECHO 2"}));
}

struct DragCase {
    const char* what;
    int hoverX;  // over the header
    // Pointer positions while dragging, in order; the button is released at the last one, or at
    // hoverX if there are none.
    std::vector<int> drags;
    std::vector<int64_t> order;  // definition numbers afterwards
    int width2;                  // Nombre's width afterwards
    // Whether the owner gets exactly one event; otherwise it must get none.
    bool refit;
};

// A resize sets the width to the pointer's x less the column's left edge: 200 - 39 = 161, whatever
// pixel of the edge was grabbed. 54 - 39 = 15 is under the minimum and leaves the old width; 16 is
// accepted. In the last case the order ends as it began, yet the drop counts as a move and the
// owner is told.
TEST_F(InputTest, HeaderDrags) {
    // Edges at 39, 162, 237, 258.
    const DragCase cases[] = {
        {"resize Nombre", 161, {170, 200}, {1, 2, 3, 4}, 123 + 38, true},
        {"resize to 15 pixels is ignored", 162, {54}, {1, 2, 3, 4}, 123, false},
        {"resize to 16 pixels", 162, {55}, {1, 2, 3, 4}, 16, true},
        {"release without a drag", 161, {}, {1, 2, 3, 4}, 123, false},
        {"move Importe first", 170, {5}, {3, 1, 2, 4}, 123, true},
        {"move Importe beyond the end", 170, {300}, {1, 2, 4, 3}, 123, true},
        {"move Num onto its own place", 10, {5}, {1, 2, 3, 4}, 123, false},
        {"move Num just right of its place", 10, {12}, {1, 2, 3, 4}, 123, true},
    };
    for (const DragCase& c : cases) {
        makeGrid(20);
        // Hovering over the header is enough to take the capture; no button is down yet. The
        // action is chosen here from hoverX, and the drags and the release only carry it out.
        grid_->MOUSEMOVE(c.hoverX, 5);
        ASSERT_TRUE(grid_->holdsCapture()) << c.what;
        for (int x : c.drags)
            grid_->MOUSEDRAG(x, true);
        if (!c.drags.empty()) {
            EXPECT_FALSE(view_.feedback.empty()) << c.what;
        }
        grid_->MOUSEBUTTONUP(MouseButton::Left, c.drags.empty() ? c.hoverX : c.drags.back(), 5);
        EXPECT_TRUE(view_.feedback.empty()) << "feedback gone: " << c.what;
        EXPECT_FALSE(grid_->holdsCapture());
        std::vector<int64_t> order;
        const rt::Value n = grid_->ACOLUMNASN();
        for (size_t i = 1; i <= n.len(); ++i)
            order.push_back(n[i].asInt());
        EXPECT_EQ(order, c.order) << c.what;
        // Looked up by field, because a move may have given Nombre another position.
        const int nombre = grid_->MIRACOLCAMPO(rt::Symbol{"NOMBRE"});
        EXPECT_EQ(grid_->columns().column(nombre).width, c.width2) << c.what;
        EXPECT_EQ(owner_.events.size(), c.refit ? 1u : 0u) << c.what;
        // Only Nombre may change its width, so the total follows from it: the first case gives 258
        // - 123 + 161 = 296.
        EXPECT_EQ(grid_->columns().totalWidth(), 258 - 123 + c.width2) << c.what;
    }
}

// COLRESAREA returns the column and leaves the action for headerHit to read, so each action check
// must follow its own call. With resizing off, the edge zone gives 0 and does not turn into a
// place to move the column from. With both switches off nothing can be grabbed, and hovering takes
// no capture.
TEST_F(InputTest, HeaderHitTestFollowsTheSwitches) {
    makeGrid(20);
    EXPECT_EQ(grid_->COLRESAREA(37), 1) << "edge zone of Num";
    EXPECT_EQ(grid_->headerHit().action, HeaderAction::Resize);
    EXPECT_EQ(grid_->COLRESAREA(42), 1) << "the first pixels of Nombre belong to Num's edge";
    EXPECT_EQ(grid_->COLRESAREA(60), 2);
    EXPECT_EQ(grid_->headerHit().action, HeaderAction::Move);
    grid_->SITAMCOLUMNAS = false;
    EXPECT_EQ(grid_->COLRESAREA(37), 0);
    grid_->SIMOVCOLUMNAS = false;
    EXPECT_EQ(grid_->COLRESAREA(60), 0);
    grid_->MOUSEMOVE(60, 5);
    EXPECT_FALSE(grid_->holdsCapture());
}

TEST_F(InputTest, ConfigurationButtonOnlyForAnOwnerWithConfiguration) {
    makeGrid(3);
    EXPECT_TRUE(view_.scrollBar);
    EXPECT_FALSE(view_.confButton);
    owner_.configuration = true;
    // The view gets its button while the grid is being set up, so a new grid is needed after the
    // owner changes its answer.
    makeGrid(3);
    EXPECT_TRUE(view_.confButton);
    grid_->BTMIRARCONF();
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"CONFIGURACION"}));
}

// The active column can be set to a number that no displayed column has, here 9 of 4. Each path
// that uses it has to check the range itself. The calls without an expectation count too: they
// must return normally, and none may open an editor.
TEST_F(InputTest, OutOfRangeActiveColumnShowsNoCellAndEditsNothing) {
    makeGrid(5);
    grid_->SIEDITABLE = true;
    grid_->COLUMNAACTIVA = 9;
    EXPECT_FALSE(grid_->edit().SICOLEDITABLE());
    GridRect r;
    EXPECT_EQ(grid_->GETCURRENTCELLRECT(r), 0);
    grid_->charTyped('x');
    grid_->keyDown(VK_LEFT, false, false);
    grid_->edit().DIREDICIONSALTAPOS(7, true);
    EXPECT_EQ(grid_->edit().DIREDICION, 0);
    EXPECT_EQ(view_.editor, "");
    grid_->prepareRow(1);
}

}  // namespace
}  // namespace windows::testing
