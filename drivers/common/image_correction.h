// The per-frame corrections the controller applies around the device's
// conversion: the flat field (calculated from one frame of an evenly lit
// scene, then applied to every frame), the reduction of 48-bit frames to 24
// bits, the levels step, and for the colour sensor the detection and
// correction of hot pixels in the raw Bayer data.
//
// The object has no state of its own: the tables, the levels settings and
// the hot-pixel list belong to the controller, which passes them in.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace drivers {

// Hot pixels of the raw frame, at most kCapacity of them.
struct DeadPixelList {
  static constexpr std::size_t kCapacity = 10000;
  struct Entry {
    int column = 0;
    int row = 0;
  };
  std::vector<Entry> entries;
  std::size_t Count() const { return entries.size(); }
};

// The levels step's settings and what it measured.
struct LevelsState {
  int low = 0;
  int high = 255;
  bool automatic = false;
  std::array<int, 256> histogram{};
};

class CImageCorrection {
 public:
  // Flat-field gains in 1/1024 units.
  static constexpr int kGainOne = 1024;
  static constexpr std::uint16_t kMaxGain = 0xFFFF;
  // The share of the darkest and brightest pixels automatic levels cut off,
  // in 1/1000.
  static constexpr int kAutoLevelsClipPerMille = 5;

  CImageCorrection();
  virtual ~CImageCorrection();

  // Fills `table` (width x height x 3 gains) so that the frame, an evenly lit
  // scene, comes out flat: each sample's gain is its channel's mean over the
  // frame divided by the sample, 1024 x mean / value, rounded and capped at
  // 0xFFFF (a black sample gets the cap). 0 when the table is too small or
  // the frame holds no light in some channel; non-zero when it was filled.
  int CalcFlatField(std::span<std::uint16_t> table, std::span<const std::uint8_t> frame, int width,
                    int height) const;
  // v := min(255, v x g >> 10) for every byte; 0 when the table is empty or
  // was made for another frame size, else 1.
  int ApplyFlatField8(std::span<const std::uint16_t> table, std::span<std::uint8_t> frame,
                      int width, int height) const;
  // v := v x g >> 10, or 0xFFFF when v x g reaches 2^26, for every 16-bit
  // sample; 0 when the table is empty or does not fit the frame, else 1.
  int ApplyFlatField16(std::span<const std::uint16_t> table, std::span<std::uint16_t> frame,
                       int width, int height) const;
  // Keeps the high byte of each little-endian 16-bit sample; the 24-bit
  // frame fills the first half of the buffer.
  void Reduce48To24(std::span<std::uint8_t> frame, int width, int height) const;

  // Counts the frame's brightness ((blue + green + red) / 3 of each pixel; high
  // bytes for 6-byte pixels) into state.histogram, then stretches low..high
  // to the full range (with automatic levels, low and high come from the
  // histogram, cutting kAutoLevelsClipPerMille at each end). Levels of 0..255
  // leave the frame as it is. Returns 1, 0 for a frame it cannot read.
  int LevelsStep(std::span<std::uint8_t> frame, int width, int height, int bytes_per_pixel,
                 LevelsState& state) const;

  // Lists the raw samples more than twice as bright as both neighbours of
  // their colour (two columns away). 1 when done; 0 when the list filled up,
  // which then holds its first kCapacity entries.
  int DetectDeadPixels(int width, int height, std::span<const std::uint8_t> raw,
                       DeadPixelList& list) const;
  // Each listed sample takes the value of its left neighbour of the same colour.
  int CorrectDeadPixels(int width, int height, std::span<std::uint8_t> raw,
                        const DeadPixelList& list) const;
};

}  // namespace drivers
