#pragma once
// A canvas that draws nothing and writes down every call, with metrics simple enough to work
// out by hand: every character is half the font size wide (at least 1), a line is the font
// size high, four fifths of it above the baseline. Tests compare what a painter asked for.
#include <string>
#include <vector>

#include "platform/gui/canvas.h"

namespace gui {

class RecordingCanvas : public Canvas {
  public:
    struct Op {
        std::string kind;  // "text", "textOut", "line", "rect", "round", "ellipse", "fill",
                           // "frame", "invert", "button", "picture", "clip", "noclip"
        Rect rect;         // the box, the shape, or {from.x, from.y, to.x, to.y} for a line
        std::string text;  // text drawn; for a picture its size "WxH"
        unsigned flags = 0;
        CanvasFont font;
        CanvasPen pen;
        CanvasBrush brush;
        ColorRef color = 0;  // text colour, or the colour of fill and frame
        ColorRef background = 0;
        bool opaque = false;
        bool pressed = false;
        std::string str() const;  // one line, e.g. "text 10,20,110,40 0x25 'Hola'"
    };

    explicit RecordingCanvas(int dpi = 96) : dpi_(dpi) {}

    const std::vector<Op>& ops() const { return ops_; }
    // Every op's str() joined with new lines.
    std::string transcript() const;
    void clear() { ops_.clear(); }
    int count(std::string_view kind) const;

    int dpiX() const override { return dpi_; }
    int dpiY() const override { return dpi_; }
    void setFont(const CanvasFont& font) override { font_ = font; }
    const CanvasFont& font() const override { return font_; }
    TextMetrics metrics() override;
    int textWidth(std::string_view text) override;
    void setTextColor(ColorRef color) override { textColor_ = color; }
    void setTextBackground(ColorRef color, bool opaque) override {
        background_ = color;
        opaque_ = opaque;
    }
    void drawText(const Rect& box, std::string_view text, unsigned flags) override;
    void textOut(Point p, std::string_view text) override;
    void setPen(const CanvasPen& pen) override { pen_ = pen; }
    void setBrush(const CanvasBrush& brush) override { brush_ = brush; }
    void line(Point from, Point to) override;
    void rectangle(const Rect& r) override;
    void roundRectangle(const Rect& r, int cornerWidth, int cornerHeight) override;
    void ellipse(const Rect& r) override;
    void fillRect(const Rect& r, ColorRef color) override;
    void frameRect(const Rect& r, ColorRef color) override;
    void invertRect(const Rect& r) override;
    void pushButtonFrame(const Rect& r, bool pressed) override;
    void picture(const Rect& target, const Image& image) override;
    void setClip(const Rect& r) override;
    void clearClip() override;

  private:
    Op& add(std::string kind, const Rect& r);

    int dpi_;
    CanvasFont font_;
    CanvasPen pen_;
    CanvasBrush brush_;
    ColorRef textColor_ = 0;
    ColorRef background_ = 0xFFFFFF;
    bool opaque_ = false;
    std::vector<Op> ops_;
};

}  // namespace gui
