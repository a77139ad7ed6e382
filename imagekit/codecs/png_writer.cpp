// Writes PNG files with libpng.
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "imagekit/codecs/png_codec.h"

namespace {

// Shared by the libpng callbacks: WriteData and FlushData get it as the I/O pointer, OnWriteError
// as the error pointer. Write keeps it on its stack, so it outlives the png struct that points to
// it.
struct WriteContext {
  CxFile* file;
  char message[256];
};

void WriteData(png_structp png, png_bytep data, size_t length) {
  auto* ctx = static_cast<WriteContext*>(png_get_io_ptr(png));
  // A short write ends in png_error, which does not return: it goes through OnWriteError back to
  // the setjmp in EncodePng.
  if (!ctx->file->WriteExact(data, length)) {
    png_error(png, "write failed");
  }
}

void FlushData(png_structp png) {
  static_cast<WriteContext*>(png_get_io_ptr(png))->file->Flush();
}

void OnWriteError(png_structp png, png_const_charp text) {
  auto* ctx = static_cast<WriteContext*>(png_get_error_ptr(png));
  // libpng's text is kept here because the jump carries only a number; snprintf cuts it to 255
  // characters and a terminator.
  std::snprintf(ctx->message, sizeof(ctx->message), "%s", text);
  // libpng requires that an error handler never return, so control leaves by the jump.
  png_longjmp(png, 1);
}

void OnWriteWarning(png_structp, png_const_charp) {}

// The rows top-down in PNG order: packed indexes, or RGB / RGBA.
void BuildRows(const CxImage& image, bool alpha, std::vector<BYTE>& pixels,
               std::vector<png_bytep>& rows) {
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  // Packed indexes round up to whole bytes: 10 pixels at 1 bit take 17 / 8 = 2 bytes, at 4 bits 47
  // / 8 = 5.
  const size_t row_bytes = image.GetBpp() <= 8
                               ? (static_cast<size_t>(width) * image.GetBpp() + 7) / 8
                               : static_cast<size_t>(width) * (alpha ? 4 : 3);
  // The buffer gets its full size before the loop takes row pointers into it; resizing it later
  // would leave them dangling.
  pixels.assign(row_bytes * height, 0);
  rows.resize(height);
  for (DWORD r = 0; r < height; ++r) {
    BYTE* dst = pixels.data() + row_bytes * r;
    rows[r] = dst;
    // Picture rows count from the bottom: with a height of 3, PNG row 0 comes from y = 2.
    const DWORD y = height - 1 - r;
    const BYTE* src = image.GetBits(y);
    if (image.GetBpp() <= 8) {
      std::memcpy(dst, src, row_bytes);  // DIB and PNG pack indexes alike
      continue;
    }
    for (DWORD x = 0; x < width; ++x) {
      BYTE* p = dst + x * (alpha ? 4 : 3);
      // The picture stores blue first and PNG wants red first, so the outer two bytes swap.
      p[0] = src[x * 3 + 2];
      p[1] = src[x * 3 + 1];
      p[2] = src[x * 3];
      if (alpha) {
        p[3] = image.AlphaGet(static_cast<long>(x), static_cast<long>(y));
      }
    }
  }
}

// The buffers are the caller's because an error jumps out of libpng's calls straight to the setjmp
// below. Owned by Write, they are destroyed on its ordinary return whichever way the encoding
// ended.
bool EncodePng(png_structp png, png_infop info, WriteContext& ctx, CxImage& image,
               std::vector<BYTE>& pixels, std::vector<png_bytep>& rows,
               std::vector<png_color>& palette, std::vector<BYTE>& trans, std::string& comment) {
  // Zero on the first pass; an error in a later libpng call comes back here with 1. It must come
  // before those calls, since OnWriteError jumps to this point.
  if (setjmp(png_jmpbuf(png))) {
    image.SetLastError(std::string("PNG: ") + ctx.message);
    return false;
  }
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  const bool indexed = image.GetBpp() <= 8;
  const bool alpha = image.AlphaIsValid() && !indexed;
  const int interlace = image.GetCodecOption(CXIMAGE_FORMAT_PNG) & cximage_option::kPngInterlaced
                            ? PNG_INTERLACE_ADAM7
                            : PNG_INTERLACE_NONE;
  png_set_IHDR(
      png, info, width, height, indexed ? image.GetBpp() : 8,
      indexed ? PNG_COLOR_TYPE_PALETTE : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB),
      interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    const DWORD n = image.GetNumColors();
    palette.resize(n);
    trans.assign(n, 255);
    const bool palette_alpha = image.AlphaPaletteIsEnabled() && image.AlphaPaletteIsValid();
    bool any_trans = false;
    for (DWORD i = 0; i < n; ++i) {
      const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
      palette[i] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
      if (palette_alpha) {
        // A palette that carries alpha gets a tRNS chunk even if its entries are all 255.
        trans[i] = c.rgbReserved;
        any_trans = true;
      }
    }
    const long ti = image.GetTransIndex();
    if (ti >= 0 && static_cast<DWORD>(ti) < n) {
      // The transparent index wins over the alpha the palette gave that entry.
      trans[ti] = 0;
      any_trans = true;
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(n));
    if (any_trans) {
      png_set_tRNS(png, info, trans.data(), static_cast<int>(n), nullptr);
    }
  }
  // Dots per inch to dots per metre, fraction dropped: 96 gives 960000 / 254 = 3779.
  const png_uint_32 ppm_x = static_cast<png_uint_32>(image.GetXDPI() * 10000 / 254);
  const png_uint_32 ppm_y = static_cast<png_uint_32>(image.GetYDPI() * 10000 / 254);
  png_set_pHYs(png, info, ppm_x, ppm_y, PNG_RESOLUTION_METER);
  comment = image.GetComment();
  png_text text{};
  if (!comment.empty()) {
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = comment.data();
    png_set_text(png, info, &text, 1);
  }
  // Writes the header chunks set so far, so palette, transparency, resolution and comment must be
  // set before this call.
  png_write_info(png, info);
  BuildRows(image, alpha, pixels, rows);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  return true;
}

}  // namespace

bool PngWriter::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    image.SetLastError(cximage_error::kNoImage);
    return false;
  }
  // The preset text is what gets reported if no error message replaces it.
  WriteContext ctx{&out, "unknown error"};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnWriteError, OnWriteWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    // Reached with png null or with only the info struct missing; libpng accepts a null png here.
    png_destroy_write_struct(&png, nullptr);
    image.SetLastError("PNG: out of memory");
    return false;
  }
  png_set_write_fn(png, &ctx, WriteData, FlushData);
  std::vector<BYTE> pixels;
  std::vector<png_bytep> rows;
  std::vector<png_color> palette;
  std::vector<BYTE> trans;
  std::string comment;
  const bool ok = EncodePng(png, info, ctx, image, pixels, rows, palette, trans, comment);
  png_destroy_write_struct(&png, &info);
  return ok;
}
