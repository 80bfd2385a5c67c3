#pragma once
// The window system's metrics that windows size and place themselves with, in pixels.
namespace gui {

struct SystemMetrics {
    int screenWidth = 0, screenHeight = 0;
    // The desktop work area: the screen less panels and task bars.
    int workAreaWidth = 0, workAreaHeight = 0;
    int dialogFrameX = 0, dialogFrameY = 0;
    int verticalScrollBarWidth = 0, verticalScrollArrowHeight = 0;
    int captionHeight = 0, captionButtonWidth = 0;
};

}  // namespace gui
