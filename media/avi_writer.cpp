#include "media/avi_writer.h"

#include "media/av_error.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace media {
namespace {

// Windows bitmaps, and with them uncompressed AVI frames, pad rows to 4 bytes.
constexpr int kBitmapRowAlign = 4;
// MPEG-4 headers carry the time base in 16 bits.
constexpr int kMpeg4TimeBaseMax = 65535;
// Quantiser of the lossy encoders: visually clean microscope pictures at a
// fraction of the uncompressed size.
constexpr int kLossyQuantiser = 3;
// Encoders may use a few threads; the camera's own threads need the rest.
constexpr int kEncoderThreads = 4;

// How each encoder of the compressor table is driven.
struct EncodingRule {
  const char* encoder;
  AVPixelFormat format;
  int time_base_max;  // 0: no limit beyond an int
  bool quantiser;     // fixed quantiser instead of a bit rate
  int slowest_rate;   // frames per 1000000 s it still writes playable files
};

// Xvid's library faults, or writes frames no decoder reads, below a tenth of
// a frame a second (long exposures); FFmpeg's own MPEG-4 encoder writes those
// under the same tag, down to a frame in 1000 s, its longest frame time.
constexpr int kXvidSlowestRate = 100000;
constexpr int kMpeg4SlowestRate = 1000;

constexpr EncodingRule kRules[] = {
    {"huffyuv", AV_PIX_FMT_RGB24, 0, false, 1},
    {"libxvid", AV_PIX_FMT_YUV420P, kMpeg4TimeBaseMax, true, kXvidSlowestRate},
    {"mpeg4", AV_PIX_FMT_YUV420P, kMpeg4TimeBaseMax, true, kMpeg4SlowestRate},
    {"msmpeg4v2", AV_PIX_FMT_YUV420P, kMpeg4TimeBaseMax, true, 1},
};

const EncodingRule* RuleFor(const std::string& encoder) {
  for (const EncodingRule& rule : kRules) {
    if (encoder == rule.encoder)
      return &rule;
  }
  return nullptr;
}

int BitmapStride(int width) {
  return (width * 3 + kBitmapRowAlign - 1) / kBitmapRowAlign * kBitmapRowAlign;
}

// The pixel format to encode in: the rule's when the encoder takes it, else
// the encoder's first.
AVPixelFormat EncoderFormat(const AVCodec& codec, AVPixelFormat wanted) {
  if (codec.pix_fmts == nullptr)
    return wanted;
  for (const AVPixelFormat* f = codec.pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
    if (*f == wanted)
      return wanted;
  }
  return codec.pix_fmts[0];
}

// The first encoder of the compressor that exists and writes at this rate;
// when none does, the one that goes slowest, at its slowest rate.
struct EncoderChoice {
  std::string name;
  int rate = 1;
};
EncoderChoice EncoderAtRate(FourCC code, int rate) {
  const VideoCompressor* entry = FindCompressor(code);
  EncoderChoice slowest;
  if (entry == nullptr)
    return slowest;
  for (const char* name : entry->encoders) {
    const EncodingRule* rule = RuleFor(name);
    if (rule == nullptr || avcodec_find_encoder_by_name(name) == nullptr)
      continue;
    if (rate >= rule->slowest_rate)
      return {name, rate};
    if (slowest.name.empty() || rule->slowest_rate < slowest.rate)
      slowest = {name, rule->slowest_rate};
  }
  return slowest;
}

// A frame's time in the stream, and the clock the encoder counts in.
struct FrameClocks {
  AVRational frame{1, 1};
  AVRational encoder{1, 1};
  std::int64_t ticks_per_frame = 1;
};

// MPEG-4 states a frame rate of its own, its clock's ticks a second, and
// FFmpeg takes that for the stream's base rate where it is below the
// container's. The real rate is known only once the file is finished (and
// is then set in the container), so the encoder's clock ticks at least
// kMinTicksPerFrame times a frame, far faster than the frames come: the
// container's rate is the one that counts.
constexpr int kMinTicksPerFrame = 64;

FrameClocks ClocksFor(const EncodingRule* rule, int rate) {
  const bool ticking = rule != nullptr && rule->time_base_max > 0;
  const int max = ticking ? rule->time_base_max / kMinTicksPerFrame : INT32_MAX;
  FrameClocks clocks;
  av_reduce(&clocks.frame.num, &clocks.frame.den, 1000000, rate, max);
  clocks.encoder = clocks.frame;
  if (ticking) {
    clocks.ticks_per_frame = rule->time_base_max / clocks.frame.den;
    av_reduce(&clocks.encoder.num, &clocks.encoder.den, clocks.frame.num,
              clocks.frame.den * clocks.ticks_per_frame, rule->time_base_max);
  }
  return clocks;
}

}  // namespace

std::optional<std::uint64_t> FolderFreeSpace(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0)
    return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

struct AviWriter::State {
  // Nested rather than in the file's anonymous namespace: the batched build
  // reads this file inside another, where GCC warns of a member of a class
  // with linkage whose type has none.
  struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  };
  using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

  Settings settings;
  std::unique_ptr<AviOutput> output;
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* encoder = nullptr;
  // Pictures handed to the encoder: one it still holds (a threaded encoder
  // holds a few) is not written into, one it let go is filled again.
  std::vector<FramePtr> pictures;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  AVRational time_base{1, 1};  // one frame of the rate given at Open
  // The encoder's clock, in ticks_per_frame ticks a frame.
  AVRational encoder_time_base{1, 1};
  std::int64_t ticks_per_frame = 1;
  int width = 0;  // stored size
  int height = 0;
  std::int64_t next_pts = 0;
  std::int64_t frames_stored = 0;
  std::vector<std::uint8_t> padded;  // uncompressed frames whose rows need padding
  bool header_written = false;
  bool finished = false;

  ~State() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (format != nullptr) {
      // The output owns the I/O context.
      format->pb = nullptr;
      avformat_free_context(format);
    }
  }

  bool OpenEncoder(const std::string& name, std::string& error);
  bool OpenStream(std::string& error);
  AVFrame* FreePicture(std::string& error);
  bool CheckRoom(std::size_t bytes, std::string& error);
  bool StorePacket(AVPacket& pkt, std::string& error);
  bool Drain(std::string& error);
  bool WriteUncompressed(std::span<const std::uint8_t> bgr24, std::string& error);
  bool WriteEncoded(std::span<const std::uint8_t> bgr24, std::string& error);
};

bool AviWriter::State::OpenEncoder(const std::string& name, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  const EncodingRule* rule = RuleFor(name);
  if (codec == nullptr || rule == nullptr) {
    error = "no encoder for \"" + FourCCText(settings.code) + "\"";
    return false;
  }
  // A picture whose colour is stored at half resolution cannot have an odd
  // side: Xvid refuses one (and its next encoder faults after that), and the
  // MPEG-4 V2 decoder garbles the last column. Such encoders get the frame
  // cut by one column or row; any other that refuses an odd size too.
  const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(EncoderFormat(*codec, rule->format));
  const bool halved_width = layout != nullptr && layout->log2_chroma_w > 0;
  const bool halved_height = layout != nullptr && layout->log2_chroma_h > 0;
  for (bool even : {false, true}) {
    avcodec_free_context(&encoder);
    encoder = avcodec_alloc_context3(codec);
    if (encoder == nullptr) {
      error = "out of memory";
      return false;
    }
    width = even || halved_width ? settings.width & ~1 : settings.width;
    height = even || halved_height ? settings.height & ~1 : settings.height;
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = EncoderFormat(*codec, rule->format);
    encoder->time_base = encoder_time_base;
    encoder->framerate = av_inv_q(time_base);
    encoder->codec_tag = settings.code;
    encoder->thread_count = kEncoderThreads;
    if (rule->quantiser) {
      encoder->flags |= AV_CODEC_FLAG_QSCALE;
      encoder->global_quality = FF_QP2LAMBDA * kLossyQuantiser;
    }
    const int result = avcodec_open2(encoder, codec, nullptr);
    if (result >= 0)
      return true;
    error = name + " refused " + std::to_string(width) + " x " + std::to_string(height) + ": " +
            AvError(result);
    const bool odd = (width & 1) || (height & 1);
    if (even || !odd)
      return false;
  }
  return false;
}

bool AviWriter::State::OpenStream(std::string& error) {
  stream->time_base = time_base;
  stream->avg_frame_rate = av_inv_q(time_base);
  stream->r_frame_rate = stream->avg_frame_rate;
  if (encoder != nullptr) {
    const int result = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (result < 0) {
      error = AvError(result);
      return false;
    }
  } else {
    width = settings.width;
    height = settings.height;
    AVCodecParameters& par = *stream->codecpar;
    par.codec_type = AVMEDIA_TYPE_VIDEO;
    par.codec_id = AV_CODEC_ID_RAWVIDEO;
    par.codec_tag = 0;  // BI_RGB
    par.format = AV_PIX_FMT_BGR24;
    par.bits_per_coded_sample = 24;
    par.width = width;
    par.height = height;
  }
  stream->codecpar->codec_tag = encoder != nullptr ? settings.code : 0;
  return true;
}

std::unique_ptr<AviWriter> AviWriter::Open(const Settings& settings, std::string& error) {
  if (settings.path.empty() || settings.width <= 0 || settings.height <= 0) {
    error = "no file name or no picture size";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->settings = settings;
  if (!state->settings.free_space)
    state->settings.free_space = FolderFreeSpace;
  const EncoderChoice choice = EncoderAtRate(settings.code, std::max(settings.rate, 1));
  const std::string& encoder_name = choice.name;
  if (settings.code != kUncompressedFourCC && encoder_name.empty()) {
    error = "no encoder for \"" + FourCCText(settings.code) + "\"";
    return nullptr;
  }

  const FrameClocks clocks = ClocksFor(
      RuleFor(encoder_name), encoder_name.empty() ? std::max(settings.rate, 1) : choice.rate);
  state->time_base = clocks.frame;
  state->encoder_time_base = clocks.encoder;
  state->ticks_per_frame = clocks.ticks_per_frame;

  if (!encoder_name.empty() && !state->OpenEncoder(encoder_name, error))
    return nullptr;

  // Only FFmpeg's own messages name the file by this; the output writes it.
  const std::string url = "file:" + settings.path;
  int result = avformat_alloc_output_context2(&state->format, nullptr, "avi", url.c_str());
  if (result < 0 || state->format == nullptr) {
    error = AvError(result);
    return nullptr;
  }
  state->stream = avformat_new_stream(state->format, nullptr);
  if (state->stream == nullptr || !state->OpenStream(error)) {
    if (error.empty())
      error = "out of memory";
    return nullptr;
  }
  state->output = AviOutput::Create(settings.path, settings.disk_write, error);
  if (!state->output)
    return nullptr;
  state->format->pb = state->output->Context();
  AVDictionary* options = nullptr;
  // Our frames are bottom-up, as a bitmap with a positive height says.
  av_dict_set(&options, "flipped_raw_rgb", "1", 0);
  result = avformat_write_header(state->format, &options);
  av_dict_free(&options);
  if (result >= 0 && state->format->pb->error < 0)
    result = state->format->pb->error;
  if (result < 0) {
    error = AvError(result);
    state.reset();
    std::remove(settings.path.c_str());
    return nullptr;
  }
  state->header_written = true;
  std::string failure;
  state->packet = av_packet_alloc();
  if (state->packet == nullptr) {
    failure = "out of memory";
  } else if (state->encoder != nullptr && state->FreePicture(failure) != nullptr) {
    state->scaler =
        sws_getContext(state->width, state->height, AV_PIX_FMT_BGR24, state->width, state->height,
                       state->encoder->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (state->scaler == nullptr)
      failure = "out of memory";
  }
  if (!failure.empty()) {
    error = failure;
    state.reset();
    std::remove(settings.path.c_str());
    return nullptr;
  }
  return std::unique_ptr<AviWriter>(new AviWriter(std::move(state)));
}

AviWriter::AviWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

AviWriter::~AviWriter() {
  if (!state_->finished) {
    std::string ignored;
    Finish(ignored);
  }
}

int AviWriter::Width() const {
  return state_->width;
}

int AviWriter::Height() const {
  return state_->height;
}

int AviWriter::TimeBaseNum() const {
  return state_->stream->time_base.num;
}

int AviWriter::TimeBaseDen() const {
  return state_->stream->time_base.den;
}

bool AviWriter::State::CheckRoom(std::size_t bytes, std::string& error) {
  const std::optional<std::uint64_t> free = settings.free_space(settings.path);
  const std::uint64_t needed =
      bytes + kReserveBytes + kIndexBytesPerFrame * static_cast<std::uint64_t>(frames_stored + 1);
  if (free && *free < needed) {
    error = "the disk is full";
    return false;
  }
  return true;
}

bool AviWriter::State::StorePacket(AVPacket& pkt, std::string& error) {
  if (!CheckRoom(static_cast<std::size_t>(pkt.size), error))
    return false;
  pkt.stream_index = stream->index;
  av_packet_rescale_ts(&pkt, encoder != nullptr ? encoder_time_base : time_base, stream->time_base);
  const int result = av_write_frame(format, &pkt);
  if (result < 0) {
    error = AvError(result);
    return false;
  }
  ++frames_stored;
  return true;
}

bool AviWriter::State::WriteUncompressed(std::span<const std::uint8_t> bgr24, std::string& error) {
  const int stride = BitmapStride(width);
  const std::size_t source_row = static_cast<std::size_t>(settings.width) * 3;
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  AVPacket& pkt = *packet;
  av_packet_unref(&pkt);
  if (static_cast<std::size_t>(stride) == source_row) {
    // Rows already as a bitmap keeps them: the muxer writes the caller's
    // frame straight into the file.
    pkt.data = const_cast<std::uint8_t*>(bgr24.data());
  } else {
    padded.resize(bytes);
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = padded.data() + static_cast<std::size_t>(y) * stride;
      std::memcpy(row, bgr24.data() + y * source_row, static_cast<std::size_t>(width) * 3);
      std::memset(row + width * 3, 0, static_cast<std::size_t>(stride - width * 3));
    }
    pkt.data = padded.data();
  }
  pkt.size = static_cast<int>(bytes);
  pkt.pts = pkt.dts = next_pts++;
  pkt.duration = 1;
  pkt.flags |= AV_PKT_FLAG_KEY;
  const bool stored = StorePacket(pkt, error);
  pkt.data = nullptr;
  pkt.size = 0;
  return stored;
}

bool AviWriter::State::Drain(std::string& error) {
  for (;;) {
    const int result = avcodec_receive_packet(encoder, packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
      return true;
    if (result < 0) {
      error = AvError(result);
      return false;
    }
    const bool stored = StorePacket(*packet, error);
    av_packet_unref(packet);
    if (!stored)
      return false;
  }
}

AVFrame* AviWriter::State::FreePicture(std::string& error) {
  // Reusing a picture spares each frame fresh memory for a full-size picture,
  // whose first touch costs more than the conversion into it.
  for (const FramePtr& picture : pictures) {
    if (av_frame_is_writable(picture.get()))
      return picture.get();
  }
  FramePtr picture(av_frame_alloc());
  if (picture == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  picture->format = encoder->pix_fmt;
  picture->width = width;
  picture->height = height;
  const int result = av_frame_get_buffer(picture.get(), 0);
  if (result < 0) {
    error = AvError(result);
    return nullptr;
  }
  pictures.push_back(std::move(picture));
  return pictures.back().get();
}

bool AviWriter::State::WriteEncoded(std::span<const std::uint8_t> bgr24, std::string& error) {
  AVFrame* const frame = FreePicture(error);
  if (frame == nullptr)
    return false;
  // Bottom-up in, top-down out: start at the last stored row and step back.
  // The rows and columns beyond an even-cut size are left out.
  const int source_stride = settings.width * 3;
  const std::uint8_t* const source[1] = {
      bgr24.data() + static_cast<std::size_t>(settings.height - 1) * source_stride};
  const int source_strides[1] = {-source_stride};
  sws_scale(scaler, source, source_strides, 0, height, frame->data, frame->linesize);
  frame->pts = next_pts++ * ticks_per_frame;
  if (encoder->flags & AV_CODEC_FLAG_QSCALE)
    frame->quality = encoder->global_quality;
  const int result = avcodec_send_frame(encoder, frame);
  if (result < 0) {
    error = AvError(result);
    return false;
  }
  return Drain(error);
}

bool AviWriter::Write(std::span<const std::uint8_t> bgr24, std::string& error) {
  State& s = *state_;
  if (s.finished) {
    error = "the file is closed";
    return false;
  }
  const std::size_t needed = static_cast<std::size_t>(s.settings.width) * s.settings.height * 3;
  if (bgr24.size() < needed) {
    error = "the frame is smaller than the picture size";
    return false;
  }
  return s.encoder != nullptr ? s.WriteEncoded(bgr24, error) : s.WriteUncompressed(bgr24, error);
}

bool AviWriter::Finish(std::string& error, std::optional<AviFrameRate> real_rate) {
  State& s = *state_;
  if (s.finished)
    return true;
  s.finished = true;
  bool ok = true;
  if (s.encoder != nullptr) {
    const int result = avcodec_send_frame(s.encoder, nullptr);
    if (result < 0 && result != AVERROR_EOF) {
      error = AvError(result);
      ok = false;
    } else {
      ok = s.Drain(error);
    }
  }
  int result = av_write_trailer(s.format);
  if (result >= 0 && s.format->pb->error < 0)
    result = s.format->pb->error;
  if (result < 0 && ok) {
    error = AvError(result);
    ok = false;
  }
  std::string close_error;
  if (!s.output->Close(close_error) && ok) {
    error = close_error;
    ok = false;
  }
  if (ok && real_rate && !SetAviFrameRate(s.settings.path, *real_rate, error)) {
    error = "the frame rate could not be set: " + error;
    ok = false;
  }
  return ok;
}

}  // namespace media
