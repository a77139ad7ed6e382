// Writes the fuzzers' seed corpora: small files of every format made by the
// kit's encoders at each depth and option (the round-trip cases of the tests),
// and the hostile files of the kit's tests as regressions.
// usage: imagekit_fuzz_seeds OUTPUT_DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imagekit/ximage.h"
#include "imagekit/xmemfile.h"
#include "imaging/algorithms/palette_file.h"
#include "tests/imagekit/exif_files.h"
#include "tests/imagekit/hostile_files.h"

namespace {

using namespace std::string_view_literals;

// Fills a picture with a fixed pattern, so repeated runs give the same pixels. Palette depths get
// the index (x + 2y) modulo the number of colours, which keeps it inside the palette: with 16
// colours, x = 3 and y = 8 give 19 % 16 = 3. Deeper pictures get a colour computed from the
// position.
CxImage Picture(DWORD width, DWORD height, DWORD bpp) {
  CxImage image(width, height, bpp);
  for (long y = 0; y < static_cast<long>(height); ++y) {
    for (long x = 0; x < static_cast<long>(width); ++x) {
      if (bpp <= 8) {
        image.SetPixelIndex(x, y, static_cast<BYTE>((x + 2 * y) % image.GetNumColors()));
      } else {
        image.SetPixelColor(
            x, y,
            RGB(static_cast<BYTE>(x * 9), static_cast<BYTE>(y * 13), static_cast<BYTE>(x * y)));
      }
    }
  }
  return image;
}

// Writes one file and reports success as a bool, which the callers add to their count: a file that
// cannot be written lowers the total instead of stopping the run. The folder is made on demand;
// create_directories throws if it cannot make it.
bool WriteSeed(const std::filesystem::path& dir, const std::string& name,
               const std::vector<BYTE>& bytes) {
  std::filesystem::create_directories(dir);
  std::FILE* f = std::fopen((dir / name).string().c_str(), "wb");
  if (f == nullptr) {
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first in the condition so that the file is closed even after a short write. Its
  // result counts too, because buffered bytes may reach the disk only at this point.
  return std::fclose(f) == 0 && ok;
}

// One row of the table in main: the subfolder for the seeds, the id given to the encoder and the
// option values to try at each depth.
struct Format {
  const char* name;
  DWORD id;
  std::vector<DWORD> options;
};

std::vector<BYTE> TextBytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// EXIF headers (a camera's, and one with numbers no camera writes) and
// palette files of both kinds.
int WriteDialogSeeds(const std::filesystem::path& out) {
  using namespace exif_files;
  int written = WriteSeed(out / "exif", "camera", CameraJpegHeader());
  // The sv suffix keeps the zero bytes inside the comment text: 11 bytes go in, where a plain C
  // string would end after "ASCII". 3e38 lies just below the largest float and 0xFFFFFFFF is the
  // largest 32-bit value.
  written +=
      WriteSeed(out / "exif", "hostile",
                JpegHeader({Float(0x0112, 3e38f), Text(0x010F, std::string(40, 'M'))},
                           {Long(0x8827, 0xFFFFFFFFu), Rational(0x829A, 1, 0xFFFFFFFFu),
                            Float(0x9206, -1.0f), Text(0x9286, std::string("ASCII\0\0\0a\nb"sv))},
                           1, 1, 0xC9));
  std::vector<RGBQUAD> palette(256);
  // The members follow different ramps, entry 100 being {100, 50, 155, 100}, so colour channels
  // that get mixed up show in the result.
  for (int i = 0; i < 256; ++i)
    palette[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i / 2),
                                              static_cast<BYTE>(255 - i), static_cast<BYTE>(i)};
  written += WriteSeed(out / "palette", "riff256", imaging::WriteRiffPalette(palette));
  written +=
      WriteSeed(out / "palette", "riff16", imaging::WriteRiffPalette(std::span(palette).first(16)));
  written += WriteSeed(out / "palette", "jasc_lf",
                       TextBytes("JASC-PAL\n0100\n4\n0 0 0\n255 255 255\n12 34 56\n7 8 9\n"));
  written += WriteSeed(out / "palette", "jasc_crlf",
                       TextBytes("JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n"));
  return written;
}

}  // namespace

// Returns 2 for a wrong call, 1 when no seed could be written and 0 otherwise. Single failures
// show only in the printed count.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const Format formats[] = {
      {"bmp", CXIMAGE_FORMAT_BMP, {0}},
      {"gif", CXIMAGE_FORMAT_GIF, {0, 1, 2}},
      {"jpeg", CXIMAGE_FORMAT_JPG, {0, 8, 16}},
      {"png", CXIMAGE_FORMAT_PNG, {0, 1}},
      {"tiff", CXIMAGE_FORMAT_TIF, {0, 1, 4, 5, 7, 8, 32773}},
      {"ico", CXIMAGE_FORMAT_ICO, {0, 1}},
      {"tga", CXIMAGE_FORMAT_TGA, {0, 1}},
      {"pcx", CXIMAGE_FORMAT_PCX, {0}},
      {"wbmp", CXIMAGE_FORMAT_WBMP, {0}},
      {"jp2", CXIMAGE_FORMAT_JP2, {0}},
      {"jpc", CXIMAGE_FORMAT_JPC, {0}},
      {"pgx", CXIMAGE_FORMAT_PGX, {0}},
      {"pnm", CXIMAGE_FORMAT_PNM, {0}},
      {"ras", CXIMAGE_FORMAT_RAS, {0}},
  };
  int written = 0;
  for (const Format& format : formats) {
    for (DWORD bpp : {1u, 4u, 8u, 24u}) {
      for (DWORD option : format.options) {
        CxImage image = Picture(13, 9, bpp);
        image.SetCodecOption(option, format.id);
        // One fully transparent pixel makes the alpha channel matter to the encoder. The other
        // option values of the same depth stay without alpha, so both kinds of 24-bit picture are
        // tried where a format has several options.
        if (bpp == 24 && option == 0) {
          image.AlphaCreate();
          image.AlphaSet(2, 2, 0);
        }
        // Index 1 exists even in the two-colour palette of a 1-bit picture, so it suits the three
        // palette depths.
        image.SetTransIndex(bpp <= 8 ? 1 : -1);
        std::vector<BYTE> bytes;
        // A format that refuses this depth or option simply gets no seed for it; that is no error
        // here.
        if (image.Encode(bytes, format.id)) {
          written += WriteSeed(out / format.name,
                               std::to_string(bpp) + "_" + std::to_string(option), bytes);
        }
      }
    }
    // Several frames, pages or sizes where the format holds them.
    CxImage a = Picture(8, 8, 8), b = Picture(16, 5, 4), c = Picture(5, 16, 24);
    CxImage* frames[] = {&a, &b, &c};
    CxMemFile file;
    file.Open();
    // The three pictures differ in size and depth. A format that cannot hold them together fails
    // here and gets no "frames" file.
    if (CxImage::Encode(&file, frames, format.id)) {
      written += WriteSeed(out / format.name, "frames", file.Detach());
    }
  }
  // Regressions: headers that declare far more than their files hold.
  for (const hostile_files::HostileFile& file : hostile_files::All()) {
    // A hostile file goes to the folder of the format with its id; one whose id is not in the
    // table is passed over. The prefix keeps its name apart from the depth_option names.
    for (const Format& format : formats) {
      if (format.id == file.format) {
        written += WriteSeed(out / format.name, "regression_" + file.name, file.bytes);
      }
    }
  }
  // Metafiles are read only: two small hand-made ones, a placeable WMF and an
  // EMF, each with a pen, a brush, a rectangle and text.
  const std::vector<BYTE> wmf = {0xD7, 0xCD, 0xC6, 0x9A, 0,    0, 0,    0, 0,    0,    0xE8, 3,
                                 0xE8, 3,    0xE8, 3,    0,    0, 0,    0, 0x51, 0x4F, 1,    0,
                                 9,    0,    0,    3,    49,   0, 0,    0, 2,    0,    8,    0,
                                 0,    0,    0,    0,    8,    0, 0,    0, 0xFA, 2,    0,    0,
                                 4,    0,    0,    0,    0,    0, 255,  0,  // pen
                                 7,    0,    0,    0,    0xFC, 2, 0,    0, 255,  0,    0,    0,
                                 0,    0,  // brush
                                 4,    0,    0,    0,    0x2D, 1, 0,    0, 4,    0,    0,    0,
                                 0x2D, 1,    1,    0,  // select both
                                 7,    0,    0,    0,    0x1B, 4, 0x20, 3, 0x20, 3,    100,  0,
                                 100,  0,  // rectangle
                                 7,    0,    0,    0,    0x21, 5, 2,    0, 'H',  'i',  0x50, 0,
                                 0x50, 0,  // text
                                 3,    0,    0,    0,    0,    0};
  written += WriteSeed(out / "wmf", "rect.wmf", wmf);
  std::vector<BYTE> emf(108, 0);
  // Stores x in little-endian order at offset "at", growing the vector when it is too short.
  // 0x464D4520 becomes the bytes 20 45 4D 46, the text " EMF" that marks such a file.
  auto put32 = [](std::vector<BYTE>& v, size_t at, std::uint32_t x) {
    if (v.size() < at + 4) {
      v.resize(at + 4);
    }
    for (int i = 0; i < 4; ++i) {
      v[at + i] = static_cast<BYTE>(x >> (8 * i));
    }
  };
  const std::uint32_t header[] = {1,    108,        0,       0,   31, 31, 0, 0,      846,
                                  846,  0x464D4520, 0x10000, 0,   5,  3,  0, 0,      0,
                                  1024, 768,        271,     203, 0,  0,  0, 270933, 203200};
  // The 27 header values of four bytes fill exactly the 108 bytes reserved above, so the records
  // can follow directly.
  for (size_t i = 0; i < std::size(header); ++i) {
    put32(emf, i * 4, header[i]);
  }
  // A record begins with its type and its length in bytes, which must match the values listed: the
  // pen's 28 bytes are seven values. The two select records name the handles 1 and 2 that the pen
  // and the brush were created under.
  const std::uint32_t records[] = {38, 28, 1,  0,  2,        0,  0x0000FF,  // pen
                                   39, 24, 2,  0,  0xFF0000, 0,             // brush
                                   37, 12, 1,  37, 12,       2,             // select both
                                   43, 24, 4,  4,  20,       20,            // rectangle
                                   42, 24, 10, 10, 28,       28,            // ellipse
                                   14, 20, 0,  16, 20};                     // end
  for (const std::uint32_t value : records) {
    // Writing at the current end makes put32 append.
    put32(emf, emf.size(), value);
  }
  // The header's file size at offset 48 was left at 0, as it is known only once the records are
  // in: 108 + 144 = 252 bytes.
  put32(emf, 48, static_cast<std::uint32_t>(emf.size()));
  written += WriteSeed(out / "wmf", "shapes.emf", emf);
  written += WriteDialogSeeds(out);
  std::printf("%d seed files in %s\n", written, out.string().c_str());
  return written > 0 ? 0 : 1;
}
