/*
 * Hands the sample bytes unchanged to the platform's atomic writer, viewed as characters, and
 * returns its result.
 */
#include "drivers/common/raw_file.h"

#include "platform/atomic_file.h"

namespace drivers {

bool WriteRawFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  return platform::WriteFileAtomically(path,
                                       {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace drivers
