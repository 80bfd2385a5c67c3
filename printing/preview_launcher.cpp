#include "printing/preview_launcher.h"

namespace printing {

namespace {
PreviewLauncher& launcher() {
    static PreviewLauncher installed;
    return installed;
}
}  // namespace

void setPreviewLauncher(PreviewLauncher l) {
    launcher() = std::move(l);
}

bool showPreview(const PreviewRequest& request) {
    if (!launcher()) return false;
    launcher()(request);
    return true;
}

}  // namespace printing
