// FFmpeg's error codes as text, for the recording's messages.
#pragma once

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace media {

inline std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace media
