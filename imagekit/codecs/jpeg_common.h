// What the JPEG reader and writer share: the error manager that turns libjpeg's
// fatal errors into a jump back to the codec with the message kept.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// jerror.h after jpeglib.h, which it needs.
#include <jerror.h>

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

inline void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Ends the codec's work with our own message.
[[noreturn]] inline void JpegFail(j_common_ptr cinfo, const char* text) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  std::snprintf(err->message, sizeof(err->message), "%s", text);
  std::longjmp(err->jump, 1);
}

inline void JpegSilentOutput(j_common_ptr) {}

inline void JpegInitErrors(JpegErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.output_message = JpegSilentOutput;
  err.message[0] = '\0';
}
