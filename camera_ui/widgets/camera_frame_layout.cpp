/*
 * Builds the status bar of a camera frame, sizes the frame around an image and keeps its bars in
 * the profile. Everything works on the frame passed in and no state is held here, so the calls
 * share only what that frame and the profile store. The frame count is recognised by its text
 * alone: the same prefix test decides whether a posted text is dropped and whether the pane is
 * reset after a recording.
 */
#include "camera_ui/widgets/camera_frame_layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include "camera_ui/core/frame_geometry.h"
#include "camera_ui/widgets/solid_progress_bar.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/customize_dialog.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/profile.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/view.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

constexpr UINT kStatusIndicators[] = {ui::res::ID_SEPARATOR, kMeterPane, 59142};
constexpr int kStatusPaneWidth = 120;
constexpr int kMeterPaneWidth = 1000;
constexpr int kMeterTop = 255;
constexpr QSize kFallbackImage(640, 480);

bool IsFrameCountText(const QString& text) {
  return text.startsWith(ui::res::LoadString(ui::res::kStrFrameCount));
}

}  // namespace

CSolidProgressBar* CreateCameraStatusBar(ui::FrameWindow& frame) {
  frame.CreateStatusBar(kStatusIndicators);
  auto* meter = new CSolidProgressBar();
  meter->SetRange(0, kMeterTop);
  meter->SetPos(0);
  // Pane numbers follow the order of kStatusIndicators: 0 is the separator entry used for text, 1
  // is kMeterPane. Reordering that array means changing these indexes too.
  frame.SetPaneWidget(1, meter);
  frame.SetPaneWidth(0, kStatusPaneWidth);
  frame.SetPaneWidth(1, kMeterPaneWidth, true);
  return meter;
}

void FitCameraFrameToImage(ui::FrameWindow& frame, const QToolBar* bar,
                           std::optional<QSize> image) {
  QScreen* screen = frame.screen() != nullptr ? frame.screen() : QGuiApplication::primaryScreen();
  const QRect screen_rect = screen != nullptr ? screen->geometry() : QRect(0, 0, 1280, 1024);
  const int caption = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // The bar's own height, also before the first layout has placed it.
  const int toolbar = bar != nullptr ? bar->sizeHint().height() : 0;
  const QSize size = image.value_or(kFallbackImage);
  // FitFrameToImage sees only the screen's size, not its position, so the origin is added when
  // moving: on a screen starting at x = 1920, a rect.x of 100 moves the frame to 2020.
  const FrameRect rect = FitFrameToImage(screen_rect.width(), screen_rect.height(), caption,
                                         toolbar, size.width(), size.height());
  // The rectangle includes the caption, which the window system adds on top.
  frame.move(screen_rect.x() + rect.x, screen_rect.y() + rect.y);
  // A rectangle 600 high with a caption of 30 gives a resize to 570.
  frame.resize(rect.width, rect.height - caption);
  frame.show();
}

void ShowPostedStatusText(ui::FrameWindow& frame, const char* text, bool recording) {
  if (text == nullptr)
    return;
  const QString shown = QString::fromUtf8(text);
  if (!recording && IsFrameCountText(shown))
    return;
  frame.SetPaneText(0, shown);
}

void ClearFrameCount(ui::FrameWindow& frame) {
  // Only a count is replaced by the idle message; other text in the pane stays.
  if (IsFrameCountText(frame.GetPaneText(0)))
    frame.SetPaneText(0, ui::Resources().String(ui::kStrIdleMessage));
}

void CustomizeCameraBars(ui::FrameWindow& frame, unsigned category_menu, ui::Profile* profile,
                         const QString& section) {
  ui::CustomizeDialog dialog(frame.Bars(), category_menu, &frame);
  ui::Dialogs().DoModal(dialog);
  // Kept at once, as the main window keeps its own.
  SaveCameraBars(frame, profile, section);
}

void LoadCameraBars(ui::FrameWindow& frame, const ui::Profile* profile, const QString& section) {
  if (profile != nullptr)
    frame.Bars().LoadState(*profile, section);
}

void SaveCameraBars(ui::FrameWindow& frame, ui::Profile* profile, const QString& section) {
  if (profile != nullptr)
    frame.Bars().SaveState(*profile, section);
}

}  // namespace camera_ui
