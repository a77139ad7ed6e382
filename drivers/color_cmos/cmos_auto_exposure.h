// The colour CMOS's automatic exposure: it measures the red and blue sites of
// the raw Bayer frame's centre and moves the exposure by at most 500 rows a
// step, never past 3000 rows while the frame is too dark.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "drivers/common/auto_exposure.h"

namespace drivers {

class CCameraDevice;

class CCmosAutoExposure final : public CAutoExposure {
 public:
  static constexpr int kCmosMaxDarkRows = 3000;
  static constexpr int kCmosMaxStepRows = 500;

  // `raw` is the 8-bit Bayer data of the raw frame.
  void Step(CCameraDevice& device, int target, std::span<const std::uint8_t> raw);

  // The rows a step moves to from `rows` for a measured `mean` and `target`.
  static std::uint32_t CmosNextRows(std::uint32_t rows, int mean, int target);
  // The three Bayer histograms of the central window (red and blue sites,
  // the green sites of the red rows, the green sites of the blue rows).
  static void MeasureBayerCentre(std::span<const std::uint8_t> raw, int width, int height,
                                 std::array<Histogram, 3>& histograms);

 private:
  std::array<Histogram, 3> histograms_{};
};

}  // namespace drivers
