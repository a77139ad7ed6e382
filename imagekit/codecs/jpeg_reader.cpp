// Reads JPEG files with libjpeg-turbo.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imagekit/codecs/jpeg_codec.h"
#include "imagekit/codecs/jpeg_common.h"

namespace {

constexpr size_t kInputBufferSize = 16384;
// Progressive files can carry any number of scans; a file with more than this
// is refused instead of being decoded for minutes.
constexpr int kMaxScans = 1000;
// Far above what Huffman-coded data can give per byte (about 256 pixels).
constexpr std::uint64_t kPixelsPerByte = 4096;

struct SourceManager {
  jpeg_source_mgr pub;
  CxFile* file;
  JOCTET buffer[kInputBufferSize];
  bool started;
  bool truncated;  // the data ended before the EOI marker
};

void InitSource(j_decompress_ptr cinfo) {
  reinterpret_cast<SourceManager*>(cinfo->src)->started = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  size_t n = src->file->Read(src->buffer, 1, kInputBufferSize);
  if (n == 0) {
    // A truncated file: end it with an EOI marker, as libjpeg suggests, so the
    // rows read so far stay and the rest is grey.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->truncated = true;
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  if (count <= 0) {
    return;
  }
  while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void LimitScans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    JpegFail(cinfo, "too many scans");
  }
}

struct DecodeState {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  SourceManager src;
  jpeg_progress_mgr progress;
};

void AttachSource(DecodeState& s, CxFile& in) {
  s.src.file = &in;
  s.src.started = false;
  s.src.truncated = false;
  s.src.pub.init_source = InitSource;
  s.src.pub.fill_input_buffer = FillInputBuffer;
  s.src.pub.skip_input_data = SkipInputData;
  s.src.pub.resync_to_restart = jpeg_resync_to_restart;
  s.src.pub.term_source = TermSource;
  s.src.pub.bytes_in_buffer = 0;
  s.src.pub.next_input_byte = nullptr;
  s.cinfo.src = &s.src.pub;
  s.progress.progress_monitor = LimitScans;
  s.cinfo.progress = &s.progress;
}

// With Huffman coding a block costs at least two bits (its DC difference and
// the end of its coefficients), so a byte covers at most a few hundred
// pixels: the data left must be able to cover the picture before it is made.
// Arithmetic coding has no such bound.
bool DataCanCover(DecodeState& s, DWORD width, DWORD height) {
  if (s.cinfo.arith_code) {
    return true;
  }
  const std::int64_t left = std::max<std::int64_t>(s.src.file->Remaining(), 0);
  const std::uint64_t bytes = static_cast<std::uint64_t>(left) + s.src.pub.bytes_in_buffer;
  return std::uint64_t{width} * height <= bytes * kPixelsPerByte + 65536;
}

// CMYK (inverted in Adobe's files) to the kit's blue, green, red.
void CmykToBgr(const BYTE* row, DWORD width, bool adobe_inverted, BYTE* dst) {
  for (DWORD x = 0; x < width; ++x) {
    int c = row[x * 4], m = row[x * 4 + 1], y = row[x * 4 + 2], k = row[x * 4 + 3];
    if (!adobe_inverted) {
      c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    }
    dst[x * 3] = static_cast<BYTE>(y * k / 255);
    dst[x * 3 + 1] = static_cast<BYTE>(m * k / 255);
    dst[x * 3 + 2] = static_cast<BYTE>(c * k / 255);
  }
}

// The reduction asked for by the image's scale box: the largest of 8, 4 and 2
// whose picture (libjpeg rounds its sides up) still reaches the box's width or
// its height, else 1. A picture that reaches one side of the box covers the
// fitted size on its limiting side, so a preview never has to enlarge it.
unsigned ReducedScale(DWORD width, DWORD height, const CxImageInfo& info) {
  const DWORD box_width = info.nJpegScaleBoxWidth;
  const DWORD box_height = info.nJpegScaleBoxHeight;
  if (box_width == 0 || box_height == 0) {
    return 1;
  }
  for (const unsigned denominator : {8u, 4u, 2u}) {
    const DWORD scaled_width = (width + denominator - 1) / denominator;
    const DWORD scaled_height = (height + denominator - 1) / denominator;
    if (scaled_width >= box_width || scaled_height >= box_height) {
      return denominator;
    }
  }
  return 1;
}

// Resolution and the first comment. A reduced picture keeps its printed size,
// so its resolution goes down with it.
void ReadMetadata(j_decompress_ptr cinfo, CxImage& image) {
  if (cinfo->density_unit == 1 || cinfo->density_unit == 2) {
    const double factor =
        (cinfo->density_unit == 2 ? 2.54 : 1.0) * cinfo->scale_num / cinfo->scale_denom;
    if (cinfo->X_density > 0) {
      image.SetXDPI(static_cast<long>(cinfo->X_density * factor + 0.5));
    }
    if (cinfo->Y_density > 0) {
      image.SetYDPI(static_cast<long>(cinfo->Y_density * factor + 0.5));
    }
  }
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_COM && m->data_length > 0) {
      image.SetComment(
          std::string_view(reinterpret_cast<const char*>(m->data),
                           strnlen(reinterpret_cast<const char*>(m->data), m->data_length)));
      break;
    }
  }
}

// libjpeg reports fatal errors by a long jump back here, so this function
// holds no object with a destructor.
bool DecodeJpeg(DecodeState& s, CxFile& in, CxImage& image, std::vector<BYTE>& row) {
  j_decompress_ptr cinfo = &s.cinfo;
  JpegInitErrors(s.err);
  cinfo->err = &s.err.pub;
  if (setjmp(s.err.jump)) {
    image.SetLastError(std::string("JPEG: ") + s.err.message);
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  AttachSource(s, in);
  cinfo->mem->max_memory_to_use = static_cast<long>(image.GetMaxMemory());
  jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);

  DWORD width = cinfo->image_width;
  DWORD height = cinfo->image_height;
  const bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  const std::uint64_t components = cmyk ? 4 : (grey ? 1 : 3);
  if (width == 0 || height == 0 || width > CXIMAGE_MAX_DIMENSION ||
      height > CXIMAGE_MAX_DIMENSION) {
    image.SetLastError(cximage_error::kTooLarge);
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  cinfo->scale_num = 1;
  cinfo->scale_denom = ReducedScale(width, height, image.Info());
  jpeg_calc_output_dimensions(cinfo);
  // Progressive and multi-scan files keep all coefficients of the whole
  // picture, whatever the output size: count them too.
  const bool all_coefficients = cinfo->progressive_mode || cinfo->buffered_image;
  const std::uint64_t need =
      all_coefficients
          ? static_cast<std::uint64_t>(width) * height * components * 3
          : static_cast<std::uint64_t>(cinfo->output_width) * cinfo->output_height * components;
  if (need > image.GetMaxMemory()) {
    image.SetLastError(cximage_error::kTooLarge);
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  if (!DataCanCover(s, width, height)) {
    image.SetLastError(cximage_error::kTruncated);
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  cinfo->out_color_space = grey ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_EXT_BGR);
  jpeg_start_decompress(cinfo);
  width = cinfo->output_width;
  height = cinfo->output_height;
  if (image.Create(width, height, grey ? 8 : 24, CXIMAGE_FORMAT_JPG) == nullptr) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  row.resize(static_cast<size_t>(width) * cinfo->output_components);
  const bool adobe_inverted = cmyk && cinfo->saw_Adobe_marker;
  while (cinfo->output_scanline < height) {
    JSAMPROW rows[1] = {row.data()};
    const DWORD line = cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) {
      break;
    }
    BYTE* dst = image.GetBits(height - 1 - line);
    if (cmyk) {
      CmykToBgr(row.data(), width, adobe_inverted, dst);
    } else {
      std::memcpy(dst, row.data(), row.size());
    }
  }
  // Cut short: what the data did not reach is grey.
  if (s.src.truncated) {
    image.SetReadWarning(std::string("JPEG: ") + cximage_error::kReadInPart);
  }
  ReadMetadata(cinfo, image);
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

}  // namespace

bool IsJpeg(std::span<const BYTE> head) {
  return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool JpegReader::Read(CxFile& in, CxImage& image) {
  auto state = std::make_unique<DecodeState>();
  std::vector<BYTE> row;
  if (!DecodeJpeg(*state, in, image, row)) {
    return false;
  }
  image.SetNumFrames(1);
  return true;
}
