// Writes TIFF files (one or several pages) with libtiff.
#include <cstring>
#include <string>
#include <vector>

#include "imagekit/codecs/tiff_codec.h"
#include "imagekit/codecs/tiff_stream.h"
#include "imagekit/xiofile.h"
#include "imagekit/xmemfile.h"
#include "platform/atomic_file.h"

namespace {

constexpr tmsize_t kMaxAlloc = static_cast<tmsize_t>(CXIMAGE_MAX_MEMORY);

enum class Tone { kPalette, kMinIsBlack, kMinIsWhite };

// How a palette picture is best described: as a grey ramp when it is one.
Tone ToneOf(const CxImage& image) {
  const DWORD n = image.GetNumColors();
  bool black = true;
  bool white = true;
  for (DWORD i = 0; i < n; ++i) {
    const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
    // The grey expected at entry i of a rising ramp over n colours. With 16 colours the step is
    // 17, so entry 3 must be 51; with 2 colours the entries must be 0 and 255. One entry off the
    // ramp is enough to make the picture a palette one.
    const BYTE up = static_cast<BYTE>(i * 255 / (n - 1));
    const BYTE down = static_cast<BYTE>(255 - up);
    black = black && c.rgbRed == up && c.rgbGreen == up && c.rgbBlue == up;
    white = white && c.rgbRed == down && c.rgbGreen == down && c.rgbBlue == down;
  }
  return black ? Tone::kMinIsBlack : white ? Tone::kMinIsWhite : Tone::kPalette;
}

// The codec option is only a wish: where the scheme can't hold this kind of picture, LZW is used
// instead of failing. The result also decides which codec tags WritePage may set.
uint16_t CompressionFor(const CxImage& image, Tone tone) {
  // The CCITT schemes code runs of black and white, so a 1-bit picture in two other colours
  // doesn't qualify.
  const bool bilevel = image.GetBpp() == 1 && tone != Tone::kPalette;
  // JPEG is lossy, which does no great harm to colours or grey levels but would turn palette
  // indices into unrelated colours.
  const bool jpeg_ok = image.GetBpp() == 24 || (image.GetBpp() == 8 && tone == Tone::kMinIsBlack);
  switch (image.GetCodecOption(CXIMAGE_FORMAT_TIF)) {
    case cximage_option::kTiffNone:
      return COMPRESSION_NONE;
    case cximage_option::kTiffCcittRle:
      return bilevel ? COMPRESSION_CCITTRLE : COMPRESSION_LZW;
    case cximage_option::kTiffCcittFax3:
      return bilevel ? COMPRESSION_CCITTFAX3 : COMPRESSION_LZW;
    case cximage_option::kTiffCcittFax4:
      return bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
    case cximage_option::kTiffJpeg:
      return jpeg_ok ? COMPRESSION_JPEG : COMPRESSION_LZW;
    case cximage_option::kTiffPackBits:
      return COMPRESSION_PACKBITS;
    case cximage_option::kTiffDeflate:
    case cximage_option::kTiffAdobeDeflate:
      return COMPRESSION_ADOBE_DEFLATE;
    case cximage_option::kTiffLzw:
      return COMPRESSION_LZW;
    // With no known option set, a black and white picture gets Fax4 and everything else LZW,
    // including a 1-bit picture in, say, red and blue.
    default:
      return bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
  }
}

// Fills libtiff's current directory: tags first, then the rows, then TIFFWriteDirectory, which
// ends the page and leaves an empty directory for the next call. The tags must come first because
// libtiff fixes the row layout when the first scanline is written.
bool WritePage(TIFF* tif, const CxImage& image, int page, int pages) {
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  const bool indexed = image.GetBpp() <= 8;
  const bool alpha = !indexed && image.AlphaIsValid();
  const Tone tone = indexed ? ToneOf(image) : Tone::kPalette;
  const uint16_t compression = CompressionFor(image, tone);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // This has to precede the JPEG quality and predictor tags, which libtiff only knows once their
  // codec has been selected.
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  if (indexed) {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, image.GetBpp());
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    if (tone == Tone::kPalette) {
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      const DWORD n = image.GetNumColors();
      std::vector<uint16_t> r(n), g(n), b(n);
      for (DWORD i = 0; i < n; ++i) {
        const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
        // TIFF colour maps hold 16-bit values. Multiplying by 257 repeats the byte in both halves,
        // so 255 becomes 65535 and 128 becomes 32896, and the full range is used.
        r[i] = static_cast<uint16_t>(c.rgbRed * 257);
        g[i] = static_cast<uint16_t>(c.rgbGreen * 257);
        b[i] = static_cast<uint16_t>(c.rgbBlue * 257);
      }
      // libtiff copies the three arrays, so they may go out of scope before the directory is
      // written.
      TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    } else {
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                   tone == Tone::kMinIsBlack ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
    }
  } else {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    if (alpha) {
      // Unassociated alpha tells readers that the colours have not been multiplied by it.
      const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
  }
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, static_cast<int>(image.GetJpegQuality()));
  }
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE) {
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
  }
  // A JPEG strip must hold whole rows of coding blocks, 8 or 16 lines high, and 16 fits both. For
  // the others libtiff picks a size from the width and sample tags, so those must already be set.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
               compression == COMPRESSION_JPEG ? 16u : TIFFDefaultStripSize(tif, 0));
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.GetXDPI()));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.GetYDPI()));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // Page numbers count from 0. AppendTiffPage passes a single page, so pages added that way carry
  // no number.
  if (pages > 1) {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page),
                 static_cast<uint16_t>(pages));
  }
  // TIFF rows end on a whole byte: 10 pixels at 1 bit take 2 bytes, and 5 pixels at 4 bits take 3.
  const size_t row_bytes = indexed ? (static_cast<size_t>(width) * image.GetBpp() + 7) / 8
                                   : static_cast<size_t>(width) * (alpha ? 4 : 3);
  // libtiff takes a writable buffer and may change it while encoding, so each row is copied out of
  // the const image.
  std::vector<BYTE> row(row_bytes);
  for (DWORD r = 0; r < height; ++r) {
    // Kit rows run from the bottom up and the file is tagged top-left: at height 100, file row 0
    // comes from kit row 99.
    const DWORD y = height - 1 - r;
    const BYTE* src = image.GetBits(y);
    if (indexed) {
      std::memcpy(row.data(), src, row_bytes);
    } else {
      for (DWORD x = 0; x < width; ++x) {
        BYTE* p = row.data() + x * (alpha ? 4 : 3);
        // Kit pixels are stored blue, green, red; TIFF wants red first.
        p[0] = src[x * 3 + 2];
        p[1] = src[x * 3 + 1];
        p[2] = src[x * 3];
        if (alpha) {
          // Alpha is addressed by the kit row y, not the file row r, or it would come out upside
          // down.
          p[3] = image.AlphaGet(static_cast<long>(x), static_cast<long>(y));
        }
      }
    }
    if (TIFFWriteScanline(tif, row.data(), r, 0) < 0) {
      return false;
    }
  }
  return TIFFWriteDirectory(tif) != 0;
}

// Common path of all the writers here. The caller gets libtiff's own first message when there is
// one, otherwise a general text.
bool WritePages(CxFile& out, const char* mode, std::span<CxImage* const> images,
                std::string& error) {
  std::string errors;
  tiff_stream::Handle tif = tiff_stream::Open(out, mode, &errors, kMaxAlloc);
  if (!tif) {
    error = errors.empty() ? "TIFF: can't open for writing" : errors;
    return false;
  }
  const int pages = static_cast<int>(images.size());
  for (int i = 0; i < pages; ++i) {
    if (!WritePage(tif.get(), *images[i], i, pages)) {
      error = errors.empty() ? cximage_error::kWriteFailed : errors;
      return false;
    }
  }
  // The file is closed here rather than by the handle because flushing and closing can still write
  // data, and TIFFClose returns nothing. Its failures show up only in errors, which therefore must
  // be checked afterwards.
  TIFF* raw = tif.release();
  TIFFFlush(raw);
  TIFFClose(raw);
  if (!errors.empty()) {
    error = errors;
    return false;
  }
  return true;
}

}  // namespace

bool TiffWriter::Write(CxFile& out, CxImage& image) {
  CxImage* pages[] = {&image};
  std::string error;
  if (!WritePages(out, "w", pages, error)) {
    image.SetLastError(error);
    return false;
  }
  return true;
}

bool TiffWriter::WriteFrames(CxFile& out, std::span<CxImage* const> images, std::string& error) {
  return WritePages(out, "w", images, error);
}

bool AppendTiffPage(CxFile& file, CxImage& image) {
  if (!image.IsValid()) {
    image.SetLastError(cximage_error::kNoImage);
    return false;
  }
  CxImage* pages[] = {&image};
  std::string error;
  // An empty file, or one whose size can't be told, is started afresh; otherwise mode "a" keeps
  // the existing pages and links the new one after them.
  const bool empty = file.Size() <= 0;
  if (!WritePages(file, empty ? "w" : "a", pages, error)) {
    image.SetLastError(error);
    return false;
  }
  return true;
}

// The new file is built completely in memory and the path is written only in the last step, so a
// failure while encoding leaves the file on disk as it was.
bool AppendTiffPage(const char* path, CxImage& image) {
  std::string bytes;
  if (path == nullptr) {
    image.SetLastError("Save: no file name");
    return false;
  }
  platform::ReadWholeFile(path, bytes);  // a missing file starts a new one
  CxMemFile memory;
  memory.Open();
  if (!memory.WriteExact(bytes.data(), bytes.size()) || !memory.Seek(0, SEEK_SET)) {
    image.SetLastError(cximage_error::kWriteFailed);
    return false;
  }
  if (!AppendTiffPage(memory, image)) {
    return false;
  }
  // The span is only a view, so memory must stay alive until the write is done.
  const std::span<const BYTE> result = memory.Bytes();
  if (!platform::WriteFileAtomically(
          path, std::string_view(reinterpret_cast<const char*>(result.data()), result.size()))) {
    image.SetLastError(cximage_error::kWriteFailed);
    return false;
  }
  return true;
}
