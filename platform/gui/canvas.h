#pragma once
// The one drawing surface of the framework. The grid, the print renderer, the preview and the
// designer draw through it, so one algorithm serves screen, printer, PDF and images, and tests
// check the arithmetic on a recording canvas with fixed metrics. Coordinates are integer device
// units of the target (pixels on screen, printer dots); text is CP1252 bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/color_ref.h"

namespace gui {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle as the window system gives one: right and bottom lie just outside it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool intersects(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Text placement in a box, with the window system's own flag values so that numbers stored by
// the suite pass through unchanged.
enum TextFlag : unsigned {
    TextLeft = 0x0000,
    TextCenter = 0x0001,
    TextRight = 0x0002,
    TextTop = 0x0000,
    TextVCenter = 0x0004,
    TextBottom = 0x0008,
    TextWordBreak = 0x0010,
    TextSingleLine = 0x0020,
    TextExpandTabs = 0x0040,
    TextNoClip = 0x0100,
    TextNoPrefix = 0x0800,
};

struct CanvasFont {
    std::string face = "Arial";  // a Windows face; the implementation substitutes
    int pixelSize = 13;          // character (em) height in device units
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int angle = 0;      // tenths of a degree, counter-clockwise, as the window system's escapement
    int stretch = 100;  // the width of the characters, in hundredths of the face's own
    friend bool operator==(const CanvasFont&, const CanvasFont&) = default;
};

struct TextMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int averageWidth = 0;
    int externalLeading = 0;
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, None };

struct CanvasPen {
    ColorRef color = 0;
    int width = 0;  // 0: the thinnest line the device draws
    PenStyle style = PenStyle::Solid;
    friend bool operator==(const CanvasPen&, const CanvasPen&) = default;
};

struct CanvasBrush {
    ColorRef color = 0xFFFFFF;
    bool hollow = false;  // shapes are outlined only
    friend bool operator==(const CanvasBrush&, const CanvasBrush&) = default;
};

// A decoded picture: 32-bit ARGB pixels, row by row. Decoding happens once, where the picture is
// loaded; every canvas draws from the same pixels.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};
using ImagePtr = std::shared_ptr<const Image>;

class Canvas {
  public:
    virtual ~Canvas() = default;

    // Device resolution in units per inch, to turn points and millimetres into device units.
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;

    // Text. Measurements use the current font on this canvas's own device.
    virtual void setFont(const CanvasFont& font) = 0;
    virtual const CanvasFont& font() const = 0;
    virtual TextMetrics metrics() = 0;
    virtual int textWidth(std::string_view text) = 0;
    virtual void setTextColor(ColorRef color) = 0;
    // With opaque set, text cells are filled with the colour first; otherwise the back shows.
    virtual void setTextBackground(ColorRef color, bool opaque) = 0;
    // Text placed in a box by TextFlag values, clipped to it unless TextNoClip.
    virtual void drawText(const Rect& box, std::string_view text, unsigned flags) = 0;
    // Text whose top-left corner stands at p, unclipped.
    virtual void textOut(Point p, std::string_view text) = 0;

    // Lines and shapes: outlined with the pen, filled with the brush.
    virtual void setPen(const CanvasPen& pen) = 0;
    virtual void setBrush(const CanvasBrush& brush) = 0;
    virtual void line(Point from, Point to) = 0;
    virtual void rectangle(const Rect& r) = 0;
    virtual void roundRectangle(const Rect& r, int cornerWidth, int cornerHeight) = 0;
    virtual void ellipse(const Rect& r) = 0;
    // Fills or frames (one unit wide, inside r) with a colour, whatever the pen and brush.
    virtual void fillRect(const Rect& r, ColorRef color) = 0;
    virtual void frameRect(const Rect& r, ColorRef color) = 0;
    // Inverts what lies under r: feedback that a second call takes away again.
    virtual void invertRect(const Rect& r) = 0;
    // The raised (or, pressed, sunken) edge of a push button drawn inside r.
    virtual void pushButtonFrame(const Rect& r, bool pressed) = 0;
    // A picture stretched into target.
    virtual void picture(const Rect& target, const Image& image) = 0;

    // Drawing is limited to r until the clip is cleared.
    virtual void setClip(const Rect& r) = 0;
    virtual void clearClip() = 0;
};

}  // namespace gui
