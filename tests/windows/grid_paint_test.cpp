// What the grid asks of the canvas: colours per row and cell, check boxes, markers, the header's
// two looks, and the server's position after a paint.
#include <gtest/gtest.h>

#include "platform/gui/recording_canvas.h"
#include "tests/windows/grid_test_support.h"
#include "windows/grid_paint.h"

namespace windows::testing {
namespace {

using Op = gui::RecordingCanvas::Op;

// Paints the grid into a recording canvas and finds the drawing again by cell. The returned Op
// pointers refer to that recording, which paint() clears first, so a pointer from one paint must
// not be used after the next.
class PaintTest : public GridTest {
  public:
    void paint() {
        canvas_.clear();
        EXPOSE(*grid_, canvas_, {0, 0, view_.width, view_.height}, view_.width, view_.height);
    }
    // The fill of the cell at row r, column c (the first fill of that rectangle).
    const Op* cellFill(int r, int c) const {
        GridRect cell;
        grid_->GETCELLRECT(r, c, cell);
        // The rectangles must be equal, so a smaller fill inside the cell is passed over.
        for (const Op& op : canvas_.ops())
            if (op.kind == "fill" && op.rect == cell) return &op;
        return nullptr;
    }
    // The text drawn into the cell at row r, column c.
    const Op* cellText(int r, int c) const {
        GridRect cell;
        grid_->GETCELLRECT(r, c, cell);
        // Text is inset in its cell, so it is matched by its top, two pixels down, and by lying
        // between the cell's left and right edges.
        for (const Op& op : canvas_.ops())
            if (op.kind == "text" && op.rect.top == cell.top + 2 && op.rect.left >= cell.left &&
                op.rect.right <= cell.right)
                return &op;
        return nullptr;
    }
    gui::RecordingCanvas canvas_;
};

// Colours hold red in the low byte: 0x0000FF is pure red, and 0x964B00 splits into blue 0x96 =
// 150, green 0x4B = 75 and red 0.
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kDarkRed = 0x000040;
constexpr Colour kBlue = 0x964B00;  // RGB(0, 75, 150)
constexpr Colour kRed = 0x0000FF;

TEST_F(PaintTest, DefaultColoursAndTheCurrentCell) {
    makeGrid(20);
    grid_->page().FILAACTUAL = 2;
    grid_->COLUMNAACTIVA = 2;
    paint();
    EXPECT_EQ(cellFill(1, 2)->color, kWhite);
    EXPECT_EQ(cellText(1, 2)->color, kDarkRed);
    EXPECT_EQ(cellText(1, 2)->text, "Name1");
    EXPECT_EQ(cellFill(2, 1)->color, kBlue) << "the whole current row";
    EXPECT_EQ(cellText(2, 1)->color, kWhite);
    EXPECT_EQ(cellFill(2, 2)->color, kBlue);
    // The current cell is framed in the back colour, one pixel in from its right and bottom.
    int frames = 0;
    // Column 1 is 6 * 6 + 3 = 39 pixels wide and column 2 is 6 * 20 + 3 = 123, so column 2 spans
    // 39 to 162. Row 2 spans 36 to 54 under the 18-pixel header. One pixel off the right and
    // bottom gives 161 and 53.
    for (const Op& op : canvas_.ops())
        if (op.kind == "frame" && op.rect == gui::Rect{39, 36, 161, 53} && op.color == kWhite)
            ++frames;
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(table_->RECNO(), 2) << "painting leaves the server on the current row";
    // Text placement: left + 3, right - 5, top + 2.
    EXPECT_EQ(cellText(1, 2)->rect.left, 39 + 3);
    EXPECT_EQ(cellText(1, 1)->rect.right, 39 - 5);
}

TEST_F(PaintTest, CurrentCellOnlyWithoutTheFullRow) {
    makeGrid(20);
    // With SILINEACOMPLETA off, the current-row colour shrinks from the whole row to the cell at
    // FILAACTUAL and COLUMNAACTIVA.
    grid_->SILINEACOMPLETA = false;
    grid_->page().FILAACTUAL = 2;
    grid_->COLUMNAACTIVA = 2;
    paint();
    EXPECT_EQ(cellFill(2, 1)->color, kWhite);
    EXPECT_EQ(cellFill(2, 2)->color, kBlue);
}

TEST_F(PaintTest, NegativeAmountsAndOwnColumnColours) {
    rt::Value defs = numberedDefinitions();
    // The NUMERO definition comes with five entries, so it is widened to nine before the colour is
    // stored.
    defs[1].resize(9);
    defs[1][kColorFondo] = 0x00FFFF;  // Num on yellow
    makeGrid(20, 1, defs);
    grid_->page().FILAACTUAL = 2;
    grid_->COLUMNAACTIVA = 3;
    paint();
    // Row i holds i * 1.5 - 10: row 1 gives -8.5, row 2 gives -7 and row 10 gives 5. Row 2 is
    // negative too, so its white text below shows that the current cell wins over the red.
    EXPECT_EQ(cellText(1, 3)->text, "-8.50");
    EXPECT_EQ(cellText(1, 3)->color, kRed);
    EXPECT_EQ(cellText(2, 3)->color, kWhite) << "the current cell keeps the current-row colour";
    EXPECT_EQ(cellText(10, 3)->color, kDarkRed) << "5.00 is no negative amount";
    EXPECT_EQ(cellFill(1, 1)->color, 0x00FFFFu);
    EXPECT_EQ(cellFill(2, 1)->color, 0x00FFFFu) << "kept in the current row";
}

TEST_F(PaintTest, OwnerColoursOneRow) {
    makeGrid(20);
    grid_->SIPREGUNTACOLOR = true;
    std::vector<int64_t> asked;
    owner_.onColour = [&](RowColours& c) {
        asked.push_back(table_->RECNO());
        if (table_->RECNO() == 4) c.TMPCOLORFONDO = 0x00FF00;
    };
    // The table is parked on record 7, away from the first row, so the right order of records can
    // come only from the paint moving it.
    table_->GOTO(7);
    grid_->page().FILAACTUAL = 1;
    paint();
    // Ten questions for ten rows: the owner is asked once per row, not once per cell.
    EXPECT_EQ(asked, range(1, 10)) << "the server stands on each row's record";
    EXPECT_EQ(cellFill(4, 2)->color, 0x00FF00u);
    EXPECT_EQ(cellFill(5, 2)->color, kWhite);
}

TEST_F(PaintTest, CheckBoxesCircledPlusAndEmptyRows) {
    rt::Value defs = numberedDefinitions();
    // A fifth column over the same NUMERO field, for the circled plus.
    defs.add(rt::Value::array({rt::Symbol{"NUMERO"}, 3, 3, "+", 5}));
    makeGrid(3, 1, defs);
    paint();
    // Row 1 holds true: a 15 x 12 box with a tick of six strokes; row 2 false: the empty box.
    std::vector<gui::Rect> boxes;
    int lines = 0;
    for (const Op& op : canvas_.ops()) {
        if (op.kind == "rect") boxes.push_back(op.rect);
        // Strokes are counted by pen colour 0, which leaves out lines drawn in other colours.
        if (op.kind == "line" && op.pen.color == 0) ++lines;
    }
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].width(), 15);
    EXPECT_EQ(boxes[0].height(), 12);
    EXPECT_EQ(lines, 2 * 6 + 3 * 4) << "two ticks, three circled pluses";
    EXPECT_EQ(canvas_.count("ellipse"), 3);
    // Rows 4 to 10 are painted as empty cells with their grid lines.
    EXPECT_NE(cellFill(10, 2), nullptr);
    EXPECT_EQ(cellText(10, 2)->text, "");
}

TEST_F(PaintTest, NilShowsQuestionMarks) {
    // CALC is not a field of the table, and the owner's columna map has no entry for it, so its
    // COLUMNA would answer nil.
    rt::Value defs = rt::Value::array({rt::Value::array({rt::Symbol{"CALC"}, 8, 10, "C", 0})});
    makeGrid(2, 1, defs);
    paint();
    EXPECT_EQ(cellText(1, 1)->text, std::string(37, '?'));
}

TEST_F(PaintTest, HeaderLooksAndNoHeader) {
    makeGrid(5);
    paint();
    EXPECT_EQ(canvas_.count("button"), 0);
    EXPECT_EQ(cellFill(1, 1)->rect.top, 18);
    // Equal text and background colours for the header select the button look, with one button for
    // each of the four columns.
    grid_->COLORTEXTOH = grid_->COLORFONDOH;
    paint();
    EXPECT_EQ(canvas_.count("button"), 4);
    grid_->TAMCABECERA = 0;
    // The new header height is followed by SETUPSIZE before painting; row 1 then starts at 0
    // instead of 18.
    grid_->SETUPSIZE();
    paint();
    EXPECT_EQ(canvas_.count("button"), 0);
    EXPECT_EQ(cellFill(1, 1)->rect.top, 0);
}

TEST_F(PaintTest, MarkersShowColumnsBeyondTheEdges) {
    view_.width = 200;
    makeGrid(5);
    auto markers = [this] {
        std::vector<gui::Rect> out;
        for (const Op& op : canvas_.ops())
            if (op.kind == "fill" && op.color == GridCore::kMarkerColour) out.push_back(op.rect);
        return out;
    };
    paint();
    // Columns end at 39, 162, 237 and 258, so a 200-pixel view cuts column 3 and misses column 4.
    EXPECT_EQ(markers(), (std::vector<gui::Rect>{{162, 192, 182, 200}}));
    grid_->ESCONDECOLHASTA(1);
    paint();
    // Hiding column 1 shifts the column edges, yet the right marker stays at 162, so its place
    // does not follow them. At a width of 400 all 258 pixels fit and no marker is left.
    EXPECT_EQ(markers(), (std::vector<gui::Rect>{{0, 192, 20, 200}, {162, 192, 182, 200}}));
    view_.width = 400;
    grid_->ESCONDECOLHASTA(0);
    paint();
    EXPECT_TRUE(markers().empty());
}

TEST_F(PaintTest, DragFeedbackInvertsAndGoesAway) {
    makeGrid(5);
    // y 5 lies in the 18-pixel header and x 60 in column 2; the drag then goes on to x 100.
    grid_->MOUSEMOVE(60, 5);
    grid_->MOUSEDRAG(100, true);
    paint();
    EXPECT_EQ(canvas_.count("invert"), 5);
    grid_->MOUSEBUTTONUP(MouseButton::Left, 100, 5);
    paint();
    EXPECT_EQ(canvas_.count("invert"), 0);
}

TEST_F(PaintTest, FailedPaintLeavesTheGridPrepared) {
    makeGrid(5);
    grid_->SIPREGUNTACOLOR = true;
    owner_.onColour = [](RowColours&) { throw rt::RuntimeError(rt::ErrorInfo{}); };
    EXPECT_THROW(paint(), rt::RuntimeError);
    // The error leaves paint() but the flag survives it. With the flag off nothing would be drawn
    // any more, as the next test shows.
    EXPECT_TRUE(grid_->SIPREPARADO);
}

TEST_F(PaintTest, NoPaintBeforeTheGridIsPrepared) {
    makeGrid(5);
    grid_->SIPREPARADO = false;
    paint();
    EXPECT_TRUE(canvas_.ops().empty());
}

}  // namespace
}  // namespace windows::testing
