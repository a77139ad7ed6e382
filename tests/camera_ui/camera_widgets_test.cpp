// The camera windows' small widgets on Qt's offscreen platform: the preview
// window's input and layout, the drawing surface, the brightness meter, the
// caption control and the base of the modeless camera dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "camera_ui/widgets/camera_dialog_base.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/control_static.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/solid_progress_bar.h"
#include "platform/message_queue.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/frame_feeder.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/dialog_controls.h"
#include "ui/framework/window_messages.h"

namespace camera_ui {
namespace {

using ui::test::Pump;
using ui::test::PumpUntil;

// A frame's handle that keeps what it is sent.
class RecordingFrame {
 public:
  // The sink's callback writes to received, which is declared before sink_ and so is already built
  // when the sink is made and outlives it on destruction.
  RecordingFrame()
      : sink_(std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
          received.push_back({m.msg, m.wParam});
          return LRESULT{0};
        })),
        hwnd(platform::RegisterWindow(sink_)) {}
  // The handle is unregistered while sink_ still exists, since members are destroyed only after
  // this body has run.
  ~RecordingFrame() { platform::UnregisterWindow(hwnd); }
  // Runs the callback for the messages waiting in the sink, so a test calls this before it reads
  // received.
  void Dispatch() { sink_->DispatchPending(); }

  // Message number and wParam in order of delivery; a test compares the whole list, so an extra
  // message fails it as a missing one does.
  std::vector<std::pair<UINT, WPARAM>> received;

 private:
  std::shared_ptr<platform::MessageQueueSink> sink_;

 public:
  // Declared after sink_ because members are initialised in declaration order and RegisterWindow
  // needs the finished sink.
  HWND hwnd;
};

// The order of the members matters: preview comes last, so it is destroyed first, while the camera
// calls, the feeder, the frame's handle and the clock it may depend on still exist.
class PreviewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same 64 by 32 that the feeder is built with; the 2:1 shape is what the expected surface
    // rectangles are worked out from.
    calls.Update([](test::FakeCameraCalls::State& s) {
      s.width = 64;
      s.height = 32;
    });
    calls.SetGrab([this](std::span<std::uint8_t> raw) { return feeder.Grab(raw); });
    preview.SetFrameWindow(frame.hwnd);
    preview.resize(200, 200);
    preview.show();
    param.nType = 30;
  }

  test::TestClock clock{true};
  platform::ScopedClock scoped_clock{clock};
  test::FakeCameraCalls calls{30};
  test::FrameFeeder feeder{clock, 64, 32};
  RecordingFrame frame;
  CameraParam param;
  CCameraPreviewWnd preview{calls, nullptr};
};

TEST_F(PreviewWindowTest, DoubleClickAsksForFullScreenAndEscapeForTheWholeImage) {
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&preview, &click);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&preview, &escape);
  // A key with no command of its own: the exact comparison below fails if it sends anything.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  QApplication::sendEvent(&preview, &other);
  frame.Dispatch();
  EXPECT_EQ(frame.received, (std::vector<std::pair<UINT, WPARAM>>{{ui::WM_COMMAND, 32985},
                                                                  {ui::WM_COMMAND, 32984}}));
}

TEST_F(PreviewWindowTest, TheSurfaceShowsOnlyWhileRunningCentredWithTheImagesAspect) {
  EXPECT_FALSE(preview.Surface().isVisibleTo(&preview));
  ASSERT_TRUE(preview.StartPreview(param));
  EXPECT_TRUE(preview.Surface().isVisibleTo(&preview));
  // At 200 by 200 the width is the limit: 200 wide gives 200 * 32 / 64 = 100 high, and (200 - 100)
  // / 2 = 50 is left above.
  EXPECT_EQ(preview.Surface().geometry(), QRect(0, 50, 200, 100));
  preview.resize(100, 300);
  // The layout follows a resize while running: 100 wide gives 50 high, with (300 - 50) / 2 = 125
  // above.
  EXPECT_EQ(preview.Surface().geometry(), QRect(0, 125, 100, 50));
  EXPECT_EQ(ui::GetDlgCtrlID(preview.Surface()), 1234);

  // A frame published by the display thread is painted, scaled to the surface.
  feeder.Queue(180);
  // Publishing happens on another thread, so the test has to wait for it before it grabs the
  // surface.
  ASSERT_TRUE(PumpUntil([&] { return preview.Surface().Slot().Published() >= 1; }));
  const QImage shot = preview.Surface().grab().toImage();
  // The surface is now 100 by 50, so this is its middle; the corner checked next shows that the
  // scaled image reaches the edge.
  EXPECT_EQ(shot.pixelColor(50, 25), QColor(180, 180, 180));
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(180, 180, 180));

  preview.StopPreview();
  EXPECT_FALSE(preview.Surface().isVisibleTo(&preview));
  EXPECT_FALSE(preview.Pipeline().HasBuffers());
}

TEST(SolidProgressBar, GreenToThePositionAndARedMarkAtThePeak) {
  CSolidProgressBar bar;
  // 255 pixels for a range of 0 to 255 make one pixel per step, so positions can be read as x
  // coordinates.
  bar.resize(255, 10);
  bar.SetRange(0, 255);
  EXPECT_EQ(bar.GetPos(), 0);
  // The higher value goes first so that the peak, 200, stays behind when the position drops to
  // 100. Green then ends at x = 99 and the red mark covers 200 to 202.
  bar.SetPos(200);
  bar.SetPos(100);
  EXPECT_EQ(bar.Peak(), 200);
  const QImage image = bar.grab().toImage();
  EXPECT_EQ(image.pixelColor(50, 5), QColor(0, 255, 0));
  EXPECT_EQ(image.pixelColor(99, 5), QColor(0, 255, 0));
  EXPECT_NE(image.pixelColor(150, 5), QColor(0, 255, 0));
  for (int x = 200; x < 203; ++x)
    EXPECT_EQ(image.pixelColor(x, 5), QColor(255, 0, 0)) << x;
  EXPECT_NE(image.pixelColor(203, 5), QColor(255, 0, 0));
  bar.SetRange(10, 50);
  EXPECT_EQ(bar.GetPos(), 10) << "a new range starts at its bottom";
}

TEST(ControlStatic, ItsTextSetsItsSizeAtLeastTwentyTwoAcrossTheBar) {
  CControlStatic control(QStringLiteral("Exposure"));
  const QSize text = control.fontMetrics().size(Qt::TextSingleLine, QStringLiteral("Exposure"));
  EXPECT_EQ(control.sizeHint().width(), text.width());
  EXPECT_EQ(control.sizeHint().height(), std::max(text.height(), 22));
  // In this position the text runs along the height, so the two sizes swap and the minimum of 22
  // applies to the width.
  control.SetBarPosition(2);
  EXPECT_EQ(control.sizeHint().height(), text.width());
  EXPECT_EQ(control.sizeHint().width(), std::max(text.height(), 22));
  control.setEnabled(false);
  const auto copy = control.Clone();
  EXPECT_EQ(copy->Caption(), QStringLiteral("Exposure"));
  EXPECT_EQ(copy->BarPosition(), 2);
  EXPECT_FALSE(copy->isEnabled());
}

// A dialog that reports its end to the frame as message 0x508 and counts the ends that pass
// through OnCancel.
class CountingDialog : public CameraDialogBase {
 public:
  CountingDialog(HWND frame) : CameraDialogBase(nullptr, frame, 0x508) {
    auto* layout = new QVBoxLayout(this);
    ok = new QPushButton(QStringLiteral("OK"), this);
    // With a default button a plain QDialog would take Enter as a click on OK, which gives the
    // Enter check below something to catch.
    ok->setDefault(true);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  }
  int cancels = 0;
  QPushButton* ok;

 protected:
  void OnCancel() override {
    ++cancels;
    // The base still has to run, as it is what ends the dialog; the override only adds the count.
    CameraDialogBase::OnCancel();
  }
};

TEST(CameraDialogBase, EscapeCancelsEnterDoesNothingAndTheFrameHearsOfEveryEnd) {
  RecordingFrame frame;
  {
    CountingDialog dialog(frame.hwnd);
    dialog.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    EXPECT_TRUE(dialog.isVisible()) << "Enter is ignored, even with a default button";
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  {
    CountingDialog dialog(frame.hwnd);
    dialog.show();
    dialog.ok->click();
    EXPECT_FALSE(dialog.isVisible());
    dialog.reject();  // a second end sends nothing more
  }
  {
    CountingDialog dialog(frame.hwnd);
    dialog.show();
    dialog.close();  // the close box is Cancel
    EXPECT_EQ(dialog.cancels, 1);
  }
  frame.Dispatch();
  // One message for each dialog, ended by Escape, OK and the close box in turn; the ignored Enter
  // and the repeated reject add none.
  EXPECT_EQ(frame.received,
            (std::vector<std::pair<UINT, WPARAM>>{{0x508, 0}, {0x508, 0}, {0x508, 0}}));
}

}  // namespace
}  // namespace camera_ui
