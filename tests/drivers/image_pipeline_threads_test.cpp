// The pipeline's setters run on the caller's thread while frames go through
// it on another; run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "drivers/common/image_pipeline.h"

namespace {

using drivers::CImagePipeline;
using Bytes = std::vector<std::uint8_t>;

struct Sized : CImagePipeline {
  // The setters run during construction, before a test shares the object with a second thread.
  Sized(int w, int h, int pattern, GreenStep green = GreenStep::kNone) : CImagePipeline(green) {
    SetPattern(pattern);
    SetSize(w, h);
    SetOutputSize(w, h);
  }
};

Bytes Flat(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  Bytes f;
  for (int i = 0; i < w * h; ++i) {
    f.insert(f.end(), {b, g, r});
  }
  return f;
}

// Setters on another thread while frames are processed: every frame must come
// out entirely with one of the two table sets, never a mixture.
TEST(ImagePipelineThreads, SettersNeverMixTablesWithinAFrame) {
  const int w = 64, h = 48;
  Bytes samples(w * h);
  std::mt19937 rng(11);
  for (auto& v : samples) {
    v = static_cast<std::uint8_t>(rng());
  }
  // Builds each expected frame on a pipeline of its own with no other thread running, so it shows
  // one table set throughout.
  auto expected_for = [&](float gamma) {
    Sized p(w, h, 4, CImagePipeline::GreenStep::kReinterpolate);
    p.SetGamma(gamma);
    Bytes f(w * h * 3);
    p.Demosaic(samples, f, w, w * 3);
    p.OutputStage(f, w * 3, 3, false, false);
    return f;
  };
  const Bytes low = expected_for(0.5f), high = expected_for(1.5f);
  // If both gammas gave the same picture, a mixture could not be recognised and the loop below
  // would prove nothing.
  ASSERT_NE(low, high);

  Sized p(w, h, 4, CImagePipeline::GreenStep::kReinterpolate);
  // Starting on one of the two expected gammas covers frames that finish before the setter thread
  // makes its first call.
  p.SetGamma(0.5f);
  std::atomic<bool> stop{false};
  std::thread setter([&] {
    for (int i = 0; !stop.load(); ++i) {
      p.SetGamma(i % 2 ? 1.5f : 0.5f);
      p.SetContrast(1.0f);
    }
  });
  constexpr int kFrames = 200;
  int frames_low = 0, frames_high = 0;
  for (int i = 0; i < kFrames; ++i) {
    Bytes f(w * h * 3);
    ASSERT_EQ(p.Demosaic(samples, f, w, w * 3), 1);
    ASSERT_EQ(p.OutputStage(f, w * 3, 3, false, false), 1);
    if (f == low) {
      ++frames_low;
    } else if (f == high) {
      ++frames_high;
    } else {
      // The loop is left with break so that control still reaches the join; destroying a joinable
      // std::thread ends the program.
      ADD_FAILURE() << "frame " << i << " mixes two table sets";
      break;
    }
  }
  stop.store(true);
  setter.join();
  EXPECT_EQ(frames_low + frames_high, kFrames);
}

TEST(ImagePipelineThreads, WhiteBalanceRequestIsSeenAcrossThreads) {
  const int w = 20, h = 10;
  Sized p(w, h, 4);
  std::atomic<bool> stop{false};
  std::thread frames([&] {
    // Green to blue is 100 / 50 = 2, and green to red is 100 / 25 = 4, which the limit cuts to
    // 3.5.
    Bytes scene = Flat(w, h, 50, 100, 25);
    while (!stop.load()) {
      Bytes f = scene;
      p.OutputStage(f, w * 3, 3, false, false);
    }
  });
  p.SetWhiteBalanceRequest(true);
  // The cleared request is the only signal that a frame has used it. The gains must be stored
  // before it is cleared, or the checks below could read the old ones.
  while (p.GetWhiteBalanceRequest()) {
    std::this_thread::yield();
  }
  EXPECT_FLOAT_EQ(p.GetGain0(), 2.0f);
  EXPECT_FLOAT_EQ(p.GetGain2(), 3.5f);
  stop.store(true);
  frames.join();
}

}  // namespace
