// What a camera model adds to the controller that drives it. The controller
// keeps what every model shares (the threads and buffers, the frame hand-over,
// flat field and levels, the exports' rules) and asks its model at each point
// where the models differ: the model makes its device and reaches the settings
// only its sensor has through its own types, keeps its parameter teams'
// layout, prepares the samples for conversion and finishes the picture, runs
// its variant of the automatic exposure, and shapes still captures.
//
// One model object lives as long as its controller and keeps its state across
// Init and UnInit; the device it makes lives from Init to UnInit. Frame hooks
// run under the controller's output lock; OnFrameGrabbed on the grab thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "drivers/common/parameter_team.h"

namespace drivers {

class CAutoExposure;
class CCameraDevice;
class CRegistryKey;

// The automatic-exposure switch and target, which every model's team holds
// and the controller keeps.
struct AutoExposureTeamValues {
  std::optional<int> state;
  std::optional<int> target;
};

class CCameraModel {
 public:
  virtual ~CCameraModel() = default;

  // --- the device
  // Makes a new device, which the model owns from then on (null when it
  // cannot); throws std::bad_alloc when memory runs out.
  virtual CCameraDevice* CreateDevice() = 0;
  virtual void DestroyDevice() = 0;
  // Sets the new device up before it opens.
  virtual void PrepareDevice() {}
  // The device opened.
  virtual void OnOpened() {}

  // --- sizes
  // Bytes of the widest sample the camera sends; an output pixel takes three
  // times as many.
  virtual int MaxSampleBytes() const = 0;
  // Bytes per sample of the frames the camera sends now.
  virtual int SampleBytes() const = 0;
  // Bytes GetImageData copies from the latest processed raw frame.
  virtual std::size_t ImageDataBytes(int output_width, int output_height,
                                     int sample_bytes) const = 0;

  // --- free-running mode
  virtual void OnFrameGrabbed() {}
  // The run is marked stopped and the threads are about to be ended ...
  virtual void OnStopping() {}
  // ... and they have ended.
  virtual void OnStopped() {}

  // --- frame conversion
  // Before the device converts the samples of a raw frame (in place);
  // width x height is the frame as the caller sizes it.
  virtual void PrepareSamples(std::span<std::uint8_t> samples, int sample_bytes, int width,
                              int height) = 0;
  // After the conversion, before the levels.
  virtual void FinishOutput(std::span<std::uint8_t> /*output*/, int /*width*/, int /*height*/) {}
  // One step of the model's automatic exposure on a live frame.
  virtual void StepAutoExposure(int target, std::span<const std::uint8_t> samples,
                                int sample_bytes) = 0;
  // The last step on a live frame.
  virtual void FinishLiveFrame(std::span<std::uint8_t> /*output*/, int /*sample_bytes*/,
                               int /*width*/, int /*height*/) {}
  virtual CAutoExposure& AutoExposure() = 0;

  // --- settings every model has, in the model's own terms
  virtual void OnAutoExposureOn() {}
  virtual void SetExposureRows(std::uint32_t rows) = 0;
  // The device's gain code for the API's gain, and back.
  virtual int GainCode(int gain) const = 0;
  virtual int GainFromCode(int code) const = 0;
  // Whether a speed equal to the current one is sent again.
  virtual bool ResendsSameSpeed() const = 0;

  // --- parameter teams
  virtual TeamSaveResult SaveTeam(CRegistryKey& key, int team, int ae_state,
                                  std::uint8_t ae_target) = 0;
  // Applies a stored team to the device and the model; the automatic-exposure
  // values are the controller's to apply. Nothing when the team was never saved.
  virtual std::optional<AutoExposureTeamValues> ReadTeam(CRegistryKey& key, int team) = 0;

  // --- still captures
  // Around a capture: `capture_mode` as the caller asked, `live_mode` the mode
  // the camera was opened in.
  virtual void EnterCaptureMode(int /*capture_mode*/, int /*live_mode*/) {}
  virtual void LeaveCaptureMode(int /*live_mode*/) {}
  // Grabs tried for a capture before it gives up.
  virtual int CaptureGrabAttempts() const = 0;
  // Whether the raw file holds the samples as the conversion leaves them
  // (binned, in host order) rather than as they arrived.
  virtual bool RawFileAfterConversion() const = 0;
  // Writes the picture files whose flags are set from the converted frame;
  // false when any could not be written (every one is tried).
  virtual bool WritePictureFiles(const std::string& base, int flags, std::span<std::uint8_t> output,
                                 int width, int height, int sample_bytes) = 0;
};

}  // namespace drivers
