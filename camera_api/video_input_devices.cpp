#include "camera_api/video_input_devices.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace camera_api {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kVideoClassDir = "/sys/class/video4linux";
constexpr std::string_view kNodePrefix = "video";

std::optional<std::string> ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line))
    return std::nullopt;
  return line;
}

// The number N of a "videoN" node, or nothing for other nodes.
std::optional<int> NodeNumber(std::string_view name) {
  if (!name.starts_with(kNodePrefix))
    return std::nullopt;
  name.remove_prefix(kNodePrefix.size());
  int number = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (error != std::errc() || end != name.data() + name.size())
    return std::nullopt;
  return number;
}

// Lists the capture nodes the kernel announces in sysfs. A camera often has a
// second node for metadata; only the first node of each device (index 0) is a
// picture source.
class SysfsVideoInputDevices : public VideoInputDevices {
 public:
  std::vector<std::string> FriendlyNames() override {
    std::vector<std::pair<int, std::string>> nodes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(kVideoClassDir), error)) {
      const auto number = NodeNumber(entry.path().filename().string());
      if (!number)
        continue;
      const auto index = ReadFirstLine(entry.path() / "index");
      if (index && *index != "0")
        continue;
      auto name = ReadFirstLine(entry.path() / "name");
      if (!name || name->empty())
        continue;
      nodes.emplace_back(*number, std::move(*name));
    }
    std::ranges::sort(nodes);
    std::vector<std::string> names;
    names.reserve(nodes.size());
    for (auto& node : nodes)
      names.push_back(std::move(node.second));
    return names;
  }
};

}  // namespace

std::unique_ptr<VideoInputDevices> MakeSystemVideoInputDevices() {
  return std::make_unique<SysfsVideoInputDevices>();
}

}  // namespace camera_api
