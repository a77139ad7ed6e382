// The numbers the image commands' dialogs compute, apart from their widgets:
// sizes of previews and resampled pictures, skew slopes and angles, slider
// positions, the colours the colour pickers open on, the maximum colours of a
// colour reduction and the save options behind the Options radios. The
// dialogs and the commands that read their values share these, so a value is
// computed one way only.
//
// Whole numbers from fractional ones round to the nearest (a truncation
// turns 149.99997 into 149); values that cannot be represented saturate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imagekit/ximage_types.h"
#include "imaging/algorithms/saturating_round.h"
#include "platform/wintypes.h"

namespace imaging {

// ----- previews -----

// The longest side of a preview picture.
constexpr int kPreviewSide = 200;

struct PreviewSize {
  long width = kPreviewSide;
  long height = kPreviewSide;
  bool operator==(const PreviewSize&) const = default;
};

// The scale of a preview: 200 over the longer side (the height when both are
// equal), single precision, never above 1 (pictures are not enlarged).
float PreviewScale(long width, long height);
// A side scaled for the preview: rounded, at least 1 pixel.
long PreviewSide(long side, float scale);
// Both sides of the preview of a width x height picture.
PreviewSize PreviewSizeOf(long width, long height);

// ----- Resample -----

// The aspect ratio width / height in single precision (1 without a height).
float AspectRatio(DWORD width, DWORD height);
// The height that keeps the aspect for a width, and the width for a height.
long HeightForWidth(long width, float aspect);
long WidthForHeight(long height, float aspect);
// A side times the factor's size (its sign ignored).
long FactorSize(float factor, DWORD side);
// While a factor is typed, a text ending in "." or, with a ".", in "0" is not
// finished yet ("1." on the way to "1.5", "1.50" to "1.505"): nothing is
// recomputed from it.
bool FactorTextIsUnfinished(std::string_view text);

// ----- Skew -----

// Skew in pixels over the picture's side: the slope (single precision).
float SkewSlope(float skew, DWORD side);
// The slope's angle in degrees.
double SkewAngleDegrees(float slope);
// The slope as the skew operation takes it, in thousandths.
std::int32_t SkewGain(float slope);

// ----- Light/Contrast/Gamma -----

// The gamma slider's position means gamma position / 100: in thousandths
// that is exactly position x 10.
std::int32_t GammaThousandths(int position);
// The gamma the preview uses: the single-precision product position x 0.01.
float PreviewGamma(int position);

// ----- Rotate -----

// The angle a typed text means: not a number or below 0 becomes 0, above 360
// becomes 360.
float RotateAngleOfText(std::string_view text);
// The slider position of an angle: its whole degrees.
int RotateSliderPosition(float angle);
// The rotate buttons turn the slider by a quarter: left (270) and right (90).
int TurnSlider(int position, int quarter_degrees);

// ----- Text placement -----

// The opacity slider's position for an opacity 0..1: its percentage, rounded
// and kept within 0..100.
int OpacityPosition(float opacity);
// How many bytes of a UTF-8 text fit in max_bytes without cutting a
// character in two.
std::size_t Utf8FitLength(std::string_view text, std::size_t max_bytes);

// ----- Colorize -----

// The colour the colour picker opens on: in HSL mode the colour of the hue
// and saturation at lightness 128, else the low bytes of the three offsets.
COLORREF ColorizePickerStart(bool hsl, BYTE hue, BYTE saturation, long red, long green, long blue);
// What a picked colour gives back: its hue and saturation (HSL mode), or its
// red, green and blue as offsets.
struct HueSaturation {
  BYTE hue = 0;
  BYTE saturation = 0;
};
HueSaturation HueSaturationOf(COLORREF colour);

// ----- Decrease Bpp -----

// The maximum number of colours: the whole palette of the depth (2, 16 or
// 256) unless the limit is ticked, then the limit when it is below that.
long DecreaseBppMaxColours(int bits, bool limit_ticked, long limit);
// The palette size of a depth: 2, 16 or 256 for 1, 4 or 8 bits.
long PaletteSizeOfBits(int bits);

// ----- Options -----

// The save options behind the Options dialog's radios, by control id:
// TIFF 1003 auto (0), 1004 none (1), 1005 RLE (2), 1006 fax (4; an option of
// 3 shows it too), 1007 Packbits (32773), 1008 JPEG (7), 1009 LZW (5); GIF
// 1010 LZW (0), 1011 none (1), 1012 RLE (2); PNG 1013 not interlaced (0),
// 1014 interlaced (1). An option without a radio of its own shows the first
// (the default).
int TiffRadioOf(DWORD option);
int GifRadioOf(DWORD option);
int PngRadioOf(DWORD option);
// The option of a radio; -1 for a control that is not one of the format's.
long TiffOptionOf(int control);
long GifOptionOf(int control);
long PngOptionOf(int control);
// JPEG: progressive (16) and optimised (8) bits; other bits are dropped.
DWORD JpegOptionOf(bool progressive, bool optimize);
bool JpegOptionIsProgressive(DWORD option);
bool JpegOptionIsOptimized(DWORD option);

}  // namespace imaging
