/*
 * Reads picture files into 32-bit pixels and paints them on a canvas. loadPagePicture sifts files
 * by size and extension, then hands the bytes to the installed library or, without one, to
 * decodeBmp; MDRGLOADBMP goes to decodeBmp whatever is installed. decodeBmp checks the header
 * sizes and the row length against the file before its pixel loop, which then reads the bytes
 * unchecked. The installed library is one pointer shared by the whole program, borrowed and not
 * owned.
 */
#include "printing/bitmap_helpers.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/engine_failure.h"
#include "common/files.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/texts.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace printing {

namespace {
ImageLibrary* installedLibrary = nullptr;
const common::ResetRegistration resetLibrary([] { installedLibrary = nullptr; });
}  // namespace

ImageLibrary* imageLibrary() {
    return installedLibrary;
}
void setImageLibrary(ImageLibrary* library) {
    installedLibrary = library;
}

}  // namespace printing

gui::ImagePtr loadPagePicture(std::string_view cFile) {
    const DATOSFICHERO facts(cFile);
    if (facts.SIZE == 0) return nullptr;
    static const char* const kKinds[] = {"BMP", "PNG", "JPG", "TIF", "PCT", "DIB", "TGA", "PCX"};
    if (std::find(std::begin(kKinds), std::end(kKinds), facts.EXTENSION) == std::end(kKinds))
        return nullptr;
    // Without the image library only plain bitmaps have a reader: the others are unavailable,
    // not damaged.
    printing::ImageLibrary* library = printing::imageLibrary();
    if (!library && facts.EXTENSION != "BMP") return nullptr;
    // Read once, as a regular file: a pipe put at the name since its size was looked at is not
    // waited on, and says the picture cannot be read.
    const std::optional<std::string> bytes =
        os::readRegularFile(os::resolve(rt::upper(rt::allTrim(cFile))));
    gui::ImagePtr image;
    if (bytes) image = library ? library->decode(*bytes) : decodeBmp(*bytes);
    // A file that cannot be read and bytes that cannot be decoded both leave image null and so
    // share this box; the earlier returns stay silent.
    if (!image)
        MUESTRAERROR(nullptr, common::namingFile(common::texts::IMPRESION("IMAGEN_ILEGIBLE"),
                                                 os::displayPath(rt::allTrim(cFile))));
    return image;
}

namespace {

// Low byte first: 0x34 0x12 gives 0x1234. The cast to uint8_t keeps bytes from 0x80 up from
// turning negative where char is signed. The caller must know that at + 1 is inside the text.
uint32_t u16(std::string_view b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1]))
                                             << 8;
}
uint32_t u32(std::string_view b, size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// The lowest set bit and the width of a colour mask, to scale its field to 8 bits.
uint32_t fromMask(uint32_t value, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    // A zero mask has left already; with no bit set, this loop would run past the last valid
    // shift.
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t field = (value & mask) >> shift;
    const uint32_t max = mask >> shift;
    // Rounds to the nearest value: in a five-bit field 31 gives 255, and 16 gives (4080 + 15) / 31
    // = 132.
    return max == 0 ? 0 : (field * 255 + max / 2) / max;
}

}  // namespace

gui::ImagePtr decodeBmp(std::string_view b) {
    // 14 bytes of file header and at least 12 of info header, so the fixed reads up to offset 25
    // stay inside.
    if (b.size() < 14 + 12 || b[0] != 'B' || b[1] != 'M') return nullptr;
    const uint32_t fileSize = u32(b, 2);
    const uint32_t pixelOffset = u32(b, 10);
    // Header sizes are outside input: each must fit the file before anything is read by it.
    if (pixelOffset < 14 + 12 || pixelOffset >= b.size()) return nullptr;
    // fileSize must exceed pixelOffset, or the subtraction in the stride check would wrap; bytes
    // after fileSize are tolerated.
    if (fileSize == 0 || fileSize <= pixelOffset || fileSize > b.size()) return nullptr;
    const uint32_t infoSize = u32(b, 14);
    // Added in 64 bits: 4294967295 + 14 would wrap to 13 in 32 bits and pass. This also keeps the
    // palette's room, pixelOffset - at, from going below zero.
    if (infoSize < 12 || 14 + static_cast<uint64_t>(infoSize) > pixelOffset) return nullptr;

    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0, colorsUsed = 0;
    size_t paletteEntry = 4;
    if (infoSize == 12) {  // the old core header
        width = static_cast<int16_t>(u16(b, 18));
        height = static_cast<int16_t>(u16(b, 20));
        bits = u16(b, 24);
        paletteEntry = 3;
    } else {
        // With 40 header bytes pixelOffset is at least 54, which covers the read of colorsUsed at
        // offsets 46 to 49.
        if (infoSize < 40) return nullptr;
        width = static_cast<int32_t>(u32(b, 18));
        height = static_cast<int32_t>(u32(b, 22));
        bits = u16(b, 28);
        compression = u32(b, 30);
        colorsUsed = u32(b, 46);
    }
    const bool topDown = height < 0;
    height = std::llabs(height);
    // The product is taken in 64 bits and capped at 67108864 pixels, which is 256 MiB of output.
    if (width <= 0 || height == 0 || width * height > 64 * 1024 * 1024) return nullptr;
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) return nullptr;

    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (compression == 3) {
        // The masks follow the first 40 bytes of the header (inside the longer headers).
        const size_t at = 14 + 40;
        if (at + 12 > pixelOffset) return nullptr;
        for (int i = 0; i < 3; ++i)
            masks[i] = u32(b, at + 4 * i);
    }

    std::vector<uint32_t> palette;
    if (bits == 1 || bits == 4 || bits == 8) {
        size_t count = colorsUsed ? colorsUsed : (size_t{1} << bits);
        const size_t at = 14 + infoSize;
        // Only entries lying between the header and the pixels count: with a 40-byte header and
        // pixels at 1078, (1078 - 54) / 4 = 256.
        count = std::min<size_t>(count, (pixelOffset - at) / paletteEntry);
        for (size_t i = 0; i < count; ++i) {
            const size_t p = at + i * paletteEntry;
            palette.push_back(0xFF000000u |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[p + 2])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[p + 1])) << 8 |
                              static_cast<uint8_t>(b[p]));
        }
    } else if (bits != 16 && bits != 24 && bits != 32) {
        return nullptr;
    }

    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
    // 32 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    if (stride * static_cast<uint64_t>(height) > fileSize - pixelOffset) return nullptr;

    auto image = std::make_shared<gui::Image>();
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->argb.resize(static_cast<size_t>(width * height));
    for (int64_t row = 0; row < height; ++row) {
        const size_t src = pixelOffset + static_cast<size_t>(row * stride);
        // Rows run bottom-up unless the stored height was negative, so of 100 rows the first in
        // the file becomes row 99.
        const int64_t y = topDown ? row : height - 1 - row;
        uint32_t* out = &image->argb[static_cast<size_t>(y * width)];
        for (int64_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            if (bits <= 8) {
                const size_t bit = static_cast<size_t>(x) * bits;
                const auto byte = static_cast<uint8_t>(b[src + bit / 8]);
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 starts at bit 12,
                // which is byte 1 with shift 0, its low half.
                const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past the end of a short palette turns opaque black.
                pixel = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (bits == 24) {
                const size_t p = src + static_cast<size_t>(x) * 3;
                pixel = 0xFF000000u | u16(b, p + 1) << 8 | static_cast<uint8_t>(b[p]);
            } else {
                const uint32_t v = bits == 16 ? u16(b, src + static_cast<size_t>(x) * 2)
                                              : u32(b, src + static_cast<size_t>(x) * 4);
                pixel = 0xFF000000u | fromMask(v, masks[0]) << 16 | fromMask(v, masks[1]) << 8 |
                        fromMask(v, masks[2]);
            }
            out[x] = pixel;
        }
    }
    return image;
}

gui::ImagePtr MDRGLOADBMP(std::string_view cFile) {
    const std::string name = rt::upper(rt::allTrim(cFile));
    if (name.empty()) return nullptr;
    const std::optional<std::string> bytes = os::readRegularFile(os::resolve(name));
    return bytes ? decodeBmp(*bytes) : nullptr;
}

void MDRGPAINTBMP(gui::Canvas& canvas, const gui::Image& image, int x, int y, int w, int h,
                  bool stretch) {
    if (w == 0 && h == 0) {
        w = image.width;
        h = image.height;
    }
    if (stretch && (w != image.width || h != image.height)) {
        canvas.picture({x, y, x + w, y + h}, image);
        return;
    }
    // Unscaled: only the picture's top-left w by h pixels.
    const int cw = std::clamp(w, 0, image.width);
    const int ch = std::clamp(h, 0, image.height);
    if (cw == image.width && ch == image.height) {
        canvas.picture({x, y, x + cw, y + ch}, image);
        return;
    }
    gui::Image part;
    part.width = cw;
    part.height = ch;
    part.argb.resize(static_cast<size_t>(cw) * ch);
    // Each row has its own start in the source and in the copy: with width 100 and cw 60, row 2
    // goes from index 200 to index 120.
    for (int row = 0; row < ch; ++row)
        std::memcpy(&part.argb[static_cast<size_t>(row) * cw],
                    &image.argb[static_cast<size_t>(row) * image.width], sizeof(uint32_t) * cw);
    canvas.picture({x, y, x + cw, y + ch}, part);
}
