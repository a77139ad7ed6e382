// The frame pipeline of the monochrome CCD driver while it reads 16-bit samples.
// It turns one frame of 16-bit samples into a 48-bit output frame: three 16-bit
// samples per pixel in blue, green, red order (host order, which is the
// little-endian order the 48-bit TIFF writer and the frame callback expect),
// then applies the turn, the row mirror and the gamma/contrast look-up tables.
//
// The CCD driver always selects the monochrome pattern (7); the Bayer patterns
// are kept so that the pipeline matches its 8-bit sibling code for code.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace drivers {

class CImagePipeline16 {
 public:
  static constexpr int kMonochromePattern = 7;
  static constexpr int kTableSize = 65536;

  CImagePipeline16();
  virtual ~CImagePipeline16();
  CImagePipeline16(const CImagePipeline16&) = delete;
  CImagePipeline16& operator=(const CImagePipeline16&) = delete;

  // Accepted only for codes 1..7, otherwise ignored.
  void SetPattern(int code);
  int GetPattern() const { return pattern_; }

  // The demosaic size; the work buffer (width x height pixels of three samples)
  // is reallocated only when the pixel count changes.
  void SetSize(int width, int height);
  void SetOutputSize(int width, int height);

  // Clamped to 0..3.55 and 0..2; both rebuild the look-up tables.
  void SetContrast(float factor);
  void SetGamma(float exponent);
  float GetContrast() const;
  float GetGamma() const;

  // Demosaics `samples` (rows `row_stride` samples apart) into the work buffer
  // and copies `output_row_samples` x height samples of it into `output`.
  // Returns 0 when there is no work buffer or a buffer is too small, else 1.
  int Demosaic(std::span<const std::uint16_t> samples, std::span<std::uint16_t> output,
               int row_stride, int output_row_samples);

  // Turn, row mirror and tables on an output frame of `row_samples` samples a
  // row and `samples_per_pixel` (3) samples a pixel. Returns 1, or 0 when the
  // frame or the work buffer cannot hold the output size.
  int OutputStage(std::span<std::uint16_t> frame, int row_samples, int samples_per_pixel,
                  bool row_mirror, bool full_turn);

  // The green table as it stands (base table when the gains are neutral).
  std::vector<std::uint16_t> CopyTable(int channel) const;

 private:
  // One consistent set of tables; a frame is always processed with one set.
  struct Tables {
    std::array<std::array<std::uint16_t, kTableSize>, 3> channel;  // blue, green, red
    int saturation = 65536;  // 16.16, the value the tables were built with
    bool active = false;
  };

  void RebuildTables();
  std::shared_ptr<const Tables> CurrentTables() const;
  void DemosaicBayer(std::span<const std::uint16_t> samples, int row_stride);
  void ReinterpolateGreen(std::span<std::uint16_t> frame, bool row_mirror);

  // Settings; the setters are serialised by settings_mutex_ and publish a new
  // table set under tables_mutex_, which the output stage only reads.
  mutable std::mutex settings_mutex_;
  float contrast_ = 1.0f;
  float gamma_ = 1.0f;
  int saturation_ = 65536;                        // 16.16 fixed point, 1.0
  std::array<float, 3> gains_{1.0f, 1.0f, 1.0f};  // neutral: the CCD driver sets none

  mutable std::mutex tables_mutex_;
  std::shared_ptr<const Tables> tables_;

  // Guards the sizes and the work buffer: a size change waits for the frame
  // in progress.
  mutable std::mutex frame_mutex_;
  int demosaic_width_ = 0;
  int demosaic_height_ = 0;
  int output_width_ = 0;
  int output_height_ = 0;
  std::atomic<int> pattern_{1};
  std::vector<std::uint16_t> work_;  // demosaic width x height x 3 samples
};

}  // namespace drivers
