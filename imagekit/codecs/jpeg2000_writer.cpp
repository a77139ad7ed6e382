// Writes JPEG 2000 files and code streams through OpenJPEG.
#include <algorithm>
#include <cmath>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/jpeg2000_codec.h"
#include "imagekit/codecs/jpeg2000_stream.h"

// Encodes a picture as JPEG 2000 in memory and passes the bytes to the output file only after the
// encoder has succeeded. Write copies the pixels into one 8-bit plane per component, derives the
// parameters from the image's quality and then runs OpenJPEG's setup, start, encode and end steps
// in that order. The rate function clamps quality to 1..100 and returns a compression ratio, where
// 0 stands for lossless.
double Jpeg2000RateOfQuality(int quality) {
  quality = std::clamp(quality, 1, 100);
  if (quality == 100) {
    return 0;
  }
  // Every 12.5 quality points below 100 halve the size: 90 is about 1.7:1,
  // 75 is 4:1, 50 is 16:1.
  return std::pow(2.0, (100 - quality) / 12.5);
}

bool Jpeg2000Writer::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    return codec_io::Fail(image, cximage_error::kNoImage);
  }
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  const bool grey = image.GetBpp() <= 8 && image.IsGrayScale();
  const bool alpha = image.AlphaIsValid();
  // Gives 1 for grey, 2 for grey with alpha, 3 for colour and 4 for colour with alpha. Alpha is
  // the last component, hence count - 1 below.
  const OPJ_UINT32 count = (grey ? 1 : 3) + (alpha ? 1 : 0);
  opj_image_cmptparm_t parts[4] = {};
  for (OPJ_UINT32 i = 0; i < count; ++i) {
    parts[i].dx = 1;
    parts[i].dy = 1;
    parts[i].w = width;
    parts[i].h = height;
    parts[i].prec = 8;
    parts[i].sgnd = 0;
  }
  jpeg2000::Image picture(opj_image_create(count, parts, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
  if (!picture) {
    return codec_io::Fail(image, "Encode: out of memory");
  }
  picture->x0 = 0;
  picture->y0 = 0;
  picture->x1 = width;
  picture->y1 = height;
  if (alpha) {
    picture->comps[count - 1].alpha = 1;
  }
  for (DWORD row = 0; row < height; ++row) {
    // The image counts rows from the bottom, the planes from the top: with height 4, row 0 reads y
    // = 3.
    const long y = static_cast<long>(height - 1 - row);
    for (DWORD x = 0; x < width; ++x) {
      const size_t at = size_t{row} * width + x;
      const RGBQUAD c = image.BlindGetPixelColor(static_cast<long>(x), y, false);
      if (grey) {
        picture->comps[0].data[at] = c.rgbRed;
      } else {
        picture->comps[0].data[at] = c.rgbRed;
        picture->comps[1].data[at] = c.rgbGreen;
        picture->comps[2].data[at] = c.rgbBlue;
      }
      if (alpha) {
        picture->comps[count - 1].data[at] = image.AlphaGet(static_cast<long>(x), y);
      }
    }
  }

  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  const double rate = Jpeg2000RateOfQuality(image.GetJpegQuality());
  parameters.tcp_numlayers = 1;
  // Makes the encoder use tcp_rates to decide how much data the single layer keeps.
  parameters.cp_disto_alloc = 1;
  parameters.tcp_rates[0] = static_cast<float>(rate);
  // Only the reversible wavelet can restore the samples exactly, so rate 0 must select it.
  parameters.irreversible = rate > 0 ? 1 : 0;
  // The colour transform works on the first three components; grey, with or without alpha, has too
  // few.
  parameters.tcp_mct = count >= 3 ? 1 : 0;
  // Each resolution level halves the picture: small pictures have fewer.
  int levels = 1;
  // A shorter side of 5 gives 3 levels (5 >> 2 is 1, 5 >> 3 is 0); a side of 1 gives 1, and 6 is
  // the most.
  while (levels < 6 && (std::min(width, height) >> levels) > 0) {
    ++levels;
  }
  parameters.numresolution = levels;

  std::string errors;
  jpeg2000::Codec codec(opj_create_compress(code_stream_ ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  if (!codec) {
    return codec_io::Fail(image, "JPEG 2000: can't start the encoder");
  }
  jpeg2000::SetHandlers(codec.get(), &errors);
  jpeg2000::Sink sink;
  jpeg2000::Stream stream = jpeg2000::WriteStream(sink);
  // The first step to fail skips the rest, and its message, if OpenJPEG gave one, becomes the
  // image's error.
  if (!stream || !opj_setup_encoder(codec.get(), &parameters, picture.get()) ||
      !opj_start_compress(codec.get(), picture.get(), stream.get()) ||
      !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get())) {
    return codec_io::Fail(
        image, "JPEG 2000: " + (errors.empty() ? std::string("encoding failed") : errors));
  }
  stream.reset();  // flushes what OpenJPEG still buffers
  return codec_io::WriteAll(out, sink.bytes, image);
}
