#pragma once
// The pictures of the printing road: a picture file read into pixels (through the installed
// image library, or, without one, a plain Windows bitmap read here), and those pixels drawn on
// a canvas.
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/canvas.h"

namespace printing {

// The image library that decodes picture files: absent until the program installs one.
class ImageLibrary {
  public:
    virtual ~ImageLibrary() = default;
    // The pixels of a picture file's bytes; null when they are no picture it can read.
    virtual gui::ImagePtr decode(std::string_view bytes) = 0;
};

ImageLibrary* imageLibrary();
// Installs a library (not owned); nullptr removes it.
void setImageLibrary(ImageLibrary* library);

}  // namespace printing

// The pixels of a page's picture file, read once: null when the file is missing or empty or of
// a kind pages do not name ("BMP", "PNG", "JPG", "TIF", "PCT", "DIB", "TGA", "PCX"). A file of
// such a kind that its reader cannot read is refused with an error box naming it, so a page
// never prints without its picture unnoticed. Without an image library only "BMP" files have a
// reader.
gui::ImagePtr loadPagePicture(std::string_view cFile);
// The pixels of a Windows bitmap file; null when it is missing, not a bitmap, or its header
// sizes do not fit the file.
gui::ImagePtr MDRGLOADBMP(std::string_view cFile);
// Decodes the bytes of a bitmap file (as MDRGLOADBMP reads it).
gui::ImagePtr decodeBmp(std::string_view bytes);
// Draws the picture at x, y: stretched into w by h, or (without stretch, or at its own size)
// its top-left w by h pixels unscaled. w and h both 0 mean the picture's own size.
void MDRGPAINTBMP(gui::Canvas& canvas, const gui::Image& image, int x, int y, int w, int h,
                  bool stretch);
