// Recognises WMF and EMF files and passes them to the installed renderer.
#include <atomic>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/wmf_codec.h"

namespace {

// Set once at start-up by the Qt bridge, read by any decoding thread.
std::atomic<MetafileRenderer> g_renderer{nullptr};

// Metafiles are small: anything larger is refused before it is read.
constexpr std::int64_t kMaxMetafileBytes = std::int64_t{256} << 20;

DWORD Dword(std::span<const BYTE> b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<DWORD>(b[at + 3]) << 24);
}
WORD Word(std::span<const BYTE> b, size_t at) {
  return static_cast<WORD>(b[at] | (b[at + 1] << 8));
}

}  // namespace

void SetMetafileRenderer(MetafileRenderer renderer) {
  g_renderer.store(renderer, std::memory_order_release);
}

bool IsWmf(std::span<const BYTE> head) {
  if (head.size() >= 4 && Dword(head, 0) == 0x9AC6CDD7u) {  // placeable WMF
    return true;
  }
  if (head.size() >= 44 && Dword(head, 0) == 1 && Dword(head, 40) == 0x464D4520u) {  // " EMF"
    return true;
  }
  // A plain WMF header: memory or disk metafile, 9 words, version 1 or 3.
  return head.size() >= 18 && (Word(head, 0) == 1 || Word(head, 0) == 2) && Word(head, 2) == 9 &&
         (Word(head, 4) == 0x0100 || Word(head, 4) == 0x0300);
}

bool WmfReader::Read(CxFile& in, CxImage& image) {
  const MetafileRenderer renderer = g_renderer.load(std::memory_order_acquire);
  if (in.Remaining() > kMaxMetafileBytes) {
    return codec_io::Fail(image, cximage_error::kTooLarge);
  }
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  if (!IsWmf(file)) {
    return codec_io::Fail(image, cximage_error::kUnknownFormat);
  }
  if (renderer == nullptr) {
    return codec_io::Fail(image, "WMF: metafiles are drawn by the Qt bridge, which is not linked");
  }
  if (!renderer(file, image)) {
    if (image.GetLastError()[0] == '\0') {
      image.SetLastError("WMF: the metafile could not be drawn");
    }
    return false;
  }
  image.SetNumFrames(1);
  return true;
}
