// Reads an AVI file back with the FFmpeg libraries directly, apart from the
// code under test: what its header says, how many frames decode, and the
// first frame as a top-down BGR24 picture. Also the picture comparisons the
// recording tests make.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace media::test {

struct AviProbe {
  bool opened = false;
  std::string codec;  // the decoder's name ("rawvideo", "mpeg4" ...)
  std::uint32_t tag = 0;
  int width = 0;
  int height = 0;
  AVRational rate{0, 1};  // frames per second from the header
  // The rate FFmpeg takes as the stream's base rate (its r_frame_rate: the
  // container's, or the encoder's own where that is slower).
  AVRational base_rate{0, 1};
  double duration_seconds = 0.0;  // how long the video plays
  int frames_decoded = 0;
  std::vector<std::uint8_t> first_top_down;  // BGR24, width x height
};

inline AviProbe ProbeAvi(const std::string& path) {
  AviProbe probe;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr) < 0)
    return probe;
  const AVCodec* codec = nullptr;
  const int index = avformat_find_stream_info(format, nullptr) >= 0
                        ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                        : -1;
  AVCodecContext* decoder = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
  if (decoder == nullptr ||
      avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) < 0 ||
      avcodec_open2(decoder, codec, nullptr) < 0) {
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return probe;
  }
  const AVStream* stream = format->streams[index];
  probe.opened = true;
  probe.codec = codec->name;
  probe.tag = stream->codecpar->codec_tag;
  probe.width = stream->codecpar->width;
  probe.height = stream->codecpar->height;
  probe.rate = stream->avg_frame_rate;
  probe.base_rate = stream->r_frame_rate;
  probe.duration_seconds = stream->duration != AV_NOPTS_VALUE
                               ? static_cast<double>(stream->duration) * av_q2d(stream->time_base)
                               : static_cast<double>(format->duration) / AV_TIME_BASE;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(decoder, frame) >= 0) {
      if (probe.frames_decoded++ == 0) {
        probe.first_top_down.resize(static_cast<std::size_t>(probe.width) * probe.height * 3);
        SwsContext* sws = sws_getContext(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), probe.width,
            probe.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        std::uint8_t* out[1] = {probe.first_top_down.data()};
        const int stride[1] = {probe.width * 3};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out, stride);
        sws_freeContext(sws);
      }
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
      take();
    av_packet_unref(packet);
  }
  avcodec_send_packet(decoder, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return probe;
}

// A bottom-up BGR24 frame turned top-down, cut to width x height from its
// top-left corner.
inline std::vector<std::uint8_t> TopDown(std::span<const std::uint8_t> bottom_up, int width,
                                         int height, int cut_width, int cut_height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(cut_width) * cut_height * 3);
  for (int y = 0; y < cut_height; ++y) {
    const std::uint8_t* row =
        bottom_up.data() + static_cast<std::size_t>(height - 1 - y) * width * 3;
    std::copy(row, row + cut_width * 3,
              out.begin() + static_cast<std::ptrdiff_t>(y) * cut_width * 3);
  }
  return out;
}

// Peak signal-to-noise ratio of two 8-bit pictures of one size, in dB
// (infinite when equal).
inline double Psnr(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size() || a.empty())
    return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  if (sum == 0.0)
    return INFINITY;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

}  // namespace media::test
