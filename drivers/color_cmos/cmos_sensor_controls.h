// What the CMOS camera device does beyond every camera device: the window of
// its region-of-interest mode, subsampling, the colour gains, the saturation
// and the pipeline's one-shot white balance. The colour CMOS model reaches them
// through this type.
#pragma once

namespace drivers {

class CmosSensorControls {
 public:
  virtual ~CmosSensorControls() = default;

  virtual void SetRoi(int x, int y, int width, int height) = 0;
  virtual void SetSubsample(int on) = 0;
  virtual int GetSubsample() const = 0;
  // Colour channel gains in 1/64 units.
  virtual void SetGains(int red, int green, int blue) = 0;
  virtual void GetGains(int* red, int* green, int* blue) = 0;
  // The stored saturation byte (128 neutral) ...
  virtual void SetSaturation(int saturation) = 0;
  virtual int GetSaturation() const = 0;
  // ... and the one the pipeline applies now (colour enhancement, monochrome).
  virtual void SetPipelineSaturation(int saturation) = 0;
  // The pipeline's one-shot automatic white balance.
  virtual void SetWhiteBalanceRequest(bool on) = 0;
  virtual bool GetWhiteBalanceRequest() const = 0;
};

}  // namespace drivers
