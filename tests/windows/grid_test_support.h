/*
 * Builds a GridCore that runs with no real window. GridTest::makeGrid puts numbered rows in a
 * JTABLA, wraps it in a CountingTable and hands the wrapper to the grid, with FakeView and
 * RecordingOwner on its other sides. What the grid does then shows up as recorded fields, event
 * lines and call counts. Tests may also move the table directly: the wrapper forwards to it, so
 * both share one record position, but such direct calls are not counted. Answers the grid should
 * get are set beforehand in the public fields of the view and the owner.
 */
#pragma once
// A grid core without a window: a view that records what the grid asks of its window, an owner
// that records the events it receives, and a table wrapper that counts the server calls the
// grid makes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/jtabla.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "startup/parametros.h"
#include "windows/grid.h"

namespace windows::testing {

// Every character 6 pixels wide: "pWHX123IiL" is 60, so a column of n characters is
// MulDiv(n, 60, 10) + 3 = 6n + 3 pixels.
class FakeView : public GridView {
  public:
    int width = 400;
    int height = 200;  // 10 rows of 18 under an 18-pixel header
    int controlWidth() const override { return width; }
    int controlHeight() const override { return height; }
    int scrollBarWidth() const override { return 16; }
    // Counts bytes, which equals characters for text in a single-byte code page.
    int textWidth(std::string_view text) const override {
        return 6 * static_cast<int>(text.size());
    }
    void invalidate() override { ++wholeRepaints; }
    // Rectangles pile up over the whole test, unlike the drag feedback below, where a new call
    // replaces the last strokes.
    void invalidateRect(const GridRect& r) override { rects.push_back(r); }
    void takeFocus() override { ++focusTaken; }
    void createScrollBar(bool withButton) override {
        scrollBar = true;
        confButton = withButton;
    }
    void setScrollRange(int minimum, int maximum) override { range = {minimum, maximum}; }
    void setScrollPos(int p) override { position = p; }
    void captureMouse(bool on) override { captured = on; }
    void showDragFeedback(const std::vector<GridRect>& strokes) override { feedback = strokes; }

    bool openTextEditor(const GridRect& r, const rt::Value& fieldSpec, const std::string& text,
                        int key) override {
        // A nil specification refuses the editor, and whatever was recorded for an earlier one
        // stays as it was.
        if (fieldSpec.isNil()) return false;
        editor = "text";
        editorRect = r;
        editorSpec = fieldSpec;
        editorText = text;
        editorKey = key;
        return true;
    }
    bool openListEditor(const GridRect& r, const rt::Value& choices, const rt::Value& current,
                        int key) override {
        // Choices that are not an array refuse the list in the same way, before anything is
        // recorded.
        if (!choices.isArray()) return false;
        editor = "list";
        editorRect = r;
        editorSpec = choices;
        editorCurrent = current;
        editorKey = key;
        return true;
    }
    std::optional<rt::Value> editorValue() override {
        // The hook runs before the value is returned, so a test can change the value, or act on
        // the grid, in the middle of the grid's question.
        if (onEditorValue) onEditorValue();
        return value;
    }
    void lockEditor() override { locked = true; }
    void destroyEditor() override {
        // Only the kind of editor is cleared. Its rectangle, specification, text and key remain,
        // so a test can still look at them after the editor has gone.
        editor.clear();
        ++destroyed;
    }

    int wholeRepaints = 0;
    std::vector<GridRect> rects;
    int focusTaken = 0;
    bool scrollBar = false, confButton = false, captured = false;
    std::pair<int, int> range{0, 0};
    int position = 0;
    std::vector<GridRect> feedback;
    std::string editor;
    GridRect editorRect;
    rt::Value editorSpec, editorCurrent;
    std::string editorText;
    // Stays -1 until an editor has been opened.
    int editorKey = -1;
    std::optional<rt::Value> value;  // what the open editor holds
    std::function<void()> onEditorValue;
    // Set by lockEditor and reset by nothing in this class, so it tells that a lock was asked for
    // at some time, not that one is in force.
    bool locked = false;
    int destroyed = 0;
};

// Records the events as text lines, e.g. "PONVALOR 3 NOMBRE Ana".
class RecordingOwner : public GridOwner {
  public:
    std::vector<std::string> events;
    // When false, the events that return a plain bool answer false and leave no line, like an
    // owner that does not handle them.
    bool optional = true;  // implements the optional events
    bool configuration = false;
    bool columnRightClick = false;
    // Empty means the owner gives no answer of its own, which differs from a plain false;
    // takeValue works the same way.
    std::optional<bool> allowEdit;
    std::optional<rt::Value> takeValue;
    std::function<void()> onPonValor;
    std::function<void(RowColours&)> onColour;
    std::map<std::string, rt::Value> columna;

    static std::string text(const rt::Value& v) { return v.isNil() ? "NIL" : rt::asText(v); }

    void GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& f,
                      const rt::Value& v) override {
        // The line is written before the hook runs, so the event is on record even if the hook
        // throws.
        events.push_back("PONVALOR " + std::to_string(nRecno) + " " + text(f) + " " + text(v));
        if (onPonValor) onPonValor();
    }
    void GRIDBUSCAR(const rt::Symbol&, int64_t nRecno, const rt::Value& f) override {
        events.push_back("BUSCAR " + std::to_string(nRecno) + " " + text(f));
    }
    rt::Value COLUMNA(const rt::Value& f) override {
        // A name without an entry gives nil, and the question itself leaves no line in events.
        auto it = columna.find(f.asString());
        return it == columna.end() ? rt::Value() : it->second;
    }
    void GRIDPREGUNTACOLOR(const rt::Symbol&, bool current, RowColours& c) override {
        events.push_back(std::string("COLOR ") + (current ? "current" : "row"));
        // The colours come by reference, so the hook changes them in place for the caller.
        if (onColour) onColour(c);
    }
    bool GRIDTECLAPULSADA(const rt::Symbol&, int ch,
                          const std::optional<TypedCell>& cell) override {
        if (!optional) return false;
        // With a cell the line reads like "TECLAPULSADA 65 3 NOMBRE", without one just
        // "TECLAPULSADA 65".
        events.push_back("TECLAPULSADA " + std::to_string(ch) +
                         (cell ? " " + std::to_string(cell->recno) + " " + text(cell->field) : ""));
        return true;
    }
    bool GRIDTECLACONTROL(const rt::Symbol&, int key) override {
        if (!optional) return false;
        events.push_back("TECLACONTROL " + std::to_string(key));
        return true;
    }
    bool GRIDBOTONDERECHO(const rt::Symbol&) override {
        if (!optional) return false;
        events.push_back("BOTONDERECHO");
        return true;
    }
    bool GRIDDOBLECLICK(const rt::Symbol&) override {
        if (!optional) return false;
        events.push_back("DOBLECLICK");
        return true;
    }
    bool GRIDCAMBIAORDEN(const rt::Symbol&, const rt::Value& f) override {
        if (!optional) return false;
        events.push_back("CAMBIAORDEN " + text(f));
        return true;
    }
    bool PANTALLAREHACERANCHO() override {
        if (!optional) return false;
        events.push_back("REHACERANCHO");
        return true;
    }
    // Neither this nor GRIDTOMAVALOR looks at the optional flag or writes an event; they pass on
    // what the test has set.
    std::optional<bool> GRIDSIEDITAMOS(const rt::Symbol&, int64_t, const rt::Value&) override {
        return allowEdit;
    }
    std::optional<rt::Value> GRIDTOMAVALOR(const rt::Symbol&, int64_t, const rt::Value&) override {
        return takeValue;
    }
    // The two has... methods answer from flags of their own, while the matching events are
    // recorded unconditionally.
    bool hasGRIDCONFIGURACION() const override { return configuration; }
    void GRIDCONFIGURACION() override { events.push_back("CONFIGURACION"); }
    bool hasGRIDCOLBOTONDERECHO() const override { return columnRightClick; }
    void GRIDCOLBOTONDERECHO(int c) override {
        events.push_back("COLBOTONDERECHO " + std::to_string(c));
    }
};

// Stores committed values in the table, as a list window does.
class StoringOwner : public RecordingOwner {
  public:
    // Must be set before a value is committed, since GRIDPONVALOR uses it without a check.
    data::TableProtocol* table = nullptr;
    void GRIDPONVALOR(const rt::Symbol& g, int64_t nRecno, const rt::Value& f,
                      const rt::Value& v) override {
        RecordingOwner::GRIDPONVALOR(g, nRecno, f, v);
        // FIELDPUT writes to the record the table stands on, so the move comes first. The table is
        // left on nRecno afterwards. The event and its hook have already run by then, so the hook
        // still sees the old value.
        table->GOTO(nRecno);
        table->FIELDPUT(table->FIELDPOS(f.asString()), v);
    }
};

// Passes every call to a table and counts the ones that can be slow on a large table.
class CountingTable : public data::TableProtocol {
  public:
    // Keeps a reference only: the wrapped table must outlive the wrapper.
    explicit CountingTable(data::TableProtocol& t) : t_(t) {}
    bool isTable() const override { return t_.isTable(); }
    std::function<void()> keepPosition() override { return t_.keepPosition(); }
    int64_t RECNO() const override { return t_.RECNO(); }
    bool GOTO(int64_t n) override { return t_.GOTO(n); }
    bool SKIP(int64_t n) override { return t_.SKIP(n); }
    bool GOTOP() override { return t_.GOTOP(); }
    bool GOBOTTOM() override { return t_.GOBOTTOM(); }
    bool EOF_() const override { return t_.EOF_(); }
    bool BOF() const override { return t_.BOF(); }
    bool DELETED() const override { return t_.DELETED(); }
    int64_t LASTREC() override { return t_.LASTREC(); }
    int64_t ORDERKEYNO() override {
        ++keyNos;
        return t_.ORDERKEYNO();
    }
    int64_t ORDERKEYCOUNT() override {
        ++keyCounts;
        return t_.ORDERKEYCOUNT();
    }
    bool ORDERKEYGOTO(int64_t n) override { return t_.ORDERKEYGOTO(n); }
    int FIELDPOS(std::string_view name) const override { return t_.FIELDPOS(name); }
    int FCOUNT() const override { return t_.FCOUNT(); }
    int fieldDecimals(int pos) const override { return t_.fieldDecimals(pos); }
    rt::Value FIELDGET(int pos) const override {
        // Counted before the damage check, so failing reads are included in the total.
        ++fieldGets;
        if (damaged) {
            rt::ErrorInfo info;
            info.description = "Corruption detected";
            info.operation = "FIELDGET";
            throw rt::RuntimeError(info);
        }
        return t_.FIELDGET(pos);
    }
    rt::Value FIELDPUT(int pos, const rt::Value& v) override { return t_.FIELDPUT(pos, v); }
    int INDEXORD() const override { return t_.INDEXORD(); }
    int SETORDER(int order) override { return t_.SETORDER(order); }
    bool CLOSE() override { return t_.CLOSE(); }
    bool SOLOLECTURA() const override { return t_.SOLOLECTURA(); }

    // The counts start at zero with a new wrapper, and those made in makeGrid include the calls of
    // SETUP and SETUPSIZE. A test interested in one action should compare the counts before and
    // after it.
    int keyNos = 0, keyCounts = 0;
    // Mutable because FIELDGET is const.
    mutable int fieldGets = 0;
    bool damaged = false;  // every field read fails as a damaged table's

  private:
    data::TableProtocol& t_;
};

// n rows: NUMERO (1..n), NOMBRE "Name<i>", IMPORTE i * 1.5 - 10, ACTIVO (odd rows).
inline rt::Value numberedRows(int n) {
    rt::Value rows = rt::Value::array();
    // Counting from 1 makes NUMERO equal to the record number. IMPORTE is negative up to row 6 (6
    // * 1.5 - 10 = -1) and positive from row 7 (0.5).
    for (int i = 1; i <= n; ++i) {
        rows.add(rt::Value::array({i, "Name" + std::to_string(i), i * 1.5 - 10, i % 2 == 1}));
    }
    return rows;
}

inline rt::Value numberedStructure() {
    // Name, type, length and decimals of the fields, in the same order as the values in
    // numberedRows; a change to one needs the same change in the other.
    return rt::Value::array(
        {rt::Value::array({"NUMERO", "N", 6, 0}), rt::Value::array({"NOMBRE", "C", 20, 0}),
         rt::Value::array({"IMPORTE", "N", 12, 2}), rt::Value::array({"ACTIVO", "L", 1, 0})});
}

// Definitions of the four fields: NUMERO kind 3, NOMBRE kind 2 edited as text, IMPORTE kind 5
// right-aligned in red when negative, ACTIVO a check box toggled by a click.
inline rt::Value numberedDefinitions() {
    // The third entry is the width in characters: 6, 20, 12 and 3 become 39, 123, 75 and 21
    // pixels, so the columns end at 39, 162, 237 and 258. Paint tests rely on these edges.
    return rt::Value::array({
        rt::Value::array({rt::Symbol{"NUMERO"}, 3, 6, "Num", 3}),
        rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 20, "Nombre", 0, 1, "C20"}),
        rt::Value::array({rt::Symbol{"IMPORTE"}, 5, 12, "Importe", 6}),
        rt::Value::array({rt::Symbol{"ACTIVO"}, 1, 3, "Act", 4, 3}),
    });
}

class GridTest : public ::testing::Test {
  public:
    // The number of decimals is a global, so it is set again before each test rather than trusted
    // to keep its value.
    void SetUp() override { startup::GDECIMALESGRID = 2; }

    // A sized grid over a table of n rows, the server on record `at`.
    void makeGrid(int n, int at = 1, rt::Value defs = numberedDefinitions()) {
        // A second makeGrid in one test starts with no events, but what view_ has recorded is
        // kept.
        owner_.events.clear();
        table_ = std::make_unique<data::JTABLA>(numberedStructure(), numberedRows(n));
        counting_ = std::make_unique<CountingTable>(*table_);
        grid_ = std::make_unique<GridCore>(view_);
        grid_->INIT();
        grid_->setOwner(&owner_);
        defs_ = defs;
        // The owner is already attached here, and the grid gets the counting wrapper, not the
        // table itself.
        grid_->SETUP(counting_.get(), defs_, rt::Value());
        // Placed between SETUP and SETUPSIZE so that the table stands on the wanted record when
        // the grid is sized.
        table_->GOTO(at);
        grid_->SETUPSIZE();
        grid_->FOCUSCHANGE(true);
    }
    // Record numbers of the filled rows of the page.
    std::vector<int64_t> page() const {
        std::vector<int64_t> out;
        // Screen rows count from 1; a page with no filled rows gives an empty list.
        for (int r = 1; r <= grid_->page().FILASPAGINA; ++r)
            out.push_back(grid_->page().RECNOFILA(r));
        return out;
    }
    // y in the middle of screen row r.
    int rowY(int r) const { return grid_->TAMCABECERA + (r - 1) * grid_->TAMFILA + 5; }

    // Members are destroyed in reverse order: the grid goes before the wrapper, the wrapper before
    // the table, and the owner and view outlive all three.
    FakeView view_;
    RecordingOwner owner_;
    std::unique_ptr<data::JTABLA> table_;
    std::unique_ptr<CountingTable> counting_;
    std::unique_ptr<GridCore> grid_;
    rt::Value defs_;
};

// Both ends are included, so range(1, 3) is 1, 2, 3; a from above to gives an empty list.
inline std::vector<int64_t> range(int64_t from, int64_t to) {
    std::vector<int64_t> out;
    for (int64_t i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

}  // namespace windows::testing
