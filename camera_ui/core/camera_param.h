// The settings record of a camera window: which model it drives, the image
// size, whether the camera is open, and for every camera control whether the
// model has it, its range and its current value, together with the capture
// settings, the software auto-exposure parameters and the background
// correction. The frame owns one; the catalogue (camera_catalogue.h) fills the
// control fields per model, the frame keeps them in step with the camera.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera_ui/core/back_corr_point.h"

namespace camera_ui {

// A control with a range. A control whose bSupported is 0 is neither sent to
// nor read from the camera, and its page controls are disabled.
struct CameraRange {
  std::int32_t bSupported = 0;
  std::int32_t nMin = 0;
  std::int32_t nMax = 0;
  std::int32_t nValue = 0;
};

// An on/off (or small enumerated) control.
struct CameraSwitch {
  std::int32_t bSupported = 0;
  std::int32_t nValue = 0;
};

// What a capture file is written as; the bits combine for a capture through
// the driver.
enum CaptureFileType : std::uint8_t {
  kCaptureJpeg = 1,
  kCaptureBmp = 2,
  kCaptureRaw = 4,
  kCaptureTiff = 8,
};

// Snapshot output (profile section "FileSave").
struct SnapshotSettings {
  std::int32_t bConfig = 0;  // names made automatically instead of asked for
  std::string sFilename = "Vq";
  std::int32_t bNum = 1;  // kept and persisted; the naming does not consult it
  std::uint8_t uiFiletype = kCaptureBmp;
  std::int32_t bTimeStamp = 1;  // name files by date and time
  std::string sPath;            // used by the video-device window only
  std::int32_t bLapse = 0;
  std::uint8_t nSpace = 0;  // seconds between time-lapse shots
  std::int32_t nCount = 1;  // time-lapse shots
};

// Video output (profile section "VideoSave").
struct VideoSettings {
  std::int32_t bConfig = 0;
  std::string sFilename = "Vq";
  std::int32_t bNum = 1;
  std::int32_t bTimeStamp = 1;
  std::string sPath;
  std::int32_t Compress = 0;  // four-character code of the compressor
  std::uint8_t CompressID = 0;
  std::int32_t bTimeLimit = 0;
  std::uint32_t TimeLimit = 1;  // seconds
};

// The loaded background-correction records. The list itself never changes
// once loaded: a reload makes a new one, so the display thread can keep using
// the list it took while the frame replaces it.
using BackCorrList = std::shared_ptr<const std::vector<BackCorrPoint>>;

// Camera states of nState.
constexpr std::int32_t kCameraRunning = 0;
constexpr std::int32_t kCameraClosed = 2;

struct CameraParam {
  std::int32_t nType = -1;  // CameraTypeId; set before the window is created
  std::int32_t nWidth = 0;
  std::int32_t nHeight = 0;
  std::int32_t nState = kCameraClosed;
  std::uint8_t byCaptureRes = 0;
  std::uint8_t byPreviewRes = 0;
  std::int32_t bResLockOptional = 0;
  std::int32_t ResLock = 0;
  std::int32_t bLongExposure = 0;  // Exposure.nValue is then an ExposureStepTable index
  std::int32_t bFineModeSupported = 0;
  std::int32_t bFineMode = 0;
  BackCorrList pBackCorr;
  std::int32_t nBackCorrCount = 0;
  CameraSwitch Ae;
  CameraRange Exposure;
  CameraRange AeTarget;  // level -5..5
  CameraRange Gain;      // slider index into the model's gain table
  std::int32_t bWbSupported = 0;
  CameraRange Gamma;
  CameraRange Contrast;
  CameraRange Saturation;
  CameraSwitch ColorEnhance;
  // bSupported: records were loaded for this camera and size; nValue: the
  // preview applies them.
  CameraSwitch BackCorrection;
  CameraSwitch HMirror;  // mirror axis 0
  CameraSwitch VMirror;  // mirror axis 1
  CameraSwitch Monochrome;
  CameraRange RedGain;  // white balance, 20..200, 64 = unity
  CameraRange GreenGain;
  CameraRange BlueGain;
  CameraSwitch FrameSpeed;
  CameraSwitch LightFrequency;
  CameraSwitch B2RGB;
  std::uint8_t byTeam = 0;      // the camera's parameter team at start
  std::uint8_t byNextTeam = 0;  // the team reloaded and saved back at close
  SnapshotSettings Snap;
  VideoSettings Video;
  // Software auto exposure: exposures in ms (step indexes in long-exposure
  // mode) and gain indexes of its step rule.
  std::int32_t nAeExpMin = 0;
  std::int32_t nAeExpMax = 0;
  std::int32_t nAeExpLow = 0;
  std::int32_t nAeExpMid = 0;
  std::int32_t nAeExpHigh = 0;
  std::int32_t nAeGainMin = 0;
  std::int32_t nAeGainMax = 0;
  std::int32_t nAeGainLow = 0;
  std::int32_t nAeGainHigh = 0;
  std::int32_t bSoftwareAe = 0;
  std::int32_t nBrightnessMean = 0;
  std::int32_t nLastExposure = 0;  // ms last applied
  std::int32_t bAutoSpeed = 0;
  std::uint8_t bySpeedMode = 0;
  std::int32_t nMaxExposureRows = 0;
  std::int32_t bRowExposure = 0;
  std::int32_t bBlackBalance = 0;
  std::int32_t nBlackGainR = 64;
  std::int32_t nBlackGainG = 64;
  std::int32_t nBlackGainB = 64;
};

}  // namespace camera_ui
