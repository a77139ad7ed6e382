// What the two camera frames (USB and video device) build and place alike:
// the status bar with the brightness meter, the frame's size and place for an
// image (the image shrunk to what the screen leaves), and their bars,
// customised as the main window's are and kept in the profile.
#pragma once

#include <QSize>
#include <QString>
#include <optional>

class CSolidProgressBar;
class QToolBar;

namespace ui {
class FrameWindow;
class Profile;
}  // namespace ui

namespace camera_ui {

// The meter's pane in the status bar.
constexpr unsigned kMeterPane = 32988;

// The status bar of a camera frame (a text pane, the meter, the key state)
// with the meter in its pane; the meter is the frame's child.
CSolidProgressBar* CreateCameraStatusBar(ui::FrameWindow& frame);

// Sizes and centres the frame for an image of `image` (640 x 480 when
// nothing is known) below its caption and `bar`, and shows it.
void FitCameraFrameToImage(ui::FrameWindow& frame, const QToolBar* bar, std::optional<QSize> image);

// While a recording runs, the status bar's first pane shows its frame count
// ("Frame Count: N"), which the display thread posts for every frame.
// Shows a status text the display thread posted (UTF-8; null: none) in the
// first pane. A count posted before the recording stopped comes too late to
// show once `recording` is false.
void ShowPostedStatusText(ui::FrameWindow& frame, const char* text, bool recording);
// A recording has stopped: its count leaves the pane (counts still on their
// way are dropped by ShowPostedStatusText).
void ClearFrameCount(ui::FrameWindow& frame);

// Runs the Customize dialog on the frame's bars, with the commands of menu
// `category_menu` (the camera bar's own) to choose from, and keeps the
// result in `section` of the profile at once. Without a profile nothing is
// kept.
void CustomizeCameraBars(ui::FrameWindow& frame, unsigned category_menu, ui::Profile* profile,
                         const QString& section);
// Puts back what the profile keeps of the frame's bars, if anything.
void LoadCameraBars(ui::FrameWindow& frame, const ui::Profile* profile, const QString& section);
void SaveCameraBars(ui::FrameWindow& frame, ui::Profile* profile, const QString& section);

}  // namespace camera_ui
