// Recording 2592 x 1944 frames of the simulated colour camera into AVI files,
// per compressor present: CAviFile's WriteFrame (lock, conversion, encoding,
// muxing) against the same frames converted, encoded with the same options
// and muxed by the FFmpeg libraries in a plain loop, into a file in the same
// folder; and a real-time run per compressor, the preview's threads recording
// the simulated camera at full size for 20 s, counting the frames grabbed,
// written and dropped. bench/avi_record_ratios.py prints the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "camera_ui/capture/video_recorder.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/preview_pipeline.h"
#include "media/avi_file.h"
#include "media/video_compressors.h"
#include "sim/simulated_bus.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

namespace fs = std::filesystem;
using media::FourCC;

// Up to three benchmarks are registered for a compressor. OurWrite and PlainLoop take their
// pictures from one shared Frames object, built on first use and before their timed loops, so both
// encode identical input. RealTimeRun opens the camera itself and sends its frames through
// PreviewPipeline and OfferCounter into a VideoRecorder. Frames and RealTimeRun both select the
// simulated camera and deselect it when done, so neither depends on the other having run. FilePath
// gives each benchmark and compressor its own file, removed after a completed run.
constexpr int kFramesGrabbed = 4;
// Frames per measured run: bounded, since uncompressed ones take 15 MB each.
constexpr int kFramesWritten = 40;
// 12.5 frames a second, as the preview measures the simulated camera.
constexpr int kRate = 12500000;

// Frames of the simulated colour camera at full size, decoded as the
// preview's display thread decodes them.
class Frames {
 public:
  Frames() {
    sim::SimulatedBus::Instance().Select(sim::CameraModel::kXav);
    QvVCamera_ReflashCamera();
    QvVCameraInit(0, nullptr, nullptr);
    QvVCameraGetImageSize(&width_, &height_);
    const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 3;
    // At full size the first term wins: 2592 x 1944 x 3 = 15116544 bytes against 512 + 10077696.
    // The second is larger only for pictures under 512 pixels.
    std::vector<std::uint8_t> raw(std::max<std::size_t>(bytes, 512 + bytes / 3 * 2));
    for (int n = 0; n < kFramesGrabbed; ++n) {
      // Different exposures make different pictures, as a live scene does.
      QvVCameraSetExposureTime(40 + 30 * n);
      // Any result but 1 means no picture yet, so the grab is repeated and the decode below starts
      // only from a delivered frame.
      while (QvVCameraGrabFrame(raw.data()) != 1) {
      }
      // Decoded into a buffer as large as the raw one, then cut to width x height x 3, because
      // PlainWriter takes an uncompressed packet's size from the vector's size.
      std::vector<std::uint8_t> rgb(raw.size());
      QvVCameraDecode(raw.data(), rgb.data(), width_, height_);
      rgb.resize(bytes);
      frames_.push_back(std::move(rgb));
    }
    QvVCameraUnInit();
    sim::SimulatedBus::Instance().Select(sim::CameraModel::kNone);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::uint8_t>& operator[](std::size_t n) const {
    // Wraps round the few pictures: frame 4 is picture 0 again, and the 40 writes of a run use
    // each picture ten times.
    return frames_[n % frames_.size()];
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::vector<std::uint8_t>> frames_;
};

// The camera is opened and the pictures decoded on the first call only. Callers fetch the
// reference before their timed loop, so that cost stays out of the figures.
const Frames& TheFrames() {
  static const Frames frames;
  return frames;
}

// The caller's name keeps the benchmarks' files apart, and the trailing space of "DIB " is
// dropped, so "ours" gives ours_DIB.avi.
std::string FilePath(const char* who, media::FourCC code) {
  const fs::path folder = fs::temp_directory_path() / "orvex_avi_record_bench";
  fs::create_directories(folder);
  std::string name = media::FourCCText(code);
  if (name == "DIB ")
    name = "DIB";
  return (folder / (std::string(who) + "_" + name + ".avi")).string();
}

// Rate and compressor are set before Open, which starts the file with them. Only WriteFrame is
// timed; Close comes after the loop, so work left until closing is not in the figure.
void OurWrite(benchmark::State& state, media::FourCC code) {
  const Frames& frames = TheFrames();
  const std::string path = FilePath("ours", code);
  media::CAviFile avi;
  avi.SetRate(kRate);
  avi.SetCompressor(code);
  if (avi.Open(path, frames.Width(), frames.Height()) != 1) {
    state.SkipWithError(avi.LastError().c_str());
    return;
  }
  std::size_t n = 0;
  for (auto _ : state) {
    if (avi.WriteFrame(frames[n++]) != 1) {
      state.SkipWithError(avi.LastError().c_str());
      // SkipWithError does not leave the loop by itself; after the break the file is still closed
      // and removed.
      break;
    }
  }
  avi.Close();
  fs::remove(path);
}

// The plain loop: what an FFmpeg example does with the same frames and the
// options our compressor table gives the encoder.
class PlainWriter {
 public:
  // An empty encoder name means uncompressed: the stream is then described by hand, and encoder_,
  // frame_ and sws_ stay null. Write and the destructor test encoder_ to tell the two cases apart.
  PlainWriter(const std::string& path, media::FourCC code, int width, int height)
      : width_(width), height_(height) {
    const std::string encoder_name = media::EncoderFor(code);
    avformat_alloc_output_context2(&format_, nullptr, "avi", path.c_str());
    stream_ = avformat_new_stream(format_, nullptr);
    // 2/25 s is 0.08 s a frame, the same 12.5 frames a second as kRate. The muxer may choose
    // another base when the header is written, so packets are rescaled to the stream's own.
    stream_->time_base = {2, 25};
    if (encoder_name.empty()) {
      AVCodecParameters& par = *stream_->codecpar;
      par.codec_type = AVMEDIA_TYPE_VIDEO;
      par.codec_id = AV_CODEC_ID_RAWVIDEO;
      par.format = AV_PIX_FMT_BGR24;
      par.bits_per_coded_sample = 24;
      par.width = width;
      par.height = height;
    } else {
      const AVCodec* codec = avcodec_find_encoder_by_name(encoder_name.c_str());
      encoder_ = avcodec_alloc_context3(codec);
      // Clearing the lowest bit makes the size even, as 4:2:0 chroma needs: 1945 would become
      // 1944, while 2592 and 1944 stay as they are.
      encoder_->width = width & ~1;
      encoder_->height = height & ~1;
      encoder_->pix_fmt =
          code == media::MakeFourCC('H', 'F', 'Y', 'U') ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUV420P;
      encoder_->time_base = {2, 25};
      encoder_->codec_tag = code;
      encoder_->thread_count = 4;
      if (encoder_->pix_fmt == AV_PIX_FMT_YUV420P) {
        // The flag selects a fixed quantiser, here 3, over a bit rate; global_quality holds it in
        // lambda units, hence the factor. Write copies the value into the frame as well.
        encoder_->flags |= AV_CODEC_FLAG_QSCALE;
        encoder_->global_quality = FF_QP2LAMBDA * 3;
      }
      avcodec_open2(encoder_, codec, nullptr);
      avcodec_parameters_from_context(stream_->codecpar, encoder_);
      // Set after the parameters are copied, since the copy would overwrite an earlier value.
      stream_->codecpar->codec_tag = code;
      frame_ = av_frame_alloc();
      frame_->format = encoder_->pix_fmt;
      frame_->width = encoder_->width;
      frame_->height = encoder_->height;
      // Format and size must be filled in first, as the buffer is laid out from them.
      av_frame_get_buffer(frame_, 0);
      sws_ = sws_getContext(encoder_->width, encoder_->height, AV_PIX_FMT_BGR24, encoder_->width,
                            encoder_->height, encoder_->pix_fmt, SWS_BILINEAR, nullptr, nullptr,
                            nullptr);
    }
    avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE);
    AVDictionary* options = nullptr;
    // Tells the muxer that raw RGB rows are stored bottom-up, as these frames are, so the
    // uncompressed path can pass them on without turning them over.
    av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    if (avformat_write_header(format_, &options) < 0)
      std::fprintf(stderr, "plain loop: no header for %s\n", path.c_str());
    av_dict_free(&options);
    packet_ = av_packet_alloc();
  }

  // The order matters: the null frame makes the encoder give up the pictures it still holds, Drain
  // writes them, and only then can the trailer index the file. The output is closed before its
  // format context is freed. The free calls accept the pointers left null in the uncompressed
  // case.
  ~PlainWriter() {
    if (encoder_ != nullptr) {
      avcodec_send_frame(encoder_, nullptr);
      Drain();
    }
    av_write_trailer(format_);
    avio_closep(&format_->pb);
    sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&encoder_);
    avformat_free_context(format_);
  }

  void Write(const std::vector<std::uint8_t>& bgr) {
    if (encoder_ == nullptr) {
      // The packet only borrows the caller's pixels: it has no buffer reference, so freeing it
      // later leaves them alone. The cast is needed because the field is not const.
      packet_->data = const_cast<std::uint8_t*>(bgr.data());
      packet_->size = static_cast<int>(bgr.size());
      packet_->pts = packet_->dts = pts_++;
      packet_->flags = AV_PKT_FLAG_KEY;
      packet_->stream_index = 0;
      av_packet_rescale_ts(packet_, {2, 25}, stream_->time_base);
      av_write_frame(format_, packet_);
      return;
    }
    // The encoder's threads may still hold the last picture's buffer; this gives the frame a
    // buffer of its own before it is overwritten.
    av_frame_make_writable(frame_);
    const int stride = width_ * 3;
    // Starts at the last stored row and steps backwards, turning the bottom-up picture top-down.
    // With rows of 7776 bytes, the start is 1943 x 7776 = 15108768.
    const std::uint8_t* src[1] = {bgr.data() + static_cast<std::size_t>(height_ - 1) * stride};
    const int src_stride[1] = {-stride};
    sws_scale(sws_, src, src_stride, 0, encoder_->height, frame_->data, frame_->linesize);
    frame_->pts = pts_++;
    frame_->quality = encoder_->global_quality;
    avcodec_send_frame(encoder_, frame_);
    Drain();
  }

 private:
  // One frame sent can yield no packet or several, so this reads until the encoder wants more
  // input or, after the flush, has ended. Both come back as negative results.
  void Drain() {
    while (avcodec_receive_packet(encoder_, packet_) >= 0) {
      packet_->stream_index = 0;
      av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
      av_write_frame(format_, packet_);
      av_packet_unref(packet_);
    }
  }

  int width_;
  int height_;
  AVFormatContext* format_ = nullptr;
  // Owned by format_ and freed with it.
  AVStream* stream_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  std::int64_t pts_ = 0;
};

void PlainLoop(benchmark::State& state, media::FourCC code) {
  const Frames& frames = TheFrames();
  const std::string path = FilePath("plain", code);
  {
    PlainWriter writer(path, code, frames.Width(), frames.Height());
    std::size_t n = 0;
    for (auto _ : state)
      writer.Write(frames[n++]);
  }
  fs::remove(path);
}

class NullSink : public camera_ui::DisplaySink {
 public:
  void Publish(const camera_ui::DisplayedFrame&) override {}
};

// Counts the frames the display thread hands to the recording.
class OfferCounter : public camera_ui::FrameRecorder {
 public:
  // Keeps a reference, so the recorder must outlive the counter.
  explicit OfferCounter(camera_ui::VideoRecorder& recorder) : recorder_(recorder) {}
  bool Recording() const override { return recorder_.Recording(); }
  int WriteFrame(std::span<const std::uint8_t> rgb24, int width, int height) override {
    // Counted before forwarding, so a frame the recorder turns down is still counted as offered.
    ++offered_;
    return recorder_.WriteFrame(rgb24, width, height);
  }
  int Offered() const { return offered_.load(); }

 private:
  camera_ui::VideoRecorder& recorder_;
  // Atomic because the display thread adds to it while the benchmark's thread reads it.
  std::atomic<int> offered_{0};
};

// The preview's threads at full size, recording for 20 s of real time while
// the simulated camera delivers at its own pace. A frame is dropped when the
// display thread skipped it (a newer one came first) or the recording did not
// store what it was given.
void RealTimeRun(benchmark::State& state, media::FourCC code) {
  constexpr auto kRecording = std::chrono::seconds(20);
  sim::SimulatedBus::Instance().Select(sim::CameraModel::kXav);
  QvVCamera_ReflashCamera();
  const std::unique_ptr<camera_ui::CameraCalls> calls = camera_ui::MakeQvVCameraCalls();
  camera_ui::CameraParam param;
  calls->Init(0, nullptr, nullptr);
  param.nType = QvVCameraGetCameraID().id;
  calls->GetImageSize(param.nWidth, param.nHeight);
  const std::string path = FilePath("real_time", code);
  for (auto _ : state) {
    NullSink sink;
    camera_ui::PreviewPipeline pipeline(*calls, sink);
    camera_ui::VideoRecorder recorder(nullptr, nullptr);
    OfferCounter counter(recorder);
    pipeline.SetRecorder(&counter);
    pipeline.StartPreview(param);
    // The rate is measured between frames: wait for a few.
    while (pipeline.GetCounts().grabbed < 3)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    camera_ui::VideoSettings video;
    video.Compress = static_cast<std::int32_t>(code);
    // Taken before recording starts, so the frames of the warm-up are subtracted from the totals.
    const camera_ui::PreviewPipeline::Counts before = pipeline.GetCounts();
    const auto started =
        recorder.StartRecord(path, video, pipeline.FrameRate(), param.nWidth, param.nHeight);
    if (!started.ok) {
      state.SkipWithError(started.error.c_str());
      pipeline.StopPreview();
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kRecording);
    const int written = recorder.File().GetFrameCount();
    recorder.StopNow();
    const camera_ui::PreviewPipeline::Counts after = pipeline.GetCounts();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The counter is declared after the pipeline and so destroyed before it; the pipeline must let
    // go of it first.
    pipeline.SetRecorder(nullptr);
    pipeline.StopPreview();
    const auto skipped = static_cast<double>(after.skipped - before.skipped);
    state.counters["grabbed"] = static_cast<double>(after.grabbed - before.grabbed);
    state.counters["written"] = written;
    // With 2 frames skipped, 250 offered and 249 written, 3 are dropped. The clamp keeps a
    // negative difference from hiding skipped frames.
    state.counters["dropped"] = skipped + std::max(0, counter.Offered() - written);
    state.counters["seconds"] = seconds;
    state.counters["fps"] = pipeline.FrameRate();
  }
  fs::remove(path);
  calls->UnInit();
  sim::SimulatedBus::Instance().Select(sim::CameraModel::kNone);
}

void RegisterBenchmarks() {
  std::vector<media::FourCC> codes{media::kUncompressedFourCC};
  for (const media::VideoCompressor* entry : media::PresentCompressors())
    codes.push_back(entry->code);
  for (media::FourCC code : codes) {
    std::string name = media::FourCCText(code);
    if (name == "DIB ")
      name = "DIB";
    // Fixed iterations bound the disk use: 40 uncompressed frames take about 605 MB. The real-time
    // run needs one, being 20 s long by itself.
    benchmark::RegisterBenchmark(("BM_OurWrite/" + name).c_str(), OurWrite, code)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kFramesWritten);
    benchmark::RegisterBenchmark(("BM_PlainLoop/" + name).c_str(), PlainLoop, code)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kFramesWritten);
    benchmark::RegisterBenchmark(("BM_RealTimeRun/" + name).c_str(), RealTimeRun, code)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Registered at run time because the list depends on the compressors present, and before the
  // run, which looks only at what is registered.
  RegisterBenchmarks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
