// COctreeQuantizer: builds an optimised palette from a picture. Every pixel is
// sorted into an 8-ary tree by the bits of its red, green and blue values,
// most significant first; whenever the tree holds more leaves than allowed the
// deepest inner node (the one created last on its level) is merged into a
// leaf. Each leaf then gives one palette entry, the average of its pixels.
// Small palettes (below 16 colours) are made by grouping the leaves in tree
// order, weighted by their pixel counts.
//
// Use: construct, AddImage once, BuildPalette once. The nodes live in a pool
// owned by the quantizer; counts and sums are 64-bit, so one leaf may gather
// every pixel of the largest picture the kit allows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/wintypes.h"

class COctreeQuantizer {
 public:
  // colorBits above 7 (or negative) become 8: the depth of the tree.
  COctreeQuantizer(unsigned nMaxColors, int colorBits);
  virtual ~COctreeQuantizer();
  COctreeQuantizer(const COctreeQuantizer&) = delete;
  COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;

  // Feeds a packed DIB: 40-byte header, the palette (colours-used entries, 0
  // meaning 2^bpp), the rows. False for a depth other than 1, 4, 8 or 24, a
  // buffer shorter than its header says, a pixel whose index is beyond the
  // palette, or when memory runs out.
  bool AddImage(std::span<const BYTE> dib);
  // Writes the palette into out (at most out.size() entries; the rest of out is
  // left as it is).
  void BuildPalette(std::span<RGBQUAD> out) const;

  unsigned LeafCount() const { return leaf_count_; }

 protected:
  static constexpr std::int32_t kNone = -1;
  static constexpr int kLevels = 9;

  struct Node {
    bool leaf = false;
    std::uint64_t pixels = 0;
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
    std::uint64_t alpha = 0;
    std::array<std::int32_t, 8> children{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    std::int32_t next_reducible = kNone;
  };

  // Adds `count` pixels of one colour; the tree then holds at most the leaf
  // limit of leaves. Throws std::bad_alloc.
  void InsertColor(BYTE r, BYTE g, BYTE b, BYTE a, std::uint64_t count = 1);
  std::int32_t NewNode(int level);
  void MergeDeepestNode();
  void CollectLeafColors(std::int32_t node, std::span<RGBQUAD> out, size_t& next,
                         std::vector<std::uint64_t>* counts) const;
  void FreeTree(std::int32_t node);
  // The palette index of pixel x of a row of a 1-, 4- or 8-bit picture.
  static BYTE ReadPixel(const BYTE* row, long x, int bpp);

  const Node& NodeAt(std::int32_t index) const { return pool_[static_cast<size_t>(index)]; }

 private:
  Node& NodeAt(std::int32_t index) { return pool_[static_cast<size_t>(index)]; }
  // Inserts every pixel of the rows; false at an index beyond the palette.
  bool InsertRows(const BYTE* palette, std::uint64_t colours, const BYTE* rows,
                  std::uint64_t row_bytes, std::uint64_t width, std::uint64_t height, int bpp);
  void GroupLeaves(std::span<RGBQUAD> out) const;

  std::vector<Node> pool_;
  std::vector<std::int32_t> free_;
  std::int32_t root_ = kNone;
  unsigned leaf_count_ = 0;
  std::array<std::int32_t, kLevels> reducible_;
  unsigned max_leaves_;
  unsigned requested_;
  int color_bits_;
};
