// The image kit's shared numbers and records: format ids, interpolation and
// overflow methods, the EXIF record and the text-information record. No Qt.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

// Format ids: the numbering that file dialogs, documents and saved settings use.
// 0 on reading means "detect the format from the content".
enum ENUM_CXIMAGE_FORMATS : DWORD {
  CXIMAGE_FORMAT_UNKNOWN = 0,
  CXIMAGE_FORMAT_BMP = 1,
  CXIMAGE_FORMAT_GIF = 2,
  CXIMAGE_FORMAT_JPG = 3,
  CXIMAGE_FORMAT_PNG = 4,
  CXIMAGE_FORMAT_ICO = 5,
  CXIMAGE_FORMAT_TIF = 6,
  CXIMAGE_FORMAT_TGA = 7,
  CXIMAGE_FORMAT_PCX = 8,
  CXIMAGE_FORMAT_WBMP = 9,
  CXIMAGE_FORMAT_WMF = 10,
  CXIMAGE_FORMAT_JP2 = 11,
  CXIMAGE_FORMAT_JPC = 12,
  CXIMAGE_FORMAT_PGX = 13,
  CXIMAGE_FORMAT_PNM = 14,
  CXIMAGE_FORMAT_RAS = 15,
  CMAX_IMAGE_FORMATS = 16,
};

// How a colour between pixel centres is computed (GetPixelColorInterpolated,
// rotation, resampling). The numbers are stored in dialogs' parameter tables.
enum InterpolationMethod : int {
  IM_NEAREST_NEIGHBOUR = 1,
  IM_BILINEAR = 2,
  IM_BSPLINE = 3,
  IM_BICUBIC = 4,
  IM_BICUBIC2 = 5,
  IM_LANCZOS = 6,
  IM_BOX = 7,
  IM_HERMITE = 8,
};

// What a position outside the picture yields when a filter reaches past the
// edge. OM_COLOR and OM_BACKGROUND use the replacement colour when one is
// given, else the background colour, else white.
enum OverflowMethod : int {
  OM_COLOR = 1,
  OM_BACKGROUND = 2,
  OM_TRANSPARENT = 3,
  OM_WRAP = 4,
  OM_REPEAT = 5,
  OM_MIRROR = 6,
};

// How Mix combines a source picture into the destination (the numbers are the
// Mix dialog's item data).
enum ImageOpType : int {
  OpAdd = 0,
  OpAnd = 1,
  OpXor = 2,
  OpOr = 3,
  OpMask = 4,
  OpSrcCopy = 5,
  OpDstCopy = 6,
  OpSub = 7,
  OpSrcBlend = 8,
  OpScreen = 9,
};

// Options of the encoders (SetCodecOption). TIFF takes the compression number.
namespace cximage_option {
constexpr DWORD kGifLzw = 0;
constexpr DWORD kGifNone = 1;
constexpr DWORD kGifRle = 2;
constexpr DWORD kPngInterlaced = 1;
// ICO: write a cursor (hot spot = the image's offset) instead of an icon.
constexpr DWORD kIcoCursor = 1;
constexpr DWORD kJpegOptimize = 8;
constexpr DWORD kJpegProgressive = 16;
constexpr DWORD kTiffAuto = 0;
constexpr DWORD kTiffNone = 1;
constexpr DWORD kTiffCcittRle = 2;
constexpr DWORD kTiffCcittFax3 = 3;
constexpr DWORD kTiffCcittFax4 = 4;
constexpr DWORD kTiffLzw = 5;
constexpr DWORD kTiffJpeg = 7;
constexpr DWORD kTiffDeflate = 8;
constexpr DWORD kTiffAdobeDeflate = 32946;
constexpr DWORD kTiffPackBits = 32773;
}  // namespace cximage_option

// Hostile-input limits: no decoder makes a picture beyond these, whatever a
// header claims.
constexpr DWORD CXIMAGE_MAX_DIMENSION = 32768;
constexpr std::uint64_t CXIMAGE_MAX_MEMORY = 1ull << 30;

// EXIF information read from a JPEG file's APP1 block.
constexpr int MAX_COMMENT = 1000;
struct EXIFINFO {
  char Version[5];
  char CameraMake[32];
  char CameraModel[40];
  char DateTime[20];
  int Height, Width;
  int Orientation;
  int IsColor;
  int Process;  // start-of-frame marker number: 192 baseline, 194 progressive ...
  int FlashUsed;
  float FocalLength;
  float ExposureTime;
  float ApertureFNumber;
  float Distance;
  float CCDWidth;
  float ExposureBias;
  int Whitebalance;
  int MeteringMode;
  int ExposureProgram;
  int ISOequivalent;
  int CompressionLevel;
  float FocalplaneXRes;
  float FocalplaneYRes;
  float FocalplaneUnits;
  float Xresolution;
  float Yresolution;
  float ResolutionUnit;
  float Brightness;
  char Comments[MAX_COMMENT];
  bool IsExif;
};

// Text drawn into the pixels (DrawStringEx) and kept as the text tool's settings.
constexpr int CXIMAGE_TEXT_SIZE = 4096;
struct tagCxTextInfo {
  char text[CXIMAGE_TEXT_SIZE];
  LOGFONT lfont;
  COLORREF fcolor;  // text colour
  LONG align;       // 0 left, 1 centred, 2 right
  BYTE opaque;      // draw a background box
  COLORREF bcolor;  // background box colour
  float b_opacity;  // 0.0 .. 1.0
  BYTE b_outline;   // outline width
  BYTE b_round;     // corner radius in percent of the box height
};
using CXTEXTINFO = tagCxTextInfo;
