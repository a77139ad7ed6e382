// Why a video-device session could not be built or started, and the text the
// user is shown for it. Both camera libraries show the same texts.
#pragma once

namespace video_device {

enum class SessionFailure {
  kNone,
  kNoInterface,       // no video-device layer to talk to
  kNoConverter,       // the device settled on a pixel format nothing converts
  kFormat,            // no usable format offered, or the device refused it
  kConverterRefused,  // a size or row length no frame can be converted from
  kDevice,            // no device there, busy, or its buffers cannot be had
  kReadFormat,        // the device's current format cannot be read
  kStreamOn,          // streaming does not start
};

// The message for a failure ("" for kNone).
const char* SessionFailureText(SessionFailure failure);

}  // namespace video_device
