// The one device list both camera libraries list and bind by.
#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include "sim/simulated_v4l2.h"
#include "video_device/video_device_list.h"

namespace {

using sim::V4l2CameraSpec;

// A simulated camera node offering a single format, YUYV at 640 x 480. The tests vary only what
// the listing looks at: the number, the capabilities and whether the capability query succeeds.
V4l2CameraSpec Node(int number, std::string card, std::uint32_t caps, bool query_fails = false) {
  V4l2CameraSpec spec;
  spec.node = number;
  spec.card = std::move(card);
  spec.device_caps = caps;
  spec.formats = {{V4L2_PIX_FMT_YUYV, {{640, 480}}}};
  spec.query_cap_fails = query_fails;
  return spec;
}

// The nodes are attached out of order, and 10 is among them because sorting the paths as text
// would put /dev/video10 before /dev/video2.
TEST(VideoDeviceList, KeepsStreamingCaptureNodesInNumericOrder) {
  sim::SimulatedV4l2 v4l2({
      Node(10, "Ten", sim::VideoCaptureCaps()),
      Node(2, "Two", sim::VideoCaptureCaps()),
      Node(3, "Two", sim::MetadataCaps()),                                // Two's metadata node
      Node(4, "Read only", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE),  // no streaming
      Node(5, "Broken", sim::VideoCaptureCaps(), true),                   // QUERYCAP fails
      Node(0, "Zero", sim::VideoCaptureCaps()),
  });
  const auto devices = video_device::ListVideoCaptureDevices(v4l2);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].path, "/dev/video0");
  EXPECT_EQ(devices[0].name, "Zero");
  EXPECT_EQ(devices[1].path, "/dev/video2");
  EXPECT_EQ(devices[1].name, "Two");
  EXPECT_EQ(devices[2].path, "/dev/video10");
  EXPECT_EQ(devices[2].name, "Ten");

  // The index counts the listed devices, not the node numbers: 1 is the second entry, /dev/video2.
  // With three entries, 3 is just past the end and, like a negative index, gives an empty path.
  EXPECT_EQ(video_device::VideoDevicePathAt(v4l2, 1), "/dev/video2");
  EXPECT_EQ(video_device::VideoDevicePathAt(v4l2, 3), "");
  EXPECT_EQ(video_device::VideoDevicePathAt(v4l2, -1), "");
  // Listing leaves nothing open.
  EXPECT_EQ(v4l2.OpenDescriptors(), 0);
}

TEST(VideoDeviceList, SkipsNodesThatCannotBeOpened) {
  sim::SimulatedV4l2 v4l2(
      {Node(0, "Busy", sim::VideoCaptureCaps()), Node(1, "Free", sim::VideoCaptureCaps())});
  // The failure is expected to cost only node 0 its place: the listing has to carry on and still
  // find the second node.
  v4l2.FailOpen(EACCES);
  const auto devices = video_device::ListVideoCaptureDevices(v4l2);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "Free");
}

TEST(VideoDeviceList, TheSimulatedCamerasOfTheVariable) {
  // What ORVEX_SIMULATE_CAMERA=v4l2 attaches: two cameras and a metadata node.
  sim::SimulatedV4l2 v4l2(sim::DefaultV4l2Cameras());
  const auto devices = video_device::ListVideoCaptureDevices(v4l2);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "Orvex Lab Webcam");
  EXPECT_EQ(devices[1].name, "Orvex HD Camera");
  // The second camera is entry 1 but node 2, so a list position cannot be used as a node number.
  EXPECT_EQ(devices[1].path, "/dev/video2");
}

}  // namespace
