// Every vector version of the pipeline's inner loops must give the bytes of
// the plain version, on rows of every length and at every offset.
#include "drivers/common/image_pipeline_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

namespace k = drivers::pipeline_kernels;
using Bytes = std::vector<std::uint8_t>;

// Each byte is the low eight bits of one generator output, and the fixed seed in each test repeats
// the same rows on every run.
Bytes Random(std::mt19937& rng, std::size_t n) {
  Bytes v(n);
  for (auto& b : v) {
    b = static_cast<std::uint8_t>(rng());
  }
  return v;
}

// Sizes on and beside 16, 32 and 64 give rows that fill blocks of those sizes exactly, stop one
// short or leave a tail; the smallest widths never fill a block of 16.
const int kWidths[] = {1,  2,  3,  4,  5,  15, 16, 17, 18, 19, 20, 31, 32,  33,  34,  35,
                       36, 47, 48, 49, 50, 51, 63, 64, 65, 66, 67, 97, 130, 257, 2592};

// The list must start with the plain version and end with the best one. With a single entry both
// checks meet on the same object and still hold.
TEST(ImagePipelineKernels, ThisMachineHasAVectorVersionOrOnlyThePlainOne) {
  const auto all = k::AvailableKernels();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), &k::PlainKernels());
  EXPECT_EQ(&k::BestKernels(), all.back());
}

TEST(ImagePipelineKernels, BayerRowsMatchThePlainVersion) {
  std::mt19937 rng(1);
  // The plain version is in this list too, so one round compares it with itself.
  for (const k::Kernels* kernels : k::AvailableKernels()) {
    for (int w : kWidths) {
      if (w < 3) {
        continue;  // inner rows have both side neighbours
      }
      const Bytes up = Random(rng, w), mid = Random(rng, w), down = Random(rng, w);
      // Bit 0 of variant selects the red row and bit 1 the swap, so variant 2 is a swapped row
      // that is not red.
      for (int variant = 0; variant < 4; ++variant) {
        const bool red_row = variant & 1, swap = variant & 2;
        // The equal 0xEE fill usually exposes a byte that one version writes and the other leaves
        // alone.
        Bytes want(w * 3, 0xEE), got(w * 3, 0xEE);
        k::PlainKernels().bayer_row(up.data(), mid.data(), down.data(), w, red_row, swap,
                                    want.data());
        kernels->bayer_row(up.data(), mid.data(), down.data(), w, red_row, swap, got.data());
        ASSERT_EQ(got, want) << kernels->name << " width " << w << " red row " << red_row
                             << " swap " << swap;
      }
    }
  }
}

TEST(ImagePipelineKernels, MonoSplitAndGreenRowsMatchThePlainVersion) {
  std::mt19937 rng(2);
  for (const k::Kernels* kernels : k::AvailableKernels()) {
    for (int w : kWidths) {
      const Bytes samples = Random(rng, w);
      Bytes want(w * 3, 0xEE), got(w * 3, 0xEE);
      k::PlainKernels().mono_row(samples.data(), w, want.data());
      kernels->mono_row(samples.data(), w, got.data());
      ASSERT_EQ(got, want) << kernels->name << " mono width " << w;

      const Bytes pixels = Random(rng, w * 3);
      for (bool reversed : {false, true}) {
        Bytes pw(w * 3, 0xEE), pg(w * 3, 0xEE);
        // The three planes lie end to end in one buffer, at 0, w and 2w, so one comparison covers
        // them all.
        k::PlainKernels().split_row(pixels.data(), w, reversed, pw.data(), pw.data() + w,
                                    pw.data() + 2 * w);
        kernels->split_row(pixels.data(), w, reversed, pg.data(), pg.data() + w, pg.data() + 2 * w);
        ASSERT_EQ(pg, pw) << kernels->name << " split width " << w << " reversed " << reversed;
      }

      const Bytes up = Random(rng, w), cur = Random(rng, w), down = Random(rng, w);
      for (int first : {1, 2}) {
        // When inner is false both neighbour rows are null, and the versions must agree on that
        // call as well, down to width 1.
        for (bool inner : {false, true}) {
          Bytes gw(w, 0xEE), gg(w, 0xEE);
          k::PlainKernels().green_row(inner ? up.data() : nullptr, cur.data(),
                                      inner ? down.data() : nullptr, w, first, gw.data());
          kernels->green_row(inner ? up.data() : nullptr, cur.data(), inner ? down.data() : nullptr,
                             w, first, gg.data());
          ASSERT_EQ(gg, gw) << kernels->name << " green width " << w << " first " << first;
        }
      }
    }
  }
}

TEST(ImagePipelineKernels, PlainGreenRowAveragesTheLatticeOnly) {
  const Bytes up = {9, 9, 9, 9, 9, 9, 9}, cur = {0, 10, 20, 30, 40, 50, 60},
              down = {1, 2, 3, 4, 5, 6, 7};
  Bytes out(7);
  // Column 2 gives 52 >> 2 = 13 and column 4 gives 94 >> 2 = 23; the other columns must keep their
  // value from cur.
  k::PlainKernels().green_row(up.data(), cur.data(), down.data(), 7, 2, out.data());
  // Columns 2 and 4 (up to width - 3): (9 + left + right + down) >> 2.
  EXPECT_EQ(out, (Bytes{0, 10, (9 + 10 + 30 + 3) >> 2, 30, (9 + 30 + 50 + 5) >> 2, 50, 60}));
}

TEST(ImagePipelineKernels, ToneRowsMatchThePlainVersion) {
  std::mt19937 rng(3);
  for (const k::Kernels* kernels : k::AvailableKernels()) {
    // The reference scales by saturation / 65536, so these values run from 0 through neutral to
    // double, with 65535 and 65537 just beside neutral.
    for (int saturation : {65536, 0, 1, 32768, 65535, 65537, 81920, 98304, 131071, 131072}) {
      // Random tables make a wrong index likely to change the byte, which a smooth curve could
      // hide.
      const Bytes tb = Random(rng, 256), tg = Random(rng, 256), tr = Random(rng, 256);
      for (int w : kWidths) {
        const Bytes b = Random(rng, w), g = Random(rng, w), r = Random(rng, w);
        Bytes want(w * 3, 0xEE), got(w * 3, 0xEE);
        k::PlainKernels().tone_row(b.data(), g.data(), r.data(), w, tb.data(), tg.data(), tr.data(),
                                   saturation, want.data());
        kernels->tone_row(b.data(), g.data(), r.data(), w, tb.data(), tg.data(), tr.data(),
                          saturation, got.data());
        ASSERT_EQ(got, want) << kernels->name << " width " << w << " saturation " << saturation;
      }
    }
  }
}

}  // namespace
