// Stopping a kit operation from another thread while it runs, as a document
// does when it closes during a long filter.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

#include "imagekit/ximage.h"

namespace {

CxImage Noise(DWORD w, DWORD h) {
  CxImage image(w, h, 24);
  std::mt19937 gen(17);
  for (DWORD y = 0; y < h; ++y) {
    BYTE* row = image.GetBits(y);
    for (DWORD i = 0; i < w * 3; ++i) {
      row[i] = static_cast<BYTE>(gen() & 0xFF);
    }
  }
  return image;
}

bool RowEqual(const CxImage& a, const CxImage& b, DWORD y) {
  return std::memcmp(a.GetBits(y), b.GetBits(y), a.GetWidth() * 3) == 0;
}

// Waits until the operation has done some rows, then sets the escape flag.
std::thread StopWhenUnderWay(CxImage& image) {
  return std::thread([&image] {
    while (image.GetProgress() < 2) {
      std::this_thread::yield();
    }
    image.SetEscape(1);
  });
}

TEST(KitEscapeWhileRunning, InPlaceFilterKeepsTheRowsItHasDone) {
  // A 13 x 13 median over a large picture (about a second or more) takes long enough to be stopped
  // midway on any machine.
  const CxImage source = Noise(1200, 800);
  CxImage image(source);
  std::thread stopper = StopWhenUnderWay(image);
  const bool finished = image.Median(13);
  stopper.join();
  ASSERT_FALSE(finished);
  ASSERT_TRUE(image.IsValid());
  ASSERT_EQ(image.GetWidth(), 1200u);
  // The first rows are filtered, the last still as they were.
  EXPECT_FALSE(RowEqual(image, source, 0));
  EXPECT_TRUE(RowEqual(image, source, 799));
}

TEST(KitEscapeWhileRunning, NewPictureOperationsLeaveTheImageAsItWas) {
  const CxImage source = Noise(1200, 800);
  CxImage image(source);
  std::thread stopper = StopWhenUnderWay(image);
  const bool finished = image.Rotate2(17.0f, nullptr, IM_LANCZOS, OM_MIRROR);
  stopper.join();
  ASSERT_FALSE(finished);
  ASSERT_EQ(image.GetWidth(), 1200u);
  ASSERT_EQ(image.GetHeight(), 800u);
  for (DWORD y = 0; y < 800; ++y) {
    ASSERT_TRUE(RowEqual(image, source, y)) << y;
  }
}

}  // namespace
