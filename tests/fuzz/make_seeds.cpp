// Writes the fuzzers' seed corpora: small files of every format made by the
// kit's encoders at each depth and option (the round-trip cases of the tests).
// usage: imagekit_fuzz_seeds OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagekit/ximage.h"
#include "imagekit/xmemfile.h"

namespace {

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

bool WriteSeed(const std::filesystem::path& dir, const std::string& name,
               const std::vector<BYTE>& bytes) {
  std::filesystem::create_directories(dir);
  std::FILE* f = std::fopen((dir / name).string().c_str(), "wb");
  if (f == nullptr) {
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

struct Format {
  const char* name;
  DWORD id;
  std::vector<DWORD> options;
};

}  // namespace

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
        if (bpp == 24 && option == 0) {
          image.AlphaCreate();
          image.AlphaSet(2, 2, 0);
        }
        image.SetTransIndex(bpp <= 8 ? 1 : -1);
        std::vector<BYTE> bytes;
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
    if (CxImage::Encode(&file, frames, format.id)) {
      written += WriteSeed(out / format.name, "frames", file.Detach());
    }
  }
  std::printf("%d seed files in %s\n", written, out.string().c_str());
  return written > 0 ? 0 : 1;
}
