/*
 * Opens a video file, sets up its decoder, and turns a frame number into pixels by decoding
 * forward and counting. ReadFrame drives the rest: it rewinds if the wanted frame has already gone
 * by, pulls frames through NextFrame, and converts just the one asked for. The position lives in
 * State as next_index, which has to stay in step with the decoder, so frames that are skipped are
 * decoded and counted too.
 */
#include "media/avi_reader.h"

#include "media/av_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace media {

// Owns the raw FFmpeg objects, so each early return in Open releases whatever was made up to then;
// the free functions accept null.
struct AviReader::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  int stream = -1;
  int width = 0;
  int height = 0;
  AVRational rate{0, 1};
  int next_index = 0;  // the index of the next frame the decoder gives
  bool draining = false;

  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }

  // Goes back to the start of the stream; on failure next_index and draining stay as they were.
  bool Rewind();
  // The next decoded frame into `frame`; false at the end or on an error.
  bool NextFrame();
  bool Convert(std::span<std::uint8_t> bgr24);
};

std::unique_ptr<AviReader> AviReader::Open(const std::string& path, std::string& error) {
  auto state = std::make_unique<State>();
  // The prefix makes FFmpeg take the path as a file even when it contains a colon, which could
  // otherwise read as a protocol name.
  const std::string url = "file:" + path;
  int result = avformat_open_input(&state->format, url.c_str(), nullptr, nullptr);
  if (result < 0) {
    error = AvError(result);
    return nullptr;
  }
  result = avformat_find_stream_info(state->format, nullptr);
  if (result < 0) {
    error = AvError(result);
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  state->stream = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (state->stream < 0 || codec == nullptr) {
    error = state->stream < 0 ? "no video in the file" : "no decoder for the video";
    return nullptr;
  }
  AVStream* stream = state->format->streams[state->stream];
  const AVCodecParameters& par = *stream->codecpar;
  // The upper limit also keeps the int arithmetic in range: 16384 x 3 is a stride of 49152.
  if (par.width <= 0 || par.height <= 0 || par.width > kLargestSide || par.height > kLargestSide) {
    error = "the picture size is not usable";
    return nullptr;
  }
  state->width = par.width;
  state->height = par.height;
  state->rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  state->decoder = avcodec_alloc_context3(codec);
  state->packet = av_packet_alloc();
  state->frame = av_frame_alloc();
  if (state->decoder == nullptr || state->packet == nullptr || state->frame == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  result = avcodec_parameters_to_context(state->decoder, stream->codecpar);
  if (result >= 0)
    result = avcodec_open2(state->decoder, codec, nullptr);
  if (result < 0) {
    error = AvError(result);
    return nullptr;
  }
  return std::unique_ptr<AviReader>(new AviReader(std::move(state)));
}

AviReader::AviReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
AviReader::~AviReader() = default;

int AviReader::Width() const {
  return state_->width;
}

int AviReader::Height() const {
  return state_->height;
}

int AviReader::RateNum() const {
  return state_->rate.num;
}

int AviReader::RateDen() const {
  return state_->rate.den;
}

bool AviReader::State::Rewind() {
  if (av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
      avformat_seek_file(format, stream, INT64_MIN, 0, 0, 0) < 0)
    return false;
  // Drops frames from the old position and lets a drained decoder take packets again; without it,
  // counting from 0 would be wrong.
  avcodec_flush_buffers(decoder);
  next_index = 0;
  draining = false;
  return true;
}

bool AviReader::State::NextFrame() {
  for (;;) {
    const int received = avcodec_receive_frame(decoder, frame);
    if (received >= 0)
      return true;
    // EAGAIN means the decoder needs another packet. Once draining there are none left, so any
    // failure ends the read.
    if (received != AVERROR(EAGAIN) || draining)
      return false;
    const int read = av_read_frame(format, packet);
    if (read < 0) {
      // The end: what the decoder still holds comes out now.
      draining = true;
      avcodec_send_packet(decoder, nullptr);
      continue;
    }
    if (packet->stream_index == stream) {
      const int sent = avcodec_send_packet(decoder, packet);
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        av_packet_unref(packet);
        return false;
      }
    }
    av_packet_unref(packet);
  }
}

bool AviReader::State::Convert(std::span<std::uint8_t> bgr24) {
  // A damaged stream may change its size midway: such a frame is not ours.
  if (frame->width != width || frame->height != height)
    return false;
  // The context is reused while size and pixel format stay the same, and rebuilt if the format
  // changes.
  scaler =
      sws_getCachedContext(scaler, width, height, static_cast<AVPixelFormat>(frame->format), width,
                           height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler == nullptr)
    return false;
  // Top-down in, bottom-up out: write from the last row backwards.
  const int stride = width * 3;
  // For a 4 x 3 picture the stride is 12: the top row goes to byte 24, the next to 12, the last to
  // 0.
  std::uint8_t* const target[1] = {bgr24.data() + static_cast<std::size_t>(height - 1) * stride};
  const int target_strides[1] = {-stride};
  sws_scale(scaler, frame->data, frame->linesize, 0, height, target, target_strides);
  return true;
}

bool AviReader::ReadFrame(int index, std::span<std::uint8_t> bgr24) {
  State& s = *state_;
  if (index < 0 || bgr24.size() < static_cast<std::size_t>(s.width) * s.height * 3)
    return false;
  // With next_index at 6, asking for frame 8 decodes 6, 7 and 8; asking for 5 rewinds and decodes
  // 0 to 5.
  if (index < s.next_index && !s.Rewind())
    return false;
  while (s.next_index <= index) {
    if (!s.NextFrame())
      return false;
    const bool wanted = s.next_index == index;
    // Counted before the conversion, so a frame that fails to convert still leaves the position
    // right.
    ++s.next_index;
    if (wanted) {
      const bool converted = s.Convert(bgr24);
      av_frame_unref(s.frame);
      return converted;
    }
    av_frame_unref(s.frame);
  }
  return false;
}

}  // namespace media
