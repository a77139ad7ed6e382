// The libusb transport over a sysfs tree that umockdev generates; runs under
// umockdev-wrapper, which routes /sys and /dev into the test bed.
#include <gtest/gtest.h>
#include <umockdev.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drivers/common/libusb_transport.h"
#include "drivers/common/usb_pipe.h"

namespace {

constexpr std::uint8_t kHubClass = 9;

// The 18-byte device descriptor and one configuration with one interface
// whose only endpoint is a bulk-in endpoint (0x82).
std::vector<std::uint8_t> Descriptors(std::uint16_t vendor, std::uint16_t product,
                                      std::uint8_t device_class) {
  const auto lo = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
  const auto hi = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
  return {18, 1, 0x00, 0x02, device_class, 0, 0, 64, lo(vendor), hi(vendor), lo(product),
          hi(product), 0x00, 0x01, 0, 0, 0, 1,
          // configuration: 25 bytes in all, one interface
          9, 2, 25, 0, 1, 1, 0, 0x80, 50,
          // interface 0 with one endpoint
          9, 4, 0, 0, 1, 0xFF, 0, 0, 0,
          // endpoint 0x82: bulk, 512-byte packets
          7, 5, 0x82, 2, 0x00, 0x02, 0};
}

class UsbTestBed {
 public:
  UsbTestBed() : bed_(umockdev_testbed_new()) {}
  ~UsbTestBed() { g_object_unref(bed_); }

  std::string Add(const std::string& name, const std::string& parent, int bus, int devnum,
                  std::uint16_t vendor, std::uint16_t product, std::uint8_t device_class = 0) {
    char devname[32];
    std::snprintf(devname, sizeof devname, "/dev/bus/usb/%03d/%03d", bus, devnum);
    const std::string busnum = std::to_string(bus) + "\n";
    const std::string devnum_text = std::to_string(devnum) + "\n";
    gchar* path = umockdev_testbed_add_device(
        bed_, "usb", name.c_str(), parent.empty() ? nullptr : parent.c_str(), "busnum",
        busnum.c_str(), "devnum", devnum_text.c_str(), "speed", "480\n", nullptr, "DEVTYPE",
        "usb_device", "DEVNAME", devname, "BUSNUM", std::to_string(bus).c_str(), nullptr);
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

TEST(LibusbTransport, ListsDevicesSortedByBusAndPortPath) {
  UsbTestBed bed;
  // The check looks at /sys, so it only answers once a test bed exists.
  ASSERT_TRUE(umockdev_in_mock_environment()) << "run this test under umockdev-wrapper";
  // Added out of order: the listing sorts them.
  const auto usb2 = bed.Add("usb2", "", 2, 1, 0x1D6B, 0x0003, kHubClass);
  bed.Add("2-1", usb2, 2, 2, 0x0547, 0xC004);
  const auto usb1 = bed.Add("usb1", "", 1, 1, 0x1D6B, 0x0002, kHubClass);
  bed.Add("1-3", usb1, 1, 4, 0x0547, 0xD006);
  const auto hub = bed.Add("1-2", usb1, 1, 2, 0x05E3, 0x0610, kHubClass);
  bed.Add("1-2.4", hub, 1, 3, 0x1234, 0x5678);

  drivers::LibusbTransport transport;
  const auto devices = transport.ListDevices();
  struct Expected {
    std::uint8_t bus;
    std::vector<std::uint8_t> ports;
    std::uint16_t vendor, product;
    const char* path;
  };
  const Expected expected[] = {
      {1, {}, 0x1D6B, 0x0002, "usb:1"},         {1, {2}, 0x05E3, 0x0610, "usb:1-2"},
      {1, {2, 4}, 0x1234, 0x5678, "usb:1-2.4"}, {1, {3}, 0x0547, 0xD006, "usb:1-3"},
      {2, {}, 0x1D6B, 0x0003, "usb:2"},         {2, {1}, 0x0547, 0xC004, "usb:2-1"},
  };
  ASSERT_EQ(devices.size(), std::size(expected));
  for (std::size_t i = 0; i < devices.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(devices[i].bus, expected[i].bus);
    EXPECT_EQ(devices[i].port_path, expected[i].ports);
    EXPECT_EQ(devices[i].vendor_id, expected[i].vendor);
    EXPECT_EQ(devices[i].product_id, expected[i].product);
    EXPECT_EQ(devices[i].path, expected[i].path);
  }
}

// The test bed has device files but no USB device behind them: the pipe tries
// the camera it finds and reports that it could not open it.
TEST(LibusbTransport, PipeReportsACameraItCannotOpen) {
  UsbTestBed bed;
  ASSERT_TRUE(umockdev_in_mock_environment());
  const auto usb1 = bed.Add("usb1", "", 1, 1, 0x1D6B, 0x0002, kHubClass);
  bed.Add("1-3", usb1, 1, 2, 0x0547, 0xC004);
  drivers::LibusbTransport transport;
  drivers::CUsbPipe pipe(0x0547, 0xC004, drivers::CUsbPipe::ReadLength::kWholeBlocksPlusOne,
                         transport);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(pipe.Open());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.rfind("Attempting to open usb:1-3\n", 0), 0u) << printed;
  EXPECT_FALSE(pipe.IsOpen());
}

}  // namespace
