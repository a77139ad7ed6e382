/*
 * Turns the node names a V4l2Io reports into a list of cameras: names are parsed, sorted, then
 * opened and queried one by one. A node that fails a step is dropped without an error, so
 * positions count only the survivors. Nothing is cached: a lookup by index probes the nodes again,
 * and an index can shift when devices come or go.
 */
#include "video_device/video_device_list.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "video_device/v4l2_device.h"

namespace video_device {
namespace {

constexpr std::string_view kNodePrefix = "/dev/video";

// N of "/dev/videoN"; nothing for any other name.
std::optional<int> NodeNumber(std::string_view path) {
  if (!path.starts_with(kNodePrefix))
    return std::nullopt;
  path.remove_prefix(kNodePrefix.size());
  int number = 0;
  const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), number);
  // The end check rejects trailing text: "/dev/video2x" parses as 2 but stops at the x. Overflow
  // shows up in error.
  if (path.empty() || error != std::errc() || end != path.data() + path.size() || number < 0)
    return std::nullopt;
  return number;
}

// The card name of a streaming capture node; nothing for other nodes and for
// nodes that cannot be opened or asked.
std::optional<std::string> CaptureCardName(V4l2Io& io, const std::string& path) {
  const auto device = V4l2Device::Open(io, path);
  v4l2_capability capability{};
  if (!device || !device->QueryCapabilities(capability))
    return std::nullopt;
  if (!IsCaptureNode(capability))
    return std::nullopt;
  const auto* card = reinterpret_cast<const char*>(capability.card);
  // The card field is a fixed-size array, so strnlen keeps the read inside it even without a
  // terminating zero.
  std::string name(card, strnlen(card, sizeof capability.card));
  if (name.empty())
    return std::nullopt;
  return name;
}

}  // namespace

std::vector<VideoDeviceInfo> ListVideoCaptureDevices(V4l2Io& io) {
  std::vector<std::pair<int, std::string>> nodes;
  for (std::string& path : io.ListNodes()) {
    if (const auto number = NodeNumber(path))
      nodes.emplace_back(*number, std::move(path));
  }
  // Pairs compare by number first, so video2 precedes video10, which sorting by path would
  // reverse.
  std::ranges::sort(nodes);
  std::vector<VideoDeviceInfo> devices;
  for (auto& [number, path] : nodes) {
    if (auto name = CaptureCardName(io, path))
      devices.push_back({std::move(path), std::move(*name)});
  }
  return devices;
}

std::string VideoDevicePathAt(V4l2Io& io, int index) {
  const auto devices = ListVideoCaptureDevices(io);
  if (index < 0 || static_cast<std::size_t>(index) >= devices.size())
    return {};
  return devices[static_cast<std::size_t>(index)].path;
}

}  // namespace video_device
