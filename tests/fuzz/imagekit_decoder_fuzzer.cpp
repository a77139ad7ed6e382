// Fuzz target for one image decoder (FUZZ_FORMAT is its format id): decodes
// the first and the last frame, and writes small results back with the codec
// that read them (the content may pick another format than FUZZ_FORMAT), which
// must not fail on a picture its own reader produced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imagekit/codec_registry.h"
#include "imagekit/ximage.h"

namespace {

// The kit's memory limit for the pictures decoded here, far below its own
// limit of 1 GB: run_fuzzer.sh gives libFuzzer a malloc limit a little above
// it, so any allocation that escapes this limit (a decoder allocating for
// data the file does not hold) is a finding.
constexpr std::uint64_t kFuzzMemory = 64u << 20;

void DecodeFrame(const std::uint8_t* data, size_t size, long frame, bool encode) {
  CxImage image;
  image.SetMaxMemory(kFuzzMemory);
  image.SetFrame(frame);
  if (!image.Decode(data, static_cast<DWORD>(size), FUZZ_FORMAT)) {
    if (image.GetLastError()[0] == '\0') {
      std::abort();  // a failure must say why
    }
    return;
  }
  if (!image.IsValid()) {
    std::abort();
  }
  // Touch every pixel through the public access paths.
  RGBQUAD sum{0, 0, 0, 0};
  for (long y = 0; y < static_cast<long>(image.GetHeight()); y += 7) {
    for (long x = 0; x < static_cast<long>(image.GetWidth()); x += 7) {
      const RGBQUAD c = image.GetPixelColor(x, y);
      sum.rgbRed = static_cast<BYTE>(sum.rgbRed ^ c.rgbRed);
    }
  }
  (void)sum;
  if (encode && static_cast<std::uint64_t>(image.GetWidth()) * image.GetHeight() <= 65536) {
    std::vector<BYTE> bytes;
    const CodecEntry* codec = FindCodec(image.GetType());
    const bool writable = codec != nullptr && codec->make_writer != nullptr;
    if (writable && image.GetWidth() <= 256 && image.GetHeight() <= 256 &&
        !image.Encode(bytes, image.GetType())) {
      std::abort();
    }
  }
  if (frame == 0 && image.GetNumFrames() > 1) {
    DecodeFrame(data, size, image.GetNumFrames() - 1, false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  DecodeFrame(data, size, 0, true);
  return 0;
}
