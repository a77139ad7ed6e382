#include "video_device/mjpeg_decoder.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <csetjmp>
#include <vector>

namespace video_device {

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back into Decode. Nothing with a destructor lives between the setjmp
// and the calls that may jump.
struct MjpegDecoder::State {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed{};
  bool warned = false;
  std::vector<JSAMPROW> rows;

  static State& Of(j_common_ptr common) { return *static_cast<State*>(common->client_data); }
  static void ErrorExit(j_common_ptr common) { std::longjmp(Of(common).failed, 1); }
  static void EmitMessage(j_common_ptr common, int level) {
    // Level -1 is a warning about corrupt data: the picture is not sound.
    if (level < 0)
      Of(common).warned = true;
  }
  static void OutputMessage(j_common_ptr) {}
};

MjpegDecoder::MjpegDecoder() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.info.err = jpeg_std_error(&s.errors);
  s.errors.error_exit = &State::ErrorExit;
  s.errors.emit_message = &State::EmitMessage;
  s.errors.output_message = &State::OutputMessage;
  s.info.client_data = &s;
  jpeg_create_decompress(&s.info);
}

MjpegDecoder::~MjpegDecoder() {
  jpeg_destroy_decompress(&state_->info);
}

bool MjpegDecoder::Decode(std::span<const std::uint8_t> jpeg, int width, int height,
                          std::uint8_t* out, std::size_t out_stride) {
  State& s = *state_;
  if (jpeg.empty() || width <= 0 || height <= 0)
    return false;
  // Row pointers bottom-up: libjpeg writes the picture's first row last.
  s.rows.resize(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    s.rows[static_cast<std::size_t>(y)] =
        out + static_cast<std::size_t>(height - 1 - y) * out_stride;
  s.warned = false;

  jpeg_decompress_struct* info = &s.info;
  if (setjmp(s.failed) != 0) {
    jpeg_abort_decompress(info);
    return false;
  }
  jpeg_mem_src(info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK ||
      info->image_width != static_cast<JDIMENSION>(width) ||
      info->image_height != static_cast<JDIMENSION>(height)) {
    jpeg_abort_decompress(info);
    return false;
  }
  info->out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    jpeg_read_scanlines(info, s.rows.data() + info->output_scanline,
                        info->output_height - info->output_scanline);
  }
  jpeg_finish_decompress(info);
  return !s.warned;
}

}  // namespace video_device
