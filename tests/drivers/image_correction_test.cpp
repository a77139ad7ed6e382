// Image correction: flat field (calculation and application, 8 and 16 bits),
// the 48-to-24 reduction, the levels step and hot pixels in Bayer data.
#include "drivers/common/image_correction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using drivers::CImageCorrection;
using drivers::DeadPixelList;
using drivers::LevelsState;

const CImageCorrection correction;

TEST(ImageCorrectionTest, FlatFieldApplication) {
  struct Case {
    std::uint8_t value;
    std::uint16_t gain;
    std::uint8_t result;
  };
  for (const Case& c : {Case{200, 2048, 255}, Case{200, 512, 100}, Case{200, 1024, 200},
                        Case{0, 65535, 0}, Case{1, 65535, 63}}) {
    std::vector<std::uint8_t> frame(3, c.value);
    const std::vector<std::uint16_t> table(3, c.gain);
    EXPECT_EQ(correction.ApplyFlatField8(table, frame, 1, 1), 1);
    EXPECT_EQ(frame[0], c.result) << int{c.value} << " x " << c.gain;
  }
  struct Case16 {
    std::uint16_t value, gain, result;
  };
  for (const Case16& c : {Case16{40000, 2048, 0xFFFF}, Case16{40000, 1024, 40000},
                          Case16{30000, 2048, 60000}, Case16{32768, 2048, 0xFFFF}}) {
    std::vector<std::uint16_t> frame(3, c.value);
    const std::vector<std::uint16_t> table(3, c.gain);
    EXPECT_EQ(correction.ApplyFlatField16(table, frame, 1, 1), 1);
    EXPECT_EQ(frame[0], c.result) << c.value << " x " << c.gain;
  }
  // No table, or one made for another size: the frame stays as it is.
  std::vector<std::uint8_t> frame(12, 7);
  EXPECT_EQ(correction.ApplyFlatField8({}, frame, 2, 2), 0);
  const std::vector<std::uint16_t> other(3 * 6, 2048);
  EXPECT_EQ(correction.ApplyFlatField8(other, frame, 2, 2), 0);
  EXPECT_EQ(frame, std::vector<std::uint8_t>(12, 7));
}

TEST(ImageCorrectionTest, FlatFieldCalculationEvensOutTheFrame) {
  // Blue 100 and 50, green 80 everywhere, red 0 and 200 (a black red sample).
  const std::vector<std::uint8_t> frame{100, 80, 0, 50, 80, 200};
  std::vector<std::uint16_t> table(6);
  ASSERT_NE(correction.CalcFlatField(table, frame, 2, 1), 0);
  // Blue mean 75: 1024 x 75 / 100 = 768, / 50 = 1536; green 1024; red mean
  // 100: black gets the cap, 200 gets 512.
  EXPECT_EQ(table, (std::vector<std::uint16_t>{768, 1024, 0xFFFF, 1536, 1024, 512}));
  std::vector<std::uint8_t> applied = frame;
  ASSERT_EQ(correction.ApplyFlatField8(table, applied, 2, 1), 1);
  EXPECT_EQ(applied, (std::vector<std::uint8_t>{75, 80, 0, 75, 80, 100}));

  // A channel without light gives no table.
  const std::vector<std::uint8_t> dark{100, 80, 0, 50, 80, 0};
  EXPECT_EQ(correction.CalcFlatField(table, dark, 2, 1), 0);
  EXPECT_EQ(correction.CalcFlatField(std::span(table).first(3), frame, 2, 1), 0);
}

TEST(ImageCorrectionTest, Reduce48To24KeepsHighBytesAtTheStart) {
  std::vector<std::uint8_t> frame{0x11, 0xA1, 0x22, 0xB2, 0x33, 0xC3,
                                  0x44, 0xD4, 0x55, 0xE5, 0x66, 0xF6};
  correction.Reduce48To24(frame, 2, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 6),
            (std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}));
}

TEST(ImageCorrectionTest, LevelsStretchAndCount) {
  // Four grey pixels 10, 60, 110, 160.
  const std::vector<std::uint8_t> grey{10, 10, 10, 60, 60, 60, 110, 110, 110, 160, 160, 160};
  struct Case {
    const char* name;
    int low, high;
    bool automatic;
    std::vector<std::uint8_t> first_of_each;
  };
  const Case cases[] = {
      {"neutral", 0, 255, false, {10, 60, 110, 160}},
      {"stretched", 60, 110, false, {0, 0, 255, 255}},
      {"low only", 10, 255, false, {0, 52, 104, 156}},
      {"threshold", 100, 100, false, {0, 0, 255, 255}},
      {"automatic", 0, 255, true, {0, 85, 170, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> frame = grey;
    LevelsState state;
    state.low = c.low;
    state.high = c.high;
    state.automatic = c.automatic;
    EXPECT_EQ(correction.LevelsStep(frame, 4, 1, 3, state), 1);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(frame[static_cast<std::size_t>(i) * 3],
                c.first_of_each[static_cast<std::size_t>(i)]);
    // The histogram counts the frame as it came.
    EXPECT_EQ(state.histogram[10], 1);
    EXPECT_EQ(state.histogram[160], 1);
  }
  // 16-bit pixels stretch on their full range and count by high bytes.
  std::vector<std::uint8_t> wide(6);
  const std::uint16_t v = 110 * 257;
  for (int i = 0; i < 3; ++i) {
    wide[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(v & 0xFF);
    wide[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(v >> 8);
  }
  LevelsState state;
  state.low = 60;
  state.high = 160;
  EXPECT_EQ(correction.LevelsStep(wide, 1, 1, 6, state), 1);
  EXPECT_EQ(state.histogram[110], 1);
  EXPECT_EQ(wide[0] | (wide[1] << 8), 50 * 257 * 65535 / (100 * 257));
  // A frame shorter than its size is left alone.
  std::vector<std::uint8_t> short_frame(5, 9);
  EXPECT_EQ(correction.LevelsStep(short_frame, 2, 1, 3, state), 0);
}

TEST(ImageCorrectionTest, HotPixelsInBayerRows) {
  struct Case {
    std::vector<std::uint8_t> row;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {{10, 10, 200, 10, 10}, {2}},
      {{100, 10, 200, 10, 100}, {}},         // 200 is not above 2 x 100
      {{10, 10, 255, 10, 200, 10, 10}, {}},  // twice 200 counts as 255
      {{0, 10, 1, 10, 0, 10}, {2}},
      {{10, 10, 200, 10}, {}},  // four wide: nothing listed
  };
  for (const Case& c : cases) {
    DeadPixelList list;
    const int w = static_cast<int>(c.row.size());
    EXPECT_EQ(correction.DetectDeadPixels(w, 1, c.row, list), 1);
    std::vector<int> found;
    for (const auto& e : list.entries)
      found.push_back(e.column);
    EXPECT_EQ(found, c.columns) << w;
  }
  // A correction copies the sample two columns to the left.
  std::vector<std::uint8_t> row{33, 10, 200, 10, 10};
  DeadPixelList list;
  ASSERT_EQ(correction.DetectDeadPixels(5, 1, row, list), 1);
  EXPECT_EQ(correction.CorrectDeadPixels(5, 1, row, list), 1);
  EXPECT_EQ(row[2], 33);
}

TEST(ImageCorrectionTest, HotPixelListOverflowKeepsTheCappedList) {
  // Every other sample of every row is hot: far more than the list holds.
  const int w = 200, h = 300;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * h, 10);
  for (std::size_t i = 0; i < raw.size(); i += 4)
    raw[i] = 250;
  DeadPixelList list;
  EXPECT_EQ(correction.DetectDeadPixels(w, h, raw, list), 0);
  EXPECT_EQ(list.Count(), DeadPixelList::kCapacity);
  EXPECT_EQ(list.entries.front().column, 4);
  // A later detection starts a new list.
  std::vector<std::uint8_t> clean(static_cast<std::size_t>(w) * h, 10);
  EXPECT_EQ(correction.DetectDeadPixels(w, h, clean, list), 1);
  EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
