// The program's own 15-bit generator: in range, reproducible, seedable.
#include <gtest/gtest.h>

#include <set>

#include "platform/random15.h"

namespace {

TEST(Random15, SeededSequencesRepeatAndStayInRange) {
  platform::Random15 a(42), b(42), c(43);
  std::set<int> seen;
  bool differs = false;
  for (int i = 0; i < 10000; ++i) {
    const int v = a.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, platform::Random15::kMax);
    ASSERT_EQ(v, b.Next());
    differs = differs || v != c.Next();
    seen.insert(v);
  }
  EXPECT_TRUE(differs);
  EXPECT_GT(seen.size(), 7000u);  // spread over the range, not stuck
  // Reseeding starts the sequence again; the default seed is 1.
  platform::Random15 d;
  const int first = d.Next();
  d.Seed(1);
  EXPECT_EQ(d.Next(), first);
  EXPECT_EQ(first, 41);  // the same numbers on every machine
}

}  // namespace
