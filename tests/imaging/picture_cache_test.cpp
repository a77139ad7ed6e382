// The image view's paint of a picture: its own scaling of the visible part
// must put the same pixels on the screen as Qt's drawImage of the whole
// picture over the same target, for every zoom, scroll offset and clip.
#include <gtest/gtest.h>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/widgets/picture_cache.h"
#include "imaging/widgets/picture_scaler.h"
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

// A level that runs evenly from 0 to 255 over count steps, rounded.
BYTE Ramp(long at, long count) {
  return static_cast<BYTE>((at * 255 + count / 2) / count);
}

// Pictures whose channels rise evenly along x and y, each at its own slope
// (below two levels a pixel). Any mean of a neighbourhood taken about the
// right centre gives such a picture's own value there, whatever its weights,
// so a reduction through halvings and Qt's filter of the whole picture agree
// but for rounding, while a pixel taken a few places off moves by several
// levels.
CxImage RampPicture(DWORD width, DWORD height, DWORD bpp) {
  const long w = static_cast<long>(width);
  const long h = static_cast<long>(height);
  CxImage image(width, height, bpp);
  if (bpp == 8) {
    for (int i = 0; i < 256; ++i) {
      image.SetPaletteColor(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                            static_cast<BYTE>(i * 3 / 4));
    }
  }
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      if (bpp == 8) {
        image.SetPixelIndex(x, y, Ramp(2 * x + y, 2 * (w - 1) + (h - 1)));
      } else {
        image.SetPixelColor(x, y,
                            RGBQUAD{Ramp(x + y, w + h - 2), Ramp(y, h - 1), Ramp(x, w - 1), 0});
      }
    }
  }
  return image;
}

CxImage GreyRamp(DWORD width, DWORD height) {
  CxImage image = RampPicture(width, height, 8);
  image.SetGrayPalette();
  return image;
}

CxImage SeeThroughRamp(DWORD width, DWORD height) {
  CxImage image = RampPicture(width, height, 24);
  image.AlphaCreate();
  for (long y = 0; y < static_cast<long>(height); ++y) {
    for (long x = 0; x < static_cast<long>(width); ++x)
      image.AlphaSet(x, y, static_cast<BYTE>(40 + Ramp(x + y, width + height - 2) * 215 / 255));
  }
  return image;
}

// A smooth reduction drawn from the picture's halvings, made row by row as
// paints need them, shows what Qt's smooth scaling of the whole picture
// shows. Allowance: on these ramps Qt's own reduction at 0.25 comes out up to
// three levels from the exact mean of the pixels under a device pixel (its
// boxes sit a little off), the halvings up to one (each rounds to the nearest
// level; where the view's rounding of the target to whole pixels makes a
// halving show 1:1, its pixels drift by under a device pixel across the
// whole picture). A halving's row or column taken one off moves the 24-bit
// and alpha ramps by five levels or more at zoom 0.25.
TEST(PictureCache, ASmoothReductionFromTheHalvingsLooksLikeQtsOfTheWholePicture) {
  const struct {
    const char* name;
    CxImage image;
  } pictures[] = {
      {"24-bit 203x151", RampPicture(203, 151, 24)},
      {"grey 250x97", GreyRamp(250, 97)},
      {"palette 181x133", RampPicture(181, 133, 8)},
      {"alpha 157x119", SeeThroughRamp(157, 119)},
  };
  const struct {
    float zoom;
    int halving;  // the level the paint draws from
  } zooms[] = {{0.25f, 2}, {0.3f, 1}, {0.5f, 1}, {0.7f, 0}};
  const QPointF offsets[] = {{0, 0}, {7, 3}, {-5, -9}, {-21, -2}};
  const QSize device(90, 70);
  // The small clip first, so that the halvings are made in pieces.
  const QRect clips[] = {{3, 5, 17, 11}, QRect(QPoint(0, 0), device)};
  constexpr int kAllowance = 4;
  for (const auto& picture : pictures) {
    PictureCache cache;
    cache.Attach(picture.image, 1);
    cache.Prepare(picture.image, 0, cache.Height() - 1);
    const QImage whole = WholePicture(cache);
    for (const auto& [zoom, halving] : zooms) {
      for (const QPointF& at : offsets) {
        const QRectF target(
            at, QSizeF(std::round(cache.Width() * zoom), std::round(cache.Height() * zoom)));
        for (const QRect& clip : clips) {
          const std::string where = std::string(picture.name) + " zoom " + std::to_string(zoom) +
                                    " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
                                    " clip " + std::to_string(clip.width());
          cache.Prepare(picture.image, target, clip, true);
          EXPECT_EQ(cache.HalvingFor(target), halving) << where;
          EXPECT_GE(cache.HalvingsMade(), halving) << where;
          QImage qts = GroundOf(device);
          {
            QPainter painter(&qts);
            painter.setClipRect(clip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, whole);
          }
          QImage ours = GroundOf(device);
          {
            QPainter painter(&ours);
            cache.Draw(painter, target, clip, true);
          }
          int farthest = 0;
          QPoint worst;
          for (int y = 0; y < device.height(); ++y) {
            for (int x = 0; x < device.width(); ++x) {
              const int d = Distance(ours.pixel(x, y), qts.pixel(x, y));
              if (d > farthest) {
                farthest = d;
                worst = QPoint(x, y);
              }
            }
          }
          EXPECT_LE(farthest, kAllowance)
              << where << ": pixel " << worst.x() << "," << worst.y() << " is " << std::hex
              << ours.pixel(worst) << " not " << qts.pixel(worst);
        }
      }
    }
  }
}

// The scaler alone, over rows that each end where the picture does, at zooms
// the view leaves to Qt too: reduced, eight device pixels take more than nine
// picture pixels and leave the vector path mid-row; odd widths end each row
// in a short run; a target off the left or right edge clamps the taps there.
TEST(PictureScaler, ScalesAsQtScalesAtAnyZoomOverRowsOfTheirExactWidth) {
  const QSize sizes[] = {{41, 13}, {64, 9}, {203, 7}};
  const double zooms[] = {0.6, 0.85, 1.1, 1.9, 3.7, 9.25};
  const double lefts[] = {0.0, -13.0, 37.0};
  const QSize device(150, 40);
  for (const QSize& size : sizes) {
    QImage picture(size, QImage::Format_RGB32);
    std::vector<std::vector<QRgb>> rows;
    for (int y = 0; y < size.height(); ++y) {
      std::vector<QRgb>& row = rows.emplace_back(static_cast<std::size_t>(size.width()));
      for (int x = 0; x < size.width(); ++x) {
        row[static_cast<std::size_t>(x)] =
            qRgb((x * 37 + y * 11) % 256, (x * x + y * 53) % 256, (x * 91 + y * y * 7) % 256);
        picture.setPixel(x, y, row[static_cast<std::size_t>(x)]);
      }
    }
    std::vector<const QRgb*> starts;
    for (const auto& row : rows)
      starts.push_back(row.data());
    for (bool smooth : {false, true}) {
      for (double zoom : zooms) {
        for (double left : lefts) {
          const QRectF target(left, 2, std::round(size.width() * zoom),
                              std::round(size.height() * zoom));
          const QRect area = DevicePixelsOf(target, QRect(QPoint(0, 0), device));
          QImage qts = GroundOf(device);
          {
            QPainter painter(&qts);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            painter.drawImage(target, picture);
          }
          QImage ours = GroundOf(device);
          PictureScaler scaler(starts, size.width(), target, area, smooth);
          for (int y = 0; y < area.height(); ++y) {
            scaler.Row(y, reinterpret_cast<QRgb*>(ours.scanLine(area.top() + y)) + area.left());
          }
          const std::string where = std::to_string(size.width()) + (smooth ? " smooth" : "") +
                                    " zoom " + std::to_string(zoom) + " at " + std::to_string(left);
          int wrong = 0;
          for (int y = 0; y < device.height() && wrong < 3; ++y) {
            for (int x = 0; x < device.width() && wrong < 3; ++x) {
              if (Distance(ours.pixel(x, y), qts.pixel(x, y)) > (smooth ? 2 : 0)) {
                ++wrong;
                ADD_FAILURE() << where << ": pixel " << x << "," << y << " is " << std::hex
                              << ours.pixel(x, y) << " not " << qts.pixel(x, y);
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
