// Raw capture files: the frame's sample bytes without any header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace drivers {

// The file appears complete or not at all; false when it cannot be written.
bool WriteRawFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace drivers
