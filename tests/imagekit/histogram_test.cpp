// CxImage::Histogram against a plain pixel-by-pixel count, on every depth, with
// and without a selection, on pictures small enough for one thread and large
// enough for the row pool; and the pool itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "imagekit/row_pool.h"
#include "imagekit/ximage.h"

namespace {

struct Counts {
  std::array<long, 256> red{}, green{}, blue{}, grey{};
  long largest = 0;
  bool operator==(const Counts&) const = default;
};

// What the histogram means, one pixel at a time.
Counts Reference(const CxImage& image) {
  Counts c;
  for (long y = 0; y < static_cast<long>(image.GetHeight()); ++y) {
    for (long x = 0; x < static_cast<long>(image.GetWidth()); ++x) {
      if (!image.SelectionIsInside(x, y))
        continue;
      const RGBQUAD q = image.GetPixelColor(x, y, false);
      ++c.red[q.rgbRed];
      ++c.green[q.rgbGreen];
      ++c.blue[q.rgbBlue];
      ++c.grey[(q.rgbRed * 299 + q.rgbGreen * 587 + q.rgbBlue * 114) / 1000];
    }
  }
  for (const auto* a : {&c.red, &c.green, &c.blue, &c.grey})
    c.largest = std::max(c.largest, *std::max_element(a->begin(), a->end()));
  return c;
}

Counts Measured(const CxImage& image) {
  Counts c;
  c.largest = image.Histogram(c.red.data(), c.green.data(), c.blue.data(), c.grey.data());
  return c;
}

// Random pixels; palette pictures get a random palette with repeated colours,
// so several indexes land on one level.
CxImage Noise(DWORD w, DWORD h, DWORD bpp, unsigned seed) {
  CxImage image(w, h, bpp);
  std::mt19937 gen(seed);
  for (DWORD y = 0; y < h; ++y) {
    BYTE* row = image.GetBits(y);
    for (DWORD i = 0; i < image.GetEffWidth(); ++i)
      row[i] = static_cast<BYTE>(gen());
  }
  for (DWORD i = 0; i < image.GetNumColors(); ++i) {
    const BYTE v = static_cast<BYTE>(gen() % 40);
    image.SetPaletteColor(static_cast<BYTE>(i), v, static_cast<BYTE>(gen()), v);
  }
  return image;
}

TEST(Histogram, EqualsThePixelByPixelCountOnEveryDepthWithAndWithoutSelection) {
  struct Case {
    DWORD w, h;
  };
  // Odd widths put pixels in the last, partly used byte of 1- and 4-bit rows;
  // 613 x 509 is past the size that splits the rows over the pool.
  for (const Case size : {Case{1, 1}, Case{13, 7}, Case{101, 37}, Case{613, 509}}) {
    for (DWORD bpp : {1u, 4u, 8u, 24u}) {
      CxImage image = Noise(size.w, size.h, bpp, size.w * 31 + bpp);
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << "x" << bpp);
      EXPECT_EQ(Measured(image), Reference(image));

      // A polygon: rows of the selection box with gaps and several spans.
      const LONG w = static_cast<LONG>(size.w), h = static_cast<LONG>(size.h);
      const POINT zigzag[] = {{0, 0}, {w - 1, h / 2}, {w / 3, h - 1}, {w / 2, h / 3}, {0, h - 1}};
      image.SelectionAddPolygon(zigzag, 5);
      EXPECT_EQ(Measured(image), Reference(image));
      image.SelectionDelete();
      image.SelectionCreate();  // a selection with nothing in it counts nothing
      EXPECT_EQ(Measured(image), Counts{});
    }
  }
}

TEST(Histogram, NullArraysAreLeftOutOfTheLargestCount) {
  CxImage image(4, 1, 24);
  image.SetPixelColor(0, 0, RGB(255, 255, 255));
  image.SetPixelColor(1, 0, RGB(0, 0, 10));
  std::array<long, 256> red{};
  std::array<long, 256> blue{};
  EXPECT_EQ(image.Histogram(red.data()), 3);
  EXPECT_EQ(image.Histogram(nullptr, nullptr, blue.data()), 2);
  EXPECT_EQ(CxImage().Histogram(red.data()), 0);
}

TEST(RowPool, BandsCoverTheRowsOnceEachWhateverTheCount) {
  for (long rows : {1L, 2L, 5L, 1000L}) {
    for (int bands : {0, 1, 3, 4, 9}) {
      std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
      std::atomic<int> calls{0};
      cximage_ops::RowPool::Run(rows, bands, [&](int, long first, long end) {
        ++calls;
        for (long r = first; r < end; ++r)
          ++seen[static_cast<size_t>(r)];
      });
      for (const auto& s : seen)
        EXPECT_EQ(s.load(), 1) << rows << " rows, " << bands << " bands";
      EXPECT_EQ(calls.load(), std::min<long>(std::max(bands, 1), rows));
    }
  }
}

// Two callers at once (two documents), and a band that itself splits rows:
// neither waits for the other's helpers.
TEST(RowPool, CallersAtOnceAndCallsFromInsideABandFinish) {
  const CxImage picture = Noise(700, 600, 24, 5);
  const Counts expected = Reference(picture);
  std::vector<std::thread> callers;
  std::mutex mutex;
  std::vector<Counts> results;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] {
      const Counts c = Measured(picture);
      std::lock_guard lock(mutex);
      results.push_back(c);
    });
  }
  for (std::thread& t : callers)
    t.join();
  for (const Counts& c : results)
    EXPECT_EQ(c, expected);

  std::atomic<long> inner_rows{0};
  cximage_ops::RowPool::Run(8, 4, [&](int, long first, long end) {
    cximage_ops::RowPool::Run(end - first, 4, [&](int, long a, long b) { inner_rows += b - a; });
  });
  EXPECT_EQ(inner_rows.load(), 8);
}

}  // namespace
