// Draws the suite's 38 bitmaps (16-colour BMP) and 5 icons (ICO) into a folder, with the sizes
// and colour depths the image classes expect: mkpictures OUTDIR.
// The pictures are our own drawings; resources/ holds what this program wrote.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/widgets/program_options.h"
#include "platform/os/files.h"

namespace {

// The 16 colours of the bitmaps: the window system's standard ones, with the light 3-D grey
// (223, 223, 223) in place of dark yellow, so all three greys that load as 3-D colours exist.
const QRgb kPalette16[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(223, 223, 223),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Each of these greys is exactly an entry of kPalette16 (192 at index 7, 128 at 8, 223 at 3), so
// nearest() keeps them unchanged in a 16-colour picture. A new shade outside the palette would be
// shifted to another colour.
const QColor kFace(192, 192, 192), kShadow(128, 128, 128), kLight(223, 223, 223);

// The 16 base colours come first and keep their indexes. The cube of six levels per channel, 0 to
// 255 in steps of 51, adds 216 entries and brings the size to 232.
std::vector<QRgb> palette256() {
    std::vector<QRgb> p(kPalette16, kPalette16 + 16);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(qRgb(r * 51, g * 51, b * 51));
    // The last 24 places take a grey ramp: entry 232 is 8, entry 233 is 18, and entry 255 is 238.
    while (p.size() < 256) {
        const int v = static_cast<int>(p.size() - 232) * 10 + 8;
        p.push_back(qRgb(v, v, v));
    }
    return p;
}

// Index of the palette colour with the smallest squared RGB distance; alpha is ignored. The strict
// comparison lets the lower index win a tie. In the 16 colours, (128, 128, 0) is 16384 away from
// dark red, dark green and middle grey alike, and becomes dark red at index 1.
int nearest(QRgb c, const std::vector<QRgb>& palette) {
    int best = 0;
    // A negative distance means nothing has been compared yet, so the first entry is taken
    // whatever its distance.
    long bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const long dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                   db = qBlue(c) - qBlue(palette[i]);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Low byte first, as BMP and ICO files require whatever the machine's own byte order: 0x1234 is
// written as 34 12.
void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
// Four bytes, again from the lowest to the highest.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// BITMAPINFOHEADER, palette and bottom-up rows of `bits` bits per pixel; for an icon the height
// is doubled and the transparency mask follows.
std::string dib(const QImage& image, const std::vector<QRgb>& palette, int bits, bool icon) {
    const int w = image.width(), h = image.height();
    // Rows are padded to whole groups of four bytes. A row 16 pixels wide at 4 bits is 64 bits, or
    // 8 bytes; one 17 wide is 68 bits and takes 12.
    const int stride = ((w * bits + 31) / 32) * 4;
    // The mask has one bit per pixel and the same padding: 16 or 32 pixels take 4 bytes, 64 take
    // 8.
    const int maskStride = ((w + 31) / 32) * 4;
    std::string out;
    put32(out, 40);
    put32(out, static_cast<uint32_t>(w));
    put32(out, static_cast<uint32_t>(icon ? 2 * h : h));
    put16(out, 1);
    put16(out, static_cast<uint16_t>(bits));
    put32(out, 0);  // uncompressed
    // The size counts the mask rows too when they follow, and must agree with the bytes appended
    // below.
    put32(out, static_cast<uint32_t>(stride * h + (icon ? maskStride * h : 0)));
    // Horizontal and vertical resolution, in pixels per metre.
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<uint32_t>(palette.size()));
    put32(out, 0);
    // Palette entries are stored blue, green, red and a zero byte, the reverse of the order in
    // qRgb.
    for (QRgb c : palette) {
        out += static_cast<char>(qBlue(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qRed(c));
        out += '\0';
    }
    // The bottom row of the image is written first, because a positive height in the header means
    // bottom-up rows.
    for (int y = h - 1; y >= 0; --y) {
        // The row starts as zeros: the padding needs them, and the 4-bit case below builds its
        // bytes with |=.
        std::string row(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb px = image.pixel(x, y);
            // A transparent pixel gets index 0, black in both palettes. Where the mask keeps the
            // background, black adds nothing to it; another colour would tint the background.
            const int index = qAlpha(px) < 128 ? 0 : nearest(px, palette);
            // Two pixels share a byte at 4 bits, the left one in the high half: pixel 4 goes to
            // the high half of byte 2 and pixel 5 to its low half. At 8 bits each pixel has its
            // own byte.
            if (bits == 4)
                row[static_cast<size_t>(x / 2)] |=
                    static_cast<char>(x % 2 == 0 ? index << 4 : index);
            else
                row[static_cast<size_t>(x)] = static_cast<char>(index);
        }
        out += row;
    }
    if (icon) {
        // The mask rows run bottom-up like the colour rows. A set bit marks a transparent pixel,
        // with the leftmost pixel in the highest bit: pixel 10 is bit 0x20 of byte 1. The alpha
        // limit of 128 must stay equal to the one used for the colours, or the two would disagree
        // at the edges.
        for (int y = h - 1; y >= 0; --y) {
            std::string row(static_cast<size_t>(maskStride), '\0');
            for (int x = 0; x < w; ++x)
                if (qAlpha(image.pixel(x, y)) < 128)
                    row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            out += row;
        }
    }
    return out;
}

// On false, main reports the failure from errno, so no call that may change errno should come
// between this write and that report.
bool writeFile(const std::string& path, const std::string& bytes) {
    return os::replaceFileContents(path, bytes);
}

// Bitmaps are always written with the 16 colours at 4 bits. The 14-byte file header put together
// here goes before what dib() returns.
bool writeBmp(const std::string& path, const QImage& image) {
    const std::vector<QRgb> palette(kPalette16, kPalette16 + 16);
    const std::string info = dib(image, palette, 4, false);
    std::string out = "BM";
    // Size of the whole file. For a 16 by 16 picture dib() gives 40 + 64 + 128 = 232 bytes, so 246
    // is written.
    put32(out, static_cast<uint32_t>(14 + info.size()));
    put32(out, 0);
    // Offset of the pixels: file header, information header and 16 palette entries of 4 bytes, 118
    // in all. It must change if the palette's size does.
    put32(out, 14 + 40 + 16 * 4);
    return writeFile(path, out + info);
}

// An icon file of a single image: a 6-byte directory, one 16-byte entry, then the dib() bytes
// without the bitmap file header. A colour count of 16 selects 4 bits; other values select the
// 256-colour palette at 8 bits.
bool writeIco(const std::string& path, const QImage& image, int colours) {
    const std::vector<QRgb> palette =
        colours == 16 ? std::vector<QRgb>(kPalette16, kPalette16 + 16) : palette256();
    const std::string info = dib(image, palette, colours == 16 ? 4 : 8, true);
    std::string out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    // Width and height have one byte each, where 0 stands for 256.
    out += static_cast<char>(image.width() >= 256 ? 0 : image.width());
    out += static_cast<char>(image.height() >= 256 ? 0 : image.height());
    // The count also has a single byte, which cannot hold 256; 0 is written for the larger
    // palette.
    out += static_cast<char>(colours == 16 ? 16 : 0);
    out += '\0';
    put16(out, 1);
    put16(out, static_cast<uint16_t>(colours == 16 ? 4 : 8));
    put32(out, static_cast<uint32_t>(info.size()));
    // The image starts right after the directory and its one entry, at byte 22.
    put32(out, 6 + 16);
    return writeFile(path, out + info);
}

// ------------------------------------------------------------------ drawings

using Draw = std::function<void(QPainter&, int w, int h)>;

// The coordinates are fixed for a 16 by 16 square. The optional bar lies beyond the tip, at rows
// 13 and 14 for down and 1 and 2 for up, and sets the arrow to the end of a list apart from the
// one-step arrow.
void arrow(QPainter& p, bool down, bool bar) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPolygon head = down ? QPolygon({{3, 7}, {12, 7}, {7, 12}, {8, 12}})
                         : QPolygon({{3, 8}, {12, 8}, {8, 3}, {7, 3}});
    p.drawPolygon(head);
    // The shaft covers columns 6 to 9, so its middle falls between 7 and 8; that is why the head
    // has two tip points.
    p.fillRect(down ? QRect(6, 2, 4, 5) : QRect(6, 9, 4, 5), Qt::black);
    if (bar) p.fillRect(down ? QRect(2, 13, 12, 2) : QRect(2, 1, 12, 2), Qt::black);
}

// Centres the text in r. The size is in pixels, so the result does not depend on the screen's
// resolution.
void text(QPainter& p, QRect r, const QString& text, QColor colour, int size, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(size);
    f.setBold(bold);
    // Smoothed edges would blend the letter with its background, and nearest() would turn those
    // blends into stray palette colours.
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// Bold text centred on the whole picture, so the caller passes the picture's size and not that of
// a shape in it.
void letter(QPainter& p, int w, int h, const QString& s, QColor colour, int size) {
    text(p, QRect(0, 0, w, h), s, colour, size, true);
}

// Each bar reaches arm pixels to either side of c, the far end excluded: at the default centre an
// arm of 6 covers 2 to 13. A thickness of 3 covers 7 to 9, and one of 4 covers 6 to 9.
void plus(QPainter& p, QColor colour, int arm, int thick, QPoint c = {8, 8}) {
    p.fillRect(QRect(c.x() - arm, c.y() - thick / 2, 2 * arm, thick), colour);
    p.fillRect(QRect(c.x() - thick / 2, c.y() - arm, thick, 2 * arm), colour);
}

// With a one-pixel pen drawRect reaches one pixel beyond the rectangle's width and height:
// QRect(1, 1, 8, 10) paints columns 1 to 9 and rows 1 to 11. Callers choose their sizes with that
// in mind.
void page(QPainter& p, QRect r) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(r);
}

// The parts are fractions of r because the printer is drawn at several sizes. In QRect(1, 2, 14,
// 12) the paper starts at row 2, the body at row 6 and the tray at row 10, each a third of the
// height further down.
void printer(QPainter& p, QRect r) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(r.x() + r.width() / 4, r.y(), r.width() / 2, r.height() / 3);  // paper
    p.setBrush(kShadow);
    p.drawRect(r.x(), r.y() + r.height() / 3, r.width() - 1, r.height() / 3);  // body
    p.setBrush(kLight);
    p.drawRect(r.x() + 1, r.y() + 2 * r.height() / 3, r.width() - 3, r.height() / 3 - 1);
    // The green lamp is placed from the right edge: in the same rectangle it is the 2 by 2 block
    // at column 11, row 8.
    p.fillRect(QRect(r.right() - 3, r.y() + r.height() / 3 + 2, 2, 2), QColor(0, 255, 0));
}

// Two heads one behind the other, the second starting at the first one's tip: to the right they
// run from 3 to 8 and from 8 to 13, to the left from 12 to 7 and from 7 to 2. The bar at the outer
// edge marks the first or last record.
void doubleArrow(QPainter& p, bool right, bool bar) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int k = 0; k < 2; ++k) {
        const int x = right ? 3 + 5 * k : 12 - 5 * k;
        const int tip = right ? x + 5 : x - 5;
        p.drawPolygon(QPolygon({{x, 3}, {tip, 8}, {x, 13}}));
    }
    if (bar) p.fillRect(right ? QRect(13, 3, 2, 11) : QRect(1, 3, 2, 11), Qt::black);
}

// Everything follows from w and h, as the same drawing serves 16 and 32 pixel pictures. The margin
// m is 2 in the small one and 4 in the large one.
void calculator(QPainter& p, int w, int h) {
    const int m = w / 8;
    p.setPen(Qt::black);
    p.setBrush(kShadow);
    p.drawRect(m, 0, w - 2 * m - 1, h - 1);
    p.fillRect(QRect(2 * m, h / 8, w - 4 * m, h / 5), QColor(0, 128, 128));
    // Integer division makes the keys 2 by 2 at 16 pixels and 5 by 4 at 32. One pixel of each is
    // left unpainted as a gap, so the visible keys are 1 by 1 and 4 by 3.
    const int keyW = (w - 4 * m) / 3, keyH = h / 7;
    // The rows of keys start below the display, at 6, 9 and 12 in the small picture. The last key
    // of the last row is red, the others white.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.fillRect(QRect(2 * m + c * keyW, h / 8 + h / 5 + h / 16 + r * (keyH + 1), keyW - 1,
                             keyH - 1),
                       c == 2 && r == 2 ? QColor(255, 0, 0) : Qt::white);
}

// ------------------------------------------------------------------ toolbar strips

void blankPage(QPainter& p) {
    // The outline cuts the upper right corner from (10, 1) to (13, 4), and the two lines close
    // that cut into a folded corner.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

void formPage(QPainter& p) {
    blankPage(p);
    for (int y = 6; y <= 12; y += 2)
        p.fillRect(QRect(5, y, 6, 1), QColor(0, 0, 128));
}

void tick(QPainter& p) {
    p.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygon({{3, 8}, {6, 12}, {13, 3}}));
}

// The strokes have the same points, colour and width as those of BMPCancelar; change both to keep
// the two crosses alike.
void cross(QPainter& p) {
    p.setPen(QPen(QColor(255, 0, 0), 3));
    p.drawLine(3, 3, 12, 12);
    p.drawLine(12, 3, 3, 12);
}

void bin(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(kShadow);
    p.drawRect(4, 4, 8, 10);
    p.fillRect(QRect(3, 2, 10, 2), Qt::black);
    p.fillRect(QRect(6, 1, 4, 1), Qt::black);
    for (int x = 6; x <= 10; x += 2)
        p.fillRect(QRect(x, 6, 1, 7), Qt::black);
}

// The white is inset by two pixels on the left and one on the other sides. With r starting at
// column 7 the outline is there, and column 8 stays navy as the spine.
void notebook(QPainter& p, QRect r) {
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(r);
    p.fillRect(r.adjusted(2, 1, -1, -1), Qt::white);
}

// The arrow is painted after the notebook because its head runs over the left part of it, up to
// column 11.
void enterNotebook(QPainter& p) {
    notebook(p, QRect(7, 1, 8, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    p.drawPolygon(QPolygon({{0, 6}, {6, 6}, {6, 3}, {11, 8}, {6, 13}, {6, 10}, {0, 10}}));
}

void clipboard(QPainter& p, bool bookmark) {
    p.setPen(Qt::black);
    p.setBrush(QColor(128, 0, 0));
    p.drawRect(2, 2, 11, 13);
    p.fillRect(QRect(4, 4, 8, 10), Qt::white);
    p.fillRect(QRect(5, 1, 5, 3), kShadow);
    if (bookmark) p.fillRect(QRect(9, 4, 2, 6), QColor(255, 0, 0));
}

void gear(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow.darker(150));
    // One tooth is drawn above the centre and turned about (8, 8) in steps of 45 degrees. Save and
    // restore undo each turn, so the angles do not add up and the square's own position in a strip
    // is kept.
    for (int k = 0; k < 8; ++k) {
        p.save();
        p.translate(8, 8);
        p.rotate(45 * k);
        p.drawRect(-1, -8, 3, 4);
        p.restore();
    }
    p.drawEllipse(QPoint(8, 8), 5, 5);
    // The hub is painted in the button face colour, which is also the fill behind bitmaps, so it
    // looks like a hole. On an icon's transparent ground it would show as a grey disc.
    p.setBrush(kFace);
    p.drawEllipse(QPoint(8, 8), 2, 2);
}

void treeNodes(QPainter& p, QColor accent, bool rule) {
    p.setPen(Qt::black);
    // The connecting lines go first, so that the boxes cover their ends.
    p.drawLine(4, 4, 4, 12);
    p.drawLine(4, 8, 9, 8);
    p.drawLine(4, 12, 9, 12);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(2, 1, 4, 3);
    p.drawRect(9, 6, 4, 3);
    p.drawRect(9, 11, 4, 3);
    // The accent is either a rule along the bottom row or a small triangle in the upper right
    // corner; this is all that differs between the two squares that use the tree.
    if (rule) {
        p.fillRect(QRect(1, 15, 14, 1), accent);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawPolygon(QPolygon({{11, 1}, {15, 1}, {13, 5}}));
    }
}

void screenPage(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(1, 1, 14, 10);
    p.fillRect(QRect(5, 2, 6, 8), Qt::white);
    p.fillRect(QRect(5, 12, 6, 2), kShadow);
    p.fillRect(QRect(3, 14, 10, 1), Qt::black);
}

// The order matters: the second page hides the lower right part of the first.
void twoPages(QPainter& p) {
    page(p, QRect(1, 1, 8, 10));
    page(p, QRect(6, 5, 8, 10));
}

void scissors(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(4, 1, 10, 10);
    p.drawLine(11, 1, 5, 10);
    // Without a brush the handles stay open rings instead of filled discs.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(128, 0, 0), 2));
    p.drawEllipse(QPoint(4, 12), 2, 2);
    p.drawEllipse(QPoint(11, 12), 2, 2);
}

void disk(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(1, 1, 13, 13);
    p.fillRect(QRect(4, 2, 7, 5), Qt::white);
    p.fillRect(QRect(4, 9, 7, 5), kShadow);
    p.setPen(QPen(QColor(255, 0, 0), 2));
    p.drawLine(12, 15, 15, 12);
}

void curvedBack(QPainter& p) {
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, and a negative span runs clockwise. This one
    // starts at the top, goes down the right side and ends 20 degrees past the bottom; the head
    // drawn next points left from the starting end.
    p.drawArc(QRect(3, 3, 10, 10), 90 * 16, -200 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawPolygon(QPolygon({{1, 3}, {7, 0}, {7, 7}}));
}

void questionPrinter(QPainter& p) {
    // The printer is kept to the lower left so that the question mark, drawn over it from column
    // 9, stays readable.
    printer(p, QRect(0, 4, 12, 11));
    text(p, QRect(9, 0, 7, 10), "?", QColor(0, 0, 255), 10, true);
}

void magnifier(QPainter& p) {
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(0, 255, 255));
    p.drawEllipse(QRect(2, 2, 8, 8));
    p.setPen(QPen(kShadow, 3));
    p.drawLine(10, 10, 14, 14);
}

// A page in a letter tray, with an arrow telling whether it comes in or goes out.
void trayedPage(QPainter& p, bool incoming) {
    page(p, QRect(2, 1, 8, 10));
    for (int y = 3; y <= 7; y += 2)
        p.fillRect(QRect(4, y, 5, 1), QColor(0, 0, 128));
    // The tray is painted over the foot of the page, which ends at row 11 while the tray begins at
    // row 9, so the page seems to stand in it. The arrow then points down in green for incoming,
    // up in blue for outgoing.
    p.setPen(Qt::black);
    p.setBrush(kShadow);
    p.drawPolygon(QPolygon({{0, 9}, {3, 9}, {4, 11}, {8, 11}, {9, 9}, {12, 9}, {12, 15}, {0, 15}}));
    p.setPen(Qt::NoPen);
    p.setBrush(incoming ? QColor(0, 128, 0) : QColor(0, 0, 255));
    p.drawPolygon(
        incoming ? QPolygon({{12, 1}, {14, 1}, {14, 6}, {16, 6}, {13, 10}, {10, 6}, {12, 6}})
                 : QPolygon({{12, 10}, {14, 10}, {14, 5}, {16, 5}, {13, 1}, {10, 5}, {12, 5}}));
}

// Fixes the direction so that the drawing takes just a painter, the form a strip's table needs.
// BMPRecibidas uses it as well, so both show the same picture.
void receivedInvoice(QPainter& p) {
    trayedPage(p, true);
}
void issuedInvoice(QPainter& p) {
    trayedPage(p, false);
}

void extraPage(QPainter& p) {
    page(p, QRect(2, 1, 9, 13));
    plus(p, QColor(0, 0, 255), 4, 2, {11, 10});
}

// Head and shoulders: a customer.
void person(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 0, 255));
    // Half a circle, from 0 to 180 degrees, closed by a straight line. Its box runs down past the
    // square, but the chord closes at the box's middle, near row 15.
    p.drawChord(QRect(2, 9, 12, 12), 0, 180 * 16);
    p.setBrush(QColor(255, 255, 0));
    p.drawEllipse(QRect(5, 2, 6, 6));
}

// The supplier's delivery van.
void truck(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 0, 0));
    p.drawRect(0, 4, 9, 7);
    p.setBrush(QColor(0, 0, 128));
    p.drawPolygon(QPolygon({{10, 6}, {13, 6}, {15, 9}, {15, 11}, {10, 11}}));
    p.fillRect(QRect(11, 7, 2, 2), QColor(0, 255, 255));
    // The wheels come last because they overlap the lower edge of the body and the cab.
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(2, 10, 4, 4));
    p.drawEllipse(QRect(10, 10, 4, 4));
}

// An open door with an arrow going out of it: leave the program.
void exitDoor(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawRect(1, 1, 7, 14);
    p.setBrush(QColor(128, 0, 0));
    p.drawPolygon(QPolygon({{1, 1}, {5, 3}, {5, 15}, {1, 15}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    p.drawPolygon(QPolygon({{6, 6}, {11, 6}, {11, 3}, {15, 8}, {11, 13}, {11, 10}, {6, 10}}));
}

// An office building.
void building(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(kLight);
    p.drawRect(3, 1, 10, 14);
    // The limits give rows 3, 6 and 9 and columns 5 and 8, as 11 is already past the end: six
    // windows.
    for (int y = 3; y <= 9; y += 3)
        for (int x = 5; x <= 10; x += 3)
            p.fillRect(QRect(x, y, 2, 2), QColor(0, 0, 128));
    p.fillRect(QRect(7, 12, 3, 3), QColor(128, 0, 0));
}

// A banknote with a coin on it.
void money(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 128, 0));
    p.drawRect(0, 2, 13, 8);
    p.setBrush(QColor(0, 255, 0));
    p.drawEllipse(QRect(4, 4, 4, 4));
    p.setBrush(QColor(255, 255, 0));
    // The coin is drawn after the note and hides its lower right corner.
    p.drawEllipse(QRect(7, 7, 8, 8));
    p.setPen(QColor(128, 128, 128));
    p.drawLine(11, 9, 11, 12);
}

// A drop-down menu of four lines.
void menuList(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 12, 14);
    p.fillRect(QRect(3, 2, 11, 3), QColor(0, 0, 128));
    for (int y = 7; y <= 13; y += 2) {
        p.fillRect(QRect(4, y, 1, 1), QColor(255, 0, 0));
        p.fillRect(QRect(6, y, 6, 1), Qt::black);
    }
}

// A page summed up: the sum sign over a total rule.
void totalsPage(QPainter& p) {
    page(p, QRect(2, 1, 12, 14));
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawPolyline(QPolygon({{11, 4}, {5, 4}, {8, 8}, {5, 11}, {11, 11}}));
    p.fillRect(QRect(4, 13, 8, 1), QColor(255, 0, 0));
}

// A page leaving for another program.
void exportPage(QPainter& p) {
    page(p, QRect(1, 1, 9, 13));
    for (int y = 4; y <= 10; y += 2)
        p.fillRect(QRect(3, y, 5, 1), kShadow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 255));
    p.drawPolygon(QPolygon({{6, 7}, {11, 7}, {11, 4}, {15, 9}, {11, 14}, {11, 11}, {6, 11}}));
}

// A page laid out in columns under a header: a saved layout.
void layoutPage(QPainter& p) {
    page(p, QRect(1, 1, 14, 14));
    p.fillRect(QRect(2, 2, 13, 3), QColor(0, 128, 128));
    for (int x = 5; x <= 11; x += 3)
        p.fillRect(QRect(x, 5, 1, 10), kShadow);
    // The pale row lines are drawn after the columns and so cut through them.
    for (int y = 7; y <= 13; y += 2)
        p.fillRect(QRect(2, y, 13, 1), kLight);
}

// A page with ruled lines and what it carries drawn small over its lower right corner.
void pageWith(QPainter& p, const std::function<void(QPainter&)>& sign) {
    page(p, QRect(1, 1, 10, 14));
    for (int y = 3; y <= 9; y += 2)
        p.fillRect(QRect(3, y, 6, 1), QColor(0, 0, 128));
    // The sign is drawn in the coordinates of a full 16 by 16 square. Translating before scaling
    // keeps the offset at 6 and 7: point (10, 10) of the sign lands at (12, 13). With the calls
    // exchanged the offset would shrink too, to 3.6 and 4.2. Restore gives the caller its own
    // scale back.
    p.save();
    p.translate(6, 7);
    p.scale(0.6, 0.6);
    sign(p);
    p.restore();
}

// An order: a page with the shopping cart it fills.
void orderPage(QPainter& p) {
    // The cart uses full-square coordinates; pageWith shrinks it to six tenths and moves it to the
    // corner.
    pageWith(p, [](QPainter& c) {
        c.setPen(QPen(Qt::black, 2));
        c.drawPolyline(QPolygon({{0, 2}, {3, 2}, {5, 10}, {13, 10}}));
        c.setPen(Qt::black);
        c.setBrush(QColor(255, 0, 0));
        c.drawPolygon(QPolygon({{4, 3}, {15, 3}, {13, 8}, {5, 8}}));
        c.setBrush(Qt::black);
        c.drawEllipse(QRect(4, 11, 3, 3));
        c.drawEllipse(QRect(11, 11, 3, 3));
    });
}

// A quote: a page priced with a coin, nothing delivered yet.
void quotePage(QPainter& p) {
    pageWith(p, [](QPainter& c) {
        c.setPen(Qt::black);
        c.setBrush(QColor(255, 255, 0));
        c.drawEllipse(QRect(1, 1, 14, 14));
        c.setPen(QPen(QColor(128, 128, 0), 2));
        c.drawLine(5, 8, 11, 8);
        c.drawLine(8, 4, 8, 12);
    });
}

// An issued delivery note: a page leaving on the delivery van.
void deliveryPage(QPainter& p) {
    // truck already has the form pageWith expects, so the van here follows a change made to the
    // truck square.
    pageWith(p, truck);
}

// A square no window of this system draws yet: its number, small, on the button face.
void numbered(QPainter& p, int n) {
    p.setPen(kShadow);
    p.setBrush(Qt::NoBrush);
    // A side of 15 with a one-pixel pen paints columns and rows 0 to 15, the whole square and no
    // more.
    p.drawRect(0, 0, 15, 15);
    // Three digits do not fit at 8 pixels, so numbers from 100 on use 6.
    text(p, QRect(0, 0, 16, 16), QString::number(n), Qt::black, n >= 100 ? 6 : 8, false);
}

using Subject = std::function<void(QPainter&)>;

// A strip of `count` squares: the subjects at their numbers, numbered squares elsewhere.
Draw strip(int count, std::vector<std::pair<int, Subject>> subjects) {
    // The count and the table are captured by value, since the returned function runs after
    // strip() has ended. It ignores the picture's size, so the Picture row must give a width of 16
    // times the count.
    return [count, subjects](QPainter& p, int, int) {
        for (int n = 1; n <= count; ++n) {
            // Save and restore give each square the same starting pen, brush and position,
            // whatever the subject before it changed.
            p.save();
            // Squares count from 1: number 5 starts at column 64.
            p.translate(16 * (n - 1), 0);
            // Set after the translation, so it is the square's own area. Some subjects reach
            // column 16, and without the clip they would paint into the next square.
            p.setClipRect(0, 0, 16, 16);
            // The first entry with this number is the one drawn; entries outside 1 to count are
            // not reached.
            auto it = std::find_if(subjects.begin(), subjects.end(),
                                   [n](const auto& s) { return s.first == n; });
            if (it != subjects.end())
                it->second(p);
            else
                numbered(p, n);
            p.restore();
        }
    };
}

// The first value of each pair is the square's place in the strip, so changing it moves the
// drawing to another button. Numbers not listed get a numbered square. The 125 squares need the
// width of 2000 given to BMPTOOLBAR. The green accent (0, 192, 0) at 107 is not a palette colour:
// it is 3969 from bright green and 4096 from dark green, so it is stored as bright green.
Draw standardStrip() {
    return strip(125, {
                          {2, [](QPainter& p) { doubleArrow(p, false, true); }},
                          {5, [](QPainter& p) { doubleArrow(p, true, true); }},
                          {6, blankPage},
                          {7, formPage},
                          {8, bin},
                          {9, tick},
                          {10, cross},
                          {11, magnifier},
                          {12, [](QPainter& p) { printer(p, QRect(1, 2, 14, 12)); }},
                          {17, exitDoor},
                          {31, building},
                          {34, receivedInvoice},
                          {40, orderPage},
                          {41, totalsPage},
                          {46, menuList},
                          {52, enterNotebook},
                          {58, [](QPainter& p) { clipboard(p, true); }},
                          {59, issuedInvoice},
                          {60, extraPage},
                          {61, quotePage},
                          {62, deliveryPage},
                          {63, money},
                          {64, truck},
                          {65, person},
                          {75, gear},
                          {107, [](QPainter& p) { treeNodes(p, QColor(0, 192, 0), false); }},
                          {118, layoutPage},
                          {125, exportPage},
                      });
}

// All 21 places have a drawing, so no numbered square appears. The strip needs the width of 336
// given to ITOOLBAR; adding a place means raising the count and that width together.
Draw smallStrip() {
    return strip(21,
                 {
                     {1, enterNotebook},
                     {2, [](QPainter& p) { doubleArrow(p, false, true); }},
                     {3, [](QPainter& p) { doubleArrow(p, false, false); }},
                     {4, [](QPainter& p) { doubleArrow(p, true, false); }},
                     {5, [](QPainter& p) { doubleArrow(p, true, true); }},
                     {6, screenPage},
                     {7, [](QPainter& p) { printer(p, QRect(1, 2, 14, 12)); }},
                     {8, questionPrinter},
                     {9, [](QPainter& p) { arrow(p, false, false); }},
                     {10, curvedBack},
                     {11, [](QPainter& p) { plus(p, QColor(0, 0, 255), 6, 3); }},
                     {12, [](QPainter& p) { p.fillRect(QRect(2, 7, 12, 3), QColor(255, 0, 0)); }},
                     {13, twoPages},
                     {14, scissors},
                     {15, [](QPainter& p) { clipboard(p, false); }},
                     {16, gear},
                     {17, tick},
                     {18, cross},
                     {19, blankPage},
                     {20, disk},
                     {21, [](QPainter& p) { treeNodes(p, QColor(255, 255, 0), true); }},
                 });
}

// One picture to write. The size is handed to draw, which lets one function serve pictures of
// different sizes.
struct Picture {
    const char* name;
    int w, h;
    // Called once, with a painter on an image already filled with its background.
    Draw draw;
    // As the last member with a default it can be left out of the bitmap rows. The value also goes
    // to writeIco(), where 16 selects the small palette.
    int iconColours = 0;  // 0: a bitmap
};

// Each name becomes a file name, so two rows of the same name and kind would write one file. The
// drawings capture the local colours by value, because the list is used after this function
// returns.
std::vector<Picture> pictures() {
    const QColor blue(0, 0, 255), red(255, 0, 0), navy(0, 0, 128);
    return {
        {"BMPAbajo", 16, 16, [](QPainter& p, int, int) { arrow(p, true, false); }},
        {"BMPAbajoFinal", 16, 16, [](QPainter& p, int, int) { arrow(p, true, true); }},
        {"BMPArriba", 16, 16, [](QPainter& p, int, int) { arrow(p, false, false); }},
        {"BMPArribaInicio", 16, 16, [](QPainter& p, int, int) { arrow(p, false, true); }},
        {"BMPBuscar", 16, 16, [](QPainter& p, int, int) { magnifier(p); }},
        {"BMPCadena", 16, 16,
         [](QPainter& p, int, int) {
             p.setPen(QPen(kShadow, 2));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRect(1, 5, 8, 6));
             // The black link is drawn second and lies over the grey one where they meet, around
             // columns 7 to 9.
             p.setPen(QPen(Qt::black, 2));
             p.drawEllipse(QRect(7, 5, 8, 6));
         }},
        {"BMPCalculadora", 16, 16, calculator},
        {"BMPCambiar", 16, 16,
         [](QPainter& p, int w, int h) { letter(p, w, h, "C", Qt::black, 15); }},
        {"BMPCancelar", 16, 16,
         [red](QPainter& p, int, int) {
             p.setPen(QPen(red, 3));
             p.drawLine(3, 3, 12, 12);
             p.drawLine(12, 3, 3, 12);
         }},
        {"BMPClientes", 16, 16,
         [blue](QPainter& p, int w, int h) { letter(p, w, h, "C", blue, 14); }},
        {"BMPd", 16, 16, [](QPainter& p, int w, int h) { letter(p, w, h, "D", Qt::black, 14); }},
        {"BMPEmitidas", 16, 16, [](QPainter& p, int, int) { issuedInvoice(p); }},
        {"BMPEscribe", 16, 16,
         [](QPainter& p, int, int) {
             p.setPen(QPen(QColor(128, 0, 0), 3));
             p.drawLine(4, 12, 12, 3);
             // The thin line carries on from the lower end of the thick stroke, at (4, 12), and so
             // forms the point of the pen.
             p.setPen(QPen(Qt::black, 1));
             p.drawLine(2, 14, 4, 12);
             p.drawLine(1, 15, 9, 15);
         }},
        {"BMPEuro", 32, 32,
         [blue](QPainter& p, int w, int h) { letter(p, w, h, QString(QChar(0x20AC)), blue, 28); }},
        {"BMPExtras", 16, 16, [](QPainter& p, int, int) { extraPage(p); }},
        {"BMPGiro", 16, 16,
         [blue](QPainter& p, int, int) {
             p.setPen(QPen(Qt::black, 2));
             p.drawLine(8, 1, 8, 15);
             p.setPen(QPen(blue, 2));
             p.setBrush(Qt::NoBrush);
             // Starting at 30 degrees and turning 300 anticlockwise leaves a gap of 60 degrees on
             // the right, where the arrow head goes.
             p.drawArc(QRect(2, 5, 12, 6), 30 * 16, 300 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             p.drawPolygon(QPolygon({{12, 4}, {15, 7}, {11, 8}}));
         }},
        {"BMPImpresora", 16, 16, [](QPainter& p, int, int) { printer(p, QRect(1, 2, 14, 12)); }},
        {"BMPInfo", 17, 16,
         [blue](QPainter& p, int w, int h) {
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             // The disc fills columns 1 to 15 of a picture 17 wide, so its centre is at 8.5, where
             // letter() also centres the text. Another width would put the letter off centre.
             p.drawEllipse(QRect(1, 0, 15, 15));
             letter(p, w, h, "i", Qt::white, 12);
         }},
        {"BMPInsertar", 16, 16,
         [blue](QPainter& p, int, int) {
             p.setPen(QPen(Qt::black, 1));
             p.drawLine(10, 2, 13, 2);
             p.drawLine(13, 2, 13, 13);
             p.drawLine(13, 13, 10, 13);
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             p.drawPolygon(QPolygon({{2, 3}, {10, 8}, {2, 12}}));
         }},
        {"BMPInterrogante", 16, 16,
         [navy](QPainter& p, int w, int h) { letter(p, w, h, "?", navy, 15); }},
        {"BMPMas", 16, 16, [blue](QPainter& p, int, int) { plus(p, blue, 7, 4); }},
        {"BMPMASPQ", 16, 16,
         [blue](QPainter& p, int, int) {
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             p.drawPolygon(QPolygon({{5, 4}, {11, 8}, {5, 12}}));
         }},
        {"BMPMenos", 16, 16, [red](QPainter& p, int, int) { p.fillRect(QRect(2, 6, 12, 4), red); }},
        {"BMPNuevo", 16, 16, [blue](QPainter& p, int, int) { plus(p, blue, 5, 2); }},
        {"BMPOriApaisado", 32, 32,
         [](QPainter& p, int w, int h) {
             // The same sheet as in BMPOriNormal with its width and height exchanged. Both lie
             // about the middle of the 32 by 32 picture, so the letter centred on the picture
             // falls in the middle of the sheet.
             page(p, QRect(2, 7, 27, 18));
             letter(p, w, h, "A", Qt::black, 14);
         }},
        {"BMPOriNormal", 32, 32,
         [](QPainter& p, int w, int h) {
             page(p, QRect(7, 2, 18, 27));
             letter(p, w, h, "A", Qt::black, 14);
         }},
        {"BMPPantalla", 16, 16,
         [navy](QPainter& p, int, int) {
             p.setPen(Qt::black);
             p.setBrush(navy);
             p.drawRect(1, 1, 13, 10);
             p.fillRect(QRect(5, 3, 6, 7), Qt::white);
             p.fillRect(QRect(6, 5, 4, 1), Qt::black);
             p.fillRect(QRect(6, 7, 4, 1), Qt::black);
             p.fillRect(QRect(5, 12, 6, 2), kShadow);
         }},
        {"BMPPeligro", 16, 16,
         [red](QPainter& p, int, int) {
             p.setPen(Qt::NoPen);
             p.setBrush(red);
             p.drawEllipse(QRect(2, 2, 12, 12));
         }},
        {"BMPProveedores", 16, 16,
         [red](QPainter& p, int w, int h) { letter(p, w, h, "P", red, 14); }},
        {"BMPRecibidas", 16, 16, [](QPainter& p, int, int) { receivedInvoice(p); }},
        {"BMPRegAnterior", 16, 16, [](QPainter& p, int, int) { doubleArrow(p, false, false); }},
        {"BMPRegPrimero", 16, 16, [](QPainter& p, int, int) { doubleArrow(p, false, true); }},
        {"BMPRegSiguiente", 16, 16, [](QPainter& p, int, int) { doubleArrow(p, true, false); }},
        {"BMPRegUltimo", 16, 16, [](QPainter& p, int, int) { doubleArrow(p, true, true); }},
        {"BMPToolImprimir", 47, 34,
         [](QPainter& p, int w, int) {
             printer(p, QRect(14, 2, 18, 16));
             // The caption has its own band below the printer, rows 20 to 32 of 34, and is centred
             // on the full width.
             text(p, QRect(0, 20, w, 13), "Imprimir", Qt::black, 10, false);
         }},
        {"BMPToolTerminar", 46, 31,
         [](QPainter& p, int w, int) {
             p.setPen(Qt::black);
             p.setBrush(QColor(128, 0, 0));
             p.drawRect(20, 2, 10, 14);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0, 128, 0));
             // The arrow comes after the door because its head ends at column 23, over the door's
             // left side at 20.
             p.drawPolygon(
                 QPolygon({{10, 7}, {18, 7}, {18, 4}, {23, 9}, {18, 14}, {18, 11}, {10, 11}}));
             text(p, QRect(0, 18, w, 12), "Terminar", Qt::black, 10, false);
         }},
        {"BMPTOOLBAR", 2000, 16, standardStrip()},
        {"ITOOLBAR", 336, 16, smallStrip()},
        {"BMPUnoMas", 16, 16,
         [](QPainter& p, int w, int h) { letter(p, w, h, "+1", Qt::black, 10); }},
        {"BMPUnoMenos", 16, 16,
         [](QPainter& p, int w, int h) { letter(p, w, h, "-1", Qt::black, 10); }},
        {"ICOCALC", 32, 32, calculator, 256},
        {"ICOCALCPEQUE", 16, 16, calculator, 16},
        {"ICOIMPRE", 16, 16, [](QPainter& p, int, int) { printer(p, QRect(0, 1, 16, 14)); }, 16},
        {"ICOLibreta", 32, 32,
         [navy](QPainter& p, int, int) {
             p.setPen(Qt::black);
             p.setBrush(navy);
             p.drawRect(5, 2, 22, 28);
             p.fillRect(QRect(9, 4, 16, 24), Qt::white);
             for (int y = 8; y < 26; y += 4)
                 p.fillRect(QRect(11, y, 12, 1), kShadow);
             // Six rings, at rows 5 to 25 in steps of 4. They start at column 3, two to the left
             // of the cover, and are drawn last to lie over its edge.
             for (int y = 5; y < 29; y += 4)
                 p.fillRect(QRect(3, y, 5, 2), Qt::black);
         },
         16},
        {"IJDD", 32, 32,
         [](QPainter& p, int, int) {
             p.setPen(Qt::black);
             p.setBrush(Qt::white);
             p.drawRect(2, 3, 27, 25);
             p.fillRect(QRect(3, 4, 26, 5), QColor(0, 0, 128));
             for (int y = 11; y < 27; y += 4) {
                 p.fillRect(QRect(4, y, 23, 1), kShadow);
                 p.fillRect(QRect(12, 10, 1, 17), kShadow);
             }
             // The highlighted row is painted last, covering the grid line at row 15 and the part
             // of the column line that crosses it.
             p.fillRect(QRect(4, 15, 23, 3), QColor(255, 255, 0));
         },
         256},
        {"QUBV", 64, 64,
         [](QPainter& p, int w, int h) {
             p.setPen(Qt::NoPen);
             // This blue is an exact entry of the 256-colour palette: levels 0, 2 and 4 of the
             // cube give index 16 + 2 * 6 + 4 = 32, so it is stored without any shift.
             p.setBrush(QColor(0, 102, 204));
             // The corners outside the rounding keep the transparent fill and end up as set bits
             // in the mask.
             p.drawRoundedRect(QRect(2, 2, 60, 60), 12, 12);
             letter(p, w, h, "Q", Qt::white, 44);
         },
         256},
    };
}

const os::ProgramInfo kProgram{
    "mkpictures",
    "mkpictures CARPETA",
    "Dibuja en CARPETA, que ha de existir, los 38 mapas de bits (BMP de 16 colores) y los 5\n"
    "iconos (ICO) de la suite con los tamaños y colores que esperan las ventanas.",
    {}};

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    if (line.arguments.positional.size() != 1) return os::usageError(kProgram);
    const std::string dir = line.arguments.positional[0];
    std::error_code ec;
    // With an error code the check does not throw; a path that cannot be examined counts as a
    // missing folder.
    if (!std::filesystem::is_directory(dir, ec))
        return os::failure(kProgram, "no existe la carpeta " + dir);
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first. The offscreen one lets the tool run without a display, and a value already set in the
    // environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text needs the font support that comes with the application object, which must live
    // until the last picture is painted.
    QGuiApplication app(argc, argv);
    for (const Picture& pic : pictures()) {
        // The format has an alpha channel, from which dib() makes the icon mask. A new QImage
        // holds undefined pixels, so the fill is needed before drawing.
        QImage image(pic.w, pic.h, QImage::Format_ARGB32);
        // Bitmaps stand on the button face, icons on transparency.
        image.fill(pic.iconColours ? QColor(0, 0, 0, 0) : kFace);
        QPainter painter(&image);
        pic.draw(painter, pic.w, pic.h);
        // The painter has to let go of the image before its pixels are read for writing.
        painter.end();
        const std::string file = dir + "/" + pic.name + (pic.iconColours ? ".ico" : ".bmp");
        const bool ok =
            pic.iconColours ? writeIco(file, image, pic.iconColours) : writeBmp(file, image);
        if (!ok) {
            // The first failure ends the run; pictures written before it stay in the folder.
            return os::writeFailure(kProgram, file, errno);
        }
    }
    return 0;
}
