// Chooses the tiles of a true-colour GIF.
#include "imagekit/codecs/gif_tiles.h"

#include <algorithm>

namespace {

// A set of 24-bit colours: one bit per colour, and the members in the order
// they came, so that the last ones can be taken out again.
class ColourSet {
 public:
  ColourSet() : bits_(size_t{1} << 18) {}  // 2^24 bits
  void Add(std::uint32_t c) {
    std::uint64_t& word = bits_[c >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (c & 63);
    if ((word & bit) == 0) {
      word |= bit;
      members_.push_back(c);
    }
  }
  size_t Size() const { return members_.size(); }
  void TruncateTo(size_t size) {
    while (members_.size() > size) {
      const std::uint32_t c = members_.back();
      bits_[c >> 6] &= ~(std::uint64_t{1} << (c & 63));
      members_.pop_back();
    }
  }

 private:
  std::vector<std::uint64_t> bits_;
  std::vector<std::uint32_t> members_;
};

// Adds line `line` of the region (a row when by_rows, else a column) to the
// colours; false, with the colours as they were, when they would then be more
// than the limit.
bool AddLine(const CxImage& image, const GifTile& region, bool by_rows, long line,
             ColourSet& colours, size_t limit) {
  const size_t before = colours.Size();
  const long count = by_rows ? region.width : region.height;
  for (long i = 0; i < count; ++i) {
    const long x = by_rows ? region.x + i : region.x + line;
    const long y = by_rows ? region.y + line : region.y + i;
    const std::uint32_t c = GifTileColour(image, x, y);
    if (c == kGifTransparent) {
      continue;
    }
    colours.Add(c);
    if (colours.Size() > limit) {
      colours.TruncateTo(before);
      return false;
    }
  }
  return true;
}

}  // namespace

std::uint32_t GifTileColour(const CxImage& image, long x, long top_row) {
  const long y = static_cast<long>(image.GetHeight()) - 1 - top_row;
  if (image.AlphaIsValid() && image.AlphaGet(x, y) < 128) {
    return kGifTransparent;
  }
  const BYTE* p = image.GetBits(static_cast<DWORD>(y)) + x * 3;
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

std::vector<GifTile> PlanGifTiles(const CxImage& image, int max_colours) {
  std::vector<GifTile> tiles;
  const size_t limit = static_cast<size_t>(std::max(max_colours, 1));
  ColourSet colours;
  std::vector<GifTile> regions{
      {0, 0, static_cast<long>(image.GetWidth()), static_cast<long>(image.GetHeight())}};
  while (!regions.empty()) {
    const GifTile region = regions.back();
    regions.pop_back();
    if (region.width <= 0 || region.height <= 0) {
      continue;
    }
    const bool by_rows = region.height >= region.width;
    const long lines = by_rows ? region.height : region.width;
    long fit = 0;
    while (fit < lines && AddLine(image, region, by_rows, fit, colours, limit)) {
      ++fit;
    }
    colours.TruncateTo(0);
    GifTile tile = region;
    GifTile rest = region;
    if (fit == 0) {
      // One line alone has too many colours: halve the region across it.
      if (by_rows) {
        tile.width = region.width / 2;
        rest.x += tile.width;
        rest.width -= tile.width;
      } else {
        tile.height = region.height / 2;
        rest.y += tile.height;
        rest.height -= tile.height;
      }
      regions.push_back(rest);
      regions.push_back(tile);
      continue;
    }
    if (by_rows) {
      tile.height = fit;
      rest.y += fit;
      rest.height -= fit;
    } else {
      tile.width = fit;
      rest.x += fit;
      rest.width -= fit;
    }
    tiles.push_back(tile);
    regions.push_back(rest);
  }
  // From the top down, so that a reader that shows the blocks as they come
  // builds the picture as a picture.
  std::sort(tiles.begin(), tiles.end(),
            [](const GifTile& a, const GifTile& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return tiles;
}
