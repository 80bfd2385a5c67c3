#pragma once
// The image viewer's arithmetic: a picture scaled to the window's client width keeps its
// proportions, its height truncated to whole pixels.

namespace dialogs {

struct ImageFit {
    double factor = 1;
    int height = 0;  // client height
};

// The picture of w x h pixels shown across clientWidth pixels; nothing scaled for an empty
// picture.
ImageFit imageFit(int w, int h, int clientWidth);

}  // namespace dialogs
