// Small synthetic pictures, file helpers and the ImageMagick fixture maker
// shared by the codec tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imagekit/ximage.h"
#include "imagekit/xmemfile.h"

namespace imagekit_test {

// A picture whose every pixel differs from its neighbours: palette pictures get
// a palette of distinct colours and a diagonal index pattern.
inline CxImage Pattern(DWORD width, DWORD height, DWORD bpp) {
  CxImage image(width, height, bpp);
  if (bpp <= 8) {
    const DWORD n = image.GetNumColors();
    for (DWORD i = 0; i < n; ++i) {
      image.SetPaletteColor(static_cast<BYTE>(i), static_cast<BYTE>(i * 37 + 11),
                            static_cast<BYTE>(255 - i * 13), static_cast<BYTE>(i * 91 + 3));
    }
    for (long y = 0; y < static_cast<long>(height); ++y) {
      for (long x = 0; x < static_cast<long>(width); ++x) {
        image.SetPixelIndex(x, y, static_cast<BYTE>((x + 3 * y) % n));
      }
    }
  } else {
    for (long y = 0; y < static_cast<long>(height); ++y) {
      for (long x = 0; x < static_cast<long>(width); ++x) {
        image.SetPixelColor(x, y,
                            RGBQUAD{static_cast<BYTE>(x * 16 + y), static_cast<BYTE>(y * 20),
                                    static_cast<BYTE>(255 - x * 7 - y * 3), 0});
      }
    }
  }
  return image;
}

// A smooth picture, for lossy codecs.
inline CxImage Smooth(DWORD width, DWORD height) {
  CxImage image(width, height, 24);
  for (long y = 0; y < static_cast<long>(height); ++y) {
    for (long x = 0; x < static_cast<long>(width); ++x) {
      image.SetPixelColor(
          x, y,
          RGBQUAD{128, static_cast<BYTE>(y * 255 / height), static_cast<BYTE>(x * 255 / width), 0});
    }
  }
  return image;
}

// Noise: barely compresses, and no pixel tells its neighbour.
inline CxImage Noise(DWORD width, DWORD height) {
  CxImage image(width, height, 24);
  std::uint32_t state = 12345;
  for (long y = 0; y < static_cast<long>(height); ++y) {
    for (long x = 0; x < static_cast<long>(width); ++x) {
      state = state * 1664525u + 1013904223u;
      image.SetPixelColor(x, y,
                          RGBQUAD{static_cast<BYTE>(state >> 8), static_cast<BYTE>(state >> 16),
                                  static_cast<BYTE>(state >> 24), 0});
    }
  }
  return image;
}

// Everything the picture stores (header, palette, rows), for comparing two
// pictures bit for bit.
inline std::vector<BYTE> Bytes(const CxImage& image) {
  return {image.GetDIB(), image.GetDIB() + image.GetSize()};
}

// Largest per-channel difference of the visible colours (and alpha when both
// have it); -1 when the sizes differ.
inline int MaxDifference(const CxImage& a, const CxImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
    return -1;
  }
  int worst = 0;
  for (long y = 0; y < static_cast<long>(a.GetHeight()); ++y) {
    for (long x = 0; x < static_cast<long>(a.GetWidth()); ++x) {
      const RGBQUAD p = a.GetPixelColor(x, y, false);
      const RGBQUAD q = b.GetPixelColor(x, y, false);
      worst = std::max({worst, std::abs(p.rgbRed - q.rgbRed), std::abs(p.rgbGreen - q.rgbGreen),
                        std::abs(p.rgbBlue - q.rgbBlue)});
      if (a.AlphaIsValid() && b.AlphaIsValid()) {
        worst = std::max(worst, std::abs(a.AlphaGet(x, y) - b.AlphaGet(x, y)));
      }
    }
  }
  return worst;
}

inline std::vector<BYTE> EncodeToBytes(CxImage& image, DWORD type) {
  std::vector<BYTE> bytes;
  EXPECT_TRUE(image.Encode(bytes, type)) << image.GetLastError();
  return bytes;
}

inline CxImage DecodeBytes(const std::vector<BYTE>& bytes, DWORD type, long frame = 0) {
  CxImage image;
  image.SetFrame(frame);
  EXPECT_TRUE(image.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), type))
      << image.GetLastError();
  return image;
}

// A fresh folder for one test.
inline std::filesystem::path TempDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("imagekit_" + std::to_string(::getpid())) /
                              (std::string(info->test_suite_name()) + "_" + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs ImageMagick's convert (Debian's, not whatever comes first on PATH).
inline bool HaveConvert() {
  return std::filesystem::exists("/usr/bin/convert");
}
inline bool Convert(const std::string& args) {
  const std::string command = "/usr/bin/convert " + args + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}
inline bool RunShell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace imagekit_test
