/*
 * Draws the canvas's calls on a QPainter it borrows, turning rectangles, colours, fonts and flags
 * into Qt's at each call. The font with its Qt twin and the text colour are kept here; pen, brush,
 * background and clip live in the painter alone. Text is measured and drawn with the same QFont on
 * the same device, so measured widths match what is painted. Text uses the painter's pen, so an
 * outline drawn after text needs setPen again.
 */
#include "platform/gui/widgets/painter_canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "platform/gui/colors.h"
#include "platform/gui/widgets/font_map.h"
#include "platform/gui/widgets/text.h"

namespace gui {

namespace {

QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

// Outlines are drawn inside the shape's box, as the window system does with a one-unit pen.
QRect outlineRect(const Rect& r) {
    // A one-pixel pen paints one pixel beyond a QRect's size, so a box 10 wide is outlined as 9;
    // an empty box stops at 0.
    return QRect(r.left, r.top, std::max(0, r.width() - 1), std::max(0, r.height() - 1));
}

// When two alignments are set, centring wins over right or bottom; with none, text goes left and
// top.
int toQtFlags(unsigned flags) {
    int q = 0;
    if (flags & TextCenter)
        q |= Qt::AlignHCenter;
    else if (flags & TextRight)
        q |= Qt::AlignRight;
    else
        q |= Qt::AlignLeft;
    if (flags & TextVCenter)
        q |= Qt::AlignVCenter;
    else if (flags & TextBottom)
        q |= Qt::AlignBottom;
    else
        q |= Qt::AlignTop;
    if (flags & TextWordBreak) q |= Qt::TextWordWrap;
    if (flags & TextSingleLine) q |= Qt::TextSingleLine;
    if (flags & TextExpandTabs) q |= Qt::TextExpandTabs;
    if (flags & TextNoClip) q |= Qt::TextDontClip;
    // Without the no-prefix flag "&" marks the next letter, as on the window system.
    if (!(flags & TextNoPrefix)) q |= Qt::TextShowMnemonic;
    return q;
}

Qt::PenStyle toQtPenStyle(PenStyle s) {
    switch (s) {
        case PenStyle::Solid:
            return Qt::SolidLine;
        case PenStyle::Dash:
            return Qt::DashLine;
        case PenStyle::Dot:
            return Qt::DotLine;
        case PenStyle::DashDot:
            return Qt::DashDotLine;
        case PenStyle::DashDotDot:
            return Qt::DashDotDotLine;
        case PenStyle::None:
            return Qt::NoPen;
    }
    return Qt::SolidLine;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {
    // The painter may arrive with other settings, so the canvas's defaults are pushed into it
    // before the first drawing.
    setFont(font_);
    setPen(CanvasPen{});
    setBrush(CanvasBrush{});
}

int PainterCanvas::dpiX() const {
    return painter_.device()->logicalDpiX();
}
int PainterCanvas::dpiY() const {
    return painter_.device()->logicalDpiY();
}

QFont toQFont(const CanvasFont& font) {
    QFont q(substituteFace(font.face));
    q.setPixelSize(std::max(1, font.pixelSize));
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    if (font.stretch != 100) q.setStretch(std::clamp(font.stretch, 1, 4000));
    // Text extents add up piece by piece, as the window system's do: the page renderer wraps and
    // justifies lines by summing the widths of their words.
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferFullHinting);
    return q;
}

void PainterCanvas::setFont(const CanvasFont& font) {
    // The description is kept beside the QFont because a QFont has no place for the angle, which
    // turned() reads later.
    font_ = font;
    qfont_ = toQFont(font);
    painter_.setFont(qfont_);
}

TextMetrics PainterCanvas::metrics() {
    const QFontMetrics fm(qfont_, painter_.device());
    TextMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = fm.height();
    m.averageWidth = fm.averageCharWidth();
    m.externalLeading = fm.leading();
    return m;
}

int PainterCanvas::textWidth(std::string_view text) {
    return QFontMetrics(qfont_, painter_.device()).horizontalAdvance(toQt(text));
}

void PainterCanvas::setTextBackground(ColorRef color, bool opaque) {
    painter_.setBackground(QBrush(toQColor(color)));
    painter_.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

// The angle counts tenths of a degree counter-clockwise while Qt's degrees run clockwise: 900
// becomes -90 and text reads upwards. Qt turns around the painter's zero point, so origin is moved
// there first and draw gets the offset that takes its coordinates along: with origin (50, 80) it
// adds (-50, -80) and starts at (0, 0).
template <class Draw>
void PainterCanvas::turned(Point origin, Draw draw) {
    if (font_.angle == 0) {
        draw(0, 0);
        return;
    }
    painter_.save();
    painter_.translate(origin.x, origin.y);
    painter_.rotate(-font_.angle / 10.0);
    draw(-origin.x, -origin.y);
    painter_.restore();
}

void PainterCanvas::drawText(const Rect& box, std::string_view text, unsigned flags) {
    painter_.setPen(toQColor(textColor_));
    const QString s = toQt(text);
    turned({box.left, box.top}, [&](int dx, int dy) {
        QRect r = toQRect(box).translated(dx, dy);
        if (!(flags & TextNoClip)) {
            // Set after the turn, the clip turns with the text; it narrows the caller's clip
            // instead of replacing it, and restore takes it off again.
            painter_.save();
            painter_.setClipRect(r, Qt::IntersectClip);
            painter_.drawText(r, toQtFlags(flags), s);
            painter_.restore();
        } else {
            painter_.drawText(r, toQtFlags(flags), s);
        }
    });
}

void PainterCanvas::textOut(Point p, std::string_view text) {
    painter_.setPen(toQColor(textColor_));
    const QString s = toQt(text);
    // The point is the top of the text while Qt places the baseline: y 100 with ascent 12 draws at
    // 112. The ascent is added inside the turn, so it follows the text's own direction.
    const int ascent = QFontMetrics(qfont_, painter_.device()).ascent();
    turned(p, [&](int dx, int dy) { painter_.drawText(p.x + dx, p.y + dy + ascent, s); });
}

void PainterCanvas::setPen(const CanvasPen& pen) {
    QPen q(toQColor(pen.color));
    q.setWidth(pen.width);
    q.setStyle(toQtPenStyle(pen.style));
    painter_.setPen(q);
}

void PainterCanvas::setBrush(const CanvasBrush& brush) {
    painter_.setBrush(brush.hollow ? QBrush(Qt::NoBrush) : QBrush(toQColor(brush.color)));
}

void PainterCanvas::line(Point from, Point to) {
    painter_.drawLine(from.x, from.y, to.x, to.y);
}
void PainterCanvas::rectangle(const Rect& r) {
    painter_.drawRect(outlineRect(r));
}
void PainterCanvas::roundRectangle(const Rect& r, int cornerWidth, int cornerHeight) {
    // The corner sizes are whole widths and heights, Qt wants radii: 10 becomes 5.
    painter_.drawRoundedRect(outlineRect(r), cornerWidth / 2.0, cornerHeight / 2.0);
}
void PainterCanvas::ellipse(const Rect& r) {
    painter_.drawEllipse(outlineRect(r));
}

void PainterCanvas::fillRect(const Rect& r, ColorRef color) {
    painter_.fillRect(toQRect(r), toQColor(color));
}

void PainterCanvas::frameRect(const Rect& r, ColorRef color) {
    if (r.empty()) return;
    const QColor c = toQColor(color);
    // Four filled strips leave pen and brush untouched. Right and bottom lie just outside the box:
    // for 0, 0, 10, 6 the far strips are at x 9 and y 5.
    painter_.fillRect(QRect(r.left, r.top, r.width(), 1), c);
    painter_.fillRect(QRect(r.left, r.bottom - 1, r.width(), 1), c);
    painter_.fillRect(QRect(r.left, r.top, 1, r.height()), c);
    painter_.fillRect(QRect(r.right - 1, r.top, 1, r.height()), c);
}

void PainterCanvas::invertRect(const Rect& r) {
    const QPainter::CompositionMode old = painter_.compositionMode();
    // XOR with white flips the colour bits, so a second call on the same box brings the picture
    // back. The old mode must return or later drawing would be XORed too.
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_.fillRect(toQRect(r), Qt::white);
    painter_.setCompositionMode(old);
}

void PainterCanvas::pushButtonFrame(const Rect& r, bool pressed) {
    // Two edges on each side need four pixels each way; smaller boxes draw nothing, not even the
    // face.
    if (r.width() < 4 || r.height() < 4) return;
    const QPalette pal = QGuiApplication::palette();
    painter_.fillRect(toQRect(r), pal.color(QPalette::Button));
    // Two edges each side: outer light/dark-shadow, inner mid-light/shadow; swapped when pressed.
    const QColor outerLight = pressed ? pal.color(QPalette::Shadow) : pal.color(QPalette::Light);
    const QColor outerDark = pressed ? pal.color(QPalette::Light) : pal.color(QPalette::Shadow);
    const QColor innerLight = pressed ? pal.color(QPalette::Dark) : pal.color(QPalette::Midlight);
    const QColor innerDark = pressed ? pal.color(QPalette::Midlight) : pal.color(QPalette::Dark);
    auto edges = [&](const Rect& e, const QColor& light, const QColor& dark) {
        painter_.fillRect(QRect(e.left, e.top, e.width() - 1, 1), light);
        painter_.fillRect(QRect(e.left, e.top, 1, e.height() - 1), light);
        painter_.fillRect(QRect(e.left, e.bottom - 1, e.width(), 1), dark);
        painter_.fillRect(QRect(e.right - 1, e.top, 1, e.height()), dark);
    };
    edges(r, outerLight, outerDark);
    edges({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, innerLight, innerDark);
}

void PainterCanvas::picture(const Rect& target, const Image& image) {
    // Too few pixels would let QImage read past the buffer; the product is taken in size_t since
    // two large ints could overflow.
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return;
    // The QImage borrows the pixels without a copy, which holds as image outlives the call;
    // drawImage then scales them to target.
    const QImage q(reinterpret_cast<const uchar*>(image.argb.data()), image.width, image.height,
                   image.width * 4, QImage::Format_ARGB32);
    painter_.drawImage(toQRect(target), q);
}

void PainterCanvas::setClip(const Rect& r) {
    painter_.setClipRect(toQRect(r));
}
void PainterCanvas::clearClip() {
    painter_.setClipping(false);
}

}  // namespace gui
