/*
 * Keeps one process-wide preview callback, replaced by each install and called synchronously on
 * request; while it is empty, requests return false and nothing is shown.
 */
#include "printing/preview_launcher.h"

#include "common/services.h"

namespace printing {

namespace {
PreviewLauncher& launcher() {
    static PreviewLauncher installed;
    return installed;
}
const common::ResetRegistration resetLauncher([] { launcher() = {}; });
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
