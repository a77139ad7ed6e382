// Reads JPEG 2000 files and code streams through OpenJPEG.
#include <algorithm>
#include <string>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/jpeg2000_codec.h"
#include "imagekit/codecs/jpeg2000_stream.h"
#include "imagekit/codecs/sample_scale.h"

namespace {

using codec_io::Fail;

constexpr BYTE kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                    0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr BYTE kJ2kSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};  // SOC, SIZ

// A component sample scaled to 8 bits.
BYTE Level(const opj_image_comp_t& comp, OPJ_INT32 value) {
  const int prec = std::clamp<int>(static_cast<int>(comp.prec), 1, 31);
  std::int64_t v = value;
  if (comp.sgnd) {
    v += std::int64_t{1} << (prec - 1);
  }
  const std::int64_t max = (std::int64_t{1} << prec) - 1;
  v = std::clamp<std::int64_t>(v, 0, max);
  return codec_io::ScaleSample(static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(max));
}

// The sample of comp at the full-size position (x, y), allowing for
// subsampled components.
OPJ_INT32 Sample(const opj_image_comp_t& comp, const opj_image_comp_t& base, DWORD x, DWORD y) {
  const std::uint64_t cx =
      std::min<std::uint64_t>(comp.w - 1, std::uint64_t{x} * base.dx / comp.dx);
  const std::uint64_t cy =
      std::min<std::uint64_t>(comp.h - 1, std::uint64_t{y} * base.dy / comp.dy);
  return comp.data[cy * comp.w + cx];
}

BYTE Clamp(double v) {
  return static_cast<BYTE>(std::clamp(v + 0.5, 0.0, 255.0));
}

}  // namespace

bool IsJp2(std::span<const BYTE> head) {
  return head.size() >= sizeof(kJp2Signature) &&
         std::equal(std::begin(kJp2Signature), std::end(kJp2Signature), head.begin());
}

bool IsJ2k(std::span<const BYTE> head) {
  return head.size() >= sizeof(kJ2kSignature) &&
         std::equal(std::begin(kJ2kSignature), std::end(kJ2kSignature), head.begin());
}

namespace {

// OpenJPEG sets up every tile of the grid while it reads the header: each
// costs it a few kilobytes before any data is looked at.
constexpr std::uint64_t kBytesPerTile = 8192;
constexpr std::uint64_t kMaxTiles = 65535;  // a tile's index has 16 bits

// The code stream inside a JP2 file: the contents of its first jp2c box.
std::span<const BYTE> CodeStream(std::span<const BYTE> file) {
  codec_io::Cursor c(file);
  while (c.remaining() >= 8) {
    const size_t start = c.pos();
    std::uint64_t length = c.U32BE();
    const DWORD type = c.U32BE();
    if (length == 1) {  // a 64-bit length follows
      length = (std::uint64_t{c.U32BE()} << 32) | c.U32BE();
    } else if (length == 0) {  // the box runs to the end of the file
      length = file.size() - start;
    }
    const size_t header = c.pos() - start;
    if (!c.ok() || length < header || length > file.size() - start) {
      return {};
    }
    if (type == 0x6A703263) {  // "jp2c"
      return file.subspan(c.pos(), static_cast<size_t>(length - header));
    }
    c.Seek(start + static_cast<size_t>(length));
  }
  return {};
}

// The picture and tile grid the SIZ marker declares must fit the memory
// limit before OpenJPEG reads the header and sets the grid up.
bool CheckSiz(std::span<const BYTE> file, bool jp2, CxImage& image) {
  codec_io::Cursor c(jp2 ? CodeStream(file) : file);
  if (c.U16BE() != 0xFF4F || c.U16BE() != 0xFF51) {
    return true;  // not where OpenJPEG expects it either: it says what is wrong
  }
  c.U16BE();  // Lsiz
  c.U16BE();  // Rsiz
  const std::uint64_t x1 = c.U32BE(), y1 = c.U32BE(), x0 = c.U32BE(), y0 = c.U32BE();
  const std::uint64_t tile_w = c.U32BE(), tile_h = c.U32BE(), tile_x0 = c.U32BE(),
                      tile_y0 = c.U32BE();
  const std::uint64_t components = std::min<std::uint64_t>(c.U16BE(), 4);
  if (!c.ok() || x1 <= x0 || y1 <= y0 || tile_w == 0 || tile_h == 0 || tile_x0 > x0 ||
      tile_y0 > y0 || components == 0) {
    return true;
  }
  const std::uint64_t width = x1 - x0;
  const std::uint64_t height = y1 - y0;
  const std::uint64_t tiles =
      ((x1 - tile_x0 + tile_w - 1) / tile_w) * ((y1 - tile_y0 + tile_h - 1) / tile_h);
  if (!codec_io::SizeAllowed(image, width, height, components >= 3 ? 24 : 8) ||
      width * height * components * 4 > image.GetMaxMemory() || tiles > kMaxTiles ||
      tiles * kBytesPerTile > image.GetMaxMemory()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  return true;
}

// The decoder, its stream over the file's bytes and the header it read.
struct Decoder {
  std::string errors;
  jpeg2000::Codec codec;
  jpeg2000::Source source;
  jpeg2000::Stream stream;
  jpeg2000::Image decoded;
};

bool Failed(CxImage& image, const Decoder& d, const char* fallback) {
  return Fail(image, "JPEG 2000: " + (d.errors.empty() ? std::string(fallback) : d.errors));
}

bool ReadHeader(std::span<const BYTE> file, Decoder& d, CxImage& image) {
  const bool jp2 = IsJp2(file);
  if (!jp2 && !IsJ2k(file)) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  if (!CheckSiz(file, jp2, image)) {
    return false;
  }
  d.codec.reset(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!d.codec) {
    return Fail(image, "JPEG 2000: can't start the decoder");
  }
  jpeg2000::SetHandlers(d.codec.get(), &d.errors);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  d.source = jpeg2000::Source{file, 0};
  d.stream = jpeg2000::ReadStream(d.source);
  if (!d.stream || !opj_setup_decoder(d.codec.get(), &parameters)) {
    return Fail(image, "JPEG 2000: can't start the decoder");
  }
  opj_image_t* header_image = nullptr;
  const bool read = opj_read_header(d.stream.get(), d.codec.get(), &header_image);
  d.decoded.reset(header_image);
  if (!read) {
    return Failed(image, d, "corrupt header");
  }
  const opj_image_t& header = *d.decoded;
  if (header.numcomps == 0 || header.x1 <= header.x0 || header.y1 <= header.y0) {
    return Fail(image, "JPEG 2000: corrupt header");
  }
  return true;
}

// Only the first four components are used (grey, grey + alpha, RGB, RGBA);
// the decoder holds each as 32-bit samples, which must fit the memory limit
// as well as the picture itself.
bool CheckComponents(const opj_image_t& header, OPJ_UINT32 used, CxImage& image) {
  for (OPJ_UINT32 i = 0; i < used; ++i) {
    const opj_image_comp_t& comp = header.comps[i];
    if (comp.dx == 0 || comp.dy == 0 || comp.prec == 0 || comp.prec > 31) {
      return Fail(image, "JPEG 2000: corrupt header");
    }
  }
  const std::uint64_t width = header.x1 - header.x0;
  const std::uint64_t height = header.y1 - header.y0;
  if (!codec_io::SizeAllowed(image, width, height, used >= 3 ? 24 : 8) ||
      width * height * used * 4 > image.GetMaxMemory()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  return true;
}

bool Decode(Decoder& d, OPJ_UINT32 used, CxImage& image) {
  if (used < d.decoded->numcomps) {
    const OPJ_UINT32 indices[4] = {0, 1, 2, 3};
    opj_set_decoded_components(d.codec.get(), used, indices, OPJ_FALSE);
  }
  if (!opj_decode(d.codec.get(), d.stream.get(), d.decoded.get()) ||
      !opj_end_decompress(d.codec.get(), d.stream.get())) {
    return Failed(image, d, "corrupt data");
  }
  for (OPJ_UINT32 i = 0; i < used; ++i) {
    const opj_image_comp_t& comp = d.decoded->comps[i];
    if (comp.data == nullptr || comp.w == 0 || comp.h == 0) {
      return Fail(image, "JPEG 2000: missing component data");
    }
  }
  return true;
}

// One pixel's colour from three components (RGB or YCbCr).
RGBQUAD ColourAt(const opj_image_t& decoded, bool ycc, DWORD x, DWORD row) {
  const opj_image_comp_t& base = decoded.comps[0];
  auto level = [&](int k) {
    return Level(decoded.comps[k], Sample(decoded.comps[k], base, x, row));
  };
  if (ycc) {
    const double luma = level(0);
    const double cb = level(1) - 128.0;
    const double cr = level(2) - 128.0;
    return RGBQUAD{Clamp(luma + 1.772 * cb), Clamp(luma - 0.344136 * cb - 0.714136 * cr),
                   Clamp(luma + 1.402 * cr), 0};
  }
  return RGBQUAD{level(2), level(1), level(0), 0};
}

bool StorePixels(const opj_image_t& decoded, OPJ_UINT32 used, CxImage& image) {
  const opj_image_comp_t& base = decoded.comps[0];
  const DWORD out_width = base.w;
  const DWORD out_height = base.h;
  const bool colour = used >= 3;
  if (!codec_io::CreatePicture(image, out_width, out_height, colour ? 24 : 8)) {
    return false;
  }
  const bool alpha = used == 2 || used == 4;
  if (alpha && !image.AlphaCreate()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  const bool ycc = colour && decoded.color_space == OPJ_CLRSPC_SYCC;
  for (DWORD row = 0; row < out_height; ++row) {
    const long y = static_cast<long>(out_height - 1 - row);
    for (DWORD x = 0; x < out_width; ++x) {
      const long px = static_cast<long>(x);
      if (!colour) {
        image.BlindSetPixelIndex(px, y, Level(base, Sample(base, base, x, row)));
      } else {
        image.BlindSetPixelColor(px, y, ColourAt(decoded, ycc, x, row));
      }
      if (alpha) {
        const opj_image_comp_t& a = decoded.comps[used - 1];
        image.AlphaSet(px, y, Level(a, Sample(a, base, x, row)));
      }
    }
  }
  return true;
}

}  // namespace

bool Jpeg2000Reader::Read(CxFile& in, CxImage& image) {
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  Decoder d;
  if (!ReadHeader(file, d, image)) {
    return false;
  }
  const OPJ_UINT32 used = std::min<OPJ_UINT32>(d.decoded->numcomps, 4);
  if (!CheckComponents(*d.decoded, used, image) || !Decode(d, used, image) ||
      !StorePixels(*d.decoded, used, image)) {
    return false;
  }
  image.SetNumFrames(1);
  return true;
}
