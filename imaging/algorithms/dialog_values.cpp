/*
 * Converts between what the image dialogs show and the numbers their commands take, in free
 * functions that keep no state. Some results feed the next step: PreviewScale gives the factor for
 * PreviewSide, and SkewSlope gives the slope that SkewAngleDegrees displays and SkewGain passes
 * on. The save options use one table per format, searched by value to choose a radio and by
 * control id to read it back.
 */
#include "imaging/algorithms/dialog_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "imagekit/ximage.h"

namespace imaging {
namespace {

constexpr double kDegreesPerRadian = 57.29577950560105;

}  // namespace

// A picture without a positive side gets scale 1, which avoids the division. 1000 x 500 gives 0.2,
// a preview of 200 x 100.
float PreviewScale(long width, long height) {
  const long longer = width > height ? width : height;
  if (longer <= 0)
    return 1.0f;
  const float scale = static_cast<float>(kPreviewSide) / static_cast<float>(longer);
  return std::min(scale, 1.0f);
}

// The minimum keeps very thin pictures visible: at scale 0.05 a side of 4 would round to 0.
long PreviewSide(long side, float scale) {
  return std::max<long>(1, RoundToInt32(static_cast<double>(side) * scale));
}

PreviewSize PreviewSizeOf(long width, long height) {
  const float scale = PreviewScale(width, height);
  return {PreviewSide(width, scale), PreviewSide(height, scale)};
}

float AspectRatio(DWORD width, DWORD height) {
  if (height == 0)
    return 1.0f;
  return static_cast<float>(width) / static_cast<float>(height);
}

// An aspect of 0, which AspectRatio returns for a width of 0, gives height 0 instead of a division
// by zero.
long HeightForWidth(long width, float aspect) {
  if (aspect == 0.0f)
    return 0;
  return RoundToInt32(static_cast<double>(width) / aspect);
}

long WidthForHeight(long height, float aspect) {
  return RoundToInt32(static_cast<double>(height) * aspect);
}

long FactorSize(float factor, DWORD side) {
  return RoundToInt32(std::fabs(static_cast<double>(factor)) * side);
}

// A final zero counts only after a point: "1.50" is unfinished, "100" is not. An empty text counts
// as finished.
bool FactorTextIsUnfinished(std::string_view text) {
  if (text.empty())
    return false;
  if (text.back() == '.')
    return true;
  return text.find('.') != std::string_view::npos && text.back() == '0';
}

float SkewSlope(float skew, DWORD side) {
  if (side == 0)
    return 0.0f;
  return skew / static_cast<float>(side);
}

double SkewAngleDegrees(float slope) {
  return std::atan(static_cast<double>(slope)) * kDegreesPerRadian;
}

// A skew of 50 pixels over a side of 200 is a slope of 0.25: gain 250, about 14 degrees.
std::int32_t SkewGain(float slope) {
  return RoundToInt32(static_cast<double>(slope) * 1000.0);
}

std::int32_t GammaThousandths(int position) {
  return SaturateToInt32(static_cast<double>(position) * 10.0);
}

float PreviewGamma(int position) {
  return static_cast<float>(position) * 0.01f;
}

float RotateAngleOfText(std::string_view text) {
  // from_chars does not skip leading blanks itself. It stops at the first character that does not
  // fit, so "45abc" means 45.
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  float angle = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), angle);
  (void)end;
  // A number too large for a float is also an error here and gives 0, while a readable 400 is cut
  // to 360.
  if (error != std::errc() || !(angle >= 0.0f))
    return 0.0f;  // no number, below 0, or not-a-number
  return std::min(angle, 360.0f);
}

int RotateSliderPosition(float angle) {
  return TruncateToInt32(angle);
}

int TurnSlider(int position, int quarter_degrees) {
  // The remainder keeps the sign of a negative sum, so a turn is added and reduced again: 10 - 90
  // gives -80, then 280.
  return ((position + quarter_degrees) % 360 + 360) % 360;
}

int OpacityPosition(float opacity) {
  return std::clamp(RoundToInt32(static_cast<double>(opacity) * 100.0), 0, 100);
}

std::size_t Utf8FitLength(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes)
    return text.size();
  // text[length] is the first byte left out; it exists because the text is longer than max_bytes.
  // For "a" and a two-byte letter with room for 2 bytes, the result is 1. It is 0 when even the
  // first character does not fit.
  std::size_t length = max_bytes;
  // Back over continuation bytes to the start of the character cut in two.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    --length;
  return length;
}

COLORREF ColorizePickerStart(bool hsl, BYTE hue, BYTE saturation, long red, long green, long blue) {
  if (hsl) {
    const RGBQUAD rgb = CxImage::HSLtoRGB(RGBQUAD{128, saturation, hue, 0});
    return RGB(rgb.rgbRed, rgb.rgbGreen, rgb.rgbBlue);
  }
  return RGB(static_cast<BYTE>(red & 0xFF), static_cast<BYTE>(green & 0xFF),
             static_cast<BYTE>(blue & 0xFF));
}

// A grey pick returns saturation 0 and the placeholder hue 170 of RGBtoHSL.
HueSaturation HueSaturationOf(COLORREF colour) {
  const RGBQUAD hsl =
      CxImage::RGBtoHSL(RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0});
  return {hsl.rgbRed, hsl.rgbGreen};
}

// Depths other than 8 and 4 count as 1 bit and give 2.
long PaletteSizeOfBits(int bits) {
  return bits == 8 ? 256 : bits == 4 ? 16 : 2;
}

long DecreaseBppMaxColours(int bits, bool limit_ticked, long limit) {
  const long full = PaletteSizeOfBits(bits);
  if (!limit_ticked)
    return full;
  return std::min(limit, full);
}

namespace {

struct Radio {
  int control;
  DWORD value;
};

// The first entry of each table is the fallback of RadioOf, so reordering changes the default
// radio.
constexpr Radio kTiffRadios[] = {{1003, 0},     {1004, 1}, {1005, 2}, {1006, 4},
                                 {1007, 32773}, {1008, 7}, {1009, 5}};
constexpr Radio kGifRadios[] = {{1010, 0}, {1011, 1}, {1012, 2}};
constexpr Radio kPngRadios[] = {{1013, 0}, {1014, 1}};

template <std::size_t N>
int RadioOf(const Radio (&radios)[N], DWORD option) {
  for (const Radio& radio : radios) {
    if (radio.value == option)
      return radio.control;
  }
  return radios[0].control;
}

// Unlike RadioOf there is no fallback: -1 lets the caller tell a foreign control from option 0.
template <std::size_t N>
long OptionOf(const Radio (&radios)[N], int control) {
  for (const Radio& radio : radios) {
    if (radio.control == control)
      return static_cast<long>(radio.value);
  }
  return -1;
}

constexpr DWORD kJpegProgressiveBit = 16;
constexpr DWORD kJpegOptimizeBit = 8;

}  // namespace

// This goes one way only: option 3 shows radio 1006, which reads back as 4.
int TiffRadioOf(DWORD option) {
  // Fax group 3 and group 4 share one radio.
  return RadioOf(kTiffRadios, option == 3 ? 4 : option);
}
int GifRadioOf(DWORD option) {
  return RadioOf(kGifRadios, option);
}
int PngRadioOf(DWORD option) {
  return RadioOf(kPngRadios, option);
}
long TiffOptionOf(int control) {
  return OptionOf(kTiffRadios, control);
}
long GifOptionOf(int control) {
  return OptionOf(kGifRadios, control);
}
long PngOptionOf(int control) {
  return OptionOf(kPngRadios, control);
}

// The bits are distinct, so adding them equals combining them: both together give 24.
DWORD JpegOptionOf(bool progressive, bool optimize) {
  return (progressive ? kJpegProgressiveBit : 0) + (optimize ? kJpegOptimizeBit : 0);
}
bool JpegOptionIsProgressive(DWORD option) {
  return (option & kJpegProgressiveBit) != 0;
}
bool JpegOptionIsOptimized(DWORD option) {
  return (option & kJpegOptimizeBit) != 0;
}

}  // namespace imaging
