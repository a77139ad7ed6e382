/*
 * Turns a pixel buffer into a JPEG on disk by way of a temporary-until-committed file.
 * SaveRgb24Jpeg copies the driver frame, flips and recolours the copy, and hands it to WriteJpeg,
 * which reduces it to gray if asked and calls Compress. A libjpeg error leaves Compress through
 * ErrorExit and setjmp, and comes back as a plain false. Only a true result leads to Commit.
 */
#include "drivers/common/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

// clang-format off: jpeglib.h needs stdio's declarations first.
#include <jpeglib.h>
// clang-format on

#include "drivers/common/frame_layout.h"
#include "platform/atomic_file.h"
#include "platform/report.h"

namespace drivers {
namespace {

// libjpeg's error exit must not return; it jumps back to the compression call.
struct JpegErrorManager {
  // Must stay the first member: libjpeg only knows this part, and ErrorExit casts its address back
  // to the whole structure.
  jpeg_error_mgr standard;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// Holds only trivially destructible state, so the jump back from ErrorExit
// skips no destructor. Returns false when libjpeg gave up.
bool Compress(std::FILE* out, const std::uint8_t* pixels, int width, int height, int components,
              int quality) {
  jpeg_compress_struct cinfo{};
  JpegErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = JpegFile::ErrorExit;
  // The jump target has to be set before jpeg_create_compress, because creation itself can already
  // raise an error. The zeroed cinfo lets jpeg_destroy_compress cope with a structure that was
  // never created.
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // Picks its defaults from in_color_space, so that must be set first; it also resets the quality,
  // so jpeg_set_quality has to follow.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * components;
  while (cinfo.next_scanline < cinfo.image_height) {
    // jpeg_write_scanlines advances next_scanline itself, which ends the loop. With 640 colour
    // pixels a row takes 1920 bytes, so scanline 2 starts at byte 3840.
    JSAMPROW row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * row_bytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

void JpegFile::ErrorExit(jpeg_common_struct* cinfo) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->back, 1);
}

bool JpegFile::WriteJpeg(const std::string& path, std::span<const std::uint8_t> pixels, int width,
                         int height, bool color, int quality) {
  const std::size_t frame_bytes = FrameBytes(width, height, 3);
  if (frame_bytes == 0 || pixels.size() < frame_bytes)
    return false;

  std::vector<std::uint8_t> gray;
  if (!color) {
    try {
      gray.resize(frame_bytes / 3);
    } catch (const std::bad_alloc&) {
      platform::Report("Memory error", platform::ReportKind::kMessageBox);
      return false;
    }
    for (std::size_t i = 0; i < gray.size(); ++i) {
      const std::uint8_t* p = pixels.data() + 3 * i;
      // The weighted sum is truncated, not rounded: pure green (0, 255, 0) gives 149.685 and is
      // stored as 149.
      gray[i] = static_cast<std::uint8_t>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
    }
  }

  platform::AtomicFileWriter file(path);
  if (!file.IsOpen()) {
    platform::Report("JpegFile :\nCan't open " + path + "\n", platform::ReportKind::kMessageBox);
    return false;
  }
  const bool compressed = color ? Compress(file.File(), pixels.data(), width, height, 3, quality)
                                : Compress(file.File(), gray.data(), width, height, 1, quality);
  return compressed && file.Commit();
}

bool SaveRgb24Jpeg(const std::string& path, std::span<const std::uint8_t> bgr24, int width,
                   int height) {
  const std::size_t frame_bytes = FrameBytes(width, height, 3);
  if (frame_bytes == 0 || bgr24.size() < frame_bytes)
    return false;
  std::optional<std::vector<std::uint8_t>> copy = CopyFrame(bgr24, frame_bytes);
  if (!copy)
    return false;
  // Works on the copy, so the caller's frame keeps its bottom-up, blue-first layout.
  FlipRowsVertical(*copy, static_cast<std::size_t>(width) * 3, static_cast<std::size_t>(height));
  SwapRedBlue24(*copy, width, height);
  return JpegFile::WriteJpeg(path, *copy, width, height, true, kCaptureJpegQuality);
}

bool WriteJpegFile(const std::string& path, std::span<const std::uint8_t> bgr24, int width,
                   int height) {
  return SaveRgb24Jpeg(path, bgr24, width, height);
}

}  // namespace drivers
