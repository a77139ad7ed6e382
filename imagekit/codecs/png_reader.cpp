// Reads PNG files with libpng.
//
// Before libpng sees the file, its chunk list is walked: every chunk's length
// must fit in the bytes left, and the compressed image data present must be
// able to expand to the picture the header declares. Rows are then read
// straight into the picture (or through one row of libpng's layout), so a
// picture costs its own memory and no more; libpng's own allocations go
// through an allocator that refuses anything the file cannot account for.
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/png_codec.h"
#include "imagekit/codecs/read_ahead_file.h"

namespace {

constexpr BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Deflate turns one byte into at most about 1032.
constexpr std::uint64_t kMaxInflation = 1032;
// Text and colour profile chunks decompress to no more than this.
constexpr std::uint64_t kMaxChunkMemory = std::uint64_t{8} << 20;

struct ReadContext {
  CxFile* file;
  char message[256];
  std::uint64_t alloc_limit;  // libpng's largest single allocation
};

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* ctx = static_cast<ReadContext*>(png_get_io_ptr(png));
  if (!ctx->file->ReadExact(data, length)) {
    png_error(png, "file is truncated");
  }
}

void OnReadError(png_structp png, png_const_charp text) {
  auto* ctx = static_cast<ReadContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->message, sizeof(ctx->message), "%s", text);
  png_longjmp(png, 1);
}

void OnReadWarning(png_structp, png_const_charp) {}

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  const auto* ctx = static_cast<const ReadContext*>(png_get_mem_ptr(png));
  if (ctx != nullptr && size > ctx->alloc_limit) {
    return nullptr;  // libpng reports it as out of memory
  }
  return std::malloc(size);
}

void Release(png_structp, png_voidp p) {
  std::free(p);
}

// ----- the chunk list -----

// What the header says, and how much compressed image data follows.
struct ChunkScan {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  std::uint64_t idat_bytes = 0;
};

DWORD BigDword(const BYTE* p) {
  return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) |
         (static_cast<DWORD>(p[2]) << 8) | p[3];
}

int ChannelCount(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// Walks the chunks from the signature to IEND and leaves the stream where it
// was. A damaged list stops the walk; libpng then says what is wrong with it.
bool ScanChunks(CxFile& in, CxImage& image, ChunkScan& scan) {
  const std::int64_t start = in.Tell();
  const std::int64_t size = in.Size();
  BYTE head[8];
  bool ok = size >= start && in.ReadExact(head, sizeof(head));
  std::uint64_t left = ok ? static_cast<std::uint64_t>(size - start) - 8 : 0;
  while (ok && left >= 12 && in.ReadExact(head, 8)) {
    const std::uint64_t length = BigDword(head);
    if (length + 12 > left) {
      ok = false;  // the chunk and its check value run past the end
      break;
    }
    left -= length + 12;
    const bool ihdr = std::memcmp(head + 4, "IHDR", 4) == 0 && length == 13;
    BYTE fields[13];
    if (ihdr && in.ReadExact(fields, sizeof(fields))) {
      scan.width = BigDword(fields);
      scan.height = BigDword(fields + 4);
      scan.bit_depth = fields[8];
      scan.color_type = fields[9];
    } else if (std::memcmp(head + 4, "IDAT", 4) == 0) {
      scan.idat_bytes += length;
    } else if (std::memcmp(head + 4, "IEND", 4) == 0) {
      break;
    }
    if (!in.Seek(static_cast<std::int64_t>(length - (ihdr ? 13 : 0) + 4), SEEK_CUR)) {
      break;
    }
  }
  if (!in.Seek(start, SEEK_SET)) {
    return codec_io::Fail(image, cximage_error::kTruncated);
  }
  if (!ok) {
    return codec_io::Fail(image, "PNG: file is truncated");
  }
  return true;
}

// The picture must fit the memory limit, and the compressed data present
// must be able to hold its rows, before anything is allocated for it.
bool CheckDeclaredSize(const ChunkScan& scan, CxImage& image) {
  if (scan.width == 0 || scan.height == 0) {
    return true;  // libpng refuses the header itself
  }
  const std::uint64_t bits =
      std::uint64_t{scan.width} * scan.bit_depth * ChannelCount(scan.color_type);
  const std::uint64_t data = (bits + 7) / 8 * scan.height;
  const bool indexed = ChannelCount(scan.color_type) == 1 && scan.bit_depth <= 8;
  if (!codec_io::SizeAllowed(image, scan.width, scan.height, indexed ? scan.bit_depth : 24)) {
    return codec_io::Fail(image, cximage_error::kTooLarge);
  }
  if (scan.idat_bytes * kMaxInflation < data) {
    return codec_io::Fail(image, cximage_error::kTruncated);
  }
  return true;
}

// ----- the picture's layout -----

// How libpng's rows become the picture's.
enum class RowKind {
  kDirect,  // the same bytes: indexes of 1, 4 or 8 bits, or blue, green, red
  kTwoBit,  // 2-bit indexes, widened to the picture's 4 bits
  kAlpha,   // blue, green, red, alpha: colour into the picture, alpha into its plane
};

struct PngLayout {
  bool palette;
  bool grey;
  bool indexed;
  bool has_trns;
  int bit_depth;
  DWORD bpp;
  RowKind kind;
  int passes;
};

// Sets libpng's transforms for the picture the kit keeps: 1, 4 or 8 bits for
// palette and grey, else 24 with an alpha plane when the file has alpha.
PngLayout Configure(png_structp png, png_infop info) {
  png_uint_32 width = 0, height = 0;
  int color_type = 0, interlace = 0;
  PngLayout l{};
  png_get_IHDR(png, info, &width, &height, &l.bit_depth, &color_type, &interlace, nullptr, nullptr);
  l.palette = color_type == PNG_COLOR_TYPE_PALETTE;
  l.grey = color_type == PNG_COLOR_TYPE_GRAY;
  l.indexed = (l.palette || l.grey) && l.bit_depth <= 8;
  l.has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0 || (!l.indexed && l.has_trns);
  l.bpp = l.indexed ? (l.bit_depth == 1 ? 1 : l.bit_depth <= 4 ? 4 : 8) : 24;
  if (l.bit_depth == 16) {
    png_set_scale_16(png);  // rounds, as every reader of the kit narrows
  }
  if (l.indexed) {
    l.kind = l.bit_depth == 2 ? RowKind::kTwoBit : RowKind::kDirect;
  } else {
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      png_set_gray_to_rgb(png);
    }
    if (l.has_trns) {
      png_set_tRNS_to_alpha(png);
    }
    png_set_bgr(png);
    l.kind = alpha ? RowKind::kAlpha : RowKind::kDirect;
  }
  l.passes = png_set_interlace_handling(png);
  return l;
}

size_t ExpectedRowBytes(const PngLayout& l, png_uint_32 width) {
  if (l.indexed) {
    return (size_t{width} * l.bit_depth + 7) / 8;
  }
  return size_t{width} * (l.kind == RowKind::kAlpha ? 4 : 3);
}

// ----- rows -----

// A row of the picture in libpng's layout, for the passes of an interlaced
// file after the first.
void LoadRow(const PngLayout& l, CxImage& image, long y, std::vector<BYTE>& row) {
  const DWORD width = image.GetWidth();
  const BYTE* src = image.GetBits(static_cast<DWORD>(y));
  if (l.kind == RowKind::kTwoBit) {
    std::fill(row.begin(), row.end(), BYTE{0});
    for (DWORD x = 0; x < width; ++x) {
      const BYTE index = (src[x / 2] >> ((x & 1) ? 0 : 4)) & 0x03;
      row[x / 4] |= static_cast<BYTE>(index << (6 - 2 * (x % 4)));
    }
    return;
  }
  const BYTE* alpha = image.AlphaGetPointer(0, y);
  for (DWORD x = 0; x < width; ++x) {
    std::memcpy(&row[x * 4], &src[x * 3], 3);
    row[x * 4 + 3] = alpha[x];
  }
}

void StoreRow(const PngLayout& l, const std::vector<BYTE>& row, CxImage& image, long y) {
  const DWORD width = image.GetWidth();
  BYTE* dst = image.GetBits(static_cast<DWORD>(y));
  if (l.kind == RowKind::kTwoBit) {
    for (DWORD x = 0; x < width; x += 2) {
      const BYTE first = (row[x / 4] >> (6 - 2 * (x % 4))) & 0x03;
      const BYTE second = x + 1 < width ? (row[(x + 1) / 4] >> (4 - 2 * (x % 4))) & 0x03 : 0;
      dst[x / 2] = static_cast<BYTE>((first << 4) | second);
    }
    return;
  }
  BYTE* alpha = image.AlphaGetPointer(0, y);
  for (DWORD x = 0; x < width; ++x) {
    std::memcpy(&dst[x * 3], &row[x * 4], 3);
    alpha[x] = row[x * 4 + 3];
  }
}

// Every pass over every row, as libpng's interlace handling wants them.
void ReadRows(png_structp png, const PngLayout& l, CxImage& image, std::vector<BYTE>& row) {
  const DWORD height = image.GetHeight();
  for (int pass = 0; pass < l.passes; ++pass) {
    for (DWORD r = 0; r < height; ++r) {
      const long y = static_cast<long>(height - 1 - r);
      if (l.kind == RowKind::kDirect) {
        png_read_row(png, image.GetBits(static_cast<DWORD>(y)), nullptr);
      } else if (l.passes > 1 && !PNG_ROW_IN_INTERLACE_PASS(r, pass)) {
        png_read_row(png, nullptr, nullptr);
      } else {
        if (pass > 0) {
          LoadRow(l, image, y, row);
        }
        png_read_row(png, row.data(), nullptr);
        StoreRow(l, row, image, y);
      }
    }
  }
}

// The bits after the last pixel of 1 and 4-bit rows are whatever the file
// held: clear them.
void ClearPadding(const PngLayout& l, CxImage& image) {
  const DWORD width = image.GetWidth();
  const DWORD bits = width * image.GetBpp() % 8;
  if (l.kind != RowKind::kDirect || !l.indexed || bits == 0) {
    return;
  }
  const DWORD last = width * image.GetBpp() / 8;
  for (DWORD y = 0; y < image.GetHeight(); ++y) {
    image.GetBits(y)[last] &= static_cast<BYTE>(0xFF << (8 - bits));
  }
}

// ----- palette and the other chunks -----

void SetPalette(png_structp png, png_infop info, const PngLayout& l, CxImage& image) {
  png_colorp colors = nullptr;
  int ncolors = 0;
  png_get_PLTE(png, info, &colors, &ncolors);
  png_bytep trans = nullptr;
  int ntrans = 0;
  if (l.has_trns) {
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
    image.SetPaletteColor(static_cast<BYTE>(i), colors[i].red, colors[i].green, colors[i].blue, a);
  }
  if (simple && transparent >= 0) {
    image.SetTransIndex(transparent);
  }
}

void SetGreyPalette(png_structp png, png_infop info, const PngLayout& l, CxImage& image) {
  const int levels = 1 << l.bit_depth;
  for (int i = 0; i < levels; ++i) {
    const BYTE v = static_cast<BYTE>(i * 255 / (levels - 1));  // exact for 1, 2, 4, 8 bits
    image.SetPaletteColor(static_cast<BYTE>(i), v, v, v);
  }
  png_color_16p trans_color = nullptr;
  if (l.has_trns && png_get_tRNS(png, info, nullptr, nullptr, &trans_color) && trans_color &&
      trans_color->gray < levels) {
    image.SetTransIndex(trans_color->gray);
  }
}

// Background, resolution and comment.
void SetMetadata(png_structp png, png_infop info, const PngLayout& l, CxImage& image) {
  png_color_16p background = nullptr;
  if (png_get_bKGD(png, info, &background) && background != nullptr) {
    if (l.palette || l.grey) {
      image.SetBkgndIndex(l.palette ? background->index : background->gray);
    } else if (l.bit_depth <= 8) {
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
}

// libpng reports errors by a long jump back into this function, so the
// buffers live in the caller.
bool DecodePng(png_structp png, png_infop info, ReadContext& ctx, CxImage& image,
               std::vector<BYTE>& row) {
  if (setjmp(png_jmpbuf(png))) {
    image.SetLastError(std::string("PNG: ") + ctx.message);
    return false;
  }
  png_set_user_limits(png, CXIMAGE_MAX_DIMENSION, CXIMAGE_MAX_DIMENSION);
  png_set_chunk_malloc_max(
      png, static_cast<png_alloc_size_t>(std::min(ctx.alloc_limit, kMaxChunkMemory)));
  png_set_chunk_cache_max(png, 1000);
  // Every IDAT chunk's CRC already covers the compressed bytes; zlib's own
  // sum over the inflated bytes would check them a second time, at the cost
  // of a pass over the whole picture.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(png, info);
  const PngLayout l = Configure(png, info);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  if (row_bytes != ExpectedRowBytes(l, width)) {
    image.SetLastError(cximage_error::kTooLarge);
    return false;
  }
  if (!codec_io::CreatePicture(image, width, height, l.bpp)) {
    return false;
  }
  image.SetType(CXIMAGE_FORMAT_PNG);
  if (l.kind == RowKind::kAlpha && !image.AlphaCreate()) {
    return codec_io::Fail(image, cximage_error::kTooLarge);
  }
  row.resize(l.kind == RowKind::kDirect ? 0 : row_bytes);
  ReadRows(png, l, image, row);
  ClearPadding(l, image);
  png_read_end(png, info);
  if (l.palette) {
    SetPalette(png, info, l, image);
  } else if (l.grey && l.indexed) {
    SetGreyPalette(png, info, l, image);
  }
  SetMetadata(png, info, l, image);
  return true;
}

}  // namespace

bool IsPng(std::span<const BYTE> head) {
  return head.size() >= 8 && std::memcmp(head.data(), kSignature, 8) == 0;
}

bool PngReader::Read(CxFile& file, CxImage& image) {
  // libpng asks for a chunk's head, its data in pieces of 8 KiB and its check
  // value, and the walk over the chunks skips from one head to the next.
  ReadAheadFile in(file);
  ChunkScan scan;
  if (!ScanChunks(in, image, scan) || !CheckDeclaredSize(scan, image)) {
    return false;
  }
  // No single allocation of libpng's beyond the file's own size and a few of
  // its rows, and never beyond the kit's limit.
  const std::uint64_t file_bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(in.Size(), 0));
  const std::uint64_t rows = std::uint64_t{scan.width} * 16 + kMaxChunkMemory;
  ReadContext ctx{&in, "unknown error", std::min(image.GetMaxMemory(), file_bytes + rows)};
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &ctx, OnReadError,
                                             OnReadWarning, &ctx, Allocate, Release);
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
  std::vector<BYTE> row;
  const bool ok = DecodePng(png, info, ctx, image, row);
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok) {
    image.SetNumFrames(1);
  }
  return ok;
}
