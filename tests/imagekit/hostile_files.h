// Small files whose headers declare far more than they hold: pictures
// larger than the data could give, chunks and markers longer than the file,
// tile grids of tens of thousands of tiles. Every decoder must refuse them
// before it allocates for what the file does not hold. Shared by the kit's
// tests and the fuzzers' regression seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagekit/ximage.h"

namespace hostile_files {

struct HostileFile {
  std::string name;
  DWORD format;
  std::vector<BYTE> bytes;
};

namespace detail {

inline void Le16(std::vector<BYTE>& b, unsigned v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
inline void Le32(std::vector<BYTE>& b, std::uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}
inline void Be16(std::vector<BYTE>& b, unsigned v) {
  b.push_back(static_cast<BYTE>(v >> 8));
  b.push_back(static_cast<BYTE>(v));
}
inline void Be32(std::vector<BYTE>& b, std::uint32_t v) {
  Be16(b, v >> 16);
  Be16(b, v & 0xFFFF);
}
inline void Text(std::vector<BYTE>& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
}

inline std::uint32_t Crc32(const BYTE* p, size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

// A PNG chunk with its length and check value; declared_length, when not 0,
// replaces the true length (the check value then covers what is present).
inline void PngChunk(std::vector<BYTE>& b, const char* type, const std::vector<BYTE>& data,
                     std::uint32_t declared_length = 0) {
  Be32(b, declared_length != 0 ? declared_length : static_cast<std::uint32_t>(data.size()));
  const size_t start = b.size();
  Text(b, type);
  b.insert(b.end(), data.begin(), data.end());
  Be32(b, Crc32(b.data() + start, b.size() - start));
}

inline std::vector<BYTE> PngHeader(std::uint32_t width, std::uint32_t height, BYTE color_type) {
  std::vector<BYTE> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<BYTE> ihdr;
  Be32(ihdr, width);
  Be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, color_type, 0, 0, 0});
  PngChunk(b, "IHDR", ihdr);
  return b;
}

// A zlib stream of one stored block: n zero bytes.
inline std::vector<BYTE> StoredZeros(unsigned n) {
  std::vector<BYTE> z = {0x78, 0x01, 0x01};
  Le16(z, n);
  Le16(z, ~n & 0xFFFF);
  z.insert(z.end(), n, 0);
  Be32(z, (std::uint32_t{n % 65521} << 16) | 1);  // Adler-32 of zeros
  return z;
}

// A classic TIFF of one 8-bit grey page (one strip) whose strip is declared
// far longer than the file.
inline std::vector<BYTE> TiffGrey(std::uint32_t width, std::uint32_t height, bool tiled,
                                  std::uint32_t tile_side = 0, std::uint16_t compression = 1) {
  std::vector<BYTE> b = {'I', 'I', 42, 0};
  Le32(b, 8);
  const std::uint16_t entries = tiled ? 9 : 8;
  Le16(b, entries);
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    Le16(b, tag);
    Le16(b, type);
    Le32(b, 1);
    Le32(b, value);
  };
  const std::uint32_t data_at = 8 + 2 + entries * 12 + 4;
  entry(256, 4, width);
  entry(257, 4, height);
  entry(258, 3, 8);
  entry(259, 3, compression);
  entry(262, 3, 1);  // min-is-black
  if (tiled) {
    entry(322, 4, tile_side != 0 ? tile_side : width);  // one tile as large as the picture
    entry(323, 4, tile_side != 0 ? tile_side : height);
    entry(324, 4, data_at);
    entry(325, 4, width * height);
  } else {
    entry(273, 4, data_at);
    entry(278, 4, height);
    entry(279, 4, width * height);
  }
  Le32(b, 0);
  b.insert(b.end(), 64, 0x80);
  return b;
}

// A JPEG 2000 code stream: SOC and SIZ of one 8-bit component, and nothing
// else.
inline std::vector<BYTE> J2kSiz(std::uint32_t width, std::uint32_t height, std::uint32_t tile_w,
                                std::uint32_t tile_h) {
  std::vector<BYTE> b = {0xFF, 0x4F, 0xFF, 0x51};
  Be16(b, 41);
  Be16(b, 0);
  for (std::uint32_t v : {width, height, 0u, 0u, tile_w, tile_h, 0u, 0u}) {
    Be32(b, v);
  }
  Be16(b, 1);
  b.insert(b.end(), {7, 1, 1});
  b.insert(b.end(), 150, 0);
  return b;
}

inline std::vector<BYTE> BmpRle8(std::int32_t width, std::int32_t height) {
  std::vector<BYTE> b = {'B', 'M'};
  const std::uint32_t data_at = 14 + 40 + 1024;
  Le32(b, data_at + 64);
  Le32(b, 0);
  Le32(b, data_at);
  Le32(b, 40);
  Le32(b, static_cast<std::uint32_t>(width));
  Le32(b, static_cast<std::uint32_t>(height));
  Le16(b, 1);
  Le16(b, 8);
  Le32(b, 1);  // RLE8
  Le32(b, 64);
  Le32(b, 2835);
  Le32(b, 2835);
  Le32(b, 256);
  Le32(b, 0);
  b.insert(b.end(), 1024, 0x40);
  for (int i = 0; i < 31; ++i) {
    b.insert(b.end(), {255, 7});  // runs of 255 pixels
  }
  b.insert(b.end(), {0, 1});  // end of bitmap
  return b;
}

inline std::vector<BYTE> Gif(std::uint16_t width, std::uint16_t height) {
  std::vector<BYTE> b;
  Text(b, "GIF89a");
  Le16(b, width);
  Le16(b, height);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // two colours
  b.push_back(0x2C);
  Le16(b, 0);
  Le16(b, 0);
  Le16(b, width);
  Le16(b, height);
  b.push_back(0);
  b.insert(b.end(), {2, 4, 0x84, 0x8F, 0xA9, 0xCB, 0, 0x3B});
  return b;
}

}  // namespace detail

// One file per decoder and way of declaring too much.
inline std::vector<HostileFile> All() {
  using namespace detail;
  std::vector<HostileFile> files;
  {  // PNG: a 16000 x 16000 picture from a few hundred bytes of data
    std::vector<BYTE> b = PngHeader(16000, 16000, 2);
    PngChunk(b, "IDAT", StoredZeros(300));
    PngChunk(b, "IEND", {});
    files.push_back({"png_declared_size", CXIMAGE_FORMAT_PNG, b});
  }
  {  // PNG: a text chunk of almost 2 GB in a small file
    std::vector<BYTE> b = PngHeader(8, 8, 2);
    std::vector<BYTE> text;
    Text(text, "Comment");
    text.push_back(0);
    Text(text, "short");
    PngChunk(b, "tEXt", text, 0x7FFFFF00u);
    PngChunk(b, "IDAT", StoredZeros(8 * 25));
    PngChunk(b, "IEND", {});
    files.push_back({"png_huge_text_chunk", CXIMAGE_FORMAT_PNG, b});
  }
  // JPEG 2000: 2,097,189 x 23 in 56,681 tiles, and 8000 x 8000 in 250,000.
  files.push_back({"jpc_huge_siz", CXIMAGE_FORMAT_JPC, J2kSiz(2097189, 23, 37, 23)});
  files.push_back({"jpc_huge_tile_grid", CXIMAGE_FORMAT_JPC, J2kSiz(8000, 8000, 16, 16)});
  files.push_back({"bmp_rle_declared_size", CXIMAGE_FORMAT_BMP, BmpRle8(30000, 30000)});
  files.push_back({"tiff_strip_declared_size", CXIMAGE_FORMAT_TIF, TiffGrey(20000, 20000, false)});
  files.push_back({"tiff_tile_declared_size", CXIMAGE_FORMAT_TIF, TiffGrey(20000, 20000, true)});
  // A small picture in one tile of 20000 x 20000, with a compression method
  // that bounds nothing (found by the fuzzer).
  files.push_back({"tiff_huge_tile", CXIMAGE_FORMAT_TIF, TiffGrey(2000, 100, true, 20000, 161)});
  files.push_back({"gif_declared_size", CXIMAGE_FORMAT_GIF, Gif(30000, 30000)});
  {  // ICO: 65535 directory entries in a file of 22 bytes
    std::vector<BYTE> b = {0, 0, 1, 0, 0xFF, 0xFF, 16, 16, 0, 0, 1, 0, 32, 0};
    Le32(b, 100);
    Le32(b, 22);
    files.push_back({"ico_entry_count", CXIMAGE_FORMAT_ICO, b});
  }
  {  // JPEG: a baseline 16000 x 16000 header with a few bytes of data
    CxImage small(8, 8, 8);
    std::vector<BYTE> b;
    small.Encode(b, CXIMAGE_FORMAT_JPG);
    for (size_t i = 0; i + 9 < b.size(); ++i) {
      if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {  // SOF: height, width at +5
        b[i + 5] = 16000 >> 8, b[i + 6] = 16000 & 0xFF, b[i + 7] = 16000 >> 8,
              b[i + 8] = 16000 & 0xFF;
        break;
      }
    }
    files.push_back({"jpeg_declared_size", CXIMAGE_FORMAT_JPG, b});
  }
  {  // TGA run-length: 30000 x 30000 in a few packets
    std::vector<BYTE> b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x75, 0x30, 0x75, 24, 0};
    for (int i = 0; i < 20; ++i) {
      b.insert(b.end(), {0xFF, 1, 2, 3});
    }
    files.push_back({"tga_rle_declared_size", CXIMAGE_FORMAT_TGA, b});
  }
  {  // PCX run-length: 30000 x 30000, 8 bits
    std::vector<BYTE> b(128, 0);
    b[0] = 0x0A, b[1] = 5, b[2] = 1, b[3] = 8;
    b[8] = 0x2F, b[9] = 0x75, b[10] = 0x2F, b[11] = 0x75;  // 29999
    b[65] = 1, b[66] = 0x30, b[67] = 0x75;                 // one plane, 30000 bytes a line
    b.insert(b.end(), 200, 0xFF);
    files.push_back({"pcx_rle_declared_size", CXIMAGE_FORMAT_PCX, b});
  }
  {  // Sun raster, byte-encoded: 30000 x 30000, 8 bits
    std::vector<BYTE> b;
    for (std::uint32_t v : {0x59A66A95u, 30000u, 30000u, 8u, 0u, 2u, 0u, 0u}) {
      Be32(b, v);
    }
    for (int i = 0; i < 60; ++i) {
      b.insert(b.end(), {0x80, 0xFF, 0x11});
    }
    files.push_back({"ras_rle_declared_size", CXIMAGE_FORMAT_RAS, b});
  }
  {
    std::vector<BYTE> b;
    Text(b, "P6\n30000 30000\n255\n");
    b.insert(b.end(), 100, 0x20);
    files.push_back({"pnm_declared_size", CXIMAGE_FORMAT_PNM, b});
  }
  {
    std::vector<BYTE> b;
    Text(b, "PG ML + 16 30000 30000\n");
    b.insert(b.end(), 100, 0x20);
    files.push_back({"pgx_declared_size", CXIMAGE_FORMAT_PGX, b});
  }
  {  // WBMP: 30000 x 30000 in multi-byte integers
    std::vector<BYTE> b = {0, 0, 0x81, 0xEA, 0x30, 0x81, 0xEA, 0x30};
    b.insert(b.end(), 100, 0);
    files.push_back({"wbmp_declared_size", CXIMAGE_FORMAT_WBMP, b});
  }
  return files;
}

}  // namespace hostile_files
