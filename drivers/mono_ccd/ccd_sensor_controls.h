// What the CCD camera device does beyond every camera device: the settings
// only the CCD sensor has, the software binning of the smaller modes, cutting
// a long exposure short and the 48-to-24-bit reduction of its 16-bit frames.
// The monochrome CCD model reaches them through this type.
#pragma once

#include <cstdint>
#include <span>

namespace drivers {

class CcdSensorControls {
 public:
  virtual ~CcdSensorControls() = default;

  // Bytes per sample the camera sends: 1 or 2.
  virtual void SetDataWidth(int bytes_per_sample) = 0;
  virtual int GetDataWidth() const = 0;
  virtual void SetBlackLevel(int level) = 0;
  virtual int GetBlackLevel() const = 0;
  // Ends the exposure in progress so that a waiting read returns.
  virtual void AbortExposure() = 0;
  // Bins the samples of a raw frame in place for the current mode.
  virtual void Bin(std::span<std::uint8_t> samples, int bytes_per_sample) = 0;
  // Reduces a 48-bit output frame (width x height pixels of three 16-bit
  // samples) to 24 bits in place.
  virtual void ReduceTo24Bit(std::span<std::uint8_t> output, int width, int height) = 0;
};

}  // namespace drivers
