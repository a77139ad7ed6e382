// CImagePipeline turns 8-bit sensor samples into 24-bit frames (blue, green,
// red per pixel): a bilinear Bayer demosaic, or a plain copy of each sample into
// all three channels for a monochrome sensor, then an output stage that turns
// and mirrors the picture, runs a one-shot white balance, re-interpolates green
// (colour model only), applies saturation and three per-channel look-up tables
// that carry gamma, contrast and the white-balance gains.
//
// Both model drivers own one: the monochrome CCD with pattern 7, the colour
// CMOS with pattern 4 and the green step.
//
// Threads: Demosaic and OutputStage run on the frame thread (the controller
// serialises them); the setters may run on any other thread. A setter builds
// the new tables under the pipeline's settings lock, and the output stage
// takes one consistent copy of them (and of the saturation) per frame under the
// same short lock, so a frame is never processed with two sets of tables and a
// setter never waits for a frame to finish.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace drivers {

namespace pipeline_kernels {
struct Kernels;
}

class CImagePipeline {
 public:
  // Pattern codes: the colours of the 2 x 2 cell at row 0, column 0.
  static constexpr int kPatternGRBG = 1;         // G R / B G
  static constexpr int kPatternGBRG = 2;         // G B / R G
  static constexpr int kPatternBGGR = 3;         // B G / G R
  static constexpr int kPatternRGGB = 4;         // R G / G B (colour CMOS)
  static constexpr int kPatternBGGRSwapped = 5;  // B G / G R, via RGGB and a red/blue exchange
  static constexpr int kPatternGRBGSwapped = 6;  // G R / B G, via GBRG and a red/blue exchange
  static constexpr int kPatternMonochrome = 7;   // each sample becomes blue, green and red

  static constexpr int kNeutralSaturation = 65536;  // 1.0 in 16.16 fixed point
  static constexpr int kBytesPerPixel = 3;

  // Whether the output stage re-interpolates the green lattice (the colour
  // model does, so that the sensor's green sites stay smooth after a mirror).
  enum class GreenStep { kNone, kReinterpolate };

  // Row order of the frame that OutputStage leaves behind. kBottomUp saves the
  // caller its own vertical flip (a bitmap's row order) and gives exactly the
  // bytes that kTopDown followed by that flip would give.
  enum class RowOrder { kTopDown, kBottomUp };

  using Table = std::array<std::uint8_t, 256>;
  using Tables = std::array<Table, 3>;  // blue, green, red

  explicit CImagePipeline(GreenStep green = GreenStep::kNone);
  virtual ~CImagePipeline();
  CImagePipeline(const CImagePipeline&) = delete;
  CImagePipeline& operator=(const CImagePipeline&) = delete;

  // Accepted only for 1..7; anything else leaves the pattern unchanged.
  void SetPattern(int code);
  int GetPattern() const { return pattern_.load(); }

  // The demosaic size. Reallocates the working rows when the pixel count
  // changes; a size of zero (or negative) leaves the pipeline without them, and
  // Demosaic then refuses frames.
  void SetSize(int width, int height);
  void SetOutputSize(int width, int height);
  int GetWidth() const;
  int GetHeight() const;
  int GetOutputWidth() const;
  int GetOutputHeight() const;

  // Clamped to 0..3.55, tables rebuilt.
  void SetContrast(float factor);
  float GetContrast() const;
  // Clamped to 0..2, tables rebuilt.
  void SetGamma(float exponent);
  float GetGamma() const;
  // Clamped to 0..2, stored as truncate(factor x 65536), tables rebuilt.
  void SetSaturation(float factor);
  int GetSaturation() const;  // 16.16 fixed point

  // One automatic white balance at the next OutputStage; the request stays set
  // until that stage has computed the gains.
  void SetWhiteBalanceRequest(bool on) { white_balance_request_.store(on); }
  bool GetWhiteBalanceRequest() const { return white_balance_request_.load(); }

  // Gains of output bytes 0 (blue), 1 (green), 2 (red); tables rebuilt.
  void SetGains(float gain0, float gain1, float gain2);
  float GetGain0() const;
  float GetGain1() const;
  float GetGain2() const;
  // Channel means of the last white balance (blue, green, red).
  std::array<float, 3> GetChannelMeans() const;

  // False while every parameter is neutral (the tables are then the identity).
  bool TablesActive() const;
  // A consistent copy of the current tables.
  Tables GetTables() const;

  // Demosaics width x height samples (rows rowStride bytes apart) into output
  // rows of outputRowBytes bytes, top-down as the samples came. Returns 1, or 0
  // when the pipeline has no working rows, or when the buffers are too small
  // for the size (nothing is written then).
  int Demosaic(std::span<const std::uint8_t> samples, std::span<std::uint8_t> output, int rowStride,
               int outputRowBytes);

  // Turns (fullTurn), mirrors (rowMirror), white-balances on request, then
  // re-interpolates green, applies saturation and the tables, in place on
  // output width x output height pixels of rowBytes-long rows. Returns 1, or 0
  // (frame untouched) when bytesPerPixel is not 3, the rows are shorter than a
  // pixel row, the frame is too small, or the output size exceeds the demosaic
  // size.
  int OutputStage(std::span<std::uint8_t> frame, int rowBytes, int bytesPerPixel, bool rowMirror,
                  bool fullTurn, RowOrder order = RowOrder::kTopDown);

 private:
  struct Settings {
    float contrast = 1.0f;
    float gamma = 1.0f;
    int saturation = kNeutralSaturation;
    std::array<float, 3> gains{1.0f, 1.0f, 1.0f};
    std::array<float, 3> means{0.0f, 0.0f, 0.0f};
  };
  // What one frame's output stage uses, copied once per frame.
  struct ToneState {
    Tables tables{};
    int saturation = kNeutralSaturation;
    bool active = false;
  };

  static ToneState BuildToneState(const Settings& settings);
  // Rebuilds the tables from settings_; the caller holds settings_mutex_.
  void RebuildLocked();
  void RunWhiteBalance(std::span<const std::uint8_t> frame, int rowBytes, bool rowMirror,
                       bool fullTurn);

  const GreenStep green_;
  const pipeline_kernels::Kernels& kernels_;
  std::atomic<int> pattern_{1};
  std::atomic<bool> white_balance_request_{false};

  // Guards settings_ and tone_.
  mutable std::mutex settings_mutex_;
  Settings settings_;
  ToneState tone_;

  // Guards the sizes and the working rows against a size change while a frame
  // is being processed.
  mutable std::mutex frame_mutex_;
  int width_ = 0;
  int height_ = 0;
  int output_width_ = 0;
  int output_height_ = 0;
  // Six work rows, each as three planes of width bytes (two windows of three
  // consecutive rows that the output stage keeps while it overwrites the frame
  // in place), and a plane of re-interpolated greens.
  std::vector<std::uint8_t> work_rows_;
};

// The drivers' gamma and contrast control values as the pipelines' settings:
// gamma in steps of 1/128 from 48 below the control value, contrast in percent
// from 100 below it.
float PipelineGamma(int gamma);
float PipelineContrast(int contrast);

}  // namespace drivers
