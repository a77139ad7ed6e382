/*
 * Puts one CaptureSession behind mutex_ and lets it stream into frames_, from which GrabFrame
 * copies. Init opens and configures the device, Play reopens the frame slot and starts the stream,
 * and Stop and UnInit close the slot before they touch the session. Sizes and controls are queried
 * from the device on each call, not cached. A lost device makes ReadyLocked false, which turns
 * most calls away until UnInit and a new Init.
 */
#include "video_device/ds_camera.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/report.h"
#include "video_device/video_device_list.h"

namespace video_device {
namespace {

// Rows of the frames handed out are tight: width x 3 bytes.
constexpr std::size_t kTightRows = 1;

void Show(const std::string& text) {
  platform::Report(text, platform::ReportKind::kMessageBox);
}

void ShowFailure(SessionFailure failure) {
  Show(SessionFailureText(failure));
}

std::string SizeText(const FrameSize& size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

std::optional<CameraControl::Kind> KindOf(std::uint32_t type) {
  switch (type) {
    case V4L2_CTRL_TYPE_INTEGER:
      return CameraControl::Kind::kInteger;
    case V4L2_CTRL_TYPE_BOOLEAN:
      return CameraControl::Kind::kBoolean;
    case V4L2_CTRL_TYPE_MENU:
      return CameraControl::Kind::kMenu;
    default:
      return std::nullopt;
  }
}

std::string NameOf(const std::uint8_t* text, std::size_t size) {
  const auto* chars = reinterpret_cast<const char*>(text);
  // A name that fills its whole array has no terminating zero, so the length is bounded by the
  // array size.
  return {chars, strnlen(chars, size)};
}

void ReadMenu(V4l2Device& device, CameraControl& control) {
  // An index the driver rejects is a gap and is skipped: with a range of 0 to 3 and 1 rejected,
  // the menu holds 0, 2 and 3. A negative minimum gives an empty menu.
  for (std::int32_t index = control.minimum; index <= control.maximum && index >= 0; ++index) {
    v4l2_querymenu item{};
    item.id = control.id;
    item.index = static_cast<std::uint32_t>(index);
    if (device.Ioctl(VIDIOC_QUERYMENU, &item) == 0)
      control.menu.emplace_back(index, NameOf(item.name, sizeof item.name));
  }
}

std::optional<CameraControl> ReadControl(V4l2Device& device, const v4l2_queryctrl& query) {
  const auto kind = KindOf(query.type);
  // Types without a Kind, such as buttons and class headings, are left out, and so are disabled
  // controls.
  if (!kind || (query.flags & V4L2_CTRL_FLAG_DISABLED) != 0)
    return std::nullopt;
  CameraControl control;
  control.id = query.id;
  control.name = NameOf(query.name, sizeof query.name);
  control.kind = *kind;
  control.minimum = query.minimum;
  control.maximum = query.maximum;
  control.step = query.step > 0 ? query.step : 1;
  control.default_value = query.default_value;
  v4l2_control current{};
  current.id = query.id;
  // A control whose value can't be read is still listed, showing its default.
  control.value = device.Ioctl(VIDIOC_G_CTRL, &current) == 0 ? current.value : query.default_value;
  if (*kind == CameraControl::Kind::kMenu)
    ReadMenu(device, control);
  return control;
}

}  // namespace

DsCamera::DsCamera() = default;

DsCamera::~DsCamera() {
  // Ends the session while its sink still exists; plain member destruction would destroy frames_
  // first, as it is declared after session_.
  UnInit();
}

bool DsCamera::ReadyLocked() const {
  return session_ && session_->IsConfigured() && !session_->IsLost();
}

bool DsCamera::Ready() {
  std::lock_guard lock(mutex_);
  return ReadyLocked();
}

int DsCamera::Init(std::uint8_t index, HWND window) {
  std::lock_guard lock(mutex_);
  // A session that exists, even one whose device is lost, blocks another Init until UnInit has
  // run.
  if (session_ || index == kNoSelection)
    return 0;
  V4l2Io& io = CurrentV4l2Io();
  const std::string path = VideoDevicePathAt(io, index);
  // Kept local until Configure succeeds, so a failure leaves session_ null and Init can be tried
  // again.
  auto session = std::make_unique<CaptureSession>(io, kTightRows);
  SessionFailure failure = path.empty() ? SessionFailure::kDevice : session->Open(path);
  if (failure == SessionFailure::kNone)
    failure = session->Configure();
  if (failure != SessionFailure::kNone) {
    ShowFailure(failure);
    return 0;
  }
  session_ = std::move(session);
  window_ = window;
  frames_.Prepare(session_->Layout());
  return 1;
}

int DsCamera::Play() {
  std::lock_guard lock(mutex_);
  if (!ReadyLocked())
    return 0;
  // Returns before Prepare, which would reset the buffers while the capture thread is using them.
  if (session_->IsStreaming())
    return 1;
  frames_.Prepare(session_->Layout());
  const SessionFailure failure = session_->Start(frames_);
  if (failure != SessionFailure::kNone) {
    ShowFailure(failure);
    return 0;
  }
  return 1;
}

int DsCamera::Stop() {
  std::lock_guard lock(mutex_);
  if (!session_)
    return 0;
  // Wakes a GrabFrame that is waiting on the slot, so it returns 0 at once instead of sitting out
  // its timeout.
  frames_.Close();
  const bool lost = session_->IsLost();
  session_->Stop();
  return lost ? 0 : 1;
}

int DsCamera::UnInit() {
  std::lock_guard lock(mutex_);
  frames_.Close();
  session_.reset();
  window_ = nullptr;
  return 1;
}

int DsCamera::GetImageSize(int* width, int* height) {
  std::lock_guard lock(mutex_);
  if (width == nullptr || height == nullptr || !ReadyLocked())
    return 0;
  *width = session_->Layout().width;
  *height = session_->Layout().height;
  return 1;
}

int DsCamera::GrabFrame(std::uint8_t* buffer) {
  {
    std::lock_guard lock(mutex_);
    if (buffer == nullptr || !ReadyLocked() || !session_->IsStreaming())
      return 0;
  }
  return frames_.FetchNewer(buffer, kFrameWaitMs) ? 1 : 0;
}

std::vector<FrameSize> DsCamera::AvailableSizes() {
  std::lock_guard lock(mutex_);
  std::vector<FrameSize> sizes;
  if (!ReadyLocked())
    return sizes;
  for (std::uint32_t format : session_->UsableFormats()) {
    for (const FrameSize& size : session_->FrameSizes(format)) {
      if (size.width > 0 && size.height > 0 && std::ranges::find(sizes, size) == sizes.end())
        sizes.push_back(size);
    }
  }
  // Sorts by area, so 640 x 480 (307200) comes before 320 x 240 (76800). The sort is stable: sizes
  // of equal area stay in the order of the preferred formats.
  std::ranges::stable_sort(sizes, std::greater<>(), [](const FrameSize& s) {
    return static_cast<long long>(s.width) * s.height;
  });
  return sizes;
}

FrameSize DsCamera::CurrentSize() {
  std::lock_guard lock(mutex_);
  if (!ReadyLocked())
    return {};
  return {session_->Layout().width, session_->Layout().height};
}

// Reopens the slot at the session's present layout. A failed start is shown to the user but not
// returned, so ChangeResolution's result tells only whether the new size was set.
void DsCamera::Restart(bool was_streaming) {
  frames_.Prepare(session_->Layout());
  if (was_streaming && session_->Start(frames_) != SessionFailure::kNone)
    ShowFailure(SessionFailure::kStreamOn);
}

bool DsCamera::ChangeResolution(FrameSize size) {
  std::lock_guard lock(mutex_);
  if (!ReadyLocked())
    return false;
  const bool was_streaming = session_->IsStreaming();
  // A copy, because Format() returns a reference to the session's own member and the fallback
  // needs the values from before Configure.
  const CaptureFormat old = session_->Format();
  frames_.Close();
  if (session_->Configure(size) == SessionFailure::kNone) {
    Restart(was_streaming);
    return true;
  }
  const SessionFailure restored =
      session_->Configure(FrameSize{old.width, old.height}, old.pixel_format);
  if (restored != SessionFailure::kNone) {
    ShowFailure(restored);
    return false;
  }
  Show("The camera can't capture at " + SizeText(size) + "; it goes on at " +
       SizeText({old.width, old.height}) + ".");
  Restart(was_streaming);
  return false;
}

std::vector<CameraControl> DsCamera::Controls() {
  std::lock_guard lock(mutex_);
  std::vector<CameraControl> controls;
  if (!ReadyLocked())
    return controls;
  V4l2Device& device = *session_->Device();
  v4l2_queryctrl query{};
  // With this flag the driver answers with the next control above the given id and writes that
  // control's id into the query. The flag therefore has to be set again after each answer; the
  // loop ends when no further control is found.
  query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
  while (device.Ioctl(VIDIOC_QUERYCTRL, &query) == 0) {
    if (auto control = ReadControl(device, query))
      controls.push_back(std::move(*control));
    query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
  }
  return controls;
}

int DsCamera::SetControl(std::uint32_t id, std::int32_t value) {
  std::lock_guard lock(mutex_);
  if (!ReadyLocked())
    return ENODEV;
  v4l2_control control{};
  control.id = id;
  control.value = value;
  // errno is read straight after the failed call, before anything else can overwrite it.
  return session_->Device()->Ioctl(VIDIOC_S_CTRL, &control) == 0 ? 0 : errno;
}

}  // namespace video_device
