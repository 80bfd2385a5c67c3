#pragma once
// The pictures of the printing road: any picture file made a Windows bitmap file (through an
// optional image library), a bitmap file read into pixels, and those pixels drawn on a canvas.
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/canvas.h"

namespace printing {

// A picture the image library decoded.
class LibraryPicture {
  public:
    virtual ~LibraryPicture() = default;
    // Writes the picture as a Windows bitmap file at a Windows-form path.
    virtual bool saveAsBmp(std::string_view cTarget) = 0;
};

// The optional image library: absent (every load fails) until the program installs one.
class ImageLibrary {
  public:
    virtual ~ImageLibrary() = default;
    // null when the file cannot be read as a picture.
    virtual std::unique_ptr<LibraryPicture> load(std::string_view cFile) = 0;
};

ImageLibrary* imageLibrary();
// Installs a library (not owned); nullptr removes it.
void setImageLibrary(ImageLibrary* library);

}  // namespace printing

// A bitmap file holding the picture: a ".BMP" file itself, another picture converted into a new
// temporary "T_n.BMP"; "" when the file is missing or empty, of another kind, or the library
// cannot read it.
std::string CONVIERTEIMG2BMP(std::string_view cFile);
// The pixels of a Windows bitmap file; null when it is missing, not a bitmap, or its header
// sizes do not fit the file.
gui::ImagePtr MDRGLOADBMP(std::string_view cFile);
// Decodes the bytes of a bitmap file (as MDRGLOADBMP reads it).
gui::ImagePtr decodeBmp(std::string_view bytes);
// Draws the picture at x, y: stretched into w by h, or (without stretch, or at its own size)
// its top-left w by h pixels unscaled. w and h both 0 mean the picture's own size.
void MDRGPAINTBMP(gui::Canvas& canvas, const gui::Image& image, int x, int y, int w, int h,
                  bool stretch);
