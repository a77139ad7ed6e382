// The hot-plug listener without widgets: the table of vendor and product ids,
// reading a device-interface name, a departure travelling to the main window
// and back as WM_CAMERA_REMOVED, the walk of the simulated bus seeing the
// cable pulled, and registration that starts and joins its thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "camera_ui/listener/camera_listener.h"
#include "drivers/common/usb_transport.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "sim/simulated_bus.h"
#include "tests/video_device/report_recorder.h"

namespace camera_ui {
namespace {

// A departure source the test fires by hand, on a thread of its own as the
// real ones do.
class InjectedDepartures final : public DeviceDepartures {
 public:
  explicit InjectedDepartures(bool starts = true, std::atomic<int>* stops = nullptr)
      : starts_(starts), stops_(stops) {}
  bool Start(Departed departed) override {
    if (!starts_)
      return false;
    departed_ = std::move(departed);
    return true;
  }
  void Stop() override {
    if (stops_ != nullptr)
      ++*stops_;
  }
  // Fires from another thread and waits for it.
  void Depart(const UsbDevicePlace& device) {
    std::thread([&] { departed_(device); }).join();
  }

 private:
  bool starts_;
  std::atomic<int>* stops_;
  Departed departed_;
};

// The main frame's side: a window on this thread that hands WM_DEVICECHANGE to
// the listener, as CMainFrame does, and records WM_CAMERA_REMOVED.
class MainWindow {
 public:
  MainWindow()
      : sink_(std::make_shared<platform::MessageQueueSink>(
            [this](const platform::Message& m) { return Handle(m); })),
        hwnd_(platform::RegisterWindow(sink_)) {}
  ~MainWindow() { platform::UnregisterWindow(hwnd_); }

  HWND hwnd() const { return hwnd_; }
  void SetListener(CCameraListener* listener) { listener_ = listener; }
  void Pump() {
    while (sink_->DispatchPending() > 0) {
    }
  }
  std::vector<int> removed;
  std::vector<std::string> names;

 private:
  LRESULT Handle(const platform::Message& m) {
    if (m.msg == WM_DEVICECHANGE && listener_ != nullptr) {
      if (const auto* notice = m.PayloadAs<DEV_BROADCAST_DEVICEINTERFACE>())
        names.push_back(notice->dbcc_name);
      return listener_->OnDeviceChange(m.wParam, m.lParam);
    }
    if (m.msg == WM_CAMERA_REMOVED)
      removed.push_back(static_cast<int>(m.wParam));
    return 0;
  }

  std::shared_ptr<platform::MessageQueueSink> sink_;
  HWND hwnd_;
  CCameraListener* listener_ = nullptr;
};

TEST(CameraListener, MapsVendorAndProductIdsByTheTable) {
  const struct {
    const char* vendor;
    const char* product;
    int type;
  } cases[] = {
      {"0547", "D006", 36}, {"0547", "d006", 36}, {"0547", "C004", 30}, {"0546", "4D33", 4},
      {"0547", "4D33", 4},  {"0547", "45B1", 17},  // the later row of 23 never matches
      {"0547", "45b1", 17}, {"0547", "5943", 13}, {"EB1A", "2761", 0},  {"eb1a", "2750", 7},
      {"04B4", "3001", 10}, {"04B4", "3002", 11}, {"0547", "A801", 25}, {"0547", "FFFF", -1},
      {"1234", "D006", -1}, {"", "", -1},         {"0547", "D00", -1},  {"05470", "D006", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CCameraListener::CameraIdFromVidPid(c.vendor, c.product), c.type)
        << c.vendor << ":" << c.product;
  }
}

TEST(CameraListener, ReadsTheIdsOutOfTheDeviceName) {
  const struct {
    const char* name;
    int type;
  } cases[] = {
      {R"(\\?\USB#VID_0547&PID_D006#1-1#{A5DCBF10-6530-11D2-901F-00C04FB951ED})", 36},
      {R"(\\?\usb#vid_0547&pid_d006#5&2a#{a5dcbf10-6530-11d2-901f-00c04fb951ed})", 36},
      {R"(\\?\USB#VID_EB1A&PID_2761#x)", 0},
      {R"(\\?\USB#VID_0547&PID_45B1#x)", 17},
      {R"(\\?\USB#VID_0547&PID_D0)", -1},  // cut short after "PID_"
      {R"(\\?\USB#VID_05)", -1},
      {R"(\\?\USB#0547&D006#x)", -1},  // neither key
      {R"(\\?\USB#VID_0547#x)", -1},   // no "PID_"
      {"", -1},
      // The first "VID_" and "PID_" count, wherever they are.
      {R"(\\?\USB#PID_D006&VID_0547#VID_EB1A)", 36},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CCameraListener::CameraIdFromDeviceName(c.name), c.type) << c.name;
  EXPECT_EQ(DeviceInterfaceName({0x0547, 0xd006, "1-3.2"}),
            R"(\\?\USB#VID_0547&PID_D006#1-3.2#{A5DCBF10-6530-11D2-901F-00C04FB951ED})");
}

TEST(CameraListener, ADepartureComesBackAsTheRemovedCamera) {
  MainWindow main;
  auto owned = std::make_unique<InjectedDepartures>();
  InjectedDepartures& departures = *owned;
  CCameraListener listener(std::move(owned));
  main.SetListener(&listener);
  ASSERT_TRUE(listener.RegisterNotification(main.hwnd()));

  departures.Depart({0x0547, 0xD006, "1-1"});
  departures.Depart({0x1D6B, 0x0002, "2"});  // a hub: no camera
  departures.Depart({0xEB1A, 0x2761, "1-2"});
  main.Pump();
  EXPECT_EQ(main.removed, (std::vector<int>{36, -1, 0}));
  ASSERT_EQ(main.names.size(), 3u);
  EXPECT_EQ(main.names[0], DeviceInterfaceName({0x0547, 0xD006, "1-1"}));
}

TEST(CameraListener, IgnoresEverythingButAnInterfaceRemoval) {
  MainWindow main;
  CCameraListener listener(std::make_unique<InjectedDepartures>());
  ASSERT_TRUE(listener.RegisterNotification(main.hwnd()));
  DEV_BROADCAST_DEVICEINTERFACE notice;
  notice.dbcc_name = DeviceInterfaceName({0x0547, 0xD006, "1-1"});
  const auto data = reinterpret_cast<LPARAM>(&notice);
  EXPECT_EQ(listener.OnDeviceChange(0x8000, data), 0);  // arrival
  EXPECT_EQ(listener.OnDeviceChange(0x0007, 0), 0);
  EXPECT_EQ(listener.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, 0), 0);
  notice.dbcc_devicetype = 2;  // a volume, not a device interface
  EXPECT_EQ(listener.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, data), 0);
  main.Pump();
  EXPECT_TRUE(main.removed.empty());
  notice.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  EXPECT_EQ(listener.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, data), 0);
  main.Pump();
  EXPECT_EQ(main.removed, std::vector<int>{36});
}

TEST(CameraListener, SaysSoWhenItCannotRegisterOrHasNothingToUnregister) {
  ReportRecorder reports;
  MainWindow main;
  {
    CCameraListener listener(std::make_unique<InjectedDepartures>(false));
    EXPECT_FALSE(listener.RegisterNotification(main.hwnd()));
    EXPECT_FALSE(listener.Registered());
    EXPECT_FALSE(listener.UnregisterNotification());
  }
  EXPECT_EQ(reports.Texts(),
            (std::vector<std::string>{"Register Camera Listen make a error, Register Fail!",
                                      "UnRegister Camera Listen make a error, Unregister Fail!"}));
  reports.Clear();
  std::atomic<int> stops = 0;
  CCameraListener listener(std::make_unique<InjectedDepartures>(true, &stops));
  ASSERT_TRUE(listener.RegisterNotification(main.hwnd()));
  EXPECT_TRUE(listener.UnregisterNotification());
  EXPECT_EQ(stops.load(), 1);
  EXPECT_TRUE(reports.Texts().empty());
}

TEST(CameraListener, APostAfterTheMainWindowIsGoneIsDropped) {
  auto owned = std::make_unique<InjectedDepartures>();
  InjectedDepartures& departures = *owned;
  CCameraListener listener(std::move(owned));
  {
    MainWindow main;
    ASSERT_TRUE(listener.RegisterNotification(main.hwnd()));
  }
  departures.Depart({0x0547, 0xD006, "1-1"});  // nothing to crash on
  EXPECT_EQ(listener.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, 0), 0);
}

// The walk of the simulated bus, driven by a clock the test moves.
class BusWalk : public ::testing::Test {
 protected:
  BusWalk() : scoped_clock_(clock_), scoped_bus_(bus_) { bus_.Select(sim::CameraModel::kXomII); }

  // Moves the clock a walk on, once the walk waits for it, and waits until
  // the walk has been done.
  void NextWalk(PollingDepartures& walk) {
    while (clock_.StillWaitingAt() < clock_.NowMs())
      std::this_thread::yield();
    const int before = walk.Walks();
    clock_.Advance(PollingDepartures::kIntervalMs);
    while (walk.Walks() == before)
      std::this_thread::yield();
  }

  platform::ManualClock clock_{1000};
  platform::ScopedClock scoped_clock_;
  sim::SimulatedBus bus_;
  drivers::ScopedTransport scoped_bus_;
};

TEST_F(BusWalk, SeesTheSimulatedCablePulledOnce) {
  MainWindow main;
  auto owned = std::make_unique<PollingDepartures>(DevicesOf(drivers::CurrentTransport()));
  PollingDepartures& walk = *owned;
  CCameraListener listener(std::move(owned));
  main.SetListener(&listener);
  ASSERT_TRUE(listener.RegisterNotification(main.hwnd()));

  NextWalk(walk);
  main.Pump();
  EXPECT_TRUE(main.removed.empty());

  bus_.Unplug();
  NextWalk(walk);
  NextWalk(walk);  // gone stays gone: told once
  main.Pump();
  EXPECT_EQ(main.removed, std::vector<int>{36});

  // Coming back is no event; a second pull is told again.
  bus_.Replug();
  NextWalk(walk);
  bus_.Unplug();
  NextWalk(walk);
  main.Pump();
  EXPECT_EQ(main.removed, (std::vector<int>{36, 36}));
  EXPECT_TRUE(listener.UnregisterNotification());
}

TEST_F(BusWalk, UnregisteringJoinsTheWalkWithoutWaitingForTheClock) {
  MainWindow main;
  CCameraListener listener(
      std::make_unique<PollingDepartures>(DevicesOf(drivers::CurrentTransport())));
  ASSERT_TRUE(listener.RegisterNotification(main.hwnd()));
  // The clock never moves: the stop wakes the walk's wait itself.
  EXPECT_TRUE(listener.UnregisterNotification());
  EXPECT_FALSE(listener.Registered());
  // Registering again starts a new walk.
  EXPECT_TRUE(listener.RegisterNotification(main.hwnd()));
}

// What the program watches without simulation: libusb's hot-plug where the
// machine has it. Whatever this machine offers, a start either works and the
// stop joins its thread, or it fails and leaves nothing running.
TEST(SystemDepartures, StartAndStopJoinOrNothingStarts) {
  std::unique_ptr<DeviceDepartures> departures = MakeSystemDepartures();
  if (departures->Start([](const UsbDevicePlace&) {}))
    departures->Stop();
  departures->Stop();  // a second stop is harmless
}

}  // namespace
}  // namespace camera_ui
