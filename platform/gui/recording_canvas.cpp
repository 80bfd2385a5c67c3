/*
 * Records drawing calls as a list of operations instead of painting. Setters change the current
 * font, pen, brush and colours; a drawing call goes through add, which copies that state into a
 * new entry, and the caller then fills in what is particular to its kind. State must be set before
 * drawing, since later changes don't reach entries already recorded.
 */
#include "platform/gui/recording_canvas.h"

#include <algorithm>
#include <cstdio>

namespace gui {

namespace {

std::string rectText(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

}  // namespace

// Flags are written for "text" alone and colours for fills and frames, so a wrong font, pen or
// brush shows in ops() but not here. Filling 0,0,10,5 with 0xFF gives "fill 0,0,10,5 #0000FF".
std::string RecordingCanvas::Op::str() const {
    std::string s = kind + " " + rectText(rect);
    if (kind == "text" || kind == "textOut") {
        char flagText[16];
        std::snprintf(flagText, sizeof flagText, " 0x%X", flags);
        if (kind == "text") s += flagText;
        s += " '" + text + "'";
    } else if (kind == "picture") {
        s += " " + text;
    } else if (kind == "fill" || kind == "frame") {
        char colorText[16];
        std::snprintf(colorText, sizeof colorText, " #%06X", color);
        s += colorText;
    } else if (kind == "button" && pressed) {
        s += " pressed";
    }
    return s;
}

std::string RecordingCanvas::transcript() const {
    std::string out;
    for (const Op& op : ops_) {
        if (!out.empty()) out += '\n';
        out += op.str();
    }
    return out;
}

int RecordingCanvas::count(std::string_view kind) const {
    return static_cast<int>(
        std::count_if(ops_.begin(), ops_.end(), [&](const Op& op) { return op.kind == kind; }));
}

TextMetrics RecordingCanvas::metrics() {
    TextMetrics m;
    m.height = std::max(1, font_.pixelSize);
    // Size 12 gives 12 * 4 / 5 = 9 above the baseline and the remaining 3 below, so the two add up
    // to the height.
    m.ascent = m.height * 4 / 5;
    m.descent = m.height - m.ascent;
    m.averageWidth = std::max(1, font_.pixelSize / 2);
    return m;
}

int RecordingCanvas::textWidth(std::string_view text) {
    // Counts bytes, not the characters of a multi-byte encoding. Stretch 100 means half the size:
    // size 12 gives 6 a byte, and 9 at stretch 150.
    return static_cast<int>(text.size()) * std::max(1, font_.pixelSize * font_.stretch / 200);
}

// The returned reference is good until the next add, which may move the vector's storage.
RecordingCanvas::Op& RecordingCanvas::add(std::string kind, const Rect& r) {
    Op& op = ops_.emplace_back();
    op.kind = std::move(kind);
    op.rect = r;
    op.font = font_;
    op.pen = pen_;
    op.brush = brush_;
    op.color = textColor_;
    op.background = background_;
    op.opaque = opaque_;
    return op;
}

void RecordingCanvas::drawText(const Rect& box, std::string_view text, unsigned flags) {
    Op& op = add("text", box);
    op.text = text;
    op.flags = flags;
}

void RecordingCanvas::textOut(Point p, std::string_view text) {
    Op& op = add("textOut", {p.x, p.y, p.x + textWidth(text), p.y + metrics().height});
    op.text = text;
}

void RecordingCanvas::line(Point from, Point to) {
    // Endpoints keep their drawing order, so right may be less than left.
    add("line", {from.x, from.y, to.x, to.y});
}
void RecordingCanvas::rectangle(const Rect& r) {
    add("rect", r);
}
void RecordingCanvas::roundRectangle(const Rect& r, int cornerWidth, int cornerHeight) {
    add("round", r).text = std::to_string(cornerWidth) + "x" + std::to_string(cornerHeight);
}
void RecordingCanvas::ellipse(const Rect& r) {
    add("ellipse", r);
}
void RecordingCanvas::fillRect(const Rect& r, ColorRef color) {
    add("fill", r).color = color;
}
void RecordingCanvas::frameRect(const Rect& r, ColorRef color) {
    add("frame", r).color = color;
}
void RecordingCanvas::invertRect(const Rect& r) {
    add("invert", r);
}
void RecordingCanvas::pushButtonFrame(const Rect& r, bool pressed) {
    add("button", r).pressed = pressed;
}
void RecordingCanvas::picture(const Rect& target, const Image& image) {
    add("picture", target).text = std::to_string(image.width) + "x" + std::to_string(image.height);
}
void RecordingCanvas::setClip(const Rect& r) {
    // Recorded like a drawing; later operations are not cut to it.
    add("clip", r);
}
void RecordingCanvas::clearClip() {
    add("noclip", {});
}

}  // namespace gui
