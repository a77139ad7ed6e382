// The capture settings' compressor list without widgets: what is installed
// here, the list's rules (accepted codes only, the last of equal
// descriptions), and which entry a stored setting selects.
#include <gtest/gtest.h>

#include <algorithm>

#include "media/compressor_list.h"

namespace media {
namespace {

constexpr FourCC kXvid = MakeFourCC('X', 'V', 'I', 'D');
constexpr FourCC kHfyu = MakeFourCC('H', 'F', 'Y', 'U');
constexpr FourCC kMp42 = MakeFourCC('M', 'P', '4', '2');
constexpr FourCC kDivx = MakeFourCC('D', 'I', 'V', 'X');

std::vector<FourCC> Codes(const std::vector<InstalledCompressor>& list) {
  std::vector<FourCC> codes;
  for (const auto& entry : list)
    codes.push_back(entry.code);
  return codes;
}

TEST(CompressorList, TheInstalledOnesAreTheAcceptedCodesWithAnEncoderHere) {
  const std::vector<InstalledCompressor> installed = InstalledCompressors();
  const auto accepted = AcceptedCompressors();
  ASSERT_FALSE(installed.empty()) << "this FFmpeg writes Huffyuv at least";
  std::uint32_t last_row = 0;
  for (const InstalledCompressor& entry : installed) {
    SCOPED_TRACE(FourCCText(entry.code));
    ASSERT_LT(entry.index, accepted.size());
    EXPECT_EQ(accepted[entry.index].code, entry.code) << "the index is the table's row";
    EXPECT_GE(entry.index, last_row) << "in table order";
    last_row = entry.index;
    EXPECT_FALSE(EncoderFor(entry.code).empty());
    EXPECT_FALSE(entry.description.empty());
  }
  // Every code the table has an encoder for is offered.
  const std::vector<FourCC> codes = Codes(installed);
  for (const VideoCompressor* present : PresentCompressors())
    EXPECT_NE(std::ranges::find(codes, present->code), codes.end());
  EXPECT_EQ(Codes(CompressorList(installed)), Codes(installed)) << "descriptions differ here";
}

TEST(CompressorList, KeepsAcceptedCodesAndTheLastOfEqualDescriptions) {
  const std::vector<InstalledCompressor> installed{
      {0, kMp42, "Same name"}, {1, kDivx, "DivX"}, {2, kXvid, "Xvid"},
      {3, kHfyu, "Same name"}, {4, kDivx, "Xvid"},
  };
  const std::vector<InstalledCompressor> list = CompressorList(installed);
  // DivX is not accepted; HFYU replaces MP42 of the same name; the second
  // "Xvid" removes the first even though its own code is not accepted.
  ASSERT_EQ(Codes(list), std::vector<FourCC>{kHfyu});
  EXPECT_EQ(list[0].index, 3u);
}

TEST(CompressorList, AStoredCodeSelectsItsEntryTheIndexOnlyAnUnlistedOne) {
  const std::vector<InstalledCompressor> two{{3, kXvid, "Xvid"}, {4, kHfyu, "Huffyuv"}};
  const struct {
    const char* what;
    std::vector<InstalledCompressor> list;
    FourCC code;
    int id;
    int selected;
  } cases[] = {
      {"empty list, uncompressed", {}, kUncompressedFourCC, 0, 0},
      {"empty list, a stale code", {}, kHfyu, 3, 0},
      {"its code, a stale index", two, kHfyu, 0, 1},
      {"its code, an index beyond", two, kXvid, 9, 0},
      {"uncompressed is No Compressor", two, kUncompressedFourCC, 0, 2},
      {"nothing stored yet is No Compressor", two, 0, 0, 2},
      {"an unlisted code takes its index", two, kDivx, 1, 1},
      {"an unlisted code beyond the list", two, kDivx, 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CompressorSelection(c.list, c.code, c.id), c.selected);
  }
}

}  // namespace
}  // namespace media
