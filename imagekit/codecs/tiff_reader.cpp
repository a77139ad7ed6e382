// Reads TIFF pages with libtiff.
//
// Palette and grey pages of one sample are read as indexes; RGB and grey
// pages of 8 or 16 bits, with or without alpha, in strips or tiles, one plane
// or several, are read sample by sample and each sample is converted once
// (libtiff's RGBA reader would go through premultiplied 8-bit values); the
// rest goes through libtiff's RGBA reader. Before a picture is made, the
// file's strips or tiles must be able to hold it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imagekit/codecs/sample_scale.h"
#include "imagekit/codecs/tiff_codec.h"
#include "imagekit/codecs/tiff_stream.h"

namespace {

using codec_io::Narrow16;

bool Fail(CxImage& image, const std::string& errors, const char* fallback) {
  image.SetLastError(errors.empty() ? fallback : errors);
  return false;
}

void SetResolution(TIFF* tif, CxImage& image) {
  float x = 0.0f, y = 0.0f;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  const float factor = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
  if (unit == RESUNIT_NONE) {
    return;
  }
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && x > 0.0f && x < 1e6f) {
    image.SetXDPI(static_cast<long>(x * factor + 0.5f));
  }
  if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) && y > 0.0f && y < 1e6f) {
    image.SetYDPI(static_cast<long>(y * factor + 0.5f));
  }
}

// What the directory says about the page.
struct Page {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bps = 1;
  uint16_t spp = 1;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t sample_format = SAMPLEFORMAT_UINT;
  uint16_t extra = 0;
  const uint16_t* extra_types = nullptr;
  bool tiled = false;
};

bool ReadPage(TIFF* tif, Page& p, CxImage& image) {
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &p.bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &p.spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &p.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &p.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &p.sample_format);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric)) {
    p.photometric = p.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  uint16_t* types = nullptr;
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &p.extra, &types)) {
    p.extra_types = types;
  }
  p.tiled = TIFFIsTiled(tif) != 0;
  if (p.width == 0 || p.height == 0 || p.width > CXIMAGE_MAX_DIMENSION ||
      p.height > CXIMAGE_MAX_DIMENSION) {
    return Fail(image, "", "TIFF: invalid image size");
  }
  return true;
}

bool IsGrey(const Page& p) {
  return p.photometric == PHOTOMETRIC_MINISBLACK || p.photometric == PHOTOMETRIC_MINISWHITE;
}

// The most bytes one byte of the page's compressed data can give; 0 where the
// method has no useful bound.
std::uint64_t Expansion(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;  // two bytes give at most 128
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
      return 1032;
    case COMPRESSION_LZW:
      return 2731;  // a code of 12 bits gives at most 4096 bytes
    default:
      return 0;
  }
}

// The page's strips or tiles, as far as the file holds them, must be able to
// give the picture's samples before anything is allocated for it.
bool DataCanHold(TIFF* tif, const Page& p, CxFile& in, CxImage& image) {
  const std::uint64_t ratio = Expansion(p.compression);
  if (ratio == 0) {
    return true;
  }
  const std::int64_t size = in.Size();
  const std::uint64_t file_size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
  const uint32_t blocks = p.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  const std::uint64_t needed = (std::uint64_t{p.width} * p.bps * p.spp + 7) / 8 * p.height / ratio;
  std::uint64_t present = 0;
  for (uint32_t i = 0; i < blocks && present < needed; ++i) {
    const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
    const std::uint64_t count = TIFFGetStrileByteCount(tif, i);
    present += offset < file_size ? std::min(count, file_size - offset) : 0;
  }
  if (present < needed) {
    return Fail(image, "", cximage_error::kTruncated);
  }
  return true;
}

// ----- palette and grey pages of one sample -----

bool IsIndexed(const Page& p) {
  return !p.tiled && p.planar == PLANARCONFIG_CONTIG && p.spp == 1 &&
         ((p.photometric == PHOTOMETRIC_PALETTE && (p.bps == 1 || p.bps == 4 || p.bps == 8)) ||
          (IsGrey(p) && (p.bps == 1 || p.bps == 4 || p.bps == 8 || p.bps == 16)));
}

bool SetIndexedPalette(TIFF* tif, const Page& p, CxImage& image, std::string& errors) {
  const DWORD colors = image.GetNumColors();
  if (p.photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
      return Fail(image, errors, "TIFF: palette missing");
    }
    // Some writers store 8-bit values in the 16-bit colour map.
    bool eight_bit = true;
    for (DWORD i = 0; i < colors; ++i) {
      eight_bit = eight_bit && r[i] < 256 && g[i] < 256 && b[i] < 256;
    }
    auto level = [eight_bit](uint16_t v) { return eight_bit ? static_cast<BYTE>(v) : Narrow16(v); };
    for (DWORD i = 0; i < colors; ++i) {
      image.SetPaletteColor(static_cast<BYTE>(i), level(r[i]), level(g[i]), level(b[i]));
    }
    return true;
  }
  for (DWORD i = 0; i < colors; ++i) {
    BYTE v = static_cast<BYTE>(i * 255 / (colors - 1));
    if (p.photometric == PHOTOMETRIC_MINISWHITE) {
      v = static_cast<BYTE>(255 - v);
    }
    image.SetPaletteColor(static_cast<BYTE>(i), v, v, v);
  }
  return true;
}

bool ReadIndexed(TIFF* tif, const Page& p, CxImage& image, std::string& errors) {
  const DWORD bpp = p.bps == 16 ? 8 : p.bps;
  const std::uint64_t row_bytes = (static_cast<std::uint64_t>(p.width) * p.bps + 7) / 8;
  if (TIFFScanlineSize64(tif) != row_bytes) {
    return Fail(image, errors, "TIFF: unexpected row size");
  }
  if (image.Create(p.width, p.height, bpp, CXIMAGE_FORMAT_TIF) == nullptr ||
      !SetIndexedPalette(tif, p, image, errors)) {
    return false;
  }
  std::vector<BYTE> row(static_cast<size_t>(row_bytes));
  for (DWORD r = 0; r < p.height; ++r) {
    if (TIFFReadScanline(tif, row.data(), r, 0) < 0) {
      return Fail(image, errors, "TIFF: read error");
    }
    BYTE* dst = image.GetBits(p.height - 1 - r);
    if (p.bps != 16) {
      std::memcpy(dst, row.data(), row.size());
      continue;
    }
    for (DWORD x = 0; x < p.width; ++x) {
      uint16_t v;
      std::memcpy(&v, row.data() + x * 2, 2);
      dst[x] = Narrow16(v);
    }
  }
  return true;
}

// ----- RGB and grey pages, sample by sample -----

bool IsSampled(const Page& p) {
  const bool rgb = p.photometric == PHOTOMETRIC_RGB && p.spp >= 3;
  return (rgb || (IsGrey(p) && p.spp >= 1)) && (p.bps == 8 || p.bps == 16) &&
         p.sample_format == SAMPLEFORMAT_UINT && p.compression != COMPRESSION_OJPEG &&
         (p.planar == PLANARCONFIG_CONTIG || p.planar == PLANARCONFIG_SEPARATE);
}

// Where each pixel's channels are among its samples: colour first, then the
// first extra sample as alpha.
struct Channels {
  int colour;     // 1 grey, 3 RGB
  int count;      // colour, and alpha when there is one
  bool assoc;     // alpha premultiplied into the colour
  bool inverted;  // grey with 0 as white
};

Channels ChannelsOf(const Page& p) {
  Channels c{};
  c.colour = IsGrey(p) ? 1 : 3;
  const bool alpha = p.extra > 0 && p.spp > c.colour;
  c.count = c.colour + (alpha ? 1 : 0);
  c.assoc = alpha && p.extra_types != nullptr && p.extra_types[0] == EXTRASAMPLE_ASSOCALPHA;
  c.inverted = p.photometric == PHOTOMETRIC_MINISWHITE;
  return c;
}

template <class T>
BYTE To8(std::uint32_t v) {
  if constexpr (sizeof(T) == 1) {
    return static_cast<BYTE>(v);
  } else {
    return Narrow16(v);
  }
}

// Rows of interleaved samples (stride per pixel, pitch per row) into the
// picture from row y0 (counted from the top), for one kind of pixel.
template <class T, bool kRgb, bool kAlpha, bool kAssoc>
void StoreRowsOf(const T* src, size_t stride, size_t pitch, uint32_t rows, uint32_t y0,
                 bool inverted, CxImage& image) {
  constexpr std::uint32_t kMax = sizeof(T) == 1 ? 255 : 65535;
  constexpr size_t kAlphaAt = kRgb ? 3 : 1;
  const DWORD width = image.GetWidth();
  for (uint32_t r = 0; r < rows; ++r) {
    const long y = static_cast<long>(image.GetHeight() - 1 - (y0 + r));
    BYTE* dst = image.GetBits(static_cast<DWORD>(y));
    BYTE* alpha = kAlpha ? image.AlphaGetPointer(0, y) : nullptr;
    const T* px = src + r * pitch;
    for (DWORD x = 0; x < width; ++x, px += stride) {
      std::uint32_t red, green, blue;
      if constexpr (kRgb) {
        red = px[0], green = px[1], blue = px[2];
      } else {
        red = green = blue = inverted ? kMax - px[0] : px[0];
      }
      if constexpr (kAlpha) {
        const std::uint32_t a = px[kAlphaAt];
        if (kAssoc && a > 0) {
          red = std::min(kMax, (red * kMax + a / 2) / a);
          green = std::min(kMax, (green * kMax + a / 2) / a);
          blue = std::min(kMax, (blue * kMax + a / 2) / a);
        }
        alpha[x] = To8<T>(a);
      }
      dst[x * 3] = To8<T>(blue);
      dst[x * 3 + 1] = To8<T>(green);
      dst[x * 3 + 2] = To8<T>(red);
    }
  }
}

template <class T>
void StoreRows(const T* src, size_t stride, size_t pitch, uint32_t rows, uint32_t y0,
               const Channels& ch, CxImage& image) {
  const bool rgb = ch.colour == 3;
  const bool alpha = ch.count > ch.colour;
  using Store = void (*)(const T*, size_t, size_t, uint32_t, uint32_t, bool, CxImage&);
  static constexpr Store kStores[2][3] = {
      {StoreRowsOf<T, false, false, false>, StoreRowsOf<T, false, true, false>,
       StoreRowsOf<T, false, true, true>},
      {StoreRowsOf<T, true, false, false>, StoreRowsOf<T, true, true, false>,
       StoreRowsOf<T, true, true, true>}};
  kStores[rgb][alpha ? (ch.assoc ? 2 : 1) : 0](src, stride, pitch, rows, y0, ch.inverted, image);
}

// Reads the page's strips or tiles band by band: a band is the rows of one
// strip or one row of tiles. Strips of one plane are converted as they are;
// planes and tiles are first gathered into one band of interleaved samples.
template <class T>
class SampleReader {
 public:
  SampleReader(TIFF* tif, const Page& p, const Channels& ch) : tif_(tif), p_(p), ch_(ch) {}

  // Why Read refused the page before reading it, or nullptr.
  const char* refused() const { return refused_; }

  bool Read(CxImage& image) {
    uint32_t band = 0;
    if (p_.tiled) {
      TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tile_width_);
      TIFFGetField(tif_, TIFFTAG_TILELENGTH, &band);
    } else {
      TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &band);
    }
    if (p_.tiled && (tile_width_ > TileLimit(p_.width) || band > TileLimit(p_.height))) {
      refused_ = "TIFF: tiles larger than the picture";
      return false;
    }
    band = std::min(band, p_.height);
    if (band == 0 || (p_.tiled && tile_width_ == 0) || !CheckBlockSize()) {
      return false;
    }
    const bool direct = !p_.tiled && contiguous();
    const std::uint64_t gathered = direct ? 0 : std::uint64_t{p_.width} * band * ch_.count;
    if (BlockBytes() > image.GetMaxMemory() || gathered * sizeof(T) > image.GetMaxMemory()) {
      refused_ = cximage_error::kTooLarge;
      return false;
    }
    block_.resize(static_cast<size_t>(BlockBytes() / sizeof(T)));
    gathered_.resize(static_cast<size_t>(gathered));
    for (uint32_t y0 = 0; y0 < p_.height; y0 += band) {
      const uint32_t rows = std::min(band, p_.height - y0);
      if (direct) {
        if (!ReadBlock(TIFFComputeStrip(tif_, y0, 0))) {
          return false;
        }
        StoreRows(block_.data(), p_.spp, size_t{p_.width} * p_.spp, rows, y0, ch_, image);
      } else if (Gather(y0, rows)) {
        StoreRows(gathered_.data(), ch_.count, size_t{p_.width} * ch_.count, rows, y0, ch_, image);
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  bool contiguous() const { return p_.planar == PLANARCONFIG_CONTIG; }
  // Samples per pixel in one strip or tile.
  size_t samples() const { return contiguous() ? p_.spp : 1; }
  std::uint64_t BlockBytes() const {
    return p_.tiled ? TIFFTileSize64(tif_) : TIFFStripSize64(tif_);
  }
  // A strip's or tile's rows hold exactly their pixels' samples.
  bool CheckBlockSize() const {
    const std::uint64_t pixels = p_.tiled ? tile_width_ : p_.width;
    const std::uint64_t row = p_.tiled ? TIFFTileRowSize64(tif_) : TIFFScanlineSize64(tif_);
    return row == pixels * samples() * sizeof(T) && BlockBytes() >= row;
  }

  // A strip or tile; what a short one leaves out reads as 0.
  bool ReadBlock(uint32_t index) {
    const tmsize_t bytes = static_cast<tmsize_t>(block_.size() * sizeof(T));
    const tmsize_t got = p_.tiled ? TIFFReadEncodedTile(tif_, index, block_.data(), bytes)
                                  : TIFFReadEncodedStrip(tif_, index, block_.data(), bytes);
    if (got < 0) {
      return false;
    }
    std::memset(reinterpret_cast<BYTE*>(block_.data()) + got, 0, static_cast<size_t>(bytes - got));
    return true;
  }

  // The plane (or the offset within a contiguous pixel) of channel k.
  uint16_t SampleOf(int k) const { return static_cast<uint16_t>(k < ch_.colour ? k : ch_.colour); }

  bool Gather(uint32_t y0, uint32_t rows) {
    const uint32_t step = p_.tiled ? tile_width_ : p_.width;
    const int passes = contiguous() ? 1 : ch_.count;
    for (uint32_t x0 = 0; x0 < p_.width; x0 += step) {
      for (int k = 0; k < passes; ++k) {
        const uint16_t plane = contiguous() ? 0 : SampleOf(k);
        const uint32_t index =
            p_.tiled ? TIFFComputeTile(tif_, x0, y0, 0, plane) : TIFFComputeStrip(tif_, y0, plane);
        if (!ReadBlock(index)) {
          return false;
        }
        Spread(x0, std::min(step, p_.width - x0), rows, contiguous() ? -1 : k);
      }
    }
    return true;
  }

  // Copies a block's columns into the band: every channel of a contiguous
  // block, or channel k of a plane's block.
  void Spread(uint32_t x0, uint32_t columns, uint32_t rows, int k) {
    const size_t block_pitch = size_t{p_.tiled ? tile_width_ : p_.width} * samples();
    for (uint32_t r = 0; r < rows; ++r) {
      const T* src = block_.data() + r * block_pitch;
      T* dst = gathered_.data() + (size_t{r} * p_.width + x0) * ch_.count;
      for (uint32_t x = 0; x < columns; ++x) {
        for (int c = 0; c < ch_.count; ++c) {
          if (k < 0) {
            dst[x * ch_.count + c] = src[x * samples() + SampleOf(c)];
          } else if (c == k) {
            dst[x * ch_.count + c] = src[x];
          }
        }
      }
    }
  }

  // Tiles are multiples of 16 and may overhang the picture, as far as a
  // common tile size of up to 1024 does.
  static uint32_t TileLimit(uint32_t extent) {
    return std::max<uint32_t>((extent + 15) / 16 * 16, 1024);
  }

  TIFF* tif_;
  const Page& p_;
  const Channels& ch_;
  const char* refused_ = nullptr;
  uint32_t tile_width_ = 0;
  std::vector<T> block_;
  std::vector<T> gathered_;
};

bool ReadSamples(TIFF* tif, const Page& p, CxImage& image, std::string& errors) {
  const Channels ch = ChannelsOf(p);
  if (image.Create(p.width, p.height, 24, CXIMAGE_FORMAT_TIF) == nullptr) {
    return false;
  }
  if (ch.count > ch.colour && !image.AlphaCreate()) {
    return Fail(image, "", cximage_error::kTooLarge);
  }
  const char* refused = nullptr;
  bool ok = false;
  if (p.bps == 8) {
    SampleReader<std::uint8_t> reader(tif, p, ch);
    ok = reader.Read(image);
    refused = reader.refused();
  } else {
    SampleReader<std::uint16_t> reader(tif, p, ch);
    ok = reader.Read(image);
    refused = reader.refused();
  }
  if (!ok) {
    image.Destroy();
    return Fail(image, refused != nullptr ? "" : errors,
                refused != nullptr ? refused : "TIFF: read error");
  }
  return true;
}

// ----- everything else -----

// Through libtiff's RGBA reader, which premultiplies unassociated alpha of
// colour pages: that is undone.
bool ReadRgba(TIFF* tif, const Page& p, CxImage& image, std::string& errors) {
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif, message)) {
    return Fail(image, errors.empty() ? std::string("TIFF: ") + message : errors, "TIFF");
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(p.width) * p.height * 4;
  if (bytes > image.GetMaxMemory()) {
    return Fail(image, "", cximage_error::kTooLarge);
  }
  if (image.Create(p.width, p.height, 24, CXIMAGE_FORMAT_TIF) == nullptr) {
    return false;
  }
  std::vector<uint32_t> raster(static_cast<size_t>(p.width) * p.height);
  if (!TIFFReadRGBAImageOriented(tif, p.width, p.height, raster.data(), ORIENTATION_BOTLEFT, 0)) {
    return Fail(image, errors, "TIFF: read error");
  }
  const bool alpha = p.extra > 0;
  const bool unpremultiply =
      alpha && !IsGrey(p) && p.extra_types != nullptr && p.extra_types[0] == EXTRASAMPLE_UNASSALPHA;
  if (alpha) {
    image.AlphaCreate();
  }
  for (DWORD y = 0; y < p.height; ++y) {
    BYTE* dst = image.GetBits(y);
    BYTE* a = alpha ? image.AlphaGetPointer(0, static_cast<long>(y)) : nullptr;
    const uint32_t* src = raster.data() + static_cast<size_t>(y) * p.width;
    for (DWORD x = 0; x < p.width; ++x) {
      const unsigned av = TIFFGetA(src[x]);
      auto channel = [&](unsigned c) {
        return static_cast<BYTE>(unpremultiply && av > 0 ? std::min(255u, (c * 255 + av / 2) / av)
                                                         : c);
      };
      dst[x * 3] = channel(TIFFGetB(src[x]));
      dst[x * 3 + 1] = channel(TIFFGetG(src[x]));
      dst[x * 3 + 2] = channel(TIFFGetR(src[x]));
      if (a != nullptr) {
        a[x] = static_cast<BYTE>(av);
      }
    }
  }
  return true;
}

// The pages of the file. libtiff follows the chain of directory offsets
// without reading the directories, so this is one quick walk however many
// pages there are.
long CountPages(TIFF* tif) {
  return static_cast<long>(TIFFNumberOfDirectories(tif));
}

// The page that is wanted: counts the pages and goes to it (the first page's
// directory is read on opening).
bool FindPage(TIFF* tif, long page, long& pages, CxImage& image, std::string& errors) {
  pages = CountPages(tif);
  if (page >= pages || (page > 0 && !TIFFSetDirectory(tif, static_cast<tdir_t>(page)))) {
    return Fail(image, errors, "TIFF: no such page");
  }
  errors.clear();
  return true;
}

// The page of the current directory, into image.
bool DecodeDirectory(TIFF* tif, CxFile& in, CxImage& image, std::string& errors) {
  Page p;
  if (!ReadPage(tif, p, image) || !DataCanHold(tif, p, in, image)) {
    return false;
  }
  const bool ok = IsIndexed(p)   ? ReadIndexed(tif, p, image, errors)
                  : IsSampled(p) ? ReadSamples(tif, p, image, errors)
                                 : ReadRgba(tif, p, image, errors);
  if (!ok) {
    return false;
  }
  SetResolution(tif, image);
  return true;
}

// The pages one after the other: each Next decodes the current directory and
// reads the next one.
class TiffFrames : public FrameCursor {
 public:
  bool Open(CxFile& in, long first, std::string& error) {
    in_ = &in;
    tif_ = tiff_stream::Open(in, "rm", &errors_, static_cast<tmsize_t>(CXIMAGE_MAX_MEMORY));
    if (!tif_) {
      error = errors_.empty() ? cximage_error::kUnknownFormat : errors_;
      return false;
    }
    pages_ = CountPages(tif_.get());
    index_ = std::max(first, 0L);
    done_ = index_ >= pages_;
    if (!done_ && index_ > 0 && !TIFFSetDirectory(tif_.get(), static_cast<tdir_t>(index_))) {
      error = errors_.empty() ? "TIFF: no such page" : errors_;
      return false;
    }
    return true;
  }

  FrameStep Next(CxImage& image) override {
    if (done_) {
      return FrameStep::kEnd;
    }
    errors_.clear();
    const bool ok = DecodeDirectory(tif_.get(), *in_, image, errors_);
    if (ok) {
      image.SetNumFrames(pages_);
      image.SetFrame(index_);
    }
    ++index_;
    done_ = index_ >= pages_ || !TIFFReadDirectory(tif_.get());
    return ok ? FrameStep::kFrame : FrameStep::kFailed;
  }

 private:
  CxFile* in_ = nullptr;
  std::string errors_;  // before tif_, which reports into it until it closes
  tiff_stream::Handle tif_;
  long pages_ = 0;
  long index_ = 0;
  bool done_ = true;
};

}  // namespace

bool IsTiff(std::span<const BYTE> head) {
  return head.size() >= 4 &&
         ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
          (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43)));
}

bool TiffReader::Read(CxFile& in, CxImage& image) {
  std::string errors;
  tiff_stream::Handle tif =
      tiff_stream::Open(in, "rm", &errors, static_cast<tmsize_t>(image.GetMaxMemory()));
  if (!tif) {
    return Fail(image, errors, cximage_error::kUnknownFormat);
  }
  const long page = image.GetFrame();
  long pages = 0;
  if (!FindPage(tif.get(), page, pages, image, errors) ||
      !DecodeDirectory(tif.get(), in, image, errors)) {
    return false;
  }
  image.SetNumFrames(pages);
  image.SetFrame(page);
  return true;
}

std::unique_ptr<FrameCursor> TiffReader::OpenFrames(CxFile& in, long first, std::string& error) {
  auto frames = std::make_unique<TiffFrames>();
  if (!frames->Open(in, first, error)) {
    return nullptr;
  }
  return frames;
}
