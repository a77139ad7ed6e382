// libQvDirectX.so as the program meets it: exactly its ten exports, and the
// simulated webcams of ORVEX_SIMULATE_CAMERA=v4l2 (set for this test) driven
// through them, dialogs included. The library loads the simulator as its
// plug-in; the test reaches the same simulated devices through the
// simulator's process-wide instance.
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "report_recorder.h"
#include "sim/simulated_v4l2.h"
#include "tests/camera_api/combo_box_recorder.h"
#include "tests/drivers/scratch_folder.h"
#include "video_device/qvdirectx.h"

namespace {

std::set<std::string> Lines(const std::string& file) {
  std::ifstream list(file);
  std::set<std::string> names;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line[0] != '#')
      names.insert(line);
  }
  return names;
}

std::set<std::string> DynamicSymbols(const std::string& library) {
  const std::string command = "nm -D --defined-only '" + library + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::set<std::string> names;
  char line[1024];
  while (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name)
      names.insert(name);
  }
  return names;
}

// Runs `act` on the modal dialog that the next exec() shows.
void OnModalDialog(std::function<void(QDialog&)> act) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr)
      return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start(5);
}

// A fetch waits a second; a slow (sanitized) conversion gets a few.
int GrabSoon(unsigned char* frame) {
  int grabbed = 0;
  for (int i = 0; i < 30 && grabbed != 1; ++i)
    grabbed = DSGrabFrame(frame);
  return grabbed;
}

QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  return dialog.findChild<QDialogButtonBox*>()->button(which);
}

class QvDirectXLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    v4l2_.Attach(sim::DefaultV4l2Cameras(), sim::SimulatedV4l2::Pacing::kByTest);
  }
  void TearDown() override {
    DSCameraUnInit();
    EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
    EXPECT_EQ(v4l2_.Mappings(), 0);
  }

  sim::SimulatedV4l2& v4l2_ = sim::SimulatedV4l2::Instance();
  ReportRecorder reports_;
};

TEST_F(QvDirectXLibrary, ExportsExactlyItsList) {
  const auto expected = Lines(QVDIRECTX_EXPORT_LIST);
  ASSERT_EQ(expected.size(), 10u);
  EXPECT_EQ(DynamicSymbols(QVDIRECTX_LIBRARY), expected);
}

TEST_F(QvDirectXLibrary, NeedsNoSimulator) {
  // The simulator plugs in at run time; the shipped library never links it.
  const std::string command = "readelf -d '" + std::string(QVDIRECTX_LIBRARY) + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string section;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr)
    section += line;
  EXPECT_NE(section.find("liborvex_platform.so"), std::string::npos);
  EXPECT_EQ(section.find("orvex_sim"), std::string::npos);
}

TEST_F(QvDirectXLibrary, ListsTheCamerasAndSelectsNothing) {
  ComboBoxRecorder combo;
  EXPECT_EQ(DSCameraRegisterpixel(combo.hwnd()), 1);
  EXPECT_EQ(combo.calls(),
            (std::vector<std::string>{"add Orvex Lab Webcam", "add Orvex HD Camera"}));
}

TEST_F(QvDirectXLibrary, StreamsFetchesAndSaves) {
  ASSERT_EQ(DSCameraInit(1, nullptr), 1);
  int width = 0, height = 0;
  ASSERT_EQ(DSCameraGetImageSize(&width, &height), 1);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  ASSERT_EQ(DSCameraPlay(), 1);
  std::vector<unsigned char> frame(static_cast<std::size_t>(width) * height * 3);
  v4l2_.DeliverFrames(1);
  ASSERT_EQ(GrabSoon(frame.data()), 1);
  EXPECT_EQ(sim::FrameNumberOf(frame.data(), {width, height}, width * 3u), 1u);

  testing_support::ScratchFolder folder;
  const std::string path = folder.File("snap");
  EXPECT_EQ(DSCameraImageSave(frame.data(), 4, width, height, path.c_str()), 1);
  EXPECT_EQ(testing_support::ReadBytes(path), std::string(frame.begin(), frame.end()));
  EXPECT_EQ(DSCameraImageSave(nullptr, 4, width, height, path.c_str()), 0);
  EXPECT_EQ(DSCameraStop(), 1);
  EXPECT_EQ(DSCameraUnInit(), 1);
  EXPECT_EQ(DSGrabFrame(frame.data()), 0);
  EXPECT_TRUE(reports_.Texts().empty());
}

TEST_F(QvDirectXLibrary, RejectsIndexesOutOfRange) {
  EXPECT_EQ(DSCameraInit(255, nullptr), 0);
  EXPECT_TRUE(reports_.Texts().empty());
  EXPECT_EQ(DSCameraInit(7, nullptr), 0);
  EXPECT_EQ(reports_.Texts(),
            std::vector<std::string>{"Can't build the preview-graph!Maybe another application "
                                     "is using the capture device."});
  EXPECT_EQ(DSCameraPlay(), 0);
  EXPECT_EQ(DSResolution(), 0);
  EXPECT_EQ(DSProperty(), 0);
}

TEST_F(QvDirectXLibrary, ResolutionDialogSwitchesTheCamera) {
  ASSERT_EQ(DSCameraInit(0, nullptr), 1);
  ASSERT_EQ(DSCameraPlay(), 1);
  OnModalDialog([](QDialog& dialog) {
    dialog.findChild<QListWidget*>()->setCurrentRow(0);
    Button(dialog, QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(DSResolution(), 1);
  int width = 0, height = 0;
  ASSERT_EQ(DSCameraGetImageSize(&width, &height), 1);
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
  EXPECT_EQ(v4l2_.CurrentPixelFormat(0), V4L2_PIX_FMT_MJPEG);
  std::vector<unsigned char> frame(1920 * 1080 * 3);
  v4l2_.DeliverFrames(1);
  EXPECT_EQ(GrabSoon(frame.data()), 1);
}

TEST_F(QvDirectXLibrary, PropertyDialogEditsAndCancelRestores) {
  ASSERT_EQ(DSCameraInit(0, nullptr), 1);
  int seen_while_open = 0;
  OnModalDialog([&](QDialog& dialog) {
    dialog.findChild<QSpinBox*>()->setValue(33);
    seen_while_open = v4l2_.ControlValue(0, V4L2_CID_BRIGHTNESS);
    Button(dialog, QDialogButtonBox::Cancel)->click();
  });
  EXPECT_EQ(DSProperty(), 0);
  EXPECT_EQ(seen_while_open, 33);
  EXPECT_EQ(v4l2_.ControlValue(0, V4L2_CID_BRIGHTNESS), 128);
}

// The camera closed while one of the dialogs is open (its window closes):
// the dialog ends as cancelled, puts nothing back on the camera, and lets go
// of the device with it.
TEST_F(QvDirectXLibrary, UnInitEndsTheOpenDialog) {
  for (const bool property : {true, false}) {
    SCOPED_TRACE(property ? "property" : "resolution");
    ASSERT_EQ(DSCameraInit(0, nullptr), 1);
    ASSERT_EQ(DSCameraPlay(), 1);
    bool hidden_by_uninit = false;
    OnModalDialog([&](QDialog& dialog) {
      if (auto* edit = dialog.findChild<QSpinBox*>())
        edit->setValue(33);
      if (auto* list = dialog.findChild<QListWidget*>())
        list->setCurrentRow(0);
      EXPECT_EQ(DSCameraStop(), 1);
      EXPECT_EQ(DSCameraUnInit(), 1);
      hidden_by_uninit = !dialog.isVisible();
      if (dialog.isVisible())
        dialog.reject();  // so that a dialog left open does not wait forever
    });
    EXPECT_EQ(property ? DSProperty() : DSResolution(), 0);
    EXPECT_TRUE(hidden_by_uninit);
    EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
    EXPECT_EQ(v4l2_.Mappings(), 0);
    // Cancel would have written the opening value back; the edit stays.
    if (property) {
      EXPECT_EQ(v4l2_.ControlValue(0, V4L2_CID_BRIGHTNESS), 33);
    }
  }
}

}  // namespace
