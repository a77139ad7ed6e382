// The negative-image switch and the callback every driver runs on each
// decoded frame, which applies it.
#pragma once

#include <atomic>

namespace camera_api {

// Non-zero: every decoded frame is turned into its negative. Set by
// QvVCameraWhite2Black from the user-interface thread, read by the callback on
// the decoding thread; a change takes effect from the next frame.
extern std::atomic<int> NegativeImageFlag;

// Inverts the frame in place while NegativeImageFlag is set: width x height
// pixels of the current model, 3 bytes each, or 6 while the monochrome CCD
// driver delivers 16-bit samples. Always returns 1.
int InvertFrameCallback(unsigned char* frame) noexcept;

}  // namespace camera_api
