/*
 * Maps each failure to its fixed user message; the strings are literals, so callers may keep the
 * pointer and must not free it.
 */
#include "video_device/session_failure.h"

namespace video_device {

const char* SessionFailureText(SessionFailure failure) {
  switch (failure) {
    case SessionFailure::kNone:
      return "";
    case SessionFailure::kNoInterface:
      return "Failed to get video interfaces!";
    case SessionFailure::kNoConverter:
      return "Fail to create SampleGrabber, maybe qedit.dll is not registered?";
    case SessionFailure::kFormat:
      return "Fail to set media type!";
    case SessionFailure::kConverterRefused:
      return "Fail to put sample grabber in graph";
    case SessionFailure::kDevice:
      return "Can't build the preview-graph!Maybe another application is using the capture "
             "device.";
    case SessionFailure::kReadFormat:
      return "Failt to read the connected media type";
    case SessionFailure::kStreamOn:
      return "Couldn't run the graph!";
  }
  // Reached only by a value outside the enumerators. Having no default label lets compilers warn
  // about an enumerator without a text.
  return "";
}

}  // namespace video_device
