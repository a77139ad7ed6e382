// The probe over described USB trees: which camera the walk meets first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_api/usb_camera_probe.h"
#include "camera_api/usb_device_list.h"

namespace {

using camera_api::CUsbCameraProbe;
using camera_api::UsbDeviceEntry;
using Path = std::vector<std::uint8_t>;

// Stands in for the machine's buses, so a case fixes both the attached devices and the order in
// which they are listed.
class DescribedTree : public camera_api::UsbDeviceSource {
 public:
  explicit DescribedTree(std::vector<UsbDeviceEntry> devices) : devices_(std::move(devices)) {}
  // Hands out a copy, so a second walk over the same source sees the full tree again.
  std::vector<UsbDeviceEntry> ListDevices() override { return devices_; }

 private:
  std::vector<UsbDeviceEntry> devices_;
};

// An empty port path marks the hub as the root of its bus. With enterable false, the devices of
// that bus are expected to stay unseen while later buses are still walked.
UsbDeviceEntry RootHub(int bus, bool enterable = true) {
  return {bus, {}, 0x1D6B, 0x0002, true, enterable};
}
// The path holds one port number per tier, from the root down: {1, 4} is port 4 of the hub on port
// 1. A hub at {1} that cannot be entered therefore hides {1, 2} and {1, 1, 1}, but not {2}.
UsbDeviceEntry Hub(int bus, Path ports, bool enterable = true) {
  return {bus, std::move(ports), 0x05E3, 0x0610, true, enterable};
}
UsbDeviceEntry Device(int bus, Path ports, std::uint16_t vendor, std::uint16_t product) {
  return {bus, std::move(ports), vendor, product, false, true};
}

// Cameras of the model list and other devices by their USB ids.
UsbDeviceEntry Xav(int bus, Path ports) {
  return Device(bus, std::move(ports), 0x0547, 0xC004);
}
UsbDeviceEntry XomII(int bus, Path ports) {
  return Device(bus, std::move(ports), 0x0547, 0xD006);
}
UsbDeviceEntry Mouse(int bus, Path ports) {
  return Device(bus, std::move(ports), 0x046D, 0xC077);
}
// The digit in the name is the model id that Detect falls back to when the walk finds no camera
// with a driver.
UsbDeviceEntry NoDriver9(int bus, Path ports) {
  return Device(bus, std::move(ports), 0x0547, 0x4454);
}
UsbDeviceEntry NoDriver5(int bus, Path ports) {
  return Device(bus, std::move(ports), 0x0547, 0xE013);
}

struct TreeCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  std::vector<UsbDeviceEntry> devices;  // in the order the source lists them
  // -1 means no camera; 0 is a valid id, that of the video devices, and must not be taken for a
  // failure.
  int expected_id;
};

class UsbCameraProbe : public ::testing::TestWithParam<TreeCase> {};

TEST_P(UsbCameraProbe, FindsTheFirstCameraInWalkOrder) {
  DescribedTree tree(GetParam().devices);
  CUsbCameraProbe probe(tree);
  EXPECT_EQ(probe.Detect(), GetParam().expected_id);
}

// Order is by bus, then port by port down the path, whatever the depth: {1, 4} comes before {2}
// because 1 < 2, and {2, 5} before {2, 10}, which a comparison as text would reverse. A driverless
// model only counts when the whole walk finds nothing better, and then the earliest one wins: bus
// 1 port 3 precedes bus 2 port 1, hence 9. Several trees list no root hub, so a bus must be walked
// without one.
const TreeCase kTrees[] = {
    {"NothingAttached", {}, -1},
    {"OnlyRootHubs", {RootHub(1), RootHub(2)}, -1},
    {"NoCameraAmongOtherDevices", {RootHub(1), Mouse(1, {1}), Hub(1, {2}), Mouse(1, {2, 1})}, -1},
    {"CameraBehindAHubOnTheSecondBus",
     {RootHub(1), Mouse(1, {1}), RootHub(2), Hub(2, {1}), Mouse(2, {1, 1}), Xav(2, {1, 3})},
     30},
    {"CamerasOnEveryTierAndTheWalkMeetsTheDeepOneFirst",
     // Listed backwards: the walk order, not the listing order, decides.
     {Xav(1, {2}), XomII(1, {1, 4}), Hub(1, {1}), RootHub(1)},
     36},
    {"PortsCountAsNumbers", {Hub(1, {2}), Xav(1, {2, 10}), XomII(1, {2, 5})}, 36},
    {"BusesCountAsNumbers", {RootHub(10), XomII(10, {1}), RootHub(2), Xav(2, {1})}, 30},
    {"EveryBusIsScannedNotOnlyTheFirstTen",
     {RootHub(1), Mouse(1, {1}), RootHub(12), Hub(12, {4}), XomII(12, {4, 2})},
     36},
    {"HubThatCannotBeEnteredHidesItsCamera", {RootHub(1), Hub(1, {1}, false), Xav(1, {1, 2})}, -1},
    {"HubThatCannotBeEnteredHidesHubsBehindIt",
     {RootHub(1), Hub(1, {1}, false), Hub(1, {1, 1}), Xav(1, {1, 1, 1})},
     -1},
    {"WalkGoesOnAfterAHubThatCannotBeEntered",
     {RootHub(1), Hub(1, {1}, false), Xav(1, {1, 2}), XomII(1, {2})},
     36},
    {"RootHubThatCannotBeEnteredSkipsItsBus",
     {RootHub(1, false), Xav(1, {1}), RootHub(2), XomII(2, {3})},
     36},
    {"DriverlessDeviceDoesNotHideASupportedCamera",
     {RootHub(1), NoDriver9(1, {1}), Hub(1, {2}), Xav(1, {2, 1})},
     30},
    {"DriverlessDeviceOnAnEarlierBus", {NoDriver5(1, {1}), XomII(3, {1})}, 36},
    {"FirstDriverlessDeviceDecidesWhenNoCameraIsFound",
     {NoDriver5(2, {1}), NoDriver9(1, {3}), Mouse(1, {1})},
     9},
    {"ModelTheHostRefusesIsStillReported", {Device(1, {1}, 0x0547, 0xD001)}, 29},
    {"VendorIdsOfBothMakersGiveTheSameModel", {Device(1, {1}, 0x0546, 0x4D33)}, 4},
    {"VendorIdsOfBothMakersGiveTheSameModel2", {Device(1, {1}, 0x0547, 0x4D33)}, 4},
    {"VideoDevicesAreCamerasToo", {Mouse(1, {1}), Device(1, {2}, 0xEB1A, 0x2761)}, 0},
    {"RootHubIsNotADeviceOnAPort", {{1, {}, 0x0547, 0xC004, true, true}}, -1},
};

INSTANTIATE_TEST_SUITE_P(DescribedTrees, UsbCameraProbe, ::testing::ValuesIn(kTrees),
                         [](const auto& info) { return info.param.name; });

TEST(UsbCameraProbeSteps, WalkStopsAtTheFirstSupportedCamera) {
  // A source that counts how often it is read: one listing per walk.
  struct Counting : DescribedTree {
    using DescribedTree::DescribedTree;
    std::vector<UsbDeviceEntry> ListDevices() override {
      ++reads;
      return DescribedTree::ListDevices();
    }
    // Starts at 0 through its initializer, since the inherited constructor sets only the device
    // list.
    int reads = 0;
  } tree({Xav(1, {1}), XomII(1, {2})});
  CUsbCameraProbe probe(tree);
  EXPECT_EQ(probe.ScanHostControllers(), 1);
  // Checked before Detect, which may read the list again.
  EXPECT_EQ(tree.reads, 1);
  EXPECT_EQ(probe.Detect(), 30);
}

// The pairs are passed in directly, so the empty tree has no part in the results. 0 covers both a
// known model without a driver and an unknown pair; the return value alone does not tell them
// apart.
TEST(UsbCameraProbeSteps, MatchReportsOnlyModelsWithADriver) {
  DescribedTree empty({});
  CUsbCameraProbe probe(empty);
  EXPECT_EQ(probe.MatchVidPid(0x0547, 0x4454), 0);  // id 9, no driver
  EXPECT_EQ(probe.MatchVidPid(0x1234, 0x5678), 0);
  EXPECT_EQ(probe.MatchVidPid(0x0547, 0xC004), 1);
}

}  // namespace
