/*
 * Serves one simulated USB camera: a connection forwards its control requests and bulk reads to
 * the bus, which hands them to the current DeviceModel under a single mutex. Each connection
 * remembers the plug generation it was opened in, so a reset or a replug kills older ones without
 * a list of them. A read gets its frame first, then sleeps outside the mutex in short steps and
 * compares generation counters to learn whether it must end early. The condition variable serves
 * the observers that wait for read counts.
 */
#include "sim/simulated_bus.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"

namespace sim {
namespace {

constexpr std::size_t kBlockSize = 512;
constexpr std::size_t kMarkerLength = 10;
constexpr std::uint8_t kMarkerByte = 0x88;
constexpr std::uint64_t kWaitStepMs = 5;

}  // namespace

CameraModel ParseModelName(std::string_view name) {
  std::string lower(name);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "xav")
    return CameraModel::kXav;
  if (lower == "xomii")
    return CameraModel::kXomII;
  if (lower == "v4l2")
    return CameraModel::kV4l2;
  return CameraModel::kNone;
}

CameraModel ModelFromEnvironment() {
  const char* value = std::getenv("ORVEX_SIMULATE_CAMERA");
  return value != nullptr ? ParseModelName(value) : CameraModel::kNone;
}

// One opened simulated device. It belongs to the bus generation it was opened
// in; after an unplug or a new model it is dead.
class SimulatedBus::Connection final : public drivers::UsbConnection {
 public:
  // Made with the bus's mutex held.
  Connection(SimulatedBus& bus, std::uint64_t generation) : bus_(bus), generation_(generation) {
    // No lock here: OpenDevice builds the connection while holding the mutex, and taking it again
    // would deadlock.
    ++bus_.open_connections_;
  }
  // Takes the mutex itself, so a connection must not be destroyed by a thread that holds Lock().
  ~Connection() override {
    std::lock_guard lock(bus_.mutex_);
    --bus_.open_connections_;
  }

  bool OpenPipe() override {
    std::lock_guard lock(bus_.mutex_);
    // An unclaimable device does open; this is the step that fails for it.
    if (Dead() || bus_.unclaimable_)
      return false;
    pipe_open_ = true;
    return true;
  }
  // A read that is already waiting goes on, since Read tests the flag on entry only;
  // CancelTransfers is what ends it.
  void ClosePipe() override {
    std::lock_guard lock(bus_.mutex_);
    pipe_open_ = false;
  }
  bool IsPipeOpen() const override {
    std::lock_guard lock(bus_.mutex_);
    return pipe_open_;
  }
  drivers::TransferResult BulkRead(std::span<std::uint8_t> buffer,
                                   std::uint32_t timeout_ms) override {
    return bus_.Read(*this, buffer, timeout_ms);
  }
  drivers::TransferResult Control(const drivers::ControlSetup& setup, std::span<std::uint8_t> data,
                                  std::uint32_t) override {
    return bus_.Control(*this, setup, data);
  }
  void CancelTransfers() override { bus_.Cancel(*this); }

  // The rest is used by the bus with its mutex held.
  bool Dead() const { return generation_ != bus_.plug_generation_ || !bus_.plugged_; }
  bool pipe_open_ = false;
  std::uint64_t cancel_generation_ = 0;

 private:
  // A plain reference: the bus must outlive its connections, as even their destructor locks its
  // mutex.
  SimulatedBus& bus_;
  const std::uint64_t generation_;
};

SimulatedBus& SimulatedBus::Instance() {
  // Never destroyed: a driver whose host never called UnInit still closes its
  // device on the bus while the process exits.
  static SimulatedBus& bus = *new SimulatedBus;
  return bus;
}

SimulatedBus::SimulatedBus() {
  Select(ModelFromEnvironment());
}

SimulatedBus::~SimulatedBus() = default;

bool SimulatedBus::Enabled() const {
  std::lock_guard lock(mutex_);
  return model_ != CameraModel::kNone;
}

CameraModel SimulatedBus::Model() const {
  std::lock_guard lock(mutex_);
  return model_;
}

void SimulatedBus::Select(CameraModel model) {
  Install(model, CreateDeviceModel(model));
}

void SimulatedBus::Install(CameraModel model, std::unique_ptr<DeviceModel> device) {
  std::lock_guard lock(mutex_);
  ResetLocked(model, std::move(device));
  changed_.notify_all();
}

void SimulatedBus::ResetLocked(CameraModel model, std::unique_ptr<DeviceModel> device) {
  // A null device forces kNone whatever was asked for, so Enabled() does not report a bus that has
  // no device behind it.
  model_ = device ? model : CameraModel::kNone;
  device_ = std::move(device);
  absent_ = false;
  open_fails_ = false;
  unclaimable_ = false;
  plugged_ = true;
  // Keeps connections to the previous device from reaching the new one. The pending-read and
  // open-connection counts are not reset, because waiting reads and live connections lower them
  // themselves.
  ++plug_generation_;
  read_faults_.clear();
  log_.clear();
  bulk_reads_ = 0;
}

// The bus keeps ownership; the pointer dangles after the next Select or Install.
DeviceModel* SimulatedBus::Device() {
  return device_.get();
}

std::unique_lock<std::mutex> SimulatedBus::Lock() {
  return std::unique_lock(mutex_);
}

// The caller holds the mutex and has checked that device_ is set.
drivers::UsbDeviceInfo SimulatedBus::Info() const {
  drivers::UsbDeviceInfo info;
  info.vendor_id = device_->VendorId();
  info.product_id = device_->ProductId();
  info.bus = kSimulatedBusNumber;
  info.port_path = {kSimulatedPort};
  char path[64];
  // Ids 0x0547 and 0xC004 give "sim:1-1 0547:c004". OpenDevice compares this whole string, so both
  // sides must build it here.
  std::snprintf(path, sizeof path, "sim:%u-%u %04x:%04x", unsigned{kSimulatedBusNumber},
                unsigned{kSimulatedPort}, unsigned{info.vendor_id}, unsigned{info.product_id});
  info.path = path;
  return info;
}

std::vector<drivers::UsbDeviceInfo> SimulatedBus::ListDevices() {
  std::lock_guard lock(mutex_);
  if (!device_ || absent_ || !plugged_)
    return {};
  return {Info()};
}

std::unique_ptr<drivers::UsbConnection> SimulatedBus::OpenDevice(
    const drivers::UsbDeviceInfo& device, drivers::OpenError& error) {
  std::lock_guard lock(mutex_);
  // A missing device leaves `error` as the caller set it; only the access failure below writes to
  // it.
  if (!device_ || absent_ || !plugged_)
    return nullptr;
  if (open_fails_) {
    error = drivers::OpenError::kAccessDenied;
    return nullptr;
  }
  const drivers::UsbDeviceInfo info = Info();
  if (device.vendor_id != info.vendor_id || device.product_id != info.product_id ||
      device.path != info.path) {
    return nullptr;
  }
  return std::make_unique<Connection>(*this, plug_generation_);
}

// Changes listing and opening only. Connections that are already open keep working, unlike after
// Unplug.
void SimulatedBus::SetAbsent(bool absent) {
  std::lock_guard lock(mutex_);
  absent_ = absent;
}

void SimulatedBus::SetOpenFails(bool fails) {
  std::lock_guard lock(mutex_);
  open_fails_ = fails;
}

void SimulatedBus::SetUnclaimable(bool unclaimable) {
  std::lock_guard lock(mutex_);
  unclaimable_ = unclaimable;
}

void SimulatedBus::InjectReadFault(ReadFault fault, int count) {
  std::lock_guard lock(mutex_);
  // Zero is dropped because TakeReadFaultLocked lowers positive counts only and would repeat such
  // an entry without end.
  if (count != 0)
    read_faults_.push_back({fault, count});
  changed_.notify_all();
}

void SimulatedBus::ClearReadFaults() {
  std::lock_guard lock(mutex_);
  read_faults_.clear();
}

void SimulatedBus::Unplug() {
  std::lock_guard lock(mutex_);
  plugged_ = false;
  changed_.notify_all();
}

void SimulatedBus::Replug() {
  std::lock_guard lock(mutex_);
  // Without this return, replugging a plugged device would bump the generation and kill its live
  // connections.
  if (plugged_)
    return;
  plugged_ = true;
  ++plug_generation_;
  changed_.notify_all();
}

int SimulatedBus::OpenConnections() const {
  std::lock_guard lock(mutex_);
  return open_connections_;
}

std::vector<LoggedRequest> SimulatedBus::RequestLog() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void SimulatedBus::ClearRequestLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

int SimulatedBus::BulkReadCount() const {
  std::lock_guard lock(mutex_);
  return bulk_reads_;
}

int SimulatedBus::PendingReads() const {
  std::lock_guard lock(mutex_);
  return pending_reads_;
}

bool SimulatedBus::WaitForPendingReads(int count, std::uint64_t timeout_ms) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return pending_reads_ >= count; });
}

bool SimulatedBus::WaitForBulkReads(int count, std::uint64_t timeout_ms) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return bulk_reads_ >= count; });
}

std::optional<ReadFault> SimulatedBus::TakeReadFaultLocked() {
  if (read_faults_.empty())
    return std::nullopt;
  QueuedFault& next = read_faults_.front();
  const ReadFault fault = next.fault;
  // A count of 2 serves two reads and then leaves the queue. A negative count stays at the front
  // and hides the faults queued behind it until ClearReadFaults.
  if (next.remaining > 0 && --next.remaining == 0)
    read_faults_.pop_front();
  return fault;
}

drivers::TransferResult SimulatedBus::Read(Connection& connection, std::span<std::uint8_t> buffer,
                                           std::uint32_t timeout_ms) {
  using drivers::TransferStatus;
  std::unique_lock lock(mutex_);
  // Both refusals come before the fault queue and the counters, so a refused read uses up no
  // injected fault and is not counted.
  if (connection.Dead())
    return {TransferStatus::kNoDevice, 0};
  if (!connection.pipe_open_)
    return {TransferStatus::kError, 0};

  platform::Clock& clock = platform::CurrentClock();
  const std::uint64_t start = clock.NowMs();
  const std::uint64_t deadline = start + timeout_ms;
  const std::optional<ReadFault> fault = TakeReadFaultLocked();
  std::optional<SimulatedFrame> frame;
  // A stall asks the model for no frame, so `ready` becomes UINT64_MAX and the wait runs to the
  // deadline. An empty `fault` compares unequal to kStall and does fetch one.
  if (fault != ReadFault::kStall)
    frame = device_->NextFrame(start);
  const std::uint64_t ready = frame ? frame->ready_ms : UINT64_MAX;

  ++bulk_reads_;
  ++pending_reads_;
  changed_.notify_all();
  // Both counters are sampled before the mutex is first released, so a cancel or abort during the
  // wait shows as a difference, while an earlier one does not touch this read.
  const std::uint64_t cancel_generation = connection.cancel_generation_;
  const std::uint64_t abort_generation = read_abort_generation_;
  // Sleeping in short steps on the clock seam lets a test's manual clock run the
  // wait (it may advance itself on sleep) while cancellation, a stop request and
  // an unplug still end the wait within one step.
  const std::uint64_t target = std::min(deadline, ready);
  for (;;) {
    if (connection.Dead() || connection.cancel_generation_ != cancel_generation ||
        read_abort_generation_ != abort_generation) {
      break;
    }
    const std::uint64_t now = clock.NowMs();
    if (now >= target)
      break;
    // Control, Cancel and Unplug get in only while the mutex is free. The frame is held locally,
    // so a device swapped by Install meanwhile is not touched.
    lock.unlock();
    clock.SleepMs(std::min<std::uint64_t>(target - now, kWaitStepMs));
    lock.lock();
  }
  --pending_reads_;
  changed_.notify_all();

  // The order settles ties: a dead device beats a cancel, a cancel beats an aborted read-out, and
  // each of them beats a finished frame.
  if (connection.Dead())
    return {TransferStatus::kNoDevice, 0};
  if (connection.cancel_generation_ != cancel_generation)
    return {TransferStatus::kCancelled, 0};
  // The camera stopped or restarted its read-out: the frame never completes.
  if (read_abort_generation_ != abort_generation)
    return {TransferStatus::kError, 0};
  // The loop also ends at the deadline. With a deadline of 1200 and a frame ready at 1233 the read
  // times out, and the frame already taken from the model is dropped.
  if (!frame || clock.NowMs() < ready)
    return {TransferStatus::kTimeout, 0};

  std::size_t n = std::min(buffer.size(), frame->bytes.size());
  std::copy_n(frame->bytes.begin(), n, buffer.begin());
  if (fault) {
    switch (*fault) {
      case ReadFault::kShortRead:
        // The whole frame has been copied by now; only the reported length is halved.
        n /= 2;
        break;
      case ReadFault::kZeroRead:
        n = 0;
        break;
      case ReadFault::kBadFirstMarker:
        if (n > 0)
          buffer[0] = 0x00;
        break;
      case ReadFault::kMarkerInLaterBlock: {
        // A read of 4096 bytes has 8 blocks, so the marker goes to block 4 at offset 2048. With 2
        // blocks it is block 1; block 0 is left out because a marker belongs there.
        const std::size_t blocks = n / kBlockSize;
        if (blocks >= 2) {
          const std::size_t block = std::max<std::size_t>(1, blocks / 2);
          std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(block * kBlockSize),
                      kMarkerLength, kMarkerByte);
        }
        break;
      }
      case ReadFault::kStall:
        break;
    }
  }
  return {TransferStatus::kOk, n};
}

drivers::TransferResult SimulatedBus::Control(Connection& connection,
                                              const drivers::ControlSetup& setup,
                                              std::span<std::uint8_t> data) {
  using drivers::TransferStatus;
  std::lock_guard lock(mutex_);
  if (connection.Dead())
    return {TransferStatus::kNoDevice, 0};

  LoggedRequest entry;
  entry.time_ms = platform::CurrentClock().NowMs();
  entry.setup = setup;
  entry.length = static_cast<std::uint16_t>(data.size());
  if (!setup.DeviceToHost())
    entry.data.assign(data.begin(), data.end());
  // Logged before the model sees the request, so requests it stalls are in the log too.
  log_.push_back(std::move(entry));

  const ControlReply reply = device_->HandleControl(setup, data);
  if (reply.ends_pending_read) {
    ++read_abort_generation_;
    changed_.notify_all();
  }
  if (reply.stall)
    return {TransferStatus::kStall, 0};
  // The model's length is clamped to the buffer: a negative length counts as 0, and a reply of 5
  // into a 2-byte buffer counts as 2.
  if (setup.DeviceToHost()) {
    return {TransferStatus::kOk,
            std::min(data.size(), static_cast<std::size_t>(std::max(reply.length, 0)))};
  }
  return {TransferStatus::kOk, data.size()};
}

void SimulatedBus::Cancel(Connection& connection) {
  std::lock_guard lock(mutex_);
  ++connection.cancel_generation_;
  changed_.notify_all();
}

}  // namespace sim
