/*
 * Tests a simulated USB bus that hands out the same UsbConnection interface the drivers use. A
 * model is installed or selected, its device is listed and opened, OpenPipe claims it and request
 * 180 starts the stream; then BulkRead returns frames, or what an injected fault makes of them.
 * Request 187 stops the stream. The fixture puts a manual clock in place, while the thread test
 * leaves the clock alone and ends its waiting reads from the main thread.
 */
#include "sim/simulated_bus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "drivers/common/usb_transport.h"
#include "platform/clock.h"
#include "sim/fixed_frame_model.h"

namespace {

using drivers::ControlSetup;
using drivers::TransferStatus;
using sim::CameraModel;
using sim::ReadFault;
using sim::SimulatedBus;

// Four blocks of 512 bytes: one of marker bytes, then three of samples, 2048 bytes in all.
constexpr std::size_t kFrameBytes = 512 * 4;

class SimulatedBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_.Install(CameraModel::kXav,
                 std::make_unique<sim::FixedFrameModel>(sim::kQuorvelVendorId, sim::kXavProductId,
                                                        kFrameBytes, 40));
  }

  // Opens the listed device, claims it and starts the stream.
  std::unique_ptr<drivers::UsbConnection> OpenStreaming() {
    // These checks are EXPECT because the ASSERT forms return without a value and do not compile
    // in a function that returns a pointer.
    auto devices = bus_.ListDevices();
    EXPECT_EQ(devices.size(), 1u);
    auto connection = bus_.Open(devices.at(0));
    EXPECT_TRUE(connection && connection->OpenPipe());
    // The bus logs this request, so it is the first entry for a test that reads RequestLog later.
    connection->Control({drivers::kVendorOut, 180, 10, 0}, {}, 1000);
    return connection;
  }

  // Members are built in this order and destroyed in reverse, so the manual clock is in place
  // before the bus exists and until after it is gone.
  platform::ManualClock clock_{1000, true};
  platform::ScopedClock scoped_clock_{clock_};
  SimulatedBus bus_;
};

TEST(SimulatedModelSelection, ParsesEnvironmentNames) {
  EXPECT_EQ(sim::ParseModelName("xav"), CameraModel::kXav);
  EXPECT_EQ(sim::ParseModelName("XomII"), CameraModel::kXomII);
  // One letter short of a model name: a partial match selects nothing.
  EXPECT_EQ(sim::ParseModelName("xomi"), CameraModel::kNone);
  EXPECT_EQ(sim::ParseModelName(""), CameraModel::kNone);
}

TEST(SimulatedModelSelection, ListsOneDeviceWithTheModelsIds) {
  SimulatedBus bus;
  bus.Select(CameraModel::kXomII);
  auto devices = bus.ListDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].vendor_id, 0x0547);
  EXPECT_EQ(devices[0].product_id, 0xD006);
  EXPECT_EQ(devices[0].bus, 1);
  EXPECT_EQ(devices[0].port_path, std::vector<std::uint8_t>{1});
  bus.Select(CameraModel::kXav);
  ASSERT_EQ(bus.ListDevices().size(), 1u);
  EXPECT_EQ(bus.ListDevices()[0].product_id, 0xC004);
  bus.Select(CameraModel::kNone);
  EXPECT_FALSE(bus.Enabled());
  EXPECT_TRUE(bus.ListDevices().empty());
}

TEST(SimulatedModelSelection, CurrentTransportIsTheBusWhenAModelIsSelected) {
  // This instance is shared by the whole process, so the test must end with kNone. A model left
  // selected would make CurrentTransport return the simulated bus in later tests.
  SimulatedBus& bus = SimulatedBus::Instance();
  bus.Select(CameraModel::kXav);
  EXPECT_EQ(&drivers::CurrentTransport(), &bus);
  bus.Select(CameraModel::kNone);
  EXPECT_NE(&drivers::CurrentTransport(), &bus);
}

TEST_F(SimulatedBusTest, OpenAndClaimKnobs) {
  bus_.SetAbsent(true);
  EXPECT_TRUE(bus_.ListDevices().empty());
  bus_.SetAbsent(false);
  // Taken while the device is present and reused below, so each later failure comes from Open
  // itself and not from an empty list.
  const auto device = bus_.ListDevices().at(0);
  bus_.SetOpenFails(true);
  EXPECT_EQ(bus_.Open(device), nullptr);
  // A refused open is a permission error, as libusb's LIBUSB_ERROR_ACCESS.
  drivers::OpenError error = drivers::OpenError::kNone;
  EXPECT_EQ(bus_.Open(device, &error), nullptr);
  EXPECT_EQ(error, drivers::OpenError::kAccessDenied);
  bus_.SetOpenFails(false);
  // A missing device has to be told apart from a refused one: this open gives kFailed, the one
  // before gave kAccessDenied.
  bus_.Unplug();
  EXPECT_EQ(bus_.Open(device, &error), nullptr);
  EXPECT_EQ(error, drivers::OpenError::kFailed);
  bus_.Replug();
  bus_.SetUnclaimable(true);
  // Opening and claiming fail separately: here the connection exists and only OpenPipe reports the
  // trouble.
  auto connection = bus_.Open(device);
  ASSERT_NE(connection, nullptr);
  EXPECT_FALSE(connection->OpenPipe());
}

TEST_F(SimulatedBusTest, ServesFramesAfterStartAndLogsRequests) {
  auto connection = OpenStreaming();
  std::vector<std::uint8_t> buffer(kFrameBytes);
  const auto result = connection->BulkRead(buffer, 1000);
  EXPECT_EQ(result.status, TransferStatus::kOk);
  EXPECT_EQ(result.length, kFrameBytes);
  EXPECT_EQ(buffer[0], 0x88);
  EXPECT_EQ(buffer[511], 0x88);
  // The samples begin right after the first block, so sample 0 is at byte 512.
  EXPECT_EQ(buffer[512], sim::FixedFrameModel::SampleAt(0));

  std::uint8_t version[10] = {};
  const auto in = connection->Control({drivers::kVendorIn, 182, 0, 17}, version, 1000);
  EXPECT_EQ(in.length, 2u);
  EXPECT_EQ(version[0], 0x24);

  const auto log = bus_.RequestLog();
  // The start request and the version query; the bulk read between them is not logged.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].setup.request, 180);
  EXPECT_EQ(log[0].setup.value, 10);
  EXPECT_EQ(log[1].setup.request_type, drivers::kVendorIn);
  // The log holds the length asked for, 10, and not the 2 bytes answered.
  EXPECT_EQ(log[1].length, 10);
}

TEST_F(SimulatedBusTest, ReadFaultsShapeTheFrame) {
  auto connection = OpenStreaming();
  std::vector<std::uint8_t> buffer(kFrameBytes);
  // Faults queue up and each read takes one, in the order given, so the reads below must follow
  // the same order.
  bus_.InjectReadFault(ReadFault::kShortRead);
  bus_.InjectReadFault(ReadFault::kZeroRead);
  bus_.InjectReadFault(ReadFault::kBadFirstMarker);
  bus_.InjectReadFault(ReadFault::kMarkerInLaterBlock);

  EXPECT_EQ(connection->BulkRead(buffer, 1000).length, kFrameBytes / 2);
  EXPECT_EQ(connection->BulkRead(buffer, 1000).length, 0u);
  // The length is that of a good frame, so only the content shows this fault.
  EXPECT_EQ(connection->BulkRead(buffer, 1000).length, kFrameBytes);
  EXPECT_NE(buffer[0], 0x88);
  EXPECT_EQ(connection->BulkRead(buffer, 1000).length, kFrameBytes);
  EXPECT_EQ(buffer[0], 0x88);
  // Byte 1024 starts the third block. The stray marker covers ten bytes, up to 1033, in a frame
  // whose real marker is intact.
  EXPECT_EQ(buffer[1024], 0x88);
  EXPECT_EQ(buffer[1033], 0x88);
  // The queue is used up: a clean frame again.
  EXPECT_EQ(connection->BulkRead(buffer, 1000).length, kFrameBytes);
  // Byte 1024 less the 512 marker bytes is sample 512.
  EXPECT_EQ(buffer[1024], sim::FixedFrameModel::SampleAt(512));
}

TEST_F(SimulatedBusTest, StalledOrSilentReadEndsAtItsTimeOut) {
  std::vector<std::uint8_t> buffer(kFrameBytes);
  auto devices = bus_.ListDevices();
  auto connection = bus_.Open(devices.at(0));
  ASSERT_TRUE(connection->OpenPipe());
  // Not started: the camera sends nothing.
  const std::uint64_t before = clock_.NowMs();
  EXPECT_EQ(connection->BulkRead(buffer, 300).status, TransferStatus::kTimeout);
  EXPECT_GE(clock_.NowMs(), before);

  connection->Control({drivers::kVendorOut, 180, 10, 0}, {}, 1000);
  // A stall ends like silence, with a time-out and not an error.
  bus_.InjectReadFault(ReadFault::kStall);
  EXPECT_EQ(connection->BulkRead(buffer, 300).status, TransferStatus::kTimeout);
}

// Reads that wait on the camera end when another thread cancels them, stops the
// camera or pulls the cable.
TEST(SimulatedBusThreads, WaitingReadsEnd) {
  SimulatedBus bus;
  bus.Install(CameraModel::kXomII,
              std::make_unique<sim::FixedFrameModel>(sim::kQuorvelVendorId, sim::kXomIIProductId,
                                                     kFrameBytes, 1000000));
  auto connection = bus.Open(bus.ListDevices().at(0));
  ASSERT_TRUE(connection->OpenPipe());
  connection->Control({drivers::kVendorOut, 180, 10, 0}, {}, 1000);

  struct Case {
    const char* name;
    std::function<void()> end;
    TransferStatus expected;
  };
  // Unplug has to come last: it kills the connection, and the start request at the top of the next
  // round would fail.
  const Case cases[] = {
      {"cancel", [&] { connection->CancelTransfers(); }, TransferStatus::kCancelled},
      {"stop",
       [&] {
         connection->Control({drivers::kVendorOut, 187, 0, 0}, {}, 1000);
       },
       TransferStatus::kError},
      {"unplug", [&] { bus.Unplug(); }, TransferStatus::kNoDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the stream again, because the stop case leaves the camera stopped.
    connection->Control({drivers::kVendorOut, 180, 10, 0}, {}, 1000);
    std::vector<std::uint8_t> buffer(kFrameBytes);
    drivers::TransferResult result;
    // The one-hour limit keeps a time-out from ending the read before the case does.
    std::thread reader([&] { result = connection->BulkRead(buffer, 3600 * 1000); });
    // Without this wait the ending could come before the read has begun, and the case would not
    // test a waiting read.
    ASSERT_TRUE(bus.WaitForPendingReads(1, 10000));
    c.end();
    // The reader thread writes result without a lock, so it may be looked at only after the join.
    reader.join();
    EXPECT_EQ(result.status, c.expected);
  }
  EXPECT_TRUE(bus.ListDevices().empty());
  bus.Replug();
  EXPECT_EQ(bus.ListDevices().size(), 1u);
  // The old connection stays dead after the replug.
  EXPECT_EQ(connection->Control({drivers::kVendorOut, 180, 10, 0}, {}, 1000).status,
            TransferStatus::kNoDevice);
}

}  // namespace
