// Reads TIFF pages with libtiff.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imagekit/codecs/tiff_codec.h"
#include "imagekit/codecs/tiff_stream.h"

namespace {

constexpr int kMaxPages = 65535;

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

// Palette and grey pages of 1, 4, 8 and 16 bits in one plane of strips.
bool ReadIndexed(TIFF* tif, CxImage& image, DWORD width, DWORD height, uint16_t bps,
                 uint16_t photometric, std::string& errors) {
  const DWORD bpp = bps == 16 ? 8 : bps;
  const std::uint64_t row_bytes = (static_cast<std::uint64_t>(width) * bps + 7) / 8;
  if (TIFFScanlineSize64(tif) != row_bytes) {
    return Fail(image, errors, "TIFF: unexpected row size");
  }
  if (image.Create(width, height, bpp, CXIMAGE_FORMAT_TIF) == nullptr) {
    return false;
  }
  const DWORD colors = 1u << bpp;
  if (photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
      return Fail(image, errors, "TIFF: palette missing");
    }
    // Some writers store 8-bit values in the 16-bit colour map.
    bool eight_bit = true;
    for (DWORD i = 0; i < colors; ++i) {
      eight_bit = eight_bit && r[i] < 256 && g[i] < 256 && b[i] < 256;
    }
    const int shift = eight_bit ? 0 : 8;
    for (DWORD i = 0; i < colors; ++i) {
      image.SetPaletteColor(static_cast<BYTE>(i), static_cast<BYTE>(r[i] >> shift),
                            static_cast<BYTE>(g[i] >> shift), static_cast<BYTE>(b[i] >> shift));
    }
  } else {
    for (DWORD i = 0; i < colors; ++i) {
      BYTE v = static_cast<BYTE>(i * 255 / (colors - 1));
      if (photometric == PHOTOMETRIC_MINISWHITE) {
        v = static_cast<BYTE>(255 - v);
      }
      image.SetPaletteColor(static_cast<BYTE>(i), v, v, v);
    }
  }
  std::vector<BYTE> row(static_cast<size_t>(row_bytes));
  for (DWORD r = 0; r < height; ++r) {
    if (TIFFReadScanline(tif, row.data(), r, 0) < 0) {
      return Fail(image, errors, "TIFF: read error");
    }
    BYTE* dst = image.GetBits(height - 1 - r);
    if (bps == 16) {
      const auto* samples = reinterpret_cast<const uint16_t*>(row.data());
      for (DWORD x = 0; x < width; ++x) {
        uint16_t v;
        std::memcpy(&v, samples + x, 2);
        dst[x] = static_cast<BYTE>(v >> 8);
      }
    } else {
      std::memcpy(dst, row.data(), row.size());
    }
  }
  return true;
}

// 8-bit RGB and RGBA in one plane of strips, read as stored (libtiff's RGBA
// reader would premultiply unassociated alpha).
bool ReadRgbStrips(TIFF* tif, CxImage& image, DWORD width, DWORD height, uint16_t spp,
                   std::string& errors) {
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(width) * spp;
  if (TIFFScanlineSize64(tif) != row_bytes) {
    return Fail(image, errors, "TIFF: unexpected row size");
  }
  if (image.Create(width, height, 24, CXIMAGE_FORMAT_TIF) == nullptr) {
    return false;
  }
  if (spp == 4) {
    image.AlphaCreate();
  }
  std::vector<BYTE> row(static_cast<size_t>(row_bytes));
  for (DWORD r = 0; r < height; ++r) {
    if (TIFFReadScanline(tif, row.data(), r, 0) < 0) {
      return Fail(image, errors, "TIFF: read error");
    }
    const DWORD y = height - 1 - r;
    BYTE* dst = image.GetBits(y);
    BYTE* alpha = spp == 4 ? image.AlphaGetPointer(0, static_cast<long>(y)) : nullptr;
    for (DWORD x = 0; x < width; ++x) {
      const BYTE* p = row.data() + static_cast<size_t>(x) * spp;
      dst[x * 3] = p[2];
      dst[x * 3 + 1] = p[1];
      dst[x * 3 + 2] = p[0];
      if (alpha != nullptr) {
        alpha[x] = p[3];
      }
    }
  }
  return true;
}

// Everything else through libtiff's RGBA reader.
bool ReadRgba(TIFF* tif, CxImage& image, DWORD width, DWORD height, std::string& errors) {
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif, message)) {
    return Fail(image, errors.empty() ? std::string("TIFF: ") + message : errors, "TIFF");
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * height * 4;
  if (bytes > image.GetMaxMemory()) {
    return Fail(image, "", cximage_error::kTooLarge);
  }
  if (image.Create(width, height, 24, CXIMAGE_FORMAT_TIF) == nullptr) {
    return false;
  }
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_BOTLEFT, 0)) {
    return Fail(image, errors, "TIFF: read error");
  }
  uint16_t extra = 0;
  uint16_t* extra_types = nullptr;
  const bool alpha = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &extra_types) && extra > 0;
  // The RGBA reader premultiplies unassociated alpha: undo it.
  const bool unpremultiply =
      alpha && extra_types != nullptr && extra_types[0] == EXTRASAMPLE_UNASSALPHA;
  if (alpha) {
    image.AlphaCreate();
  }
  for (DWORD y = 0; y < height; ++y) {
    BYTE* dst = image.GetBits(y);
    BYTE* a = alpha ? image.AlphaGetPointer(0, static_cast<long>(y)) : nullptr;
    const uint32_t* src = raster.data() + static_cast<size_t>(y) * width;
    for (DWORD x = 0; x < width; ++x) {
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
  int pages = 0;
  do {
    ++pages;
  } while (pages < kMaxPages && TIFFReadDirectory(tif.get()));
  if (page >= pages || !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(page))) {
    return Fail(image, errors, "TIFF: no such page");
  }
  errors.clear();
  uint32_t width = 0, height = 0;
  uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
  if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric)) {
    photometric = spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  if (width == 0 || height == 0 || width > CXIMAGE_MAX_DIMENSION ||
      height > CXIMAGE_MAX_DIMENSION) {
    return Fail(image, "", "TIFF: invalid image size");
  }
  const bool indexed =
      !TIFFIsTiled(tif.get()) && planar == PLANARCONFIG_CONTIG && spp == 1 &&
      ((photometric == PHOTOMETRIC_PALETTE && (bps == 1 || bps == 4 || bps == 8)) ||
       ((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
        (bps == 1 || bps == 4 || bps == 8 || bps == 16)));
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
  uint16_t extra = 0;
  uint16_t* extra_types = nullptr;
  TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extra, &extra_types);
  const bool rgb_strips = !TIFFIsTiled(tif.get()) && planar == PLANARCONFIG_CONTIG && bps == 8 &&
                          photometric == PHOTOMETRIC_RGB && compression != COMPRESSION_OJPEG &&
                          (spp == 3 || (spp == 4 && extra == 1 && extra_types != nullptr &&
                                        extra_types[0] == EXTRASAMPLE_UNASSALPHA));
  const bool ok = indexed ? ReadIndexed(tif.get(), image, width, height, bps, photometric, errors)
                  : rgb_strips ? ReadRgbStrips(tif.get(), image, width, height, spp, errors)
                               : ReadRgba(tif.get(), image, width, height, errors);
  if (!ok) {
    return false;
  }
  SetResolution(tif.get(), image);
  image.SetNumFrames(pages);
  image.SetFrame(page);
  return true;
}
