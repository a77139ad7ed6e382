// What the two camera frames (USB and video device) build and place alike:
// the status bar with the brightness meter, and the frame's size and place
// for an image, the image shrunk to what the screen leaves.
#pragma once

#include <QSize>
#include <optional>

class CSolidProgressBar;
class QToolBar;

namespace ui {
class FrameWindow;
}

namespace camera_ui {

// The meter's pane in the status bar.
constexpr unsigned kMeterPane = 32988;

// The status bar of a camera frame (a text pane, the meter, the key state)
// with the meter in its pane; the meter is the frame's child.
CSolidProgressBar* CreateCameraStatusBar(ui::FrameWindow& frame);

// Sizes and centres the frame for an image of `image` (640 x 480 when
// nothing is known) below its caption and `bar`, and shows it.
void FitCameraFrameToImage(ui::FrameWindow& frame, const QToolBar* bar, std::optional<QSize> image);

}  // namespace camera_ui
