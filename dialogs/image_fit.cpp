/*
 * Works out the scale and height of a picture across a width: 200 x 100 across 400 gives factor 2,
 * height 200.
 */
#include "dialogs/image_fit.h"

namespace dialogs {

ImageFit imageFit(int w, int h, int clientWidth) {
    if (w <= 0 || h <= 0) return {1, h};
    const double factor = static_cast<double>(clientWidth) / w;
    return {factor, static_cast<int>(h * factor)};
}

}  // namespace dialogs
