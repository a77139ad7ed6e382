// Reads JPEG 2000 files and code streams through OpenJPEG.
#include <algorithm>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/jpeg2000_codec.h"
#include "imagekit/codecs/jpeg2000_stream.h"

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
  return static_cast<BYTE>(prec >= 8 ? v >> (prec - 8) : v * 255 / max);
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

bool Jpeg2000Reader::Read(CxFile& in, CxImage& image) {
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  const bool jp2 = IsJp2(file);
  if (!jp2 && !IsJ2k(file)) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  std::string errors;
  jpeg2000::Codec codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec) {
    return Fail(image, "JPEG 2000: can't start the decoder");
  }
  jpeg2000::SetHandlers(codec.get(), &errors);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  jpeg2000::Source source{file, 0};
  jpeg2000::Stream stream = jpeg2000::ReadStream(source);
  if (!stream || !opj_setup_decoder(codec.get(), &parameters)) {
    return Fail(image, "JPEG 2000: can't start the decoder");
  }
  auto failed = [&](const char* fallback) {
    return Fail(image, "JPEG 2000: " + (errors.empty() ? std::string(fallback) : errors));
  };
  opj_image_t* header_image = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &header_image)) {
    jpeg2000::Image discard(header_image);
    return failed("corrupt header");
  }
  jpeg2000::Image decoded(header_image);
  if (decoded->numcomps == 0 || decoded->x1 <= decoded->x0 || decoded->y1 <= decoded->y0) {
    return Fail(image, "JPEG 2000: corrupt header");
  }
  const std::uint64_t width = decoded->x1 - decoded->x0;
  const std::uint64_t height = decoded->y1 - decoded->y0;
  // Only the first four components are used (grey, grey + alpha, RGB, RGBA);
  // the decoder holds each as 32-bit samples, which must fit the memory limit
  // as well as the picture itself.
  const OPJ_UINT32 used = std::min<OPJ_UINT32>(decoded->numcomps, 4);
  for (OPJ_UINT32 i = 0; i < used; ++i) {
    const opj_image_comp_t& comp = decoded->comps[i];
    if (comp.dx == 0 || comp.dy == 0 || comp.prec == 0 || comp.prec > 31) {
      return Fail(image, "JPEG 2000: corrupt header");
    }
  }
  const bool colour = used >= 3;
  if (!codec_io::SizeAllowed(image, width, height, colour ? 24 : 8) ||
      width * height * used * 4 > image.GetMaxMemory()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  if (used < decoded->numcomps) {
    const OPJ_UINT32 indices[4] = {0, 1, 2, 3};
    opj_set_decoded_components(codec.get(), used, indices, OPJ_FALSE);
  }
  if (!opj_decode(codec.get(), stream.get(), decoded.get()) ||
      !opj_end_decompress(codec.get(), stream.get())) {
    return failed("corrupt data");
  }
  const opj_image_comp_t& base = decoded->comps[0];
  for (OPJ_UINT32 i = 0; i < used; ++i) {
    const opj_image_comp_t& comp = decoded->comps[i];
    if (comp.data == nullptr || comp.w == 0 || comp.h == 0) {
      return Fail(image, "JPEG 2000: missing component data");
    }
  }
  const DWORD out_width = base.w;
  const DWORD out_height = base.h;
  if (!codec_io::CreatePicture(image, out_width, out_height, colour ? 24 : 8)) {
    return false;
  }
  const bool alpha = used == 2 || used == 4;
  if (alpha && !image.AlphaCreate()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  const bool ycc = colour && decoded->color_space == OPJ_CLRSPC_SYCC;
  for (DWORD row = 0; row < out_height; ++row) {
    const long y = static_cast<long>(out_height - 1 - row);
    for (DWORD x = 0; x < out_width; ++x) {
      const long px = static_cast<long>(x);
      if (!colour) {
        image.BlindSetPixelIndex(px, y, Level(base, Sample(base, base, x, row)));
      } else if (ycc) {
        const double luma = Level(decoded->comps[0], Sample(decoded->comps[0], base, x, row));
        const double cb = Level(decoded->comps[1], Sample(decoded->comps[1], base, x, row)) - 128.0;
        const double cr = Level(decoded->comps[2], Sample(decoded->comps[2], base, x, row)) - 128.0;
        image.BlindSetPixelColor(
            px, y,
            RGBQUAD{Clamp(luma + 1.772 * cb), Clamp(luma - 0.344136 * cb - 0.714136 * cr),
                    Clamp(luma + 1.402 * cr), 0});
      } else {
        BYTE c[3];
        for (int k = 0; k < 3; ++k) {
          c[k] = Level(decoded->comps[k], Sample(decoded->comps[k], base, x, row));
        }
        image.BlindSetPixelColor(px, y, RGBQUAD{c[2], c[1], c[0], 0});
      }
      if (alpha) {
        const opj_image_comp_t& a = decoded->comps[used - 1];
        image.AlphaSet(px, y, Level(a, Sample(a, base, x, row)));
      }
    }
  }
  image.SetNumFrames(1);
  return true;
}
