// Reads PNG files with libpng.
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imagekit/codecs/png_codec.h"

namespace {

struct ReadContext {
  CxFile* file;
  char message[256];
};

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* ctx = static_cast<ReadContext*>(png_get_io_ptr(png));
  if (!ctx->file->ReadExact(data, length)) {
    png_error(png, "file is truncated");
  }
}

void OnError(png_structp png, png_const_charp text) {
  auto* ctx = static_cast<ReadContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->message, sizeof(ctx->message), "%s", text);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back into this function, so the
// buffers live in the caller.
bool DecodePng(png_structp png, png_infop info, ReadContext& ctx, CxImage& image,
               std::vector<BYTE>& pixels, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) {
    image.SetLastError(std::string("PNG: ") + ctx.message);
    return false;
  }
  png_set_user_limits(png, CXIMAGE_MAX_DIMENSION, CXIMAGE_MAX_DIMENSION);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_set_chunk_cache_max(png, 1000);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, color_type = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, &interlace, nullptr, nullptr);

  const bool palette = color_type == PNG_COLOR_TYPE_PALETTE;
  const bool grey = color_type == PNG_COLOR_TYPE_GRAY;
  const bool indexed = (palette || grey) && bit_depth <= 8;
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0 || (!indexed && has_trns);

  // The picture the kit keeps: 1, 4 or 8 bits for palette and grey, else 24.
  const DWORD bpp = indexed ? (bit_depth == 1 ? 1 : bit_depth <= 4 ? 4 : 8) : 24;
  // Opaque colour and 8-bit indexes come out of libpng as the bitmap keeps
  // its rows: they are decoded straight into them, without a second buffer.
  const bool direct = indexed ? bpp == 8 : !alpha;
  if (bit_depth == 16) {
    png_set_strip_16(png);
  }
  if (indexed) {
    png_set_packing(png);  // one byte per index
  } else {
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      png_set_gray_to_rgb(png);
    }
    if (has_trns) {
      png_set_tRNS_to_alpha(png);
    }
    if (!alpha && !direct) {
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_bgr(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  const std::uint64_t total = static_cast<std::uint64_t>(row_bytes) * height;
  const size_t pixel_bytes = indexed ? 1 : direct ? 3 : 4;
  if (total > image.GetMaxMemory() || row_bytes != size_t{width} * pixel_bytes) {
    image.SetLastError(cximage_error::kTooLarge);
    return false;
  }
  if (image.Create(width, height, bpp, CXIMAGE_FORMAT_PNG) == nullptr) {
    return false;
  }
  rows.resize(height);
  if (direct) {
    for (png_uint_32 y = 0; y < height; ++y) {
      rows[y] = image.GetBits(height - 1 - y);  // the bitmap's rows run bottom-up
    }
  } else {
    pixels.resize(static_cast<size_t>(total));
    for (png_uint_32 y = 0; y < height; ++y) {
      rows[y] = pixels.data() + row_bytes * y;
    }
  }
  png_read_image(png, rows.data());
  png_read_end(png, info);

  if (palette) {
    png_colorp colors = nullptr;
    int ncolors = 0;
    png_get_PLTE(png, info, &colors, &ncolors);
    png_bytep trans = nullptr;
    int ntrans = 0;
    if (has_trns) {
      png_get_tRNS(png, info, &trans, &ntrans, nullptr);
    }
    // One fully transparent entry and the rest opaque: a transparent index;
    // anything else: alpha in the palette.
    int transparent = -1;
    bool simple = true;
    for (int i = 0; i < ntrans; ++i) {
      if (trans[i] == 0 && transparent < 0) {
        transparent = i;
      } else if (trans[i] != 255) {
        simple = false;
      }
    }
    for (int i = 0; i < ncolors && i < static_cast<int>(image.GetNumColors()); ++i) {
      const BYTE a = (!simple && i < ntrans) ? trans[i] : (!simple ? 255 : 0);
      image.SetPaletteColor(static_cast<BYTE>(i), colors[i].red, colors[i].green, colors[i].blue,
                            a);
    }
    if (simple && transparent >= 0) {
      image.SetTransIndex(transparent);
    }
  } else if (grey) {
    const int levels = 1 << bit_depth;
    for (int i = 0; i < levels; ++i) {
      const BYTE v = static_cast<BYTE>(i * 255 / (levels - 1));
      image.SetPaletteColor(static_cast<BYTE>(i), v, v, v);
    }
    png_color_16p trans_color = nullptr;
    if (has_trns && png_get_tRNS(png, info, nullptr, nullptr, &trans_color) && trans_color &&
        trans_color->gray < levels) {
      image.SetTransIndex(trans_color->gray);
    }
  }
  const long w = static_cast<long>(width);
  for (png_uint_32 r = 0; r < height && !direct; ++r) {
    const long y = static_cast<long>(height - 1 - r);
    const BYTE* src = rows[r];
    if (indexed) {
      for (long x = 0; x < w; ++x) {
        image.BlindSetPixelIndex(x, y, src[x]);
      }
      continue;
    }
    BYTE* dst = image.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < w; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  if (alpha && image.AlphaCreate()) {
    for (png_uint_32 r = 0; r < height; ++r) {
      BYTE* a = image.AlphaGetPointer(0, static_cast<long>(height - 1 - r));
      for (png_uint_32 x = 0; x < width; ++x) {
        a[x] = rows[r][x * 4 + 3];
      }
    }
  }
  png_color_16p background = nullptr;
  if (png_get_bKGD(png, info, &background) && background != nullptr) {
    if (palette || grey) {
      image.SetBkgndIndex(palette ? background->index : background->gray);
    } else if (bit_depth <= 8) {
      image.SetBkgndColor({static_cast<BYTE>(background->blue),
                           static_cast<BYTE>(background->green), static_cast<BYTE>(background->red),
                           0});
    }
  }
  png_uint_32 res_x = 0, res_y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &res_x, &res_y, &unit) && unit == PNG_RESOLUTION_METER) {
    image.SetXDPI(static_cast<long>((res_x * 254ull + 5000) / 10000));
    image.SetYDPI(static_cast<long>((res_y * 254ull + 5000) / 10000));
  }
  png_textp texts = nullptr;
  int ntexts = 0;
  if (png_get_text(png, info, &texts, &ntexts) > 0) {
    for (int i = 0; i < ntexts; ++i) {
      if (std::strcmp(texts[i].key, "Comment") == 0 && texts[i].text != nullptr) {
        image.SetComment(texts[i].text);
      }
    }
  }
  return true;
}

}  // namespace

bool IsPng(std::span<const BYTE> head) {
  static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return head.size() >= 8 && std::memcmp(head.data(), kSignature, 8) == 0;
}

bool PngReader::Read(CxFile& in, CxImage& image) {
  ReadContext ctx{&in, "unknown error"};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
  if (png == nullptr) {
    image.SetLastError("PNG: out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    image.SetLastError("PNG: out of memory");
    return false;
  }
  png_set_read_fn(png, &ctx, ReadData);
  std::vector<BYTE> pixels;
  std::vector<png_bytep> rows;
  const bool ok = DecodePng(png, info, ctx, image, pixels, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok) {
    image.SetNumFrames(1);
  }
  return ok;
}
