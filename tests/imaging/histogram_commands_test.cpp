// The histogram adjustment commands run their adjustments on the worker's
// picture.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "algorithms/algorithm_pictures.h"
#include "imaging/core/command_ids.h"
#include "imaging/core/histogram_commands.h"

namespace {

namespace id = imaging::command;

// The expected pictures come from calling the CxImage methods directly, so the test holds no pixel
// values of its own.
TEST(HistogramCommands, EachCommandRunsItsAdjustment) {
  imaging::DocumentTables tables;
  imaging::AddHistogramOperations(tables);
  // Levels from 40 to 200 in three colours: every adjustment changes it.
  std::vector<int> levels;
  for (int i = 0; i < 24; ++i)
    levels.push_back(40 + i * 7);
  CxImage source = algorithms_test::Levels(6, 4, levels);
  // Two pixels with unequal channels give stretch modes that treat the channels differently a
  // chance to differ, which the pairwise check at the end relies on.
  source.SetPixelColor(0, 0, algorithms_test::Quad({180, 60, 90}));
  source.SetPixelColor(5, 3, algorithms_test::Quad({30, 120, 210}));
  const struct {
    UINT command;
    std::function<bool(CxImage&)> direct;
  } cases[] = {
      {id::kHistogramStretch, [](CxImage& i) { return i.HistogramStretch(0); }},
      {id::kHistogramStretch1, [](CxImage& i) { return i.HistogramStretch(1); }},
      {id::kHistogramStretch2, [](CxImage& i) { return i.HistogramStretch(2); }},
      {id::kHistogramEqualize, [](CxImage& i) { return i.HistogramEqualize(); }},
      {id::kHistogramNormalize, [](CxImage& i) { return i.HistogramNormalize(); }},
      {id::kHistogramLog, [](CxImage& i) { return i.HistogramLog(); }},
      {id::kHistogramRoot, [](CxImage& i) { return i.HistogramRoot(); }},
  };
  std::vector<CxImage> results;
  for (const auto& c : cases) {
    const imaging::ImageOperation* operation = tables.Operation(c.command);
    // Stops the test here, because the pointer is dereferenced below.
    ASSERT_NE(operation, nullptr) << c.command;
    // Each run gets its own copy, so source stays untouched as the baseline for every case.
    CxImage by_command(source);
    CxImage direct(source);
    // The parameters are empty, so the stretch mode 0, 1 or 2 has to follow from the command
    // alone.
    EXPECT_TRUE((*operation)(by_command, {c.command, {}})) << c.command;
    ASSERT_TRUE(c.direct(direct));
    EXPECT_TRUE(algorithms_test::SamePicture(by_command, direct)) << c.command;
    // Without this, two runs that both left the picture alone would still match.
    EXPECT_FALSE(algorithms_test::SamePicture(by_command, source)) << c.command;
    // Kept in the order of cases, so a printed index of 3 means kHistogramEqualize.
    results.push_back(by_command);
  }
  // Seven different results: no command runs another's adjustment.
  for (size_t a = 0; a < results.size(); ++a)
    for (size_t b = a + 1; b < results.size(); ++b)
      EXPECT_FALSE(algorithms_test::SamePicture(results[a], results[b])) << a << " " << b;
}

}  // namespace
