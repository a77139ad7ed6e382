// The camera device as the controller sees it: one object per driver library
// that owns the USB pipe and the frame pipeline, keeps the camera's settings,
// reads and checks raw frames and turns them into output frames. Every model's
// device implements all of it; what only one sensor has, its model reaches
// through the model's own type (mono_ccd/ccd_sensor_controls.h,
// color_cmos/cmos_sensor_controls.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "drivers/common/frame_markers.h"

namespace drivers {

// GrabFrame results (also the driver's export results).
inline constexpr int kGrabDone = 1;
inline constexpr int kGrabDiscarded = 0;  // busy with a setting, or not settled
inline constexpr int kGrabShortRead = -3;
inline constexpr int kGrabNoMarker = 8;
inline constexpr int kGrabMarkerInside = 9;

class CCameraDevice {
 public:
  // Gets the output frame; the result is ignored.
  using FrameCallback = std::function<int(std::uint8_t* frame)>;

  virtual ~CCameraDevice() = default;

  // 1 when the camera's pipe opened, else 0. `user` runs last on every output
  // frame (null: none), `internal` right after the pipeline.
  virtual int Open(FrameCallback user, FrameCallback internal, int mode) = 0;
  virtual void Start() = 0;
  virtual void Close() = 0;
  virtual void SetMode(int mode) = 0;
  virtual int GetMode() const = 0;
  // False when the last read-out start found no camera that answers as this
  // model (the CMOS camera's chip-version query); Init then fails.
  virtual bool Responding() const { return true; }

  // One raw frame into `raw` (room for 2 x raw width x raw height + 512 bytes);
  // bytes_per_sample tells the frame's data width. 1, 0, -3, 8 or 9.
  virtual int GrabFrame(std::span<std::uint8_t> raw, int& bytes_per_sample) = 0;
  // Ends a GrabFrame that waits in its read (free-running mode stopping).
  virtual void CancelRead() = 0;
  // Samples -> output frame (output width x height x 3 x bytes per sample, rows
  // bottom-up); output_unit becomes the bytes per pixel.
  virtual void RawToRgb(std::span<const std::uint8_t> samples, int bytes_per_sample,
                        std::span<std::uint8_t> output, int& output_unit) = 0;

  virtual int GetOutputWidth() const = 0;
  virtual int GetOutputHeight() const = 0;
  virtual int GetRawWidth() const = 0;
  virtual int GetRawHeight() const = 0;

  virtual void SetAnalogGain(int code) = 0;
  virtual int GetAnalogGain() const = 0;
  virtual void SetExposure(std::uint32_t rows) = 0;
  virtual std::uint32_t GetExposure() const = 0;
  // Microseconds one sensor row takes in the current mode and speed.
  virtual float GetRowTime() const = 0;
  virtual void SetFrameSpeed(int speed) = 0;
  virtual int GetFrameSpeed() const = 0;
  virtual void SetGamma(int gamma) = 0;
  virtual int GetGamma() const = 0;
  virtual void SetContrast(int contrast) = 0;
  virtual int GetContrast() const = 0;
  virtual void SetHorizontalMirror(bool on) = 0;
  virtual bool GetHorizontalMirror() const = 0;
  virtual void SetVerticalMirror(bool on) = 0;
  virtual bool GetVerticalMirror() const = 0;
};

}  // namespace drivers
