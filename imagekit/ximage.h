// CxImage: the image object of the image kit.
//
// The pixels are one packed device-independent bitmap: a 40-byte
// BITMAPINFOHEADER, the RGBQUAD palette (2, 16 or 256 entries for 1, 4 and 8
// bits per pixel, none for 24), then the rows bottom-up, each padded to 4 bytes.
// Beside it an image may carry an alpha plane (one byte per pixel, same row
// order, scaled by the alpha maximum when drawn) and a selection mask (one byte
// per pixel, 0 = outside) with its bounding box. Row y = 0 is the bottom row of
// the picture, as in the bitmap; callers that count rows from the top convert
// with height - 1 - y.
//
// The info record carries what the codecs read and write besides the pixels
// (format, JPEG quality, resolution, codec options, transparency, frames ...).
// The progress and escape values are atomics: a long operation on a worker
// thread writes its progress and polls the escape flag that another thread sets.
//
// Files: Decode/Encode by format id through the codec registry
// (imagekit/codec_registry.h); Load/Save by path, Save writing a temporary file
// that replaces the target only when the encoder succeeded. Errors are values:
// functions return false and GetLastError() says why.
//
// The kit operations (rotate, resample, filters, colour work ...) are members of
// this class too; each lives in its own source file under imagekit/ops/ or, for
// the program's own algorithms, beside the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "imagekit/ximage_types.h"
#include "platform/large_buffer.h"
#include "platform/wintypes.h"

class CxFile;

// Everything an image knows besides its pixels, alpha and selection.
struct CxImageInfo {
  DWORD dwType = CXIMAGE_FORMAT_UNKNOWN;  // format the image was read from / is meant for
  BYTE nJpegQuality = 90;
  long xDPI = 96;
  long yDPI = 96;
  DWORD dwCodecOption[CMAX_IMAGE_FORMATS] = {};
  long nBkgndIndex = -1;  // palette index of the background, -1 none
  RGBQUAD nBkgndColor = {255, 255, 255, 0};
  bool bBkgndColorSet = false;  // nBkgndColor counts only when set
  long nTransIndex = -1;        // transparent palette index, -1 none
  RGBQUAD nTransColor = {0, 0, 0, 0};
  BYTE nAlphaMax = 255;
  bool bAlphaPaletteEnabled = true;
  bool bEnabled = true;
  long xOffset = 0;  // frame position inside a multi-frame picture (GIF)
  long yOffset = 0;
  long nNumFrames = 0;
  long nFrame = 0;         // frame to read next / frame that was read
  DWORD dwFrameDelay = 0;  // hundredths of a second
  BYTE nDisposal = 0;      // GIF disposal method of the frame
  long nLoops = 0;         // GIF loops, 0 = forever
  std::string szComment;
  std::string szLastError;
  // Why the picture read is not all the file was meant to hold (a truncated
  // file whose first rows were read); empty for a whole picture.
  std::string szReadWarning;
  // The largest picture a decoder may create in this object (bytes of pixels).
  std::uint64_t nMaxMemory = CXIMAGE_MAX_MEMORY;
  // JPEG reading: the box a reduced decode must still reach (0 x 0: full size).
  DWORD nJpegScaleBoxWidth = 0;
  DWORD nJpegScaleBoxHeight = 0;
};

class CxImage {
 public:
  // ----- construction -----
  explicit CxImage(DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  CxImage(DWORD width, DWORD height, DWORD bpp, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  CxImage(const CxImage& src, bool copypixels = true, bool copyselection = true,
          bool copyalpha = true);
  // Reading constructors: check IsValid() and GetLastError().
  CxImage(const char* filename, DWORD imagetype);
  CxImage(CxFile* stream, DWORD imagetype);
  CxImage(const BYTE* buffer, DWORD size, DWORD imagetype);
  CxImage& operator=(const CxImage& src);
  CxImage(CxImage&& src) noexcept;
  CxImage& operator=(CxImage&& src) noexcept;
  virtual ~CxImage();

  // A new picture; returns the pixel bits, or nullptr (see GetLastError) when the
  // depth is not 1, 4, 8 or 24 or the size is zero or beyond the limits. The
  // palette of a new 1/4/8-bit picture is a grey ramp; the pixels are 0.
  void* Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  // Frees pixels, alpha and selection; keeps the info record.
  bool Destroy();
  // Sets every pixel byte (indexes, or each of blue, green, red) to value.
  void Clear(BYTE value = 0);
  void Copy(const CxImage& src, bool copypixels = true, bool copyselection = true,
            bool copyalpha = true);
  // Takes over from's content (pixels, alpha, selection, info) and leaves from
  // empty. The progress and escape values of this object stay.
  bool Transfer(CxImage& from, bool transferframes = true);
  // Takes over the descriptive info (format, quality, DPI, options, transparency,
  // background ...), not the pixels.
  void CopyInfo(const CxImage& src);
  // Builds a picture from rows of pixels. bpp 1/4/8 (grey palette), 24 (BGR) or
  // 32 (BGRA: the fourth byte becomes the alpha plane). flipimage: the array's
  // first row is the top of the picture.
  bool CreateFromArray(const BYTE* array, DWORD width, DWORD height, DWORD bpp, DWORD bytesperline,
                       bool flipimage);
  // A packed DIB (header, palette, pixels) as the clipboard carries it; 32-bit
  // DIBs bring their fourth byte as alpha when any of it is non-zero.
  bool CreateFromDib(std::span<const BYTE> dib);
  // This picture as a packed DIB: 24-bit images with alpha become 32-bit.
  std::vector<BYTE> CopyToDib() const;

  // ----- attributes -----
  bool IsValid() const { return !dib_.empty(); }
  bool IsEnabled() const { return info_.bEnabled; }
  void Enable(bool enable = true) { info_.bEnabled = enable; }
  DWORD GetWidth() const { return static_cast<DWORD>(head().biWidth); }
  DWORD GetHeight() const { return static_cast<DWORD>(head().biHeight); }
  WORD GetBpp() const { return head().biBitCount; }
  // Bytes per row including the padding.
  DWORD GetEffWidth() const { return eff_width_; }
  // Palette entries: 2, 16, 256, or 0 for 24 bits.
  DWORD GetNumColors() const { return IsValid() ? head().biClrUsed : 0; }
  DWORD GetPaletteSize() const { return GetNumColors() * sizeof(RGBQUAD); }
  DWORD GetClrImportant() const { return IsValid() ? head().biClrImportant : 0; }
  void SetClrImportant(DWORD ncolors);
  DWORD GetType() const { return info_.dwType; }
  void SetType(DWORD type) { info_.dwType = type; }
  // Size of the packed DIB in bytes.
  DWORD GetSize() const { return static_cast<DWORD>(dib_.size()); }
  // The packed DIB (header first), or nullptr without pixels.
  BYTE* GetDIB() { return IsValid() ? dib_.data() : nullptr; }
  const BYTE* GetDIB() const { return IsValid() ? dib_.data() : nullptr; }
  // First byte of the row (bottom-up index), nullptr outside.
  BYTE* GetBits(DWORD row = 0);
  const BYTE* GetBits(DWORD row = 0) const;

  BYTE GetJpegQuality() const { return info_.nJpegQuality; }
  void SetJpegQuality(BYTE quality);
  // JPEG reading at a reduced size, for previews: the picture is decoded at
  // 1/8, 1/4 or 1/2 of its size (libjpeg-turbo scales in the DCT, which is far
  // cheaper than decoding whole), the smallest of these that is still at least
  // as wide as the box or at least as high; full size when none is. 0 x 0
  // (the default) reads full size. The resolution is reduced with the size.
  void SetJpegScaleBox(DWORD width, DWORD height) {
    info_.nJpegScaleBoxWidth = width;
    info_.nJpegScaleBoxHeight = height;
  }
  long GetXDPI() const { return info_.xDPI; }
  long GetYDPI() const { return info_.yDPI; }
  void SetXDPI(long dpi);
  void SetYDPI(long dpi);
  // imagetype 0 means the image's own type.
  DWORD GetCodecOption(DWORD imagetype = 0) const;
  bool SetCodecOption(DWORD option, DWORD imagetype = 0);

  // Palette pictures: the transparent entry. 24-bit pictures: any index of 0
  // or more switches the transparent colour on.
  long GetTransIndex() const { return info_.nTransIndex; }
  void SetTransIndex(long index) { info_.nTransIndex = index; }
  // The transparent palette entry when there is a transparent index, else the
  // transparent colour.
  RGBQUAD GetTransColor() const;
  void SetTransColor(RGBQUAD color) { info_.nTransColor = color; }
  bool IsTransparent() const;
  long GetBkgndIndex() const { return info_.nBkgndIndex; }
  void SetBkgndIndex(long index) { info_.nBkgndIndex = index; }
  RGBQUAD GetBkgndColor() const { return info_.nBkgndColor; }
  void SetBkgndColor(RGBQUAD color);
  void ClearBkgndColor() { info_.bBkgndColorSet = false; }

  const char* GetLastError() const { return info_.szLastError.c_str(); }
  void SetLastError(std::string text) { info_.szLastError = std::move(text); }
  // Set by a decoder that read only part of the picture; empty otherwise.
  const char* GetReadWarning() const { return info_.szReadWarning.c_str(); }
  void SetReadWarning(std::string text) { info_.szReadWarning = std::move(text); }
  long GetNumFrames() const { return info_.nNumFrames; }
  void SetNumFrames(long n) { info_.nNumFrames = n; }
  long GetFrame() const { return info_.nFrame; }
  // The frame the next Decode/Load reads (0 = first).
  void SetFrame(long frame) { info_.nFrame = frame < 0 ? 0 : frame; }
  DWORD GetFrameDelay() const { return info_.dwFrameDelay; }
  void SetFrameDelay(DWORD delay) { info_.dwFrameDelay = delay; }
  BYTE GetDisposalMethod() const { return info_.nDisposal; }
  void SetDisposalMethod(BYTE method) { info_.nDisposal = method; }
  long GetLoops() const { return info_.nLoops; }
  void SetLoops(long loops) { info_.nLoops = loops; }
  const char* GetComment() const { return info_.szComment.c_str(); }
  void SetComment(std::string_view comment) { info_.szComment = comment; }
  long GetXOffset() const { return info_.xOffset; }
  long GetYOffset() const { return info_.yOffset; }
  void SetOffset(long x, long y) {
    info_.xOffset = x;
    info_.yOffset = y;
  }
  std::uint64_t GetMaxMemory() const { return info_.nMaxMemory; }
  // A smaller limit for pictures decoded into this object (never above the
  // kit's limit).
  void SetMaxMemory(std::uint64_t bytes);
  const CxImageInfo& Info() const { return info_; }

  // Progress (percent) and escape flag, shared with other threads.
  long GetProgress() const { return progress_.load(std::memory_order_relaxed); }
  void SetProgress(long percent) { progress_.store(percent, std::memory_order_relaxed); }
  long GetEscape() const { return escape_.load(std::memory_order_relaxed); }
  void SetEscape(long escape) { escape_.store(escape, std::memory_order_relaxed); }

  // ----- pixels -----
  bool IsInside(long x, long y) const;
  // Outside the picture: the background (colour, or palette index) when one is
  // set, else pixel (0, 0). getAlpha: the fourth byte holds the alpha plane's
  // value (255 without alpha), otherwise the palette entry's fourth byte / 0.
  RGBQUAD GetPixelColor(long x, long y, bool getAlpha = true) const;
  // Palette pictures store the nearest palette entry. Outside: ignored.
  void SetPixelColor(long x, long y, RGBQUAD c, bool setAlpha = false);
  void SetPixelColor(long x, long y, COLORREF cr);
  // The index of a palette picture (0 for 24 bits); outside as GetPixelColor.
  BYTE GetPixelIndex(long x, long y) const;
  void SetPixelIndex(long x, long y, BYTE index);
  // (r*299 + g*587 + b*114) / 1000 of the pixel.
  BYTE GetPixelGray(long x, long y) const;
  // Unchecked access for loops that stay inside the picture.
  RGBQUAD BlindGetPixelColor(long x, long y, bool getAlpha = true) const;
  BYTE BlindGetPixelIndex(long x, long y) const;
  void BlindSetPixelColor(long x, long y, RGBQUAD c, bool setAlpha = false);
  void BlindSetPixelIndex(long x, long y, BYTE index);
  // The colour at a position between pixel centres (pixel centres are at whole
  // numbers); positions outside follow the overflow method.
  RGBQUAD GetPixelColorInterpolated(float x, float y, InterpolationMethod method = IM_BILINEAR,
                                    OverflowMethod overflow = OM_BACKGROUND,
                                    const RGBQUAD* rplColor = nullptr) const;
  // The colour at a whole-pixel position, with overflow handling outside.
  RGBQUAD GetPixelColorWithOverflow(long x, long y, OverflowMethod overflow = OM_BACKGROUND,
                                    const RGBQUAD* rplColor = nullptr) const;

  // ----- palette -----
  RGBQUAD* GetPalette();
  const RGBQUAD* GetPalette() const;
  RGBQUAD GetPaletteColor(BYTE index) const;
  bool GetPaletteColor(BYTE index, BYTE* r, BYTE* g, BYTE* b) const;
  // Copies up to the picture's number of entries; missing ones become black.
  void SetPalette(const RGBQUAD* pal, DWORD ncolors = 256);
  void SetPalette(DWORD ncolors, const BYTE* r, const BYTE* g, const BYTE* b);
  void SetPaletteColor(BYTE index, BYTE r, BYTE g, BYTE b, BYTE alpha = 0);
  void SetPaletteColor(BYTE index, RGBQUAD c);
  void SetPaletteColor(BYTE index, COLORREF cr);
  // Grey ramp over all entries.
  void SetGrayPalette();
  // A palette picture whose entries are all grey (red = green = blue).
  bool IsGrayScale() const;
  // The palette entry nearest to c (squared distance of blue, green, red; the
  // first of equals wins; limited to the important colours when set).
  BYTE GetNearestIndex(RGBQUAD c) const;
  static RGBQUAD RGBtoRGBQUAD(COLORREF cr);
  static COLORREF RGBQUADtoRGB(RGBQUAD c);

  // ----- alpha -----
  bool AlphaCreate();  // opaque (255) plane
  void AlphaDelete();
  bool AlphaIsValid() const { return !alpha_.empty(); }
  void AlphaClear();                    // every value 0
  BYTE AlphaGet(long x, long y) const;  // 0 outside or without alpha
  void AlphaSet(long x, long y, BYTE level);
  void AlphaSet(BYTE level);  // whole plane (created when missing)
  // The plane from a picture of the same size: its grey level per pixel.
  bool AlphaSet(const CxImage& from);
  BYTE AlphaGetMax() const { return info_.nAlphaMax; }
  void AlphaSetMax(BYTE max) { info_.nAlphaMax = max; }
  void AlphaInvert();
  // Blends the picture over the transparent colour by its alpha (and alpha
  // maximum), then removes the plane; palette alpha is blended into the palette.
  bool AlphaStrip();
  // The plane as a new 8-bit grey picture.
  bool AlphaSplit(CxImage* dest) const;
  // Takes the plane of a picture of the same size.
  bool AlphaCopy(const CxImage& from);
  BYTE* AlphaGetPointer(long x = 0, long y = 0);
  const BYTE* AlphaGetPointer(long x = 0, long y = 0) const;
  // The palette's fourth bytes as alpha: valid when any of them is non-zero.
  bool AlphaPaletteIsValid() const;
  void AlphaPaletteEnable(bool enable = true) { info_.bAlphaPaletteEnabled = enable; }
  bool AlphaPaletteIsEnabled() const { return info_.bAlphaPaletteEnabled; }

  // ----- selection -----
  bool SelectionCreate();  // an empty mask
  bool SelectionDelete();
  bool SelectionClear(BYTE level = 0);
  bool SelectionIsValid() const { return !selection_.empty(); }
  // Inside the picture and selected (every pixel counts without a selection).
  bool SelectionIsInside(long x, long y) const;
  BYTE SelectionGet(long x, long y) const;
  // The bounding box of the selected pixels: left <= x < right,
  // bottom <= y < top (kit rows).
  bool SelectionGetBox(RECT& box) const;
  // Selects every pixel from (left, bottom) to (right, top), edges included
  // (the corners may come in any order), clipped to the picture.
  bool SelectionAddRect(RECT r, BYTE level = 255);
  // Fills the polygon (kit rows) by the even-odd rule, edges included.
  bool SelectionAddPolygon(const POINT* points, long npoints, BYTE level = 255);
  bool SelectionAddPixel(long x, long y, BYTE level = 255);
  // Takes the mask of a picture of the same size.
  bool SelectionCopy(const CxImage& from);
  BYTE* SelectionGetPointer(long x = 0, long y = 0);

  // ----- statistics -----
  // Per-level counts (any array may be null); colorspace 0 is RGB. Returns the
  // largest count of the filled arrays. Counts only the selection when there is
  // one. Large pictures are counted in bands of rows on the kit's row pool
  // (imagekit/row_pool.h).
  long Histogram(long* red, long* green = nullptr, long* blue = nullptr, long* gray = nullptr,
                 long colorspace = 0) const;
  // The mean grey level (selection only when there is one).
  float Mean() const;

  // ----- files -----
  // imagetype 0 detects the format from the content. Reads frame GetFrame().
  // A failure's text says why in words a user can act on: the system's reason
  // for a file that cannot be opened or written ("Permission denied"), "it is
  // a folder", "the file is empty", "it is not a PNG file" for content that
  // lacks the expected format's signature, or the format's own reason
  // ("PNG: ..."). The file's name is the caller's to add.
  bool Decode(CxFile* stream, DWORD imagetype);
  bool Decode(std::FILE* stream, DWORD imagetype);
  bool Decode(const BYTE* buffer, DWORD size, DWORD imagetype);
  bool Encode(CxFile* stream, DWORD imagetype);
  bool Encode(std::FILE* stream, DWORD imagetype);
  bool Encode(std::vector<BYTE>& buffer, DWORD imagetype);
  // Several frames / pages / sizes in one file (GIF, TIFF, ICO).
  static bool Encode(CxFile* stream, std::span<CxImage* const> images, DWORD imagetype,
                     std::string* error = nullptr);
  bool Load(const char* filename, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  // Writes a temporary file beside the target and renames it over the target
  // only when the encoder succeeded.
  bool Save(const char* filename, DWORD imagetype);
  static bool Save(const char* filename, std::span<CxImage* const> images, DWORD imagetype,
                   std::string* error = nullptr);
  // The format of a file's first bytes (0 when unknown).
  static DWORD DetectFormat(std::span<const BYTE> head);

  // ----- text -----
  // The kit's default text record.
  void InitTextInfo(CXTEXTINFO* txt) const;

  // ----- kit operations -----
  // Each group is implemented in imagekit/ops/ (or, for the program's own
  // algorithms, beside the program); declarations go under their group.
  //
  // Common rules. Rows are kit rows (0 = bottom) unless a comment says "from
  // the top". Long operations write the progress (percent) at the start of each
  // row and stop there when the escape flag is set: an operation that changes
  // the pixels in place keeps the rows it has done; one that builds a new
  // picture (turns, rotation, resampling, skew, crop, depth changes) leaves the
  // image as it was. Either way the image stays valid, and the call returns
  // false. Operations that change pixels in place only change selected pixels
  // when there is a selection. Byte-wise operations run on 24-bit pictures and
  // on 8-bit grey-ramp pictures (which stay 8-bit); other palette pictures are
  // first raised to 24 bits, except where a comment says the palette is mapped.
  // Results are truncated toward zero before clamping to 0..255 unless a comment
  // says "rounded".

  // Geometry: mirror, flip, rotate, resample, skew, crop.
  // Mirror turns left and right over, Flip top and bottom; both carry the
  // alpha plane and the selection along, and both run to the end (one pass
  // over the memory) whatever the escape flag says.
  bool Mirror();
  bool Flip();
  // Quarter turns: RotateLeft is counter-clockwise, RotateRight clockwise as
  // seen on screen. Into iDst when given (this image unchanged), else in place.
  bool RotateLeft(CxImage* iDst = nullptr);
  bool RotateRight(CxImage* iDst = nullptr);
  // Turns the picture counter-clockwise by angle degrees about its centre.
  // The new size is rounded |w cos| + |h sin| by |w sin| + |h cos| (or the old
  // size when keepSize); destination pixel centres are mapped back into the
  // source and sampled with GetPixelColorInterpolated(method, overflow,
  // replColor). The result has an alpha plane when the source has one or the
  // overflow is OM_TRANSPARENT. Nearest-neighbour keeps a palette picture
  // paletted; other methods give 24 bits. optimizeRightAngles: multiples of 90
  // degrees are exact quarter turns (size never kept). The selection is dropped.
  bool Rotate2(float angle, CxImage* iDst = nullptr, InterpolationMethod method = IM_BILINEAR,
               OverflowMethod overflow = OM_BACKGROUND, const RGBQUAD* replColor = nullptr,
               bool optimizeRightAngles = true, bool keepSize = false);
  // New size by mode: 1 nearest pixel (destination column x takes source column
  // ((2x + 1) w) / (2 newx), likewise rows; palette kept), 0 bilinear with
  // pixel corners aligned (source position x w / newx, the last column and row
  // repeated; 24 bits); other modes as 0. False for a size below 1.
  bool Resample(long newx, long newy, int mode = 1, CxImage* iDst = nullptr);
  // New size by a separable filter of the interpolation method, pixel centres
  // aligned (source position (x + 0.5) w / newx - 0.5), positions outside by the
  // overflow method; weights normalised to 1, rounded. When shrinking, the kernel
  // is widened by the shrink factor (every source pixel is averaged in) unless
  // disableAveraging. IM_NEAREST_NEIGHBOUR is Resample mode 1. Result 24 bits
  // (with alpha when the source has it).
  bool Resample2(long newx, long newy, InterpolationMethod method = IM_BICUBIC2,
                 OverflowMethod overflow = OM_REPEAT, CxImage* iDst = nullptr,
                 bool disableAveraging = false);
  // Same size; destination pixel (x, y) takes the source at
  // (x + xgain (y - ypivot), y + ygain (x - xpivot)), outside the picture the
  // background (OM_BACKGROUND); bilinear when interpolate, else the nearest pixel
  // (palette kept).
  bool Skew(float xgain, float ygain, long xpivot = 0, long ypivot = 0, bool interpolate = false);
  // Cuts columns left .. right-1 and rows top .. bottom-1 counted from the top
  // (clipped to the picture), with alpha and selection. False when nothing is
  // left.
  bool Crop(long left, long top, long right, long bottom, CxImage* iDst = nullptr);
  bool Crop(const RECT& rect, CxImage* iDst = nullptr);
  // Cuts a width x height rectangle whose top corner is (topx, topy) (from the
  // top), whose top edge leaves that corner at angle radians (atan2 of the
  // edge's dy, dx from the top) and whose other edge runs at angle + 90 degrees.
  // Result pixel (u, v from the top) is the bilinear source at
  // corner + u (cos, sin) + v (-sin, cos); outside the background. At angle 0
  // it is Crop(topx, topy, topx + width, topy + height). Result 24 bits.
  bool CropRotatedRectangle(long topx, long topy, long width, long height, float angle,
                            CxImage* iDst = nullptr);

  // Colour depth, palettes and dithering.
  // IncreaseBpp raises to 4, 8 or 24 bits keeping every colour
  // (a palette keeps its entries, the new ones black); a depth not above the
  // current one does nothing and returns true.
  bool IncreaseBpp(DWORD nbit);
  // The picture becomes 8 bits with the grey-ramp palette, each pixel its grey
  // level (r 299 + g 587 + b 114) / 1000 (whole picture, alpha kept). A
  // transparent index moves to the grey level of its entry.
  bool GrayScale();
  // A 1-bit black (index 0) and white (index 1) picture: white where the grey
  // level is above level.
  bool Threshold(BYTE level);
  // A 1-bit black and white picture from the grey levels, by method:
  // 0 Floyd-Steinberg, 2 Burkes, 3 Stucki, 4 Jarvis-Judice-Ninke, 5 Sierra,
  // 6 Stevenson-Arce: error diffusion over rows from the top, left to right.
  // A pixel is white when its level plus its collected error is 128 or more;
  // its error (that sum minus 0 or 255) goes to the neighbours as
  // error * weight, kept in units of 1 / the method's divisor and divided
  // (truncated) when the neighbour is reached; shares leaving the picture are
  // lost. 1 ordered dither with the 8 x 8 Bayer matrix, 7 with the 4 x 4 one:
  // white when 2 level n^2 >= (2 m + 1) 256, m the matrix entry at
  // (x mod n, row from the top mod n). Other methods as 0.
  bool Dither(long method = 0);

  // Colour adjustments: light, gamma, negative, grey scale, colorize, threshold.
  // Palette pictures have their palette mapped (whatever the selection: the
  // palette is shared by all pixels).
  // Every channel v becomes 255 - v.
  bool Negative();
  // Adds the offsets to red, green and blue, clamped.
  bool ShiftRGB(long r, long g, long b);
  // v becomes truncate(255 (v / 255)^(1 / gamma) + 0.5); false for gamma <= 0.
  bool Gamma(float gamma);
  // Maps red, green and blue through one table (256 entries).
  bool Lut(const BYTE* lut);
  // Separate tables per channel; a null table leaves its channel (alpha: the
  // alpha plane, when there is one).
  bool Lut(const BYTE* lutR, const BYTE* lutG, const BYTE* lutB, const BYTE* lutA = nullptr);

  // Filters: convolution, median, erode, dilate, edge, noise, effects.
  // The window of size k covers columns x - k/2 ..
  // x + k - 1 - k/2 and rows from the top likewise; positions outside the
  // picture repeat the nearest edge pixel. Per channel.
  // Convolution: kernel rows from the top, each left to right; the sum is
  // divided by divisor (0 counts as 1, truncated toward zero), offset added,
  // then clamped. Sizes outside 1 .. 63 are refused.
  bool Filter(const long* kernel, long ksize, long divisor, long offset);
  // The median (the lower of the two middle values for an even count),
  // minimum (Erode), maximum (Dilate) and maximum - minimum (Edge) of the
  // window. Sizes outside 1 .. 63 are refused; size 1 leaves the picture.
  bool Median(long ksize = 3);
  bool Erode(long ksize = 2);
  bool Dilate(long ksize = 2);
  bool Edge(long ksize = 2);

  // Histograms, channels and combining pictures.
  // Combines src into this picture: src's pixel (0, 0) lies on this picture's
  // (xOffset, yOffset) (kit rows); only pixels covered by src (and selected)
  // change. Per channel, d this picture, s src: OpAdd min(d + s, 255); OpAnd,
  // OpXor, OpOr bitwise; OpMask d where s is not black, black where it is;
  // OpSrcCopy s; OpDstCopy d; OpSub max(d - s, 0); OpScreen
  // 255 - (255 - d)(255 - s) / 255; OpSrcBlend (s a + d (255 - a)) / 255 with
  // a src's alpha times its alpha maximum / 255 (255 without alpha). The picture
  // is raised to 24 bits first. mixAlpha: the alpha planes (255 where missing)
  // go through the same formula and this picture keeps an alpha plane.
  bool Mix(const CxImage& src, ImageOpType op, long xOffset = 0, long yOffset = 0,
           bool mixAlpha = false);

  // Display.
  // The picture for the display: rows from the top, one 32-bit 0xAARRGGBB value
  // per pixel (QImage::Format_ARGB32's layout), alpha from the alpha plane times
  // the alpha maximum, the enabled palette alpha and the transparent index or
  // colour (0). withTransparency false: alpha 255 everywhere. Empty without
  // pixels.
  std::vector<std::uint32_t> MakeBitmap(bool withTransparency = true) const;

  // The program's own algorithms: colour spaces and channels, colour effects,
  // the Fourier transform, palette reduction and the histogram adjustments.
  // Defined in imaging/algorithms/ (library orvex_imaging_algorithms), which
  // callers of these link. Colours of another space ride in an RGBQUAD: first
  // component in rgbRed, second in rgbGreen, third in rgbBlue (HSL: hue,
  // saturation, lightness, each 0..255, grey hue 170). Colour spaces by
  // number: 0 RGB, 1 HSL, 2 YUV, 3 YIQ, 4 XYZ.
  // Operations on a picture without pixels, on null outputs or channels, or on
  // channel pictures that are not 8 bits return false and change nothing.
  static RGBQUAD RGBtoHSL(RGBQUAD lRGBColor);
  static RGBQUAD HSLtoRGB(RGBQUAD lHSLColor);
  static RGBQUAD HSLtoRGB(COLORREF cHSLColor);  // red byte = hue ...
  static float HueToRGB(float n1, float n2, float hue);
  static RGBQUAD RGBtoYUV(RGBQUAD lRGBColor);
  static RGBQUAD YUVtoRGB(RGBQUAD lYUVColor);
  static RGBQUAD RGBtoYIQ(RGBQUAD lRGBColor);
  static RGBQUAD YIQtoRGB(RGBQUAD lYIQColor);
  static RGBQUAD RGBtoXYZ(RGBQUAD lRGBColor);
  static RGBQUAD XYZtoRGB(RGBQUAD lXYZColor);
  // Each non-null output becomes an 8-bit grey-palette channel picture of this
  // picture's size; false when every output is null.
  bool SplitRGB(CxImage* r, CxImage* g, CxImage* b);
  bool SplitYUV(CxImage* y, CxImage* u, CxImage* v);
  bool SplitHSL(CxImage* h, CxImage* s, CxImage* l);
  bool SplitYIQ(CxImage* y, CxImage* i, CxImage* q);
  bool SplitXYZ(CxImage* x, CxImage* y, CxImage* z);
  // Black is the grey level (601 g + 306 r + 117 b) >> 10.
  bool SplitCMYK(CxImage* c, CxImage* m, CxImage* y, CxImage* k);
  // This picture becomes the 24-bit combination of three 8-bit channels (their
  // indexes) in the colour space; the second and third channels and the alpha
  // channel are first resized in place (nearest pixel) to the first's size.
  bool Combine(CxImage* r, CxImage* g, CxImage* b, CxImage* a, long colorspace = 0);
  // Palette entry j becomes hue truncate(255 / (n - 1) j correction) at
  // saturation 240, lightness 120.
  void HuePalette(float correction = 1.0f);
  // Hue and saturation replaced, lightness kept, blended by blend (0..1) with
  // the old colour; palette pictures change only their palette.
  bool Colorize(BYTE hue, BYTE sat, float blend = 1.0f);
  // Brightness shifts every level, contrast (percent) scales around 128.
  bool Light(long brightness, long contrast = 0);
  // Each channel plus a random offset in [-level / 2, level / 2).
  bool Noise(long level);
  // Each pixel takes a random neighbour within radius.
  bool Jitter(long radius = 2);
  bool Contour();
  // Smoothing along the level lines, channel by channel in the colour space;
  // the picture becomes 24 bits.
  bool Repair(float radius = 0.25f, long niterations = 1, long colorspace = 0);
  bool RepairChannel(CxImage* ch, float radius);
  // Radial distortions about the centre: 0 punch, 1 pinch, 2 twirl, 3
  // cylinder, above 3 bathroom. rmax 0: to the work area's corner.
  bool CircleTransform(int type, long rmax = 0, float Koeff = 1.0f);
  // Two-dimensional discrete Fourier transform of 8-bit grey pictures (pixel v
  // stands for v - 128), forward (1) or inverse (-1); results go to the
  // destinations, or into the sources when a destination is null. Runs on a
  // worker: progress, escape (false, nothing written).
  bool FFT2(CxImage* srcReal, CxImage* srcImag, CxImage* dstReal, CxImage* dstImag,
            long direction = 1, bool bForceFFT = true, bool bMagnitude = true);
  // In-place radix-2 transform of 2^m points; forward (1) scales by 1 / 2^m.
  static bool FFT(int dir, int m, double* x, double* y);
  // In-place direct transform of m points, x2 and y2 scratch of m entries.
  static bool DFT(int dir, long m, double* x1, double* y1, double* x2, double* y2);
  static bool IsPowerof2(long x);
  // Re-quantises to nbit (1, 4, 8) bits with the palette ppal (null: black and
  // white, or the standard palettes), searching its first clrimportant entries.
  bool DecreaseBpp(DWORD nbit, bool errordiffusion, const RGBQUAD* ppal = nullptr,
                   DWORD clrimportant = 0);
  // The 16- or 256-entry standard palette for 4- and 8-bit pictures.
  void SetStdPalette();
  // Histogram adjustments. They measure the grey level (306 r + 601 g +
  // 117 b) >> 10 and replace only Y of each colour's YUV form (the channel
  // stretches excepted): true-colour pictures pixel by pixel, palette
  // pictures in their palette. Progress and escape per row; a stopped
  // adjustment keeps the rows it changed and returns true.
  // Method 0 (and any but 1 and 2) stretches the grey levels over 0..255
  // (false for one grey level); 1 stretches one range of all channels, 2 a
  // range per channel. 8-bit pictures on the grey ramp have their indexes
  // stretched whatever the method.
  bool HistogramStretch(long method = 0);
  // Y through the cumulative counts of the grey levels; false when all
  // pixels have one grey level.
  bool HistogramEqualize();
  // The levels between the darkest and the brightest 1 % of the pixels spread
  // over 0..254; false when the pixels have one level.
  bool HistogramNormalize();
  // Y becomes 255 ln(1 + Y) / ln(1 + M), M the brightest grey level (at least 1).
  bool HistogramLog();
  // Y becomes 128 sqrt(Y) / ln(1 + M), clamped to 255.
  bool HistogramRoot();

 protected:
  // Allocates the DIB for a picture; the checks of Create.
  bool Allocate(DWORD width, DWORD height, DWORD bpp);
  const BITMAPINFOHEADER& head() const;
  BITMAPINFOHEADER& head();
  size_t PixelOffset() const;
  void ClearNearestCache() const { nearest_valid_ = false; }

 private:
  // Recomputes the selection box from the mask (after the mask was rebuilt).
  void SelectionRebuildBox();

  // Pictures of hundreds of megabytes: their memory comes in huge pages.
  using PictureBytes = std::vector<BYTE, platform::LargeBufferAllocator<BYTE>>;

  PictureBytes dib_;  // header + palette + pixels
  DWORD eff_width_ = 0;
  PictureBytes alpha_;      // width * height, bottom-up, or empty
  PictureBytes selection_;  // width * height, bottom-up, or empty
  RECT selection_box_ = {0, 0, 0, 0};
  CxImageInfo info_;
  std::atomic<long> progress_{0};
  std::atomic<long> escape_{0};
  // GetNearestIndex remembers its last answer.
  mutable bool nearest_valid_ = false;
  mutable RGBQUAD nearest_color_ = {0, 0, 0, 0};
  mutable BYTE nearest_index_ = 0;
};
