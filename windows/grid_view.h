#pragma once
// What the grid needs of the window it lives in (GridView), and a view without a window of a
// given size (FixedGridView) for tools and benchmarks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/runtime/value.h"

namespace windows {

using GridRect = gui::Rect;

// What the grid needs of its window.
class GridView {
  public:
    virtual ~GridView() = default;
    virtual int controlWidth() const = 0;
    virtual int controlHeight() const = 0;
    // VSCROLLX: the width of a vertical scroll bar.
    virtual int scrollBarWidth() const = 0;
    // Width of a text in the grid's font.
    virtual int textWidth(std::string_view text) const = 0;
    // Pixels per inch of the screen, vertically.
    virtual int logicalDpiY() const { return 96; }
    virtual void invalidate() = 0;
    virtual void invalidateRect(const GridRect& r) = 0;
    // Paints what is invalid at once (UpdateWindow).
    virtual void updateNow() {}
    virtual void takeFocus() = 0;
    // BTBARCREA: the vertical scroll bar, and the configuration button when asked.
    virtual void createScrollBar(bool withConfigurationButton) = 0;
    virtual void setScrollRange(int minimum, int maximum) = 0;
    virtual void setScrollPos(int position) = 0;
    // BTBARSITUA's geometry.
    virtual void placeControls() {}
    virtual void captureMouse(bool on) = 0;
    // The inverted drag feedback: the strokes shown now; empty removes it.
    virtual void showDragFeedback(const std::vector<GridRect>& strokes) = 0;

    // Cell editors. The open editor posts the end of the edit to the grid itself. False, and
    // nothing opened, for an edit parameter the editor cannot use.
    virtual bool openTextEditor(const GridRect& r, const rt::Value& fieldSpec,
                                const std::string& text, int startingKey) = 0;
    virtual bool openListEditor(const GridRect& r, const rt::Value& choices,
                                const rt::Value& current, int startingKey) = 0;
    // The editor's value (__UPDATE, then VALUE; for a list, the chosen pair's stored value);
    // nothing when no value can be taken.
    virtual std::optional<rt::Value> editorValue() = 0;
    // SETLOCK: the editor handles nothing more itself.
    virtual void lockEditor() = 0;
    virtual void destroyEditor() = 0;
};

// A view without a window, of a given size, with a fixed-pitch font of 6 pixels a character:
// what tools and benchmarks drive a grid core with. It opens no editors.
class FixedGridView : public GridView {
  public:
    FixedGridView(int width, int height) : width_(width), height_(height) {}
    int controlWidth() const override { return width_; }
    int controlHeight() const override { return height_; }
    int scrollBarWidth() const override { return 16; }
    int textWidth(std::string_view text) const override {
        return 6 * static_cast<int>(text.size());
    }
    void invalidate() override {}
    void invalidateRect(const GridRect&) override {}
    void takeFocus() override {}
    void createScrollBar(bool) override {}
    void setScrollRange(int, int) override {}
    void setScrollPos(int) override {}
    void captureMouse(bool) override {}
    void showDragFeedback(const std::vector<GridRect>&) override {}
    bool openTextEditor(const GridRect&, const rt::Value&, const std::string&, int) override {
        return false;
    }
    bool openListEditor(const GridRect&, const rt::Value&, const rt::Value&, int) override {
        return false;
    }
    std::optional<rt::Value> editorValue() override { return std::nullopt; }
    void lockEditor() override {}
    void destroyEditor() override {}

  private:
    int width_, height_;
};

}  // namespace windows
