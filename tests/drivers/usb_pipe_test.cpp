/*
 * Checks CUsbPipe on a simulated bus: what opening returns and prints, how many bytes a read asks
 * for, and how vendor requests become control transfers. The fixture installs a camera with
 * 4096-byte frames, and each test builds its own pipe on that bus, then compares return values
 * with the bus's request log. Tests that open a pipe capture standard output around Open, because
 * Open prints its progress there.
 */
#include "drivers/common/usb_pipe.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "sim/fixed_frame_model.h"
#include "sim/simulated_bus.h"

namespace {

using drivers::CUsbPipe;
using sim::CameraModel;

// A camera whose device-to-host answers are longer than the pipe accepts.
class TalkativeModel final : public sim::DeviceModel {
 public:
  std::uint16_t VendorId() const override { return sim::kQuorvelVendorId; }
  // The same ids as the fixture's camera, so a pipe from XavPipe() finds this model once it is
  // installed in that camera's place.
  std::uint16_t ProductId() const override { return sim::kXavProductId; }
  sim::ControlReply HandleControl(const drivers::ControlSetup&,
                                  std::span<std::uint8_t> data) override {
    // Fills all the room it is given and reports that full size, leaving any shortening to the
    // pipe.
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<std::uint8_t>(i + 1);
    return {static_cast<int>(data.size()), false, false};
  }
  std::optional<sim::SimulatedFrame> NextFrame(std::uint64_t) override { return std::nullopt; }
};

class UsbPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_.Install(CameraModel::kXav, std::make_unique<sim::FixedFrameModel>(
                                        sim::kQuorvelVendorId, sim::kXavProductId, 4096, 10));
  }
  CUsbPipe XavPipe() {
    return CUsbPipe(sim::kQuorvelVendorId, sim::kXavProductId,
                    CUsbPipe::ReadLength::kWholeBlocksPlusOne, bus_);
  }

  platform::ManualClock clock_{0, true};
  platform::ScopedClock scoped_clock_{clock_};
  sim::SimulatedBus bus_;
};

TEST_F(UsbPipeTest, OpenReportsOnStandardOutput) {
  // Read while the camera is still present, since the expected texts contain the path and the
  // first case makes the camera absent.
  const std::string path = bus_.ListDevices().at(0).path;
  struct Case {
    const char* name;
    std::function<void()> knob;
    bool opens;
    std::string printed;
  };
  // In the last case the success text is printed although Open returns false: the device opens,
  // and claiming the pipe fails afterwards without a message of its own.
  const Case cases[] = {
      {"no camera", [&] { bus_.SetAbsent(true); }, false, ""},
      {"opens", [] {}, true, "Attempting to open " + path + "\n" + path + " Opened successfully\n"},
      {"held by another program", [&] { bus_.SetOpenFails(true); }, false,
       "Attempting to open " + path + "\nFAILED to open " + path + "\n"},
      {"pipe cannot be claimed", [&] { bus_.SetUnclaimable(true); }, false,
       "Attempting to open " + path + "\n" + path + " Opened successfully\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Installs a new camera so that the previous case's knob does not carry over; without it the
    // second case would still find no camera.
    SetUp();
    c.knob();
    CUsbPipe pipe = XavPipe();
    testing::internal::CaptureStdout();
    EXPECT_EQ(pipe.Open(), c.opens);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(pipe.IsOpen(), c.opens);
  }
}

TEST_F(UsbPipeTest, ClosedPipeDoesNothing) {
  CUsbPipe pipe = XavPipe();
  std::vector<BYTE> buffer(4096);
  EXPECT_EQ(pipe.Read(buffer, 1024), 0u);
  EXPECT_EQ(pipe.VendorRequest(180, 1, 2, nullptr, 0), -1);
  // The length is both input and output; on a closed pipe it must come back unchanged.
  WORD length = 10;
  pipe.VendorRequestIn(182, 0, 17, buffer.data(), &length);
  EXPECT_EQ(length, 10);
  EXPECT_TRUE(bus_.RequestLog().empty());
}

TEST_F(UsbPipeTest, ReadLengthsOfTheTwoModels) {
  CUsbPipe xav = XavPipe();
  // The size is rounded down to whole 512-byte blocks and one block is added: 1024 gives 2 + 1
  // blocks, or 1536, and 1000 gives 1 + 1, or 1024.
  EXPECT_EQ(xav.ReadRequestLength(1024), 1536u);
  EXPECT_EQ(xav.ReadRequestLength(1000), 1024u);
  CUsbPipe xomii(sim::kQuorvelVendorId, sim::kXavProductId, CUsbPipe::ReadLength::kExact, bus_);
  EXPECT_EQ(xomii.ReadRequestLength(1024), 1024u);

  testing::internal::CaptureStdout();
  ASSERT_TRUE(xav.Open());
  testing::internal::GetCapturedStdout();
  xav.VendorRequest(180, 10, 0, nullptr, 0);
  std::vector<BYTE> buffer(4096);
  EXPECT_EQ(xav.Read(buffer, 1024), 1536u);
  // Never more than the buffer holds.
  EXPECT_EQ(xav.Read(std::span(buffer).first(1000), 1024), 1000u);
}

TEST_F(UsbPipeTest, VendorRequestsMapOntoControlTransfers) {
  CUsbPipe pipe = XavPipe();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(pipe.Open());
  testing::internal::GetCapturedStdout();
  BYTE zeros[10] = {};
  // The value is 2500 - 2 * 1068 = 364, as the log shows below. Success is reported as 1, not as
  // the number of bytes sent.
  EXPECT_EQ(pipe.VendorRequest(183, 2500 % 1068, 99, zeros, 10), 1);
  EXPECT_EQ(pipe.VendorRequest(179, 0, 0, nullptr, 0), 1);
  const auto log = bus_.RequestLog();
  // Open sends no vendor request itself, so the log starts with the test's own.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].setup.request_type, 0x40);  // host-to-device, vendor, device
  EXPECT_EQ(log[0].setup.request, 183);
  EXPECT_EQ(log[0].setup.value, 364);
  EXPECT_EQ(log[0].setup.index, 99);
  EXPECT_EQ(log[0].length, 10);
  EXPECT_EQ(log[1].length, 0);
}

TEST_F(UsbPipeTest, RequestInReportsAtMostTenBytes) {
  bus_.Install(CameraModel::kXav, std::make_unique<TalkativeModel>());
  CUsbPipe pipe = XavPipe();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(pipe.Open());
  testing::internal::GetCapturedStdout();
  BYTE data[64] = {};
  // Offers room for 64 bytes; the pipe replaces this with the length it accepted, at most 10.
  WORD length = 64;
  pipe.VendorRequestIn(182, 0, 17, data, &length);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(bus_.RequestLog().at(0).setup.request_type, 0xC0);
}

}  // namespace
