// What runs on a document's worker thread: the noise effects drawing from
// the one process-wide generator, and the long operations stopped midway by
// the escape flag.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "algorithm_pictures.h"
#include "imagekit/ximage.h"
#include "imaging/algorithms/effect_random.h"
#include "platform/random15.h"

namespace {

// Runs first in this program: nothing has drawn yet.
TEST(EffectRandom, RepeatsFromRunToRun) {
  platform::Random15 fresh;
  std::vector<int> expected(6);
  for (int& v : expected) {
    v = fresh.Next();
  }
  std::vector<int> drawn(6);
  imaging::DrawEffectRandom(drawn);
  EXPECT_EQ(drawn, expected);
}

TEST(EffectRandom, TwoDocumentsAddNoiseAtOnce) {
  CxImage first(64, 64, 24);
  CxImage second(64, 64, 24);
  std::thread other([&second] { EXPECT_TRUE(second.Noise(50)); });
  EXPECT_TRUE(first.Noise(50));
  other.join();
  // Both drew from the one sequence without losing or repeating values: the
  // pictures differ.
  EXPECT_NE(0, std::memcmp(first.GetBits(0), second.GetBits(0), 64 * 3));
}

// Waits until the operation has done some rows, then sets the escape flag.
std::thread StopWhenUnderWay(CxImage& image, long percent) {
  return std::thread([&image, percent] {
    while (image.GetProgress() < percent) {
      std::this_thread::yield();
    }
    image.SetEscape(1);
  });
}

CxImage NoisePicture(DWORD w, DWORD h) {
  CxImage image(w, h, 24);
  std::mt19937 gen(23);
  for (DWORD y = 0; y < h; ++y) {
    BYTE* row = image.GetBits(y);
    for (DWORD i = 0; i < w * 3; ++i) {
      row[i] = static_cast<BYTE>(gen());
    }
  }
  return image;
}

TEST(EscapeWhileRunning, DecreaseBppLeavesThePictureAsItWas) {
  const CxImage source = NoisePicture(1600, 1200);
  CxImage image(source);
  std::thread stopper = StopWhenUnderWay(image, 3);
  const bool finished = image.DecreaseBpp(8, true, nullptr, 0);
  stopper.join();
  EXPECT_FALSE(finished);
  EXPECT_TRUE(algorithms_test::SamePicture(image, source));
}

}  // namespace
