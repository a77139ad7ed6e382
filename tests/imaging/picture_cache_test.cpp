// The image view's paint of a picture: its own scaling of the visible part
// must put the same pixels on the screen as Qt's drawImage of the whole
// picture over the same target, for every zoom, scroll offset and clip.
#include <gtest/gtest.h>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "imaging/widgets/picture_cache.h"
#include "tests/imagekit/test_images.h"

namespace imaging::test {
namespace {

constexpr QRgb kPaperGround = qRgb(191, 191, 191);

// A grey picture of eight bits, every pixel differing from its neighbours.
CxImage GreyPattern(DWORD width, DWORD height) {
  CxImage image = imagekit_test::Pattern(width, height, 8);
  image.SetGrayPalette();
  return image;
}

// A picture with an alpha plane of many levels, some pixels clear.
CxImage SeeThrough(DWORD width, DWORD height) {
  CxImage image = imagekit_test::Pattern(width, height, 24);
  image.AlphaCreate();
  for (long y = 0; y < static_cast<long>(height); ++y) {
    for (long x = 0; x < static_cast<long>(width); ++x)
      image.AlphaSet(x, y, static_cast<BYTE>((x * 29 + y * 13) % 256));
  }
  return image;
}

// The whole picture as the cache holds it, for Qt to draw.
QImage WholePicture(const PictureCache& cache) {
  QImage whole(cache.Width(), cache.Height(),
               cache.Opaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < cache.Height(); ++y) {
    for (int x = 0; x < cache.Width(); ++x)
      whole.setPixel(x, y, cache.Pixel(x, y));
  }
  return whole;
}

QImage GroundOf(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(kPaperGround);
  return image;
}

// How far apart two pixels are, in levels of their farthest channel.
int Distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Unsmoothed, the same pixels exactly. Smoothed, Qt's filter takes the same
// pixels and weights but rounds in another order, which moves a channel by
// up to two levels; a pixel taken from the wrong place moves it by many.
TEST(PictureCache, PaintsWhatQtsOwnScalingOfTheWholePicturePaints) {
  const struct {
    const char* name;
    CxImage image;
  } pictures[] = {
      {"24-bit 37x23", imagekit_test::Pattern(37, 23, 24)},
      {"palette 50x31", imagekit_test::Pattern(50, 31, 8)},
      {"4-bit 19x40", imagekit_test::Pattern(19, 40, 4)},
      {"grey 64x61", GreyPattern(64, 61)},
      {"alpha 33x27", SeeThrough(33, 27)},
  };
  const float zooms[] = {0.25f, 0.3f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.7f, 16.0f};
  const QPointF offsets[] = {{0, 0}, {7, 3}, {-5, -9}, {-41, -2}};
  const QSize device(160, 120);
  const QRect clips[] = {QRect(QPoint(0, 0), device), {3, 5, 17, 11}};
  for (const auto& picture : pictures) {
    PictureCache cache;
    cache.Attach(picture.image, 1);
    cache.Prepare(picture.image, 0, cache.Height() - 1);
    const QImage whole = WholePicture(cache);
    for (bool smooth : {false, true}) {
      for (float zoom : zooms) {
        for (const QPointF& at : offsets) {
          // The view's target: whole device pixels, the picture's size zoomed.
          const QRectF target(
              at, QSizeF(std::round(cache.Width() * zoom), std::round(cache.Height() * zoom)));
          for (const QRect& clip : clips) {
            QImage qts = GroundOf(device);
            {
              QPainter painter(&qts);
              painter.setClipRect(clip);
              painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
              painter.drawImage(target, whole);
            }
            QImage ours = GroundOf(device);
            {
              QPainter painter(&ours);
              cache.Draw(painter, target, clip, smooth);
            }
            const std::string where = std::string(picture.name) + (smooth ? " smooth" : "") +
                                      " zoom " + std::to_string(zoom) + " at " +
                                      std::to_string(at.x()) + "," + std::to_string(at.y()) +
                                      " clip " + std::to_string(clip.width());
            int wrong = 0;
            for (int y = 0; y < device.height() && wrong < 3; ++y) {
              for (int x = 0; x < device.width() && wrong < 3; ++x) {
                const QRgb expected = qts.pixel(x, y);
                if (Distance(ours.pixel(x, y), expected) > (smooth ? 2 : 0)) {
                  ++wrong;
                  ADD_FAILURE() << where << ": pixel " << x << "," << y << " is " << std::hex
                                << ours.pixel(x, y) << " not " << expected;
                }
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace imaging::test
