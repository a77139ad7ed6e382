/*
 * Loads pictures from the built-in resources and turns them into other pictures or files. The two
 * writers load their sources through LoadSampleImage, adjust them in memory and save only once the
 * sources have decoded. ToTrueColor comes before Lighten and ReduceTo8Bits, which work on 24-bit
 * pictures alone. The conversions build a separate result and transfer it into the caller's image
 * at the end, so an early failure leaves that image as it was.
 */
#include "app/sample_images.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <vector>

#include "imagekit/ximage.h"

namespace app {
namespace {

constexpr int kCubeLevels = 6;
constexpr int kGreyLevels = 40;

// The fixed palette of ReduceTo8Bits.
const std::array<RGBQUAD, 256>& StandardPalette() {
  // Built on the first call and shared afterwards. The cube fills entries 0 to 215, with colour
  // (r, g, b) at r * 36 + g * 6 + b, and the greys fill 216 to 255; changing either level count
  // must keep the total at 256.
  static const std::array<RGBQUAD, 256> palette = [] {
    std::array<RGBQUAD, 256> p{};
    int i = 0;
    for (int r = 0; r < kCubeLevels; ++r) {
      for (int g = 0; g < kCubeLevels; ++g) {
        for (int b = 0; b < kCubeLevels; ++b) {
          p[i++] = RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51),
                           static_cast<BYTE>(r * 51), 0};
        }
      }
    }
    for (int k = 0; k < kGreyLevels; ++k) {
      // Adding half the divisor rounds to the nearest grey: k = 1 gives (255 + 19) / 39 = 7, and k
      // = 39 gives exactly 255.
      const auto v = static_cast<BYTE>((k * 255 + (kGreyLevels - 1) / 2) / (kGreyLevels - 1));
      p[i++] = RGBQUAD{v, v, v, 0};
    }
    return p;
  }();
  return palette;
}

BYTE Clamp(int v) {
  return static_cast<BYTE>(std::clamp(v, 0, 255));
}

// The palette entry nearest to a colour (squared distance; first of equals).
BYTE Nearest(int r, int g, int b) {
  const auto& palette = StandardPalette();
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = r - palette[i].rgbRed;
    const long dg = g - palette[i].rgbGreen;
    const long db = b - palette[i].rgbBlue;
    const long distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lower index on a tie, so black becomes entry 0 of the cube
    // and not the equal grey at 216.
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return static_cast<BYTE>(best);
}

}  // namespace

QByteArray SampleResource(const QString& name) {
  // Resources are named by their id; the files keep their format's extension.
  const QDir samples(QStringLiteral(":/samples"));
  for (const QFileInfo& entry : samples.entryInfoList(QDir::Files)) {
    if (entry.completeBaseName() != name)
      continue;
    QFile file(entry.filePath());
    if (file.open(QIODevice::ReadOnly))
      return file.readAll();
  }
  return {};
}

bool LoadSampleImage(CxImage& image, const QString& name, DWORD format) {
  const QByteArray bytes = SampleResource(name);
  // An absent name, a file that cannot be opened and an empty file all arrive here as empty bytes
  // and give the same error.
  if (bytes.isEmpty()) {
    image.SetLastError("Can't find the resource " + name.toStdString());
    return false;
  }
  return image.Decode(reinterpret_cast<const BYTE*>(bytes.constData()),
                      static_cast<DWORD>(bytes.size()), format);
}

bool ToTrueColor(CxImage& image) {
  if (!image.IsValid())
    return false;
  if (image.GetBpp() == 24)
    return true;
  CxImage result(image.GetWidth(), image.GetHeight(), 24, image.GetType());
  if (!result.IsValid())
    return false;
  result.CopyInfo(image);
  for (long y = 0; y < static_cast<long>(image.GetHeight()); ++y) {
    for (long x = 0; x < static_cast<long>(image.GetWidth()); ++x)
      result.BlindSetPixelColor(x, y, image.BlindGetPixelColor(x, y, false));
  }
  // CopyInfo may have brought over a transparent palette index, which means nothing without a
  // palette.
  result.SetTransIndex(-1);
  return image.Transfer(result);
}

void Lighten(CxImage& image, int amount) {
  if (!image.IsValid() || image.GetBpp() != 24)
    return;
  for (DWORD y = 0; y < image.GetHeight(); ++y) {
    BYTE* row = image.GetBits(y);
    // Counts the colour bytes only, leaving out padding at the row's end. The sum is an int, so
    // 250 + 22 is clamped to 255 instead of wrapping to 16.
    for (DWORD i = 0; i < image.GetWidth() * 3; ++i)
      row[i] = Clamp(row[i] + amount);
  }
}

bool ReduceTo8Bits(CxImage& image, bool error_diffusion) {
  if (!image.IsValid() || image.GetBpp() != 24)
    return false;
  const long width = static_cast<long>(image.GetWidth());
  const long height = static_cast<long>(image.GetHeight());
  CxImage result(image.GetWidth(), image.GetHeight(), 8, image.GetType());
  if (!result.IsValid())
    return false;
  result.CopyInfo(image);
  result.SetPalette(StandardPalette().data(), 256);
  const auto& palette = StandardPalette();
  // Errors carried to the next row and the rest of this one (r, g, b per
  // pixel, one spare pixel on each side). Rows run from the top of the picture.
  std::vector<int> next((width + 2) * 3, 0);
  std::vector<int> current((width + 2) * 3, 0);
  for (long row = 0; row < height; ++row) {
    const long y = height - 1 - row;
    // The errors collected for the row below become this row's, and the older buffer is cleared
    // for reuse. Clearing before the swap would lose them.
    std::swap(current, next);
    std::fill(next.begin(), next.end(), 0);
    for (long x = 0; x < width; ++x) {
      const RGBQUAD c = image.BlindGetPixelColor(x, y, false);
      int* e = &current[(x + 1) * 3];
      // The buffers hold sums in sixteenths and are divided only here, so small shares from
      // several neighbours add up before truncation. Slot x + 1 belongs to pixel x, because slot 0
      // is the spare.
      const int r = error_diffusion ? Clamp(c.rgbRed + e[0] / 16) : c.rgbRed;
      const int g = error_diffusion ? Clamp(c.rgbGreen + e[1] / 16) : c.rgbGreen;
      const int b = error_diffusion ? Clamp(c.rgbBlue + e[2] / 16) : c.rgbBlue;
      const BYTE index = Nearest(r, g, b);
      result.BlindSetPixelIndex(x, y, index);
      if (!error_diffusion)
        continue;
      // Measured from the clamped colour, so an excess that the 0..255 range cut off is not
      // carried further.
      const int err[3] = {r - palette[index].rgbRed, g - palette[index].rgbGreen,
                          b - palette[index].rgbBlue};
      // The weights 7, 3, 5 and 1 add up to 16, passing the whole error on: 7 to the right, then
      // 3, 5 and 1 to the lower left, below and lower right. An error of 10 adds 70, 30, 50 and
      // 10. At the row's ends the shares outside the picture land in the spare slots, which no
      // pixel reads.
      for (int k = 0; k < 3; ++k) {
        current[(x + 2) * 3 + k] += err[k] * 7;
        next[x * 3 + k] += err[k] * 3;
        next[(x + 1) * 3 + k] += err[k] * 5;
        next[(x + 2) * 3 + k] += err[k] * 1;
      }
    }
  }
  return image.Transfer(result);
}

std::unique_ptr<CxImage> MakeTestPattern() {
  constexpr int kSize = 256;
  constexpr int kStride = kSize * 4;
  std::vector<BYTE> pixels(static_cast<size_t>(kStride) * kSize);
  auto wrap = [](int v) { return static_cast<BYTE>(((v % 256) + 256) % 256); };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int half_y_up = (y + 1) / 2;
      const int half_x_up = (x + 1) / 2;
      // At the corner x = y = 0 this is 256 and wraps to 0; elsewhere it is already in 0..255.
      // There c is 128, so the four bytes are 255, 127, 0, 128.
      const BYTE b = wrap(256 - half_y_up - half_x_up);
      const BYTE c = wrap(128 + y / 2 - half_x_up);
      BYTE* p = &pixels[static_cast<size_t>(y) * kStride + static_cast<size_t>(x) * 4];
      p[0] = static_cast<BYTE>(255 - b);
      p[1] = static_cast<BYTE>(255 - c);
      p[2] = b;
      p[3] = c;
    }
  }
  auto image = std::make_unique<CxImage>();
  image->CreateFromArray(pixels.data(), kSize, kSize, 32, kStride, false);
  return image;
}

bool WriteMultipageTiff(const QString& path, std::string& error) {
  CxImage tif;
  CxImage gif;
  CxImage jpg;
  if (!LoadSampleImage(tif, QStringLiteral("141"), CXIMAGE_FORMAT_TIF)) {
    error = tif.GetLastError();
    return false;
  }
  if (!LoadSampleImage(gif, QStringLiteral("136"), CXIMAGE_FORMAT_GIF)) {
    error = gif.GetLastError();
    return false;
  }
  if (!LoadSampleImage(jpg, QStringLiteral("IDR_JPG2"), CXIMAGE_FORMAT_JPG)) {
    error = jpg.GetLastError();
    return false;
  }
  // Works in place, so the page list below refers to the reduced picture.
  ReduceTo8Bits(jpg, true);
  CxImage* pages[] = {&tif, &gif, &jpg};
  return CxImage::Save(QFile::encodeName(path).constData(), pages, CXIMAGE_FORMAT_TIF, &error);
}

bool WriteAnimatedGif(const QString& path, std::string& error) {
  CxImage original;
  if (!LoadSampleImage(original, QStringLiteral("136"), CXIMAGE_FORMAT_GIF)) {
    error = original.GetLastError();
    return false;
  }
  // A GIF decodes to a palette picture, which Lighten would leave unchanged and ReduceTo8Bits
  // would refuse.
  ToTrueColor(original);
  constexpr int kSteps[] = {0, 22, 44, 66};
  constexpr DWORD kDelays[] = {22, 22, 22, 44};
  std::array<CxImage, 4> frames;
  for (size_t i = 0; i < frames.size(); ++i) {
    // Starting from the original each time keeps the steps absolute: the last frame is 66
    // brighter, not 22 + 44 + 66.
    frames[i].Copy(original);
    Lighten(frames[i], kSteps[i]);
    ReduceTo8Bits(frames[i], false);
    // Taken after the reduction, since lightening can move the corner's colour to another palette
    // entry. With error diffusion off, equal colours get equal indexes, so areas of the corner's
    // colour become transparent as a whole.
    frames[i].SetTransIndex(frames[i].GetPixelIndex(0, 0));
    frames[i].SetFrameDelay(kDelays[i]);
    // Method 2 restores the background after a frame; otherwise the previous frame would show
    // through the transparent pixels.
    frames[i].SetDisposalMethod(2);
  }
  frames[0].SetComment("Orvex");
  frames[0].SetLoops(3);
  // Brightness runs 0, 22, 44, 66, 44, 22, 0 by listing frames twice. When the animation repeats,
  // the last and first entries are the same picture, so it stays for 22 + 22 = 44 hundredths of a
  // second, as long as the brightest one.
  CxImage* sequence[] = {&frames[0], &frames[1], &frames[2], &frames[3],
                         &frames[2], &frames[1], &frames[0]};
  return CxImage::Save(QFile::encodeName(path).constData(), sequence, CXIMAGE_FORMAT_GIF, &error);
}

}  // namespace app
