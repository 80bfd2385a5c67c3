#pragma once
// The canvas over a QPainter: a widget's viewport, a QImage, a QPrinter or a QPdfWriter. Text
// is measured with the fonts of the painter's own device, so a printer at 600 dpi measures at
// 600 dpi, never at the screen's resolution.
#include <QFont>

#include "platform/gui/canvas.h"

class QPainter;

namespace gui {

// The Qt font a canvas draws a font with.
QFont toQFont(const CanvasFont& font);

class PainterCanvas : public Canvas {
  public:
    // The painter must be active and outlive the canvas.
    explicit PainterCanvas(QPainter& painter);

    int dpiX() const override;
    int dpiY() const override;
    void setFont(const CanvasFont& font) override;
    const CanvasFont& font() const override { return font_; }
    TextMetrics metrics() override;
    int textWidth(std::string_view text) override;
    void setTextColor(ColorRef color) override { textColor_ = color; }
    void setTextBackground(ColorRef color, bool opaque) override;
    void drawText(const Rect& box, std::string_view text, unsigned flags) override;
    void textOut(Point p, std::string_view text) override;
    void setPen(const CanvasPen& pen) override;
    void setBrush(const CanvasBrush& brush) override;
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
    // Runs draw with the painter turned by the font's angle around origin.
    template <class Draw>
    void turned(Point origin, Draw draw);

    QPainter& painter_;
    CanvasFont font_;
    QFont qfont_;
    ColorRef textColor_ = 0;
};

}  // namespace gui
