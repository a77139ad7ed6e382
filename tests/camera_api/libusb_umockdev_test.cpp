// The real libusb path of the probe, over a sysfs tree that umockdev generates.
// Runs under umockdev-wrapper, which routes /sys and /dev into the test bed.
#include <gtest/gtest.h>
#include <umockdev.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "camera_api/usb_device_list.h"

namespace {

constexpr std::uint8_t kHubClass = 9;

// What the kernel exposes in "descriptors": the 18-byte device descriptor, then
// the configuration (here one, with one interface of the device's class).
std::vector<std::uint8_t> Descriptors(std::uint16_t vendor, std::uint16_t product,
                                      std::uint8_t device_class) {
  const auto lo = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
  const auto hi = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
  return {// device: USB 2.0, class, max packet 64, ids, release 1.00, one configuration
          18, 1, 0x00, 0x02, device_class, 0, 0, 64, lo(vendor), hi(vendor), lo(product),
          hi(product), 0x00, 0x01, 0, 0, 0, 1,
          // configuration 1: 18 bytes in all, one interface, bus powered, 100 mA
          9, 2, 18, 0, 1, 1, 0, 0x80, 50,
          // interface 0 without endpoints
          9, 4, 0, 0, 0, device_class, 0, 0, 0};
}

class UsbTestBed {
 public:
  UsbTestBed() : bed_(umockdev_testbed_new()) {}
  ~UsbTestBed() { g_object_unref(bed_); }

  // Adds a USB device named as the kernel names it ("usb1", "1-2", "1-2.3").
  std::string Add(const std::string& name, const std::string& parent, int bus, int devnum,
                  std::uint16_t vendor, std::uint16_t product, std::uint8_t device_class = 0) {
    char devname[32];
    std::snprintf(devname, sizeof devname, "/dev/bus/usb/%03d/%03d", bus, devnum);
    // sysfs attributes end in a newline, as the kernel writes them.
    const std::string busnum = std::to_string(bus) + "\n";
    const std::string devnum_text = std::to_string(devnum) + "\n";
    gchar* path = umockdev_testbed_add_device(
        bed_, "usb", name.c_str(), parent.empty() ? nullptr : parent.c_str(),
        // sysfs attributes
        "busnum", busnum.c_str(), "devnum", devnum_text.c_str(), "speed", "480\n", nullptr,
        // udev properties
        "DEVTYPE", "usb_device", "DEVNAME", devname, "BUSNUM", std::to_string(bus).c_str(),
        nullptr);
    std::string syspath(path);
    g_free(path);
    auto descriptor = Descriptors(vendor, product, device_class);
    umockdev_testbed_set_attribute_binary(bed_, syspath.c_str(), "descriptors", descriptor.data(),
                                          static_cast<gint>(descriptor.size()));
    return syspath;
  }

 private:
  UMockdevTestbed* bed_;
};

class LibusbUnderUmockdev : public ::testing::Test {
 protected:
  void SetUp() override {
    // The check looks at /sys, so it only answers once a test bed exists.
    ASSERT_TRUE(umockdev_in_mock_environment()) << "run this test under umockdev-wrapper";
    // Only real buses here, not the simulated one.
    unsetenv("ORVEX_SIMULATE_CAMERA");
  }
  void TearDown() override { QvVCamera_SetCamera(-1); }

  UsbTestBed bed_;
};

TEST_F(LibusbUnderUmockdev, ListsTheGeneratedTree) {
  const auto root = bed_.Add("usb1", "", 1, 1, 0x1D6B, 0x0002, kHubClass);
  const auto hub = bed_.Add("1-2", root, 1, 2, 0x05E3, 0x0610, kHubClass);
  bed_.Add("1-2.3", hub, 1, 3, 0x0547, 0xD006);

  auto devices = camera_api::MakeLibusbDeviceSource()->ListDevices();
  std::ranges::sort(devices, {}, &camera_api::UsbDeviceEntry::port_path);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0], (camera_api::UsbDeviceEntry{1, {}, 0x1D6B, 0x0002, true, true}));
  EXPECT_EQ(devices[1], (camera_api::UsbDeviceEntry{1, {2}, 0x05E3, 0x0610, true, true}));
  EXPECT_EQ(devices[2], (camera_api::UsbDeviceEntry{1, {2, 3}, 0x0547, 0xD006, false, true}));
}

TEST_F(LibusbUnderUmockdev, ReflashFindsTheCameraBehindHubs) {
  // Bus 1: a mouse behind a hub, and a recognised device without a driver.
  const auto usb1 = bed_.Add("usb1", "", 1, 1, 0x1D6B, 0x0002, kHubClass);
  const auto hub1 = bed_.Add("1-1", usb1, 1, 2, 0x05E3, 0x0610, kHubClass);
  bed_.Add("1-1.1", hub1, 1, 3, 0x046D, 0xC077);
  bed_.Add("1-2", usb1, 1, 4, 0x0547, 0x4454);
  // Bus 2: the camera on port 3 of a hub behind a hub.
  const auto usb2 = bed_.Add("usb2", "", 2, 1, 0x1D6B, 0x0003, kHubClass);
  const auto hub2 = bed_.Add("2-4", usb2, 2, 2, 0x2109, 0x0817, kHubClass);
  const auto hub3 = bed_.Add("2-4.2", hub2, 2, 3, 0x05E3, 0x0610, kHubClass);
  bed_.Add("2-4.2.3", hub3, 2, 4, 0x0547, 0xD006);

  ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
  const CameraIdInfo info = QvVCameraGetCameraID();
  EXPECT_EQ(info.id, 36);
  EXPECT_STREQ(info.name, "Kry-1.4HUvo-N");
}

TEST_F(LibusbUnderUmockdev, ReflashWithoutACameraReportsNone) {
  const auto usb1 = bed_.Add("usb1", "", 1, 1, 0x1D6B, 0x0002, kHubClass);
  bed_.Add("1-1", usb1, 1, 2, 0x046D, 0xC077);

  QvVCamera_SetCamera(30);
  ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
  const CameraIdInfo info = QvVCameraGetCameraID();
  EXPECT_EQ(info.id, -1);
  EXPECT_STREQ(info.name, "Unknow Device");
}

}  // namespace
