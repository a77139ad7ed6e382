// Background correction: loading the tool's records for a camera and size,
// and applying them to a frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "camera_ui/core/back_correction.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "tests/camera_ui/fake_camera_calls.h"

namespace camera_ui {
namespace {

struct Record {
  std::int32_t x, y;
  std::uint8_t blue, green, red;
};

class BackCorrectionLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::EnsureFolder(platform::DataFolder()));
    std::remove(BackCorrIniPath().c_str());
    std::remove(BackCorrRecordPath(30, 64, 48).c_str());
    param.nType = 30;
    param.nWidth = 64;
    param.nHeight = 48;
  }

  void WriteCount(int count) {
    ASSERT_TRUE(WritePrivateProfileString("CAMERA_30", "64_48", std::to_string(count).c_str(),
                                          BackCorrIniPath().c_str()));
  }
  void WriteRecords(const std::vector<Record>& records, std::size_t cut = 0) {
    std::vector<std::uint8_t> bytes;
    for (const Record& r : records) {
      for (std::int32_t v : {r.x, r.y})
        for (int i = 0; i < 4; ++i)
          bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
      bytes.insert(bytes.end(), {r.blue, r.green, r.red, 0});
    }
    bytes.resize(bytes.size() - cut);
    std::ofstream out(BackCorrRecordPath(30, 64, 48), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  test::FakeCameraCalls calls{30};
  CameraParam param;
};

TEST_F(BackCorrectionLoad, LoadsTheRecordsOfTheCameraAndSize) {
  WriteCount(2);
  WriteRecords({{1, 2, 80, 90, 100}, {63, 47, 50, 50, 50}});
  LoadBackCorrection(param, calls, true);
  ASSERT_EQ(param.nBackCorrCount, 2);
  ASSERT_TRUE(param.pBackCorr);
  EXPECT_EQ((*param.pBackCorr)[1].x, 63);
  EXPECT_EQ((*param.pBackCorr)[0].percent[2], 100);
  EXPECT_EQ(param.BackCorrection.bSupported, 1);
  EXPECT_EQ(param.BackCorrection.nValue, 1);
  LoadBackCorrection(param, calls, false);
  EXPECT_EQ(param.BackCorrection.nValue, 0) << "loaded, not switched on";

  // Another size has its own key and file: nothing for it.
  param.nWidth = 32;
  LoadBackCorrection(param, calls, true);
  EXPECT_EQ(param.nBackCorrCount, 0);
  EXPECT_FALSE(param.pBackCorr);
  EXPECT_EQ(param.BackCorrection.bSupported, 0);
}

TEST_F(BackCorrectionLoad, MissingCountsFilesAndShortFilesLoadWhatIsThere) {
  LoadBackCorrection(param, calls, true);
  EXPECT_EQ(param.nBackCorrCount, 0) << "no ini file";

  WriteCount(0);
  WriteRecords({{1, 2, 80, 90, 100}});
  LoadBackCorrection(param, calls, true);
  EXPECT_EQ(param.nBackCorrCount, 0) << "count 0";

  WriteRecords({{1, 2, 80, 90, 100}});
  for (const char* count : {"-4", "abc", ""}) {
    ASSERT_TRUE(WritePrivateProfileString("CAMERA_30", "64_48", count, BackCorrIniPath().c_str()));
    LoadBackCorrection(param, calls, true);
    EXPECT_EQ(param.nBackCorrCount, 0) << "count \"" << count << '"';
    EXPECT_FALSE(param.pBackCorr);
  }

  WriteCount(3);
  std::remove(BackCorrRecordPath(30, 64, 48).c_str());
  LoadBackCorrection(param, calls, true);
  EXPECT_EQ(param.nBackCorrCount, 0) << "no record file";
  EXPECT_EQ(param.BackCorrection.bSupported, 0);

  // The file holds two records and a half: the count promises 3.
  WriteRecords({{1, 2, 80, 90, 100}, {3, 4, 80, 90, 100}, {5, 6, 80, 90, 100}}, 6);
  LoadBackCorrection(param, calls, true);
  EXPECT_EQ(param.nBackCorrCount, 2);
  // And a file longer than the count gives only the count.
  WriteCount(1);
  LoadBackCorrection(param, calls, true);
  EXPECT_EQ(param.nBackCorrCount, 1);
}

TEST_F(BackCorrectionLoad, RecordsThatCannotApplyAreLeftOut) {
  WriteCount(6);
  WriteRecords({{10, 10, 80, 80, 80},
                {10, 11, 0, 80, 80},   // a percentage of 0
                {-1, 11, 80, 80, 80},  // outside: left
                {64, 11, 80, 80, 80},  // outside: right
                {10, 48, 80, 80, 80},  // outside: above
                {0, 0, 1, 255, 100}});
  LoadBackCorrection(param, calls, true);
  ASSERT_EQ(param.nBackCorrCount, 2);
  EXPECT_EQ((*param.pBackCorr)[0].y, 10);
  EXPECT_EQ((*param.pBackCorr)[1].x, 0);

  // Nothing usable is no correction at all.
  WriteCount(1);
  WriteRecords({{10, 11, 80, 0, 80}});
  LoadBackCorrection(param, calls, true);
  EXPECT_EQ(param.nBackCorrCount, 0);
  EXPECT_EQ(param.BackCorrection.bSupported, 0);
}

// What the correction tool leaves: the records, then their count. A count
// that cannot be written puts back the records that belong to the count on
// disk, so a loader never sees a count without its records.
TEST_F(BackCorrectionLoad, SavedRecordsLoadAndAFailedCountKeepsTheOldPair) {
  auto point = [](int x, int y, std::uint8_t percent) {
    BackCorrPoint p;
    p.x = x;
    p.y = y;
    p.percent[0] = p.percent[1] = p.percent[2] = percent;
    return p;
  };
  const std::vector<BackCorrPoint> old_points{point(1, 2, 80), point(3, 4, 120)};
  ASSERT_TRUE(SaveBackCorrection(30, 64, 48, old_points));
  LoadBackCorrection(param, calls, true);
  ASSERT_EQ(param.nBackCorrCount, 2);
  EXPECT_EQ((*param.pBackCorr)[1].y, 4);
  EXPECT_EQ((*param.pBackCorr)[1].percent[1], 120);

  // The ini write fails after the records were renamed into place.
  const std::vector<BackCorrPoint> new_points{point(5, 6, 90), point(7, 8, 90), point(9, 9, 90)};
  int writes = 0;
  EXPECT_FALSE(SaveBackCorrection(
      30, 64, 48, new_points,
      [&](const std::string&, const std::string&, const std::string&, const std::string&) {
        ++writes;
        return false;
      }));
  EXPECT_EQ(writes, 1);
  LoadBackCorrection(param, calls, true);
  ASSERT_EQ(param.nBackCorrCount, 2) << "the old pair";
  EXPECT_EQ((*param.pBackCorr)[0].x, 1);
  std::ifstream records(BackCorrRecordPath(30, 64, 48), std::ios::binary | std::ios::ate);
  EXPECT_EQ(records.tellg(), 24);

  // Without an old pair, a failed count leaves no records behind.
  std::remove(BackCorrRecordPath(30, 64, 48).c_str());
  std::remove(BackCorrIniPath().c_str());
  EXPECT_FALSE(SaveBackCorrection(30, 64, 48, new_points,
                                  [](const std::string&, const std::string&, const std::string&,
                                     const std::string&) { return false; }));
  EXPECT_FALSE(std::ifstream(BackCorrRecordPath(30, 64, 48)).good());

  // The next good write replaces the pair whole.
  ASSERT_TRUE(SaveBackCorrection(30, 64, 48, new_points));
  LoadBackCorrection(param, calls, true);
  EXPECT_EQ(param.nBackCorrCount, 3);
  EXPECT_EQ(GetPrivateProfileInt("CAMERA_30", "64_48", 0, BackCorrIniPath().c_str()), 3u);
}

TEST(BackCorrectionApply, OnlyTheListedPixelsChangeByTheirPercentages) {
  const int width = 4, height = 3;
  std::vector<std::uint8_t> frame(width * height * 3, 200);
  BackCorrPoint p80;
  p80.x = 1;
  p80.y = 2;
  p80.percent[0] = p80.percent[1] = p80.percent[2] = 80;
  BackCorrPoint mixed;
  mixed.x = 3;
  mixed.y = 0;
  mixed.percent[0] = 50;
  mixed.percent[1] = 100;
  mixed.percent[2] = 250;
  ApplyBackCorrection(frame, width, height, std::vector{p80, mixed});
  for (int i = 0; i < width * height; ++i) {
    const std::uint8_t* px = &frame[i * 3];
    if (i == 2 * width + 1) {
      EXPECT_EQ(px[0], 250);
      EXPECT_EQ(px[1], 250);
      EXPECT_EQ(px[2], 250);
    } else if (i == 3) {
      EXPECT_EQ(px[0], 255) << "200 at 50 % is limited";
      EXPECT_EQ(px[1], 200);
      EXPECT_EQ(px[2], 80);
    } else {
      EXPECT_EQ(px[0], 200) << i;
    }
  }
}

// The bytes a correction changed come back exactly, also for a pixel that is
// listed twice (as the snapshot copy of a corrected frame needs them).
TEST(BackCorrectionApply, KeptBytesUndoTheCorrection) {
  const int width = 3, height = 2;
  std::vector<std::uint8_t> frame(width * height * 3);
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = static_cast<std::uint8_t>(40 + i);
  const std::vector<std::uint8_t> before = frame;
  BackCorrPoint p;
  p.x = 2;
  p.y = 1;
  p.percent[0] = p.percent[1] = p.percent[2] = 50;
  std::vector<CorrectedPixel> originals;
  ApplyBackCorrection(frame, width, height, std::vector{p, p}, &originals);
  EXPECT_EQ(originals.size(), 2u);
  EXPECT_EQ(frame[(1 * width + 2) * 3], std::min(255, before[(1 * width + 2) * 3] * 4));
  UndoBackCorrection(frame, originals);
  EXPECT_EQ(frame, before);
}

}  // namespace
}  // namespace camera_ui
