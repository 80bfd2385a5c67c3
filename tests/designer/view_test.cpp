// The drawing view's logic: conversions, marks and grab zones, picking, dragging, the tools
// and undo, over a sheet whose boxes are set as a paint would set them.
#include <gtest/gtest.h>

#include "platform/gui/recording_canvas.h"
#include "tests/designer/designer_test_support.h"

namespace designer::testing {
namespace {

TEST(MulDivTest, RoundsAndReportsZeroDivisorAndOverflow) {
    // 10000 * 2880 / 2540000 is 11.34, rounded to 11.
    EXPECT_EQ(MulDiv(10000, 96 * 30, 2540000), 11);
    // -1.5 goes away from zero, to -2, where integer division would give -1.
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(5, 7, 0), -1);
    // The product fits in 64 bits but the result does not fit in 32, which is reported with the
    // same -1 as a zero divisor.
    EXPECT_EQ(MulDiv(2000000000, 2000000000, 1), -1);
}

TEST_F(DesignerTest, ConversionCacheAnswersWithTheFirstPairBothWays) {
    open("");
    view().geo.zoom = 30;
    // Converted back by calculation: 11 * 2540000 / 2880 = 9701.4. This also stores a pair for 11,
    // which the next line has to clear.
    EXPECT_EQ(view().X2PIX(11, 2), 9701);  // fresh quotient
    view().ZOOMCACHES();
    EXPECT_EQ(view().X2PIX(10000, 1), 11);
    // 10000 became 11 pixels just before, so 11 goes back to 10000 and not to 9701. A position
    // converted to pixels and back therefore does not drift.
    EXPECT_EQ(view().X2PIX(11, 2), 10000);  // the cache answers
    // Stored pairs hold for one zoom only, so the caches have to be emptied whenever it changes.
    view().ZOOMCACHES();
    EXPECT_TRUE(view().ACACHEX.empty());
    EXPECT_EQ(view().X2PIX(11, 2), 9701);
}

TEST_F(DesignerTest, ShowingOneOrderAgainPaintsOnlyItsBoxAndABorder) {
    open(threeTexts());
    const int32_t n = indexOf(4, 2);
    box(n, 100, 200, 180, 220);
    view().geo.scrollX = 40;
    view().geo.scrollY = 150;
    // Opening may already have repainted, so only the difference counts.
    const int repaints = shell_.repaints;
    view().REMUESTRA(n);
    // The box less the scroll position, widened by 3 on each side: 100 - 40 - 3 = 57, 200 - 150 -
    // 3 = 47, 180 - 40 + 3 = 143, 220 - 150 + 3 = 73.
    EXPECT_EQ(shell_.areas, (std::vector<std::array<int32_t, 4>>{{57, 47, 143, 73}}));
    EXPECT_EQ(shell_.repaints, repaints);
}

TEST_F(DesignerTest, PixelsLeftOfThePrintableAreaGiveNegativeColumns) {
    open("");
    EXPECT_LT(view().PIX2COLUMNA(1), 0.0);
    // Pixels are whole numbers, so the way back is exact only to a fraction of a column.
    EXPECT_NEAR(view().PIX2COLUMNA(view().COLUMNA2PIX(10)), 10.0, 0.1);
    EXPECT_NEAR(view().PIX2FILA(view().FILA2PIX(20)), 20.0, 0.1);
}

// One kind of element with the zone codes it must get, in the order the view creates them.
struct ZoneCase {
    const char* name;
    std::string element;
    int32_t kind;
    std::vector<int32_t> zones;
};

class ZonesTest : public DesignerTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(ZonesTest, SingleMarkedElementGetsItsGrabZonesInOrder) {
    open(GetParam().element);
    const int32_t n = indexOf(GetParam().kind, 1);
    ASSERT_GT(n, 0);
    // Only the vertical line's list starts with 3, so this picks the case whose box must have no
    // width.
    const bool vertical = GetParam().zones.front() == 3;
    box(n, 100, 100, vertical ? 100 : 200, 150);
    mark(n, 2);
    gui::RecordingCanvas canvas;
    // Painting the marks is also what fills AZONAS; without this call there would be no zones to
    // grab.
    view().MUESTRAMARCADOS(canvas, view().DAMEMARCADOS());
    std::vector<int32_t> codes;
    for (const GrabZone& z : view().AZONAS)
        codes.push_back(z.nZona);
    EXPECT_EQ(codes, GetParam().zones);
    EXPECT_EQ(canvas.count("rect"), static_cast<int>(codes.size()));
}

// A picture and a box can be stretched on all sides and corners and get eight zones; a text gets
// only the two that change its width, and a vertical line only the two at its ends.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ZonesTest,
    ::testing::Values(
        ZoneCase{"picture", sheetLine("GRAFICO", "a.bmp|5|3|10|4|0"), 2, {5, 8, 3, 4, 6, 7, 2, 1}},
        ZoneCase{"text", sheetLine("TEXTO", "Uno|5|3|10|2|1|1|1|1|0|0|A"), 4, {2, 1}},
        ZoneCase{"verticalLine", sheetLine("LINEA", "1|1|2|2|9|2|1|0|0"), 3, {3, 4}},
        ZoneCase{"box", sheetLine("LINEA", "1|1|2|2|9|20|2|0|0"), 3, {5, 8, 3, 4, 6, 7, 2, 1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(DesignerTest, SeveralMarkedElementsGetCornersAndNoZones) {
    open(threeTexts());
    box(2, 10, 10, 50, 20);
    box(3, 10, 30, 10, 40);  // no width: two corners only
    mark(2, 2);
    mark(3, 1);
    gui::RecordingCanvas canvas;
    view().MUESTRAMARCADOS(canvas, view().DAMEMARCADOS());
    EXPECT_TRUE(view().AZONAS.empty());
    // Four corners for order 2 and two for order 3, whose left and right corners coincide.
    EXPECT_EQ(canvas.count("rect"), 2 + 4);
}

TEST_F(DesignerTest, PickingPrefersPrincipalThenSmallestAndSkipsBackground) {
    // Print order -7 lies in the background range, so this text cannot be picked with the mouse.
    open(threeTexts() + sheetLine("TEXTO", "Fondo|20|3|10|2|1|1|1|1|0|-7|A"));
    const int32_t large = indexOf(4, 1), small = indexOf(4, 2);
    box(large, 0, 0, 200, 100);
    box(small, 40, 40, 60, 60);  // inside the large one
    box(indexOf(4, 3), 300, 300, 310, 310);
    box(indexOf(4, 4), 0, 0, 400, 400);  // background over everything
    // The point lies within the large, the small and the background box, but outside the third
    // text.
    view().NRATONX = 50;
    view().NRATONY = 50;
    std::vector<Pointed> p = view().DAMEAPUNTADOS();
    ASSERT_EQ(p.size(), 2u);
    // Smallest first, otherwise an element inside a larger one could never be reached.
    EXPECT_EQ(p.front().nOrden, small);
    // Being principal outweighs size, so a press on a selected element keeps hold of it.
    mark(large, 2);
    EXPECT_EQ(view().DAMEAPUNTADOS().front().nOrden, large);
}

TEST_F(DesignerTest, ClicksMarkWithCtrlAddAndEmptySpaceClears) {
    open(threeTexts());
    box(2, 0, 0, 20, 10);
    box(3, 100, 0, 120, 10);
    // Press and release with no drag between them, at a height inside both boxes.
    auto click = [&](int32_t x, bool ctrl) {
        view().lCtrl = ctrl;
        view().MOUSEBUTTONDOWN(true, x, 5);
        view().MOUSEBUTTONUP(true);
    };
    click(10, false);
    EXPECT_EQ(view().DAMEMARCADOS(), (std::vector<Marked>{{2, 2}}));
    click(110, true);
    // Each pair is order number and mark. The newly clicked element becomes principal, the former
    // one drops to 1, and the principal is listed first.
    EXPECT_EQ(view().DAMEMARCADOS(), (std::vector<Marked>{{3, 2}, {2, 1}}));
    click(10, true);  // a marked one becomes principal
    EXPECT_EQ(view().DAMEMARCADOS(), (std::vector<Marked>{{2, 2}, {3, 1}}));
    click(500, true);  // Ctrl on empty space keeps the selection
    EXPECT_EQ(view().DAMEMARCADOS().size(), 2u);
    click(500, false);
    EXPECT_TRUE(view().DAMEMARCADOS().empty());
}

TEST_F(DesignerTest, AltClickOnOverlapsAsksAndCancelKeepsTheSelection) {
    open(threeTexts());
    box(2, 0, 0, 100, 100);
    box(3, 10, 10, 90, 90);
    box(4, 20, 20, 80, 80);
    view().lAlt = true;
    view().MOUSEBUTTONDOWN(true, 50, 50);
    ASSERT_EQ(dialogs_.calls("pick").size(), 1u);
    // All three overlapping texts are offered.
    EXPECT_EQ(dialogs_.numbers("pick").front(), 3);
    // No answer was prepared for the first dialog, so it counts as cancelled and nothing gets
    // marked.
    EXPECT_TRUE(view().DAMEMARCADOS().empty());
    dialogs_.answerPick({2});
    view().MOUSEBUTTONDOWN(true, 50, 50);
    EXPECT_EQ(view().DAMEMARCADOS().size(), 1u);
}

TEST_F(DesignerTest, RightClickSelectsOnlyWhenNothingIsMarkedThenShowsTheMenu) {
    open(threeTexts());
    box(2, 0, 0, 20, 10);
    box(3, 100, 0, 120, 10);
    view().MOUSEBUTTONDOWN(false, 10, 5);
    EXPECT_EQ(view().DAMEMARCADOS(), (std::vector<Marked>{{2, 2}}));
    // The press is on another element, but a selection exists, so the menu is meant for that
    // selection and the marks stay.
    view().MOUSEBUTTONDOWN(false, 110, 5);
    EXPECT_EQ(view().DAMEMARCADOS(), (std::vector<Marked>{{2, 2}}));
    EXPECT_EQ(shell_.menus.size(), 2u);
}

// The mode passed to EDALINEAR and the left, top, right and bottom expected for order 3.
struct AlignCase {
    int32_t mode;
    std::array<int32_t, 4> expected;
};
class AlignTest : public DesignerTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignTest, OtherElementsFollowTheReference) {
    open(threeTexts());
    box(2, 100, 50, 180, 60);
    box(3, 120, 70, 150, 80);
    // The principal element is the reference and stays where it is; the one marked 1 moves.
    mark(2, 2);
    mark(3, 1);
    view().EDALINEAR(GetParam().mode);
    const auto& o = order(3);
    EXPECT_EQ((std::array<int32_t, 4>{o.nIzq, o.nSup, o.nDer, o.nInf}), GetParam().expected);
    // Only the element that moves is recorded for undo, not the reference.
    EXPECT_EQ(view().AHISTORICO.size(), 1u);
    EXPECT_TRUE(window_->SIMOVIMIENTOS);
}

// Modes 1 to 4 align left, right, top and bottom edges while the size of 30 x 10 is kept: mode 2
// puts the left edge at 180 - 30 = 150. Modes 3 and 4 agree because both boxes are 10 high.
INSTANTIATE_TEST_SUITE_P(Modes, AlignTest,
                         ::testing::Values(AlignCase{1, {100, 70, 130, 80}},
                                           AlignCase{2, {150, 70, 180, 80}},
                                           AlignCase{3, {120, 50, 150, 60}},
                                           AlignCase{4, {120, 50, 150, 60}}));

TEST_F(DesignerTest, CentringAndSpacingFollowTheWorkedExamples) {
    open(threeTexts());
    box(2, 100, 0, 201, 10);
    box(3, 10, 20, 30, 30);
    mark(2, 2);
    mark(3, 1);
    view().EDCENTRAR(1);
    // The widths are 101 and 20, leaving 81; half of that is 40.5, rounded to 41, so the left edge
    // is 100 + 41 = 141.
    EXPECT_EQ(order(3).nIzq, 141);
    EXPECT_EQ(order(3).nDer, 161);

    box(2, 0, 0, 10, 5);
    box(3, 15, 0, 20, 5);
    box(4, 50, 0, 60, 5);
    mark(4, 1);
    view().EDSEPARACIONES(1);
    // Between 0 and 60 the widths 10, 5 and 10 leave 35, or 17.5 for each gap. The middle box
    // would start at 27.5 and is put at 27, while the outer two stay fixed.
    EXPECT_EQ(order(3).nIzq, 27);
    EXPECT_EQ(order(3).nDer, 32);
    EXPECT_EQ(order(2).nIzq, 0);
    EXPECT_EQ(order(4).nIzq, 50);
}

TEST_F(DesignerTest, ToolsWithTooFewMarksRecordNothing) {
    open(threeTexts());
    mark(2, 2);
    mark(3, 1);
    // Spacing needs three marked elements, as the outer two do not move.
    view().EDSEPARACIONES(1);
    // Leaves the principal alone, with nothing to align or resize to it.
    mark(3, 0);
    view().EDALINEAR(1);
    view().EDMISMOTAM();
    EXPECT_TRUE(view().AHISTORICO.empty());
    // A step opened for nothing would make the next undo appear to do nothing.
    EXPECT_EQ(view().NPASO, 0u);
}

TEST_F(DesignerTest, BoldOffWritesNoAndUndoRestoresOnlyTheLastCommand) {
    open(threeTexts() + sheetLine("LINEA", "1|1|2|2|2|40|1|0|0"));
    mark(indexOf(3, 1), 2);
    mark(indexOf(4, 1), 1);
    view().EDASIGNARNEGRITA(true);
    view().EDASIGNARNEGRITA(false);
    // Off is stored as 3, a value of its own, and on as 2, so one undo returns to 2 and not to the
    // value before both commands.
    EXPECT_EQ(sheet_->ATEXTOS[0].NNEGRITA, 3);
    EXPECT_EQ(view().AHISTORICO.size(), 2u);  // the line is skipped
    view().DESHACER();
    EXPECT_EQ(sheet_->ATEXTOS[0].NNEGRITA, 2);
    // Undo drops the marks as well, since order numbers may no longer mean the same elements.
    EXPECT_TRUE(view().DAMEMARCADOS().empty());
}

TEST_F(DesignerTest, DeletingThreeTextsIsOneStepThatUndoAppendsInOrder) {
    open(threeTexts());
    for (int32_t n = 2; n <= 4; ++n)
        mark(n, n == 2 ? 2 : 1);
    view().PULSADODELETE();
    EXPECT_TRUE(sheet_->ATEXTOS.empty());
    // The step counter rises once per command, however many elements it touches, so one undo
    // brings all three back.
    EXPECT_EQ(view().NPASO, 1u);
    view().DESHACER();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Uno@5.00", "Dos@8.00", "Tres@11.00"}));
    EXPECT_TRUE(view().AHISTORICO.empty());
}

TEST_F(DesignerTest, DeleteWithNothingMarkedStillFlagsAChange) {
    open(threeTexts());
    view().PULSADODELETE();
    EXPECT_EQ(sheet_->ATEXTOS.size(), 3u);
    EXPECT_TRUE(view().AHISTORICO.empty());
    EXPECT_TRUE(window_->SIMOVIMIENTOS);
}

// Undo entries follow their element when an earlier deletion renumbers the list.
TEST_F(DesignerTest, UndoAfterDeletionRestoresTheRightElements) {
    open(threeTexts());
    const int32_t third = indexOf(4, 3);
    // Recorded before the row changes, because the entry has to hold the old state, row 11.
    view().HISTORICOPUSH(true, 1, third);
    sheet_->ATEXTOS[2].DFILA = 30;  // moved
    const int32_t first = indexOf(4, 1);
    view().HISTORICOPUSH(true, 1, first);
    sheet_->ATEXTOS[0].DFILA = 40;  // moved too, then deleted
    // Rebuilds the orders from the sheet, which was changed here directly.
    window_->LEEORDENES();
    mark(indexOf(4, 1), 2);
    // Removing "Uno" turns "Tres" from text 3 into text 2, so the entry recorded for it above has
    // to be renumbered too.
    view().PULSADODELETE();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Dos@8.00", "Tres@30.00"}));
    view().DESHACER();  // the deletion: "Uno" comes back last
    EXPECT_EQ(texts(), (std::vector<std::string>{"Dos@8.00", "Tres@30.00", "Uno@40.00"}));
    view().DESHACER();  // its move
    EXPECT_EQ(texts(), (std::vector<std::string>{"Dos@8.00", "Tres@30.00", "Uno@5.00"}));
    view().DESHACER();  // the move of "Tres", now number 2
    EXPECT_EQ(texts(), (std::vector<std::string>{"Dos@8.00", "Tres@11.00", "Uno@5.00"}));
}

TEST_F(DesignerTest, CancelledEditLeavesNoStepAndAcceptedEditMarksTheElement) {
    open(threeTexts() + sheetLine("GRAFICO", "a.bmp|5|3|10|4|0"));
    const int32_t n = indexOf(4, 2);
    mark(n, 2);
    view().EDITAPRINCIPAL();
    // Only editor, kind and number are compared; the position after them is left out.
    EXPECT_EQ(editors_.calls.back().substr(0, 10), "textos 4 2");
    EXPECT_TRUE(view().AHISTORICO.empty());
    // The state is recorded before the editor opens, so a cancelled edit must take both the entry
    // and the step back.
    EXPECT_EQ(view().NPASO, 0u);
    editors_.answer = 2;
    view().EDITAPRINCIPAL();
    EXPECT_EQ(view().AHISTORICO.size(), 1u);
    // Looked up again by kind and number rather than through n, and still the principal element.
    EXPECT_EQ(order(indexOf(4, 2)).nMarca, 2);
}

TEST_F(DesignerTest, NewElementTakesThePressPointClamped) {
    open("");
    view().NRATONX = 0;
    view().NRATONY = 5000;
    view().EDITA(4, 0);
    // Number 0 asks for a new element. The press at x 0 is left of the printable area and becomes
    // column 1; y 5000 is far below the page and becomes row 64.
    EXPECT_EQ(editors_.calls.back(), "textos 4 0 64.00 1.00");
}

TEST_F(DesignerTest, SignatureEditOpensNothingAndRecordsNothing) {
    open("");
    view().PONFIRMA();
    // The signature is the order of kind 10 with number 0, so it has no element in the sheet's
    // lists for an editor to open.
    const int32_t n = indexOf(10, 0);
    mark(n, 2);
    view().EDITAPRINCIPAL();
    EXPECT_TRUE(editors_.calls.empty());
    EXPECT_TRUE(view().AHISTORICO.empty());
}

TEST_F(DesignerTest, BandSelectsWholeBoxesOnlyAndLowestBecomesPrincipal) {
    open(threeTexts() + sheetLine("TEXTO", "Fondo|20|3|10|2|1|1|1|1|0|-7|A"));
    const int32_t a = indexOf(4, 1), b = indexOf(4, 2);
    box(a, 10, 10, 20, 20);
    box(b, 10, 30, 20, 40);
    box(indexOf(4, 3), 10, 50, 200, 60);  // sticks out
    box(indexOf(4, 4), 12, 12, 18, 18);   // background
    view().MOUSEBUTTONDOWN(true, 5, 5);
    view().MOUSEDRAG(5, 5);  // the band starts at the first drag event
    view().MOUSEDRAG(100, 100);
    EXPECT_EQ(view().NDRAGMODO, 9u);
    view().DRAGFINAL();
    // Only boxes lying wholly inside 5 to 100 are taken. The second text starts at 30, lower on
    // the page than the first at 10, so it becomes principal.
    EXPECT_EQ(view().DAMEMARCADOS(), (std::vector<Marked>{{b, 2}, {a, 1}}));
    // Drawn backwards the band encloses nothing.
    view().MOUSEBUTTONDOWN(true, 100, 100);
    view().MOUSEDRAG(100, 100);
    view().MOUSEDRAG(5, 5);
    view().DRAGFINAL();
    EXPECT_TRUE(view().DAMEMARCADOS().empty());
}

TEST_F(DesignerTest, StretchingATextByItsRightZoneChangesOnlyItsWidth) {
    open(threeTexts());
    const int32_t n = indexOf(4, 1);
    // Laid out as a paint would: column 3 to 13 for width 10, and row 4 to 5 because a text's row
    // is its lower edge.
    box(n, view().COLUMNA2PIX(3), view().FILA2PIX(4), view().COLUMNA2PIX(13), view().FILA2PIX(5));
    mark(n, 2);
    gui::RecordingCanvas canvas;
    view().MUESTRAMARCADOS(canvas, view().DAMEMARCADOS());
    // A text's zones come in the order 2, 1, so index 1 is the right one.
    const GrabZone right = view().AZONAS[1];
    ASSERT_EQ(right.nZona, 1);
    const formats::CLFMTEXTO before = sheet_->ATEXTOS[0];
    // Two pixels inside the zone's corner, so that the press hits the handle and not the text's
    // body.
    view().MOUSEBUTTONDOWN(true, right.nIzq + 2, right.nSup + 2);
    view().MOUSEDRAG(right.nIzq + 2, right.nSup + 2);  // the handle is tested here
    // The difference of two positions gives five columns in pixels without the page margin, so the
    // width grows from 10 to 15.
    view().MOUSEDRAG(right.nIzq + 2 + view().COLUMNA2PIX(10) - view().COLUMNA2PIX(5),
                     right.nSup + 2);
    EXPECT_EQ(view().NDRAGMODO, 1u);
    view().MOUSEBUTTONUP(true);
    EXPECT_FALSE(view().SIDRAG);
    EXPECT_NEAR(sheet_->ATEXTOS[0].DANCHO, 15.0, 0.1);
    EXPECT_NEAR(sheet_->ATEXTOS[0].DCOLUMNA, before.DCOLUMNA, 0.1);
    EXPECT_NEAR(sheet_->ATEXTOS[0].DFILA, 5.0, 0.1);
    EXPECT_EQ(view().NPASO, 1u);
}

TEST_F(DesignerTest, MovingEveryDetailColumnMovesTheDetailAreaAndUndoRestoresIt) {
    open(sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A") +
             sheetLine("APUNTE", "IMPORTE|1|16|10|6|1|1|0|N|1|0|0|A") +
             "APNUMERO=2\r\nAPFILA=10\r\n",
         formats::testing::sampleInvoiceFields());
    const int32_t a = indexOf(1, 1), b = indexOf(1, 2);
    // Columns 3 to 15 and 16 to 26, with the lower edge on row 10, where the detail area begins.
    box(a, view().COLUMNA2PIX(3), view().FILA2PIX(9), view().COLUMNA2PIX(15), view().FILA2PIX(10));
    box(b, view().COLUMNA2PIX(16), view().FILA2PIX(9), view().COLUMNA2PIX(26), view().FILA2PIX(10));
    mark(a, 2);
    mark(b, 1);
    // A point inside the first column, halfway between rows 9 and 10 and away from its edges, so
    // that the drag moves and does not stretch.
    const int32_t x = view().COLUMNA2PIX(5), y = view().FILA2PIX(9.5);
    view().MOUSEBUTTONDOWN(true, x, y);
    view().MOUSEDRAG(x, y);
    view().MOUSEDRAG(x, y + view().FILA2PIX(14) - view().FILA2PIX(10));
    EXPECT_EQ(view().NDRAGMODO, 10u);
    view().DRAGFINAL();
    // Dragging down by four rows takes the area from 10 to 14. With every detail column marked,
    // the area itself moves instead of the single columns.
    EXPECT_NEAR(sheet_->APFILA, 14.0, 0.1);
    EXPECT_EQ(view().NPASO, 1u);
    // Two columns and the detail area, all in one step, so a single undo restores them together.
    EXPECT_EQ(view().AHISTORICO.size(), 3u);
    view().DESHACER();
    // Compared exactly, since undo puts back the stored value and does not compute it from pixels.
    EXPECT_DOUBLE_EQ(sheet_->APFILA, 10.0);
    EXPECT_NEAR(sheet_->AAPUNTES[0].DCOLUMNA, 3.0, 1e-9);
}

TEST_F(DesignerTest, RebuildingClampsOffPageBoxesAndGivesCollapsedSizesTen) {
    open(sheetLine("GRAFICO", "a.bmp|5|3|10|4|0"));
    const int32_t n = indexOf(2, 1);
    box(n, -500, -500, -400, -400);
    // The box lies wholly before the page, so both corners are clamped to the same place, the size
    // comes to zero and 10 is used instead.
    view().REHAZSEGUNXY(n, true);
    EXPECT_EQ(sheet_->AGRAFICOS[0].DCOLUMNA, 0.0);
    EXPECT_EQ(sheet_->AGRAFICOS[0].DFILA, 0.0);
    EXPECT_EQ(sheet_->AGRAFICOS[0].DANCHO, 10.0);
    EXPECT_EQ(sheet_->AGRAFICOS[0].DALTO, 10.0);
    box(n, 99999, 99999, 99999, 99999);  // a point: nothing changes
    EXPECT_EQ(view().REHAZSEGUNXY(n, true), 0.0);
    box(n, 5000, 5000, 6000, 7000);
    view().REHAZSEGUNXY(n, true);
    // A start beyond the page is held at 64, the last position the picture editor accepts.
    EXPECT_EQ(sheet_->AGRAFICOS[0].DCOLUMNA, 64.0);
    EXPECT_EQ(sheet_->AGRAFICOS[0].DFILA, 64.0);
}

TEST_F(DesignerTest, KeysZoomToggleOverlaysAndUndo) {
    open(threeTexts());
    // The answer is the command the key stands for, so the test can check it without a toolbar.
    EXPECT_EQ(view().TECLAPULSADA(109), 3010);
    EXPECT_EQ(view().TECLAPULSADA(187), 3009);
    EXPECT_EQ(view().TECLAPULSADA(80), 4002);
    // The key for the letter F; it switches off an overlay that is on when the designer opens.
    view().TECLAPULSADA(70);
    EXPECT_FALSE(view().SIREFFILCOL);
    mark(2, 2);
    view().TECLAPULSADA(VK_DELETE);
    EXPECT_EQ(sheet_->ATEXTOS.size(), 2u);
    view().TECLAPULSADA(90);  // Z without Ctrl
    // Still two: without Ctrl the letter alone must not undo.
    EXPECT_EQ(sheet_->ATEXTOS.size(), 2u);
    view().lCtrl = true;
    view().TECLAPULSADA(90);
    EXPECT_EQ(sheet_->ATEXTOS.size(), 3u);
}

TEST_F(DesignerTest, ToolbarFollowsHistoryMarksAndClipboard) {
    open(threeTexts());
    view().ACTUALIZARTOOLBAR();
    // Nothing to undo, nothing marked and nothing copied yet, so all three start off.
    EXPECT_FALSE(shell_.buttons[3012]);
    EXPECT_FALSE(shell_.buttons[3015]);
    EXPECT_FALSE(shell_.buttons[3017]);
    mark(2, 2);
    window_->COPIAR();
    // COPIAR refreshes the toolbar itself; the test does not ask for it again.
    EXPECT_TRUE(shell_.buttons[3015]);
    EXPECT_TRUE(shell_.buttons[3017]);
    view().PULSADODELETE();
    // The deletion is the first step that can be undone, and it too updates the buttons.
    EXPECT_TRUE(shell_.buttons[3012]);
}

}  // namespace
}  // namespace designer::testing
