// Writes JPEG files with libjpeg-turbo.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imagekit/codecs/jpeg_codec.h"
#include "imagekit/codecs/jpeg_common.h"

namespace {

// Compresses a picture with libjpeg row by row and sends the output to a CxFile through a fixed
// buffer. Write owns the encoder state and the row buffer, because a fatal error leaves EncodeJpeg
// by a long jump that runs no destructors. During compression libjpeg calls the destination
// callbacks: one prepares the buffer, one empties it when full and one writes the rest at the end.
constexpr size_t kOutputBufferSize = 16384;

struct DestinationManager {
  // Must stay the first member: the callbacks cast libjpeg's pointer to it back to the whole
  // struct.
  jpeg_destination_mgr pub;
  CxFile* file;
  bool failed;
  JOCTET buffer[kOutputBufferSize];
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kOutputBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
  // libjpeg expects the whole buffer to be written here, whatever free_in_buffer says at that
  // moment.
  if (!dest->file->WriteExact(dest->buffer, kOutputBufferSize)) {
    dest->failed = true;
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kOutputBufferSize;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
  // Only the used part is left to write: with 16000 bytes free, that is 384.
  const size_t n = kOutputBufferSize - dest->pub.free_in_buffer;
  if (!dest->file->WriteExact(dest->buffer, n)) {
    dest->failed = true;
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
}

struct EncodeState {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  DestinationManager dest;
};

// Fatal libjpeg errors jump back here: no objects with destructors inside.
bool EncodeJpeg(EncodeState& s, CxFile& out, CxImage& image, std::vector<BYTE>& row) {
  j_compress_ptr cinfo = &s.cinfo;
  JpegInitErrors(s.err);
  // Must be set before jpeg_create_compress, which already reports its errors through it.
  cinfo->err = &s.err.pub;
  if (setjmp(s.err.jump)) {
    image.SetLastError(std::string("JPEG: ") + s.err.message);
    jpeg_destroy_compress(cinfo);
    return false;
  }
  jpeg_create_compress(cinfo);
  s.dest.file = &out;
  s.dest.failed = false;
  s.dest.pub.init_destination = InitDestination;
  s.dest.pub.empty_output_buffer = EmptyOutputBuffer;
  s.dest.pub.term_destination = TermDestination;
  cinfo->dest = &s.dest.pub;

  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  const bool grey = image.GetBpp() <= 8 && image.IsGrayScale();
  cinfo->image_width = width;
  cinfo->image_height = height;
  cinfo->input_components = grey ? 1 : 3;
  cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // The defaults depend on in_color_space and overwrite earlier settings, so quality, options and
  // density come after.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, image.GetJpegQuality(), TRUE);
  const DWORD option = image.GetCodecOption(CXIMAGE_FORMAT_JPG);
  if (option & cximage_option::kJpegOptimize) {
    cinfo->optimize_coding = TRUE;
  }
  if (option & cximage_option::kJpegProgressive) {
    jpeg_simple_progression(cinfo);
  }
  cinfo->density_unit = 1;
  // The file stores density in 16 bits; a resolution of 0 or less becomes 1.
  cinfo->X_density = static_cast<UINT16>(std::clamp(image.GetXDPI(), 1L, 65535L));
  cinfo->Y_density = static_cast<UINT16>(std::clamp(image.GetYDPI(), 1L, 65535L));
  jpeg_start_compress(cinfo, TRUE);
  const std::string_view comment = image.GetComment();
  if (!comment.empty()) {
    // Extra markers must come after the start and before the first row. A marker's 16-bit length
    // counts its own two bytes, so 65533 bytes of text fit and a longer comment is cut.
    jpeg_write_marker(cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                      static_cast<unsigned>(std::min<size_t>(comment.size(), 65533)));
  }
  row.resize(static_cast<size_t>(width) * 3);
  while (cinfo->next_scanline < height) {
    const DWORD y = height - 1 - cinfo->next_scanline;
    JSAMPROW rows[1];
    // Rows of 24 bits are already in the blue, green, red order declared above and go to libjpeg
    // without a copy.
    if (image.GetBpp() == 24) {
      rows[0] = image.GetBits(y);
    } else {
      for (DWORD x = 0; x < width; ++x) {
        const RGBQUAD c = image.GetPaletteColor(
            image.BlindGetPixelIndex(static_cast<long>(x), static_cast<long>(y)));
        // Takes the level from the palette entry, not from the index itself.
        if (grey) {
          row[x] = c.rgbBlue;
        } else {
          row[x * 3] = c.rgbBlue;
          row[x * 3 + 1] = c.rgbGreen;
          row[x * 3 + 2] = c.rgbRed;
        }
      }
      rows[0] = row.data();
    }
    jpeg_write_scanlines(cinfo, rows, 1);
  }
  // Writes what is still pending and calls TermDestination, so a write error can still jump back
  // to the setjmp above.
  jpeg_finish_compress(cinfo);
  jpeg_destroy_compress(cinfo);
  return true;
}

}  // namespace

bool JpegWriter::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    image.SetLastError(cximage_error::kNoImage);
    return false;
  }
  // make_unique zeroes the state, so the struct holds no stray pointers if an error comes early.
  auto state = std::make_unique<EncodeState>();
  std::vector<BYTE> row;
  return EncodeJpeg(*state, out, image, row);
}
