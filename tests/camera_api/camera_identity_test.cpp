// The identity exports over every id the host can hold: what each reports,
// which resolutions it offers, and how ids without a model are turned into
// "no camera".
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "camera_api/camera_type_table.h"
#include "camera_api/current_camera_id.h"
#include "camera_api/qvvcamera.h"
#include "camera_api/resolution_combo.h"
#include "combo_box_recorder.h"

namespace {

// Expectations for one id. bayer and flip are the answers right after the id is set, which for an
// id without a model may differ from the no-camera answers: id 5 has flip 1 until its reset makes
// it 0.
struct IdCase {
  int id;
  const char* name;  // null: reported as "Unknow Device" and reset to -1
  int bayer;
  int flip;
  // Compared character by character, so the trailing blanks in some entries of ids 14 and 35
  // count.
  const char* entries;  // the combo-box entries, '|' between them
  int selected;         // -1: nothing selected
};

// Written down from the model list, not from the library's table.
const IdCase kIds[] = {
    {-1, nullptr, 4, 0, "", -1},
    {1, "Krx-9.0C", 2, 0, "3488*2616|1600*1200|1280*960|800*600|640*480", 0},
    {2, nullptr, 4, 0, "", -1},
    {3, "Krx-5.0C", 3, 0, "2592*1944|1280*960|1024*768|640*480", 0},
    {4, "Krx-3.0C", 2, 0, "2048*1536|1024*768|640*480", 0},
    {5, nullptr, 4, 1, "", -1},
    {6, nullptr, 4, 1, "", -1},
    {7, nullptr, 4, 0, "", -1},
    {8, "Krx-1.31C", 2, 1, "1280*1024", 0},
    {9, nullptr, 4, 0, "", -1},
    {10, "Kry-1.4LUvo", 4, 0, "1360*1024", 0},
    {11, "Kry-1.4CLUvo", 3, 1, "1360*1024", 0},
    {12, "Kry-1.4HUvo", 4, 0, "1360*1024", 0},
    {13, "Kry-1.4CHUvo", 4, 1, "1360*1024", 0},
    {14, "Kry-3.3Uvo-N", 0, 1, "320*240 |2048*1536 |1024*768_BIN|512*384_BIN|800*500 ROI", 1},
    {15, nullptr, 4, 1, "", -1},
    {16, "Kry-1.4LUvo-N", 4, 1, "1360*1024|680*512|340*256", 0},
    {17, "Kry-1.4HUvo-N", 4, 1, "1360*1024|680*512 2*2Bin|452*340 3*3Bin|340*256 4*4Bin", 0},
    {18, "Krx-5.0 B/W", 4, 0, "2592*1944|1280*960|1024*768|640*480", 0},
    {19, nullptr, 4, 0, "", -1},
    {20, nullptr, 4, 0, "", -1},
    {21, "Kry-6.0 Uvo", 0, 1, "3032*2016|1516*1008", 0},
    {22, nullptr, 4, 0, "", -1},
    {23, "Kry-1.4CHUvo-N", 3, 1, "1360*1024", 0},
    {24, "Kry-2.0", 4, 0, "1600*1200", 0},
    {25, "Kry-8.1", 0, 1, "3264*2448|1956*1467|640*480", 0},
    {26, "Krx-2.0C", 2, 0, "1600*1200", 0},
    {27, "Krx-10.0C", 2, 0, "3664*2748|1600*1200|1280*960|800*600|640*480", 0},
    {28, "Krx-10.0C-N", 2, 0, "3664*2748|1600*1200|1280*960|800*600|640*480", -1},
    {29, "Kry-5.0Uvo", 2, 0, "2568*1954|1024*768|1280*960 2X2Bin|640*480 4X4Bin", 1},
    {30, "Krx-5.0C-N", 0, 0, "2592*1944|1280 X 960|1024 X 768|640 X 480", 1},
    {31, "Xunova", 2, 0, "1276*1038|664*512Bin", 1},
    {32, "Kry-Xof", 4, 0, "1360*1024|680*512 2*2Bin|340*250 4*4Bin", 1},
    {33, "Kry-Xom", 4, 0, "1360*1024|680*512 2*2Bin|340*250 4*4Bin", 1},
    {34, "Krx-3.0C", 0, 0, "2048*1536|1024*768|640*480", 0},
    {35, "Krx-1.31C", 0, 1, "1280*1024|640*480|320*240 ", 0},
    {36, "Kry-1.4HUvo-N", 4, 1, "1360*1024|680*512 2*2Bin|340*256 4*4Bin", 0},
    {37, "Kry-XofIIBW", 4, 0, "1360*1024|680*512 2*2Bin|340*250 4*4Bin", 1},
    {38, nullptr, 4, 0, "", -1},
    {100, nullptr, 4, 0, "", -1},
};

// Builds the lines a ComboBoxRecorder should hold for a row. Id 31 gives "add 1276*1038", "add
// 664*512Bin" and "select 1".
std::vector<std::string> ExpectedCalls(const IdCase& c) {
  std::vector<std::string> calls;
  std::istringstream entries(c.entries);
  for (std::string entry; std::getline(entries, entry, '|');)
    calls.push_back("add " + entry);
  // The selection follows the entries because the recorder keeps the order of arrival. Id 28 has
  // entries but selects none, so its list ends with the last add.
  if (c.selected >= 0)
    calls.push_back("select " + std::to_string(c.selected));
  return calls;
}

class CameraIdentity : public ::testing::TestWithParam<IdCase> {
 protected:
  // The current id is shared by the whole library and outlives a test, so it goes back to no
  // camera here.
  void TearDown() override { QvVCamera_SetCamera(-1); }
};

TEST_P(CameraIdentity, ReportsTheModelOfTheCurrentId) {
  const IdCase& c = GetParam();
  ASSERT_EQ(QvVCamera_SetCamera(c.id), 1);

  // The description of the frames comes from the id as set, before any reset.
  EXPECT_EQ(QvVCameraDecodeType(), c.bayer);
  EXPECT_EQ(QvVCameraFlip(), c.flip);
  ComboBoxRecorder combo;
  EXPECT_EQ(QvVCamera_Registerpixel(combo.hwnd()), 1);
  EXPECT_EQ(combo.calls(), ExpectedCalls(c));

  // Decode type and flip have to be read before this point: once an id without a model has been
  // reset, id 5 would answer flip 0 instead of 1.
  const CameraIdInfo info = QvVCameraGetCameraID();
  EXPECT_EQ(info.reserved, 0);
  if (c.name != nullptr) {
    EXPECT_EQ(info.id, c.id);
    EXPECT_STREQ(info.name, c.name);
    EXPECT_EQ(camera_api::CurrentCameraId, c.id);
  } else {
    EXPECT_EQ(info.id, -1);
    EXPECT_STREQ(info.name, "Unknow Device");
    // The reset sticks: every export now answers as for no camera.
    EXPECT_EQ(camera_api::CurrentCameraId, -1);
    EXPECT_EQ(QvVCameraDecodeType(), 4);
    EXPECT_EQ(QvVCameraFlip(), 0);
    // A new recorder, so that whatever it holds can come from the filling after the reset alone.
    ComboBoxRecorder after;
    QvVCamera_Registerpixel(after.hwnd());
    EXPECT_TRUE(after.calls().empty());
  }
}

// GoogleTest accepts letters, digits and underscores in these names, so the minus sign is spelled
// out and -1 becomes "minus1".
std::string CaseName(const ::testing::TestParamInfo<IdCase>& info) {
  const int id = info.param.id;
  return id < 0 ? "minus" + std::to_string(-id) : "id" + std::to_string(id);
}

INSTANTIATE_TEST_SUITE_P(AllIds, CameraIdentity, ::testing::ValuesIn(kIds), CaseName);

TEST(CameraIdentity, VideoDeviceIdListsItsDevicesAfterSupportCamera) {
  // Supplies a fixed device list, which makes the entries for id 0 independent of the devices
  // connected to the machine.
  struct TwoCameras : camera_api::VideoInputDevices {
    std::vector<std::string> FriendlyNames() override { return {"Lab Cam A", "HD Webcam"}; }
  } devices;
  ComboBoxRecorder combo;
  camera_api::FillResolutionCombo(combo.hwnd(), 0, devices);
  // Nothing selected: the user picks a device.
  EXPECT_EQ(combo.calls(),
            (std::vector<std::string>{"add Support Camera", "add Lab Cam A", "add HD Webcam"}));

  // Id 0 has a name but no driver, and unlike the ids without a model it is kept when its identity
  // is asked for.
  QvVCamera_SetCamera(0);
  const CameraIdInfo info = QvVCameraGetCameraID();
  EXPECT_EQ(info.id, 0);
  EXPECT_STREQ(info.name, "Directshow");
  EXPECT_EQ(QvVCameraDecodeType(), 4);
  EXPECT_EQ(QvVCameraFlip(), 0);
  ComboBoxRecorder through_export;
  QvVCamera_Registerpixel(through_export.hwnd());
  // The export takes no device list, so the fixed first entry is all that is checked. The
  // assertion comes first because front() must not be called on an empty vector.
  ASSERT_FALSE(through_export.calls().empty());
  EXPECT_EQ(through_export.calls().front(), "add Support Camera");
  QvVCamera_SetCamera(-1);
}

TEST(CameraIdentity, FillingNeverClearsTheBox) {
  ComboBoxRecorder combo;
  QvVCamera_SetCamera(31);
  QvVCamera_Registerpixel(combo.hwnd());
  // The second filling appends the same three lines again, so a caller that wants a fresh list has
  // to empty the box itself. A message to clear it would show up in the recorder as an "other"
  // line.
  QvVCamera_Registerpixel(combo.hwnd());
  EXPECT_EQ(combo.calls(),
            (std::vector<std::string>{"add 1276*1038", "add 664*512Bin", "select 1",
                                      "add 1276*1038", "add 664*512Bin", "select 1"}));
  QvVCamera_SetCamera(-1);
}

TEST(CameraIdentity, FillingAClosedWindowDoesNothing) {
  HWND gone;
  {
    // The recorder unregisters its window at the end of this block, which leaves gone as a handle
    // without a window.
    ComboBoxRecorder combo;
    gone = combo.hwnd();
  }
  // Id 30 has four entries and a selection, so there is something to send. The export still
  // answers 1, for the closed window as well as for a null handle.
  QvVCamera_SetCamera(30);
  EXPECT_EQ(QvVCamera_Registerpixel(gone), 1);
  EXPECT_EQ(QvVCamera_Registerpixel(nullptr), 1);
  QvVCamera_SetCamera(-1);
}

// Vendor and product count together: 0xC004 is id 30 under vendor 0x0547 but no camera under
// 0x0548, while 0x4D33 is id 4 under both 0x0546 and 0x0547.
TEST(CameraTypeTable, UsbPairsNameTheirIds) {
  struct Pair {
    std::uint16_t vendor, product;
    int id;
  };
  // Every pair of the model list, and a few that are no camera of it.
  const Pair pairs[] = {
      {0x093A, 0x2468, 0},  {0x0AC8, 0x3420, 0},  {0x1578, 0x800C, 0},  {0x17EF, 0x4811, 0},
      {0xEB1A, 0x2571, 0},  {0xEB1A, 0x2761, 0},  {0x0547, 0x5911, 1},  {0x0547, 0x4D88, 2},
      {0x0547, 0x4D35, 3},  {0x0546, 0x4D33, 4},  {0x0547, 0x4D33, 4},  {0x0547, 0xE013, 5},
      {0x0547, 0xE014, 6},  {0xEB1A, 0x2750, 7},  {0x0547, 0x6131, 8},  {0x0547, 0x4454, 9},
      {0x04B4, 0x3001, 10}, {0x04B4, 0x3002, 11}, {0x0547, 0x5943, 12}, {0x0547, 0x9310, 14},
      {0x0547, 0x7413, 15}, {0x0547, 0x30A3, 16}, {0x0547, 0x45B1, 17}, {0x0547, 0xD610, 21},
      {0x0547, 0xB210, 24}, {0x0547, 0xA801, 25}, {0x04B4, 0x2121, 26}, {0x0547, 0x92A0, 27},
      {0x0547, 0xC003, 28}, {0x0547, 0xD001, 29}, {0x0547, 0xC004, 30}, {0x0547, 0xC005, 31},
      {0x0547, 0xC007, 34}, {0x0547, 0xC008, 35}, {0x0547, 0xD006, 36}, {0x0547, 0xD004, 37},
      {0x0548, 0xC004, -1}, {0x0547, 0xC006, -1}, {0x1D6B, 0x0002, -1}, {0x0000, 0x0000, -1},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(camera_api::CameraIdForUsbDevice(p.vendor, p.product), p.id)
        << std::hex << p.vendor << ":" << p.product;
  }
}

TEST(CameraTypeTable, ModelsNameTheirDriver) {
  // The two drivers of this system, and the ids that only a choice reaches.
  const camera_api::CameraType* xav = camera_api::FindCameraType(30);
  ASSERT_NE(xav, nullptr);
  EXPECT_STREQ(xav->driver_library, "QwXav");
  EXPECT_STREQ(xav->model_prefix, "QvXavCCamera");
  const camera_api::CameraType* xomii = camera_api::FindCameraType(36);
  ASSERT_NE(xomii, nullptr);
  EXPECT_STREQ(xomii->driver_library, "QwXomII");
  EXPECT_STREQ(xomii->model_prefix, "QvXomIIBWCamera");
  // These ids have a row in the table but no USB pair, so looking up a connected device cannot
  // produce them.
  for (int id : {13, 18, 23, 32, 33}) {
    ASSERT_NE(camera_api::FindCameraType(id), nullptr);
    EXPECT_TRUE(camera_api::FindCameraType(id)->usb_ids.empty()) << id;
  }
  // Every model but the video-device id has a driver; no driverless id has one.
  for (const camera_api::CameraType& row : camera_api::CameraTypeTable()) {
    // Library and prefix are either both present or both null. Id 0 is the exception among the
    // models: it has a name, but its pictures come from a video device and not from a driver
    // library.
    const bool expect_driver = row.HasModel() && row.id != 0;
    EXPECT_EQ(row.driver_library != nullptr, expect_driver) << row.id;
    EXPECT_EQ(row.model_prefix != nullptr, expect_driver) << row.id;
  }
}

}  // namespace
