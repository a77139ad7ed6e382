/*
 * Turns a camera type number into the settings its window starts with, from constant tables and
 * short lists of exceptions. InitCameraParam finds the model's row and lets the Set functions each
 * write one group of fields into the caller's CameraParam; names, default resolutions and decode
 * size are looked up separately by the same number. nType and bLongExposure must be set before
 * InitCameraParam, and ApplyRowExposureMaximum belongs after it, since it uses the row count and
 * replaces the maxima written there. The only lasting state is the first-run key in the ini file.
 * A new model may need an entry in several of these tables, lists and switches.
 */
#include "camera_ui/core/camera_catalogue.h"

#include <algorithm>
#include <array>
#include <optional>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/gain_tables.h"
#include "camera_ui/core/model_list.h"
#include "platform/ini_file.h"

namespace camera_ui {
namespace {

// kMono turns off every colour control; kSaturationOnly keeps saturation and the white balance
// flag but not the three gains, colour enhancement or the monochrome switch.
enum class Colour { kMono, kColour, kSaturationOnly };
// Chooses the exposure limits in SetAeParameters. It does not turn software auto exposure on: type
// 11 has kCcd with software_ae 0.
enum class AeSet { kNone, kCcd, kCmos };

struct Range {
  int min, max, value;
};

// One row of the catalogue; the columns the table leaves alone are handled by
// the small rules below it.
struct ModelRow {
  int type;
  Colour colour;
  Range exposure;                      // ms
  // Without a value, bLongExposure makes no difference to the model's Exposure range.
  std::optional<Range> long_exposure;  // steps; none: the ms range applies
  AeSet ae;
  // Gain indexes for nAeGainMax and nAeGainHigh; the matching minimum and low are 1 for every
  // model.
  int ae_gain_max, ae_gain_high;
  int software_ae, auto_speed;
  CameraSwitch frame_speed;
  // One flag for two controls: it becomes bSupported of both LightFrequency and B2RGB.
  int light_and_b2rgb;
  int max_exposure_rows;  // kAskCamera: the camera's own maximum
  // Copied to bRowExposure: 1 means the exposure maximum is counted in sensor rows and has to be
  // converted with the row time.
  int row_exposure;
  std::array<int, 3> black_gains;  // R, G, B; all 0: no black balance
};

// Negative, so it cannot be mistaken for a row count.
constexpr int kAskCamera = -1;
constexpr std::array<int, 3> kNoBlack = {0, 0, 0};
constexpr Range kCcdRange{1, 3000, 40};
constexpr Range kLong99{0, 99, 30};
constexpr Range kLong93{0, 93, 30};

using C = Colour;
using A = AeSet;

// The rows are filled by position, so reordering the fields of ModelRow silently shifts values
// between columns of compatible types. The search is linear and takes the first match: order does
// not matter, but each type should appear once.
const std::array kModels = {
    ModelRow{
        1, C::kColour, {1, 304, 155}, {}, A::kNone, 1, 1, 0, 0, {1, 0}, 1, 4000, 1, {97, 64, 59}},
    ModelRow{
        3, C::kColour, {1, 756, 200}, {}, A::kNone, 1, 1, 0, 0, {1, 0}, 1, 2000, 1, {132, 64, 82}},
    ModelRow{
        4, C::kColour, {1, 456, 100}, {}, A::kNone, 1, 1, 0, 0, {1, 0}, 1, 3072, 1, {68, 64, 76}},
    ModelRow{
        8, C::kColour, {1, 250, 80}, {}, A::kNone, 1, 1, 0, 0, {1, 0}, 1, 2048, 1, {68, 64, 76}},
    ModelRow{10, C::kMono, kCcdRange, kLong99, A::kCcd, 5, 3, 1, 1, {0, 0}, 0, 1000, 0, kNoBlack},
    ModelRow{
        11, C::kColour, kCcdRange, kLong99, A::kCcd, 5, 3, 0, 1, {0, 0}, 0, 1000, 0, {93, 64, 90}},
    ModelRow{12, C::kMono, kCcdRange, kLong99, A::kCcd, 8, 3, 0, 1, {0, 0}, 0, 1000, 0, kNoBlack},
    ModelRow{
        13, C::kColour, kCcdRange, kLong99, A::kCcd, 8, 3, 0, 1, {0, 0}, 0, 1000, 0, {82, 64, 99}},
    ModelRow{
        14, C::kColour, kCcdRange, kLong93, A::kCcd, 4, 2, 0, 1, {0, 0}, 0, 1000, 0, {83, 64, 97}},
    ModelRow{16, C::kMono, kCcdRange, kLong93, A::kCcd, 5, 3, 0, 1, {0, 0}, 0, 1000, 0, kNoBlack},
    ModelRow{17, C::kMono, kCcdRange, kLong93, A::kCcd, 8, 3, 0, 1, {0, 0}, 0, 1000, 0, kNoBlack},
    ModelRow{18,
             C::kSaturationOnly,
             {1, 756, 200},
             {},
             A::kNone,
             1,
             1,
             0,
             0,
             {1, 0},
             1,
             65535,
             1,
             kNoBlack},
    ModelRow{21,
             C::kColour,
             {1, 3000, 20},
             Range{0, 99, 10},
             A::kCcd,
             9,
             2,
             1,
             1,
             {0, 0},
             0,
             1000,
             0,
             {103, 64, 109}},
    ModelRow{
        23, C::kColour, kCcdRange, kLong99, A::kCcd, 8, 3, 0, 1, {0, 0}, 0, 1000, 0, {82, 64, 99}},
    ModelRow{24,
             C::kColour,
             {1, 3000, 20},
             Range{0, 99, 20},
             A::kNone,
             1,
             1,
             0,
             0,
             {0, 0},
             0,
             1000,
             0,
             kNoBlack},
    ModelRow{25, C::kColour, {1, 870, 1}, {}, A::kNone, 1, 1, 0, 0, {0, 0}, 0, 1000, 0, kNoBlack},
    ModelRow{26, C::kColour, {1, 456, 100}, {}, A::kNone, 1, 1, 0, 0, {1, 0}, 1, 5000, 1, kNoBlack},
    ModelRow{
        27, C::kColour, {1, 304, 155}, {}, A::kNone, 1, 1, 0, 0, {0, 0}, 1, 1000, 0, {97, 64, 59}},
    ModelRow{
        28, C::kColour, {1, 750, 155}, {}, A::kCmos, 8, 3, 0, 0, {1, 1}, 0, 3000, 1, {97, 64, 59}},
    ModelRow{30,
             C::kColour,
             {1, 756, 200},
             {},
             A::kNone,
             7,
             1,
             0,
             0,
             {1, 0},
             0,
             15000,
             1,
             {132, 64, 82}},
    ModelRow{31,
             C::kColour,
             {1, 750, 155},
             {},
             A::kCmos,
             7,
             3,
             0,
             0,
             {1, 1},
             0,
             kAskCamera,
             1,
             {71, 64, 69}},
    ModelRow{32, C::kMono, kCcdRange, kLong99, A::kCcd, 5, 3, 0, 1, {0, 0}, 0, 1000, 0, kNoBlack},
    ModelRow{33, C::kMono, kCcdRange, kLong99, A::kCcd, 8, 3, 0, 1, {1, 1}, 0, 1000, 0, kNoBlack},
    ModelRow{
        34, C::kColour, {1, 456, 100}, {}, A::kNone, 1, 1, 0, 0, {1, 0}, 0, 3072, 1, {68, 64, 76}},
    ModelRow{
        35, C::kColour, {1, 250, 80}, {}, A::kNone, 1, 1, 0, 0, {1, 0}, 0, 2048, 1, {68, 64, 76}},
    ModelRow{36, C::kMono, kCcdRange, kLong99, A::kCcd, 5, 3, 0, 0, {1, 1}, 0, 1000, 0, kNoBlack},
    ModelRow{37, C::kMono, kCcdRange, kLong99, A::kCcd, 5, 3, 0, 0, {0, 0}, 0, 1000, 0, kNoBlack},
};

// Kept apart from ModelRow because the two tables need not cover the same types: type 18 has a row
// but no name, and so shows as the unknown one.
struct ModelName {
  int type;
  const char* display_name;
  const char* first_run_key;
};

constexpr char kUnknownName[] = "UNKNOW";
constexpr char kUnknownKey[] = "CAMERA_UNKNOW";

// Display names also serve as profile sections, so renaming a model cuts it off from its stored
// settings. Types 27 and 28 use the same first-run key, so a first start of either counts for
// both.
constexpr std::array kNames = {
    ModelName{1, "KrxXew", "CAMERA_CMOSXew"},
    ModelName{3, "KrxXav", "CAMERA_CMOSXav"},
    ModelName{4, "KrxXep", "CAMERA_CMOSXep"},
    ModelName{8, "KrxXec", "CAMERA_CMOSXec"},
    ModelName{10, "KryXofB", "CAMERA_CCDXofB"},
    ModelName{11, "KryXofC", "CAMERA_CCDXofC"},
    ModelName{12, "KryXom", "CAMERA_CCDXom"},
    ModelName{13, "KryXomC", "CAMERA_CCDXomC"},
    ModelName{14, "KryXir", "CAMERA_CCDXir"},
    ModelName{16, "KryXofIIB", "CAMERA_CCDXofIIB"},
    ModelName{17, "KryXomIIB", "CAMERA_CCDXomIIB"},
    ModelName{21, "KryXos", "CAMERA_CCDXos"},
    ModelName{23, "KryXomIIC", "CAMERA_CCDXomIIC"},
    ModelName{24, "KryXug", "CAMERA_CCDXug"},
    ModelName{25, "KryXut", "CAMERA_CCDXut"},
    ModelName{26, "KrxXid", "CAMERA_CMOSXid"},
    ModelName{27, "KrxXiz", kUnknownKey},
    ModelName{28, "KrxXizN", kUnknownKey},
    ModelName{30, "KrxXavN", "CAMERA_CMOSXavII"},
    ModelName{31, "Xunova", "CAMERA_CMOSXab"},
    ModelName{32, "KryXofBW", "CAMERA_CCDXofBW"},
    ModelName{33, "KryXomBW", "CAMERA_CCDXomBW"},
    ModelName{34, "KrxXepC", "CAMERA_CMOSXepC"},
    ModelName{35, "KrxXecC", "CAMERA_CMOSXecC"},
    ModelName{36, "KryXomIIBW", "CAMERA_CCDXomIIBW"},
    ModelName{37, "KryXofIIBW", "CAMERA_CCDXofIIBW"},
};

// The CCD models: their drivers decode through 48-bit pixels.
constexpr std::array kCcdModels = {10, 11, 12, 13, 14, 16, 17, 21, 23, 24, 25, 32, 33, 36, 37};

// These two lists force ResLock to 1 or 0; a type in neither, such as 1, keeps the value the
// record already had.
constexpr std::array kResLockOnModels = {12, 14, 16, 17, 32, 33, 36, 37};
constexpr std::array kResLockOffModels = {28, 31};
// Independent of the two lists above: type 28 starts unlocked and is optional as well.
constexpr std::array kResLockOptionalModels = {1, 3, 4, 27, 28, 30, 31, 34, 35};
constexpr std::array kSpeedModeOneModels = {33, 36};
// For this type bySpeedMode stays as the caller left it.
constexpr int kSpeedModeKeptModel = 30;
constexpr std::array kVMirrorOnModels = {28, 31};
constexpr int kFineModeModel = 14;
constexpr int kLowAeTargetModel = 25;
constexpr int kNarrowSaturationModel = 10;

constexpr char kIniFile[] = "QUORVEL.ini";
constexpr char kIniSection[] = "CAMERA";

// The result points into the constant table and stays valid for the whole run; null means the type
// has no row.
const ModelRow* FindModel(int type) {
  const auto it = std::ranges::find(kModels, type, &ModelRow::type);
  return it != kModels.end() ? &*it : nullptr;
}

const ModelName* FindName(int type) {
  const auto it = std::ranges::find(kNames, type, &ModelName::type);
  return it != kNames.end() ? &*it : nullptr;
}

// The unit of Exposure follows the chosen range. In long-exposure mode type 21 gets steps 0 to 99
// starting at 10, while type 1, which has no step range, stays at 1 to 304 ms starting at 155.
void SetExposure(CameraParam& p, const ModelRow& row) {
  const Range range = p.bLongExposure && row.long_exposure ? *row.long_exposure : row.exposure;
  p.Exposure = {1, range.min, range.max, range.value};
}

void SetAeParameters(CameraParam& p, const ModelRow& row) {
  struct Exposures {
    int min, max, low, mid, high;
  };
  // What models without an AeSet keep: an empty range of 0 to 0.
  Exposures e{0, 0, 1, 1, 1};
  // In long-exposure mode the numbers are step indexes, not ms, so 70 there is not shorter than
  // 2500 here. The kCmos set ignores the mode.
  if (row.ae == AeSet::kCcd)
    e = p.bLongExposure ? Exposures{0, 70, 30, 50, 55} : Exposures{1, 2500, 40, 800, 2000};
  else if (row.ae == AeSet::kCmos)
    e = {1, 750, 1, 500, 700};
  p.nAeExpMin = e.min;
  p.nAeExpMax = e.max;
  p.nAeExpLow = e.low;
  p.nAeExpMid = e.mid;
  p.nAeExpHigh = e.high;
  p.nAeGainMin = 1;
  p.nAeGainMax = row.ae_gain_max;
  p.nAeGainLow = 1;
  p.nAeGainHigh = row.ae_gain_high;
}

void SetColourControls(CameraParam& p, const ModelRow& row) {
  const int colour = row.colour == Colour::kColour ? 1 : 0;
  const int saturation = row.colour == Colour::kMono ? 0 : 1;
  // Set apart from the gain switches below: type 18 gets 1 here although its three gains are
  // unsupported.
  p.bWbSupported = row.colour == Colour::kMono ? 0 : 1;
  const int sat_range = row.type == kNarrowSaturationModel ? 1 : 20;
  p.Saturation = {saturation, -sat_range, sat_range, 0};
  // Enhancement starts switched on wherever the model has it, whereas monochrome starts off.
  p.ColorEnhance = {colour, colour};
  p.Monochrome = {colour, 0};
  p.RedGain = {colour, 20, 200, 64};
  p.GreenGain = {colour, 20, 200, 64};
  p.BlueGain = {colour, 20, 200, 64};
}

void SetResolutionLock(CameraParam& p, int type) {
  if (Listed(kResLockOnModels, type))
    p.ResLock = 1;
  else if (Listed(kResLockOffModels, type))
    p.ResLock = 0;
  p.bResLockOptional = Listed(kResLockOptionalModels, type) ? 1 : 0;
}

void SetBlackBalance(CameraParam& p, const ModelRow& row) {
  // Red alone decides, so a row with black balance needs a red gain other than 0. Green is the
  // fixed reference at 64 and the table's middle column is not read: type 1 gives 97, 64, 59, and
  // type 10 gives 64 three times.
  p.bBlackBalance = row.black_gains[0] != 0 ? 1 : 0;
  p.nBlackGainR = p.bBlackBalance ? row.black_gains[0] : 64;
  p.nBlackGainG = 64;
  p.nBlackGainB = p.bBlackBalance ? row.black_gains[2] : 64;
}

}  // namespace

int InitCameraParam(CameraParam& p, CameraCalls& calls) {
  // Looked up before anything is written, so that an unknown type leaves the record untouched.
  const ModelRow* row = FindModel(p.nType);
  if (row == nullptr)
    return 0;
  const int type = row->type;
  p.bFineMode = 0;
  p.bFineModeSupported = type == kFineModeModel ? 1 : 0;
  p.Ae = {1, 1};
  SetExposure(p, *row);
  p.AeTarget = {1, -5, 5, type == kLowAeTargetModel ? -5 : 0};
  // The lowest gain index is 1, not 0, and the model starts there.
  p.Gain = {1, 1, GainTopIndex(type), 1};
  p.Gamma = {1, -20, 20, 0};
  p.Contrast = {1, -20, 20, 0};
  p.HMirror = {1, 0};
  p.VMirror = {1, Listed(kVMirrorOnModels, type) ? 1 : 0};
  SetColourControls(p, *row);
  p.byTeam = 0;
  p.byNextTeam = 0;
  if (type != kSpeedModeKeptModel)
    p.bySpeedMode = Listed(kSpeedModeOneModels, type) ? 1 : 0;
  SetAeParameters(p, *row);
  p.bSoftwareAe = row->software_ae;
  p.bAutoSpeed = row->auto_speed;
  p.FrameSpeed = row->frame_speed;
  p.LightFrequency = {row->light_and_b2rgb, 0};
  p.B2RGB = {row->light_and_b2rgb, 0};
  // The camera is asked only for a row marked kAskCamera; for the others calls is not used.
  p.nMaxExposureRows = row->max_exposure_rows == kAskCamera
                           ? static_cast<int>(calls.GetMaxExposureTime())
                           : row->max_exposure_rows;
  p.bRowExposure = row->row_exposure;
  SetBlackBalance(p, *row);
  SetResolutionLock(p, type);
  return 1;
}

std::string CameraDisplayName(int type) {
  const ModelName* name = FindName(type);
  return name != nullptr ? name->display_name : kUnknownName;
}

std::string FirstRunKey(int type) {
  const ModelName* name = FindName(type);
  return name != nullptr ? name->first_run_key : kUnknownKey;
}

int CheckFirstRun(const CameraParam& param) {
  const std::string key = FirstRunKey(param.nType);
  // Reading and marking happen in one call, so once the write has succeeded a second call returns
  // 0; keep the result rather than ask twice.
  if (GetPrivateProfileInt(kIniSection, key.c_str(), 1, kIniFile) != 1)
    return 0;
  // A failed write leaves the model new; the next start asks again.
  WritePrivateProfileString(kIniSection, key.c_str(), "0", kIniFile);
  return 1;
}

// Returns an index, not a size; types not listed, unknown ones included, get 0. The 4 of type 14
// is outside the indexes 2 and 3 for which MeasureBrightness uses a fixed sample count.
std::uint8_t DefaultPreviewResolution(int type) {
  switch (type) {
    case 1:
    case 25:
    case 27:
    case 28:
      return 2;
    case 3:
    case 4:
    case 21:
    case 26:
    case 30:
    case 34:
      return 1;
    case 14:
      return 4;
    default:
      return 0;
  }
}

// Differs from the preview index for several models: type 1 previews at 2 but captures at 0.
std::uint8_t DefaultCaptureResolution(int type) {
  switch (type) {
    case 14:
      return 4;
    case 21:
    case 26:
      return 1;
    case 25:
      return 2;
    default:
      return 0;
  }
}

// A decode buffer has to be sized with this, not with the 3 bytes of the final RGB24: 1000 x 1000
// pixels take 6,000,000 bytes for a CCD model.
int DecodedBytesPerPixel(int type) {
  return Listed(kCcdModels, type) ? 6 : 3;
}

// Does not look at bRowExposure, so the caller decides whether it applies. Only the two maxima
// change; the current exposure and the low, mid and high thresholds keep their values.
void ApplyRowExposureMaximum(CameraParam& param, int row_time_us) {
  // Unsigned, because large products exceed a signed int: 65535 rows of 40000 us make
  // 2,621,400,000. Beyond 32 bits the product wraps.
  const std::uint32_t product =
      static_cast<std::uint32_t>(param.nMaxExposureRows) * static_cast<std::uint32_t>(row_time_us);
  // From microseconds to whole ms, rounded down: 2048 rows of 35 us are 71,680 us and give 71.
  // Even the largest 32-bit product fits an int after this.
  const int maximum = static_cast<int>(product * 0.001);
  param.Exposure.nMax = maximum;
  param.nAeExpMax = maximum;
}

}  // namespace camera_ui
