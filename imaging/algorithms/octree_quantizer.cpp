/*
 * Streams the pixels of a packed DIB into a colour tree that is cut back while it grows. AddImage
 * checks the header against the buffer, InsertRows turns each pixel into a colour, and InsertColor
 * walks it down to a leaf and merges nodes when there are too many. BuildPalette then reads the
 * leaves in child order, or groups them for small requests. Nodes refer to each other by pool
 * index, and the per-level reducible lists and the leaf count must change in step with the tree.
 */
#include "imaging/algorithms/octree_quantizer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kMaxColorBits = 8;
// Even a request for 2 colours gathers up to 16 leaves, which GroupLeaves then condenses.
constexpr unsigned kMinLeafLimit = 16;
constexpr size_t kHeaderSize = sizeof(BITMAPINFOHEADER);

// Average of a sum over count pixels (0 for none).
BYTE Average(std::uint64_t sum, std::uint64_t count) {
  return count == 0 ? 0 : static_cast<BYTE>(sum / count);
}

}  // namespace

COctreeQuantizer::COctreeQuantizer(unsigned nMaxColors, int colorBits)
    : max_leaves_(std::max(nMaxColors, kMinLeafLimit)),
      requested_(nMaxColors),
      color_bits_(colorBits > kMaxColorBits - 1 || colorBits < 0 ? kMaxColorBits : colorBits) {
  // The list heads have no default value, and NewNode links to them, so they must be empty before
  // the first insertion.
  reducible_.fill(kNone);
}

COctreeQuantizer::~COctreeQuantizer() {
  FreeTree(root_);
}

bool COctreeQuantizer::AddImage(std::span<const BYTE> dib) {
  if (dib.size() < kHeaderSize) {
    return false;
  }
  BITMAPINFOHEADER head;
  std::memcpy(&head, dib.data(), kHeaderSize);
  const int bpp = head.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
    return false;
  }
  const std::uint64_t width = head.biWidth > 0 ? static_cast<std::uint64_t>(head.biWidth) : 0;
  // Widening before the negation lets even the most negative 32-bit height give its true
  // magnitude.
  const std::uint64_t height =
      head.biHeight < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(head.biHeight))
                        : static_cast<std::uint64_t>(head.biHeight);
  const std::uint64_t colours =
      bpp <= 8 && head.biClrUsed == 0 ? (1u << bpp) : static_cast<std::uint64_t>(head.biClrUsed);
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, which take 16 bytes.
  const std::uint64_t row_bytes = ((width * static_cast<std::uint64_t>(bpp) + 31) / 32) * 4;
  const std::uint64_t offset = static_cast<std::uint64_t>(head.biSize) + colours * 4;
  // The sum can't wrap: the largest row size times the largest height is about 3 * 2^62, which
  // fits in 64 bits.
  if (head.biSize < kHeaderSize || width == 0 || height == 0 ||
      offset + row_bytes * height > dib.size()) {
    return false;
  }
  bool read = false;
  try {
    read = InsertRows(dib.data() + head.biSize, colours, dib.data() + offset, row_bytes, width,
                      height, bpp);
  } catch (const std::bad_alloc&) {
    read = false;
  }
  if (!read) {
    // Nothing is built from a picture that could not be read whole.
    FreeTree(root_);
    root_ = kNone;
    leaf_count_ = 0;
    reducible_.fill(kNone);
  }
  return read;
}

bool COctreeQuantizer::InsertRows(const BYTE* palette, std::uint64_t colours, const BYTE* rows,
                                  std::uint64_t row_bytes, std::uint64_t width,
                                  std::uint64_t height, int bpp) {
  for (std::uint64_t y = 0; y < height; ++y) {
    const BYTE* row = rows + y * row_bytes;
    for (std::uint64_t x = 0; x < width; ++x) {
      if (bpp == 24) {
        InsertColor(row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 0);
        continue;
      }
      const BYTE index = ReadPixel(row, static_cast<long>(x), bpp);
      if (index >= colours) {
        return false;
      }
      const BYTE* entry = palette + index * 4;
      InsertColor(entry[2], entry[1], entry[0], entry[3]);
    }
  }
  return true;
}

// The leftmost pixel sits in the high bits. At 4 bits, x = 3 reads the low half of byte 1; at 1
// bit, x = 10 reads bit 5 of byte 1.
BYTE COctreeQuantizer::ReadPixel(const BYTE* row, long x, int bpp) {
  const BYTE byte = row[x * bpp / 8];
  switch (bpp) {
    case 8:
      return byte;
    case 4:
      return static_cast<BYTE>(x % 2 == 0 ? byte >> 4 : byte & 0x0F);
    default:
      return static_cast<BYTE>((byte >> (7 - x % 8)) & 1);
  }
}

void COctreeQuantizer::InsertColor(BYTE r, BYTE g, BYTE b, BYTE a, std::uint64_t count) {
  if (root_ == kNone) {
    root_ = NewNode(0);
  }
  std::int32_t node = root_;
  // Stops at the first leaf, which may lie above the full depth where a merge has taken place.
  for (int level = 0; !NodeAt(node).leaf; ++level) {
    const int shift = 7 - level;
    // One bit of each channel forms a child number from 0 to 7. Red 200, green 100, blue 50 goes
    // to child 4 at the root, then 6, then 3.
    const int child = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
    std::int32_t next = NodeAt(node).children[static_cast<size_t>(child)];
    if (next == kNone) {
      next = NewNode(level + 1);  // may move the pool: index again below
      NodeAt(node).children[static_cast<size_t>(child)] = next;
    }
    node = next;
  }
  // This reference is taken after the last NewNode, so the pool can't move under it; it must not
  // be used after the merging below, which may free the leaf.
  Node& leaf = NodeAt(node);
  leaf.pixels += count;
  leaf.red += r * count;
  leaf.green += g * count;
  leaf.blue += b * count;
  leaf.alpha += a * count;
  // A loop, because merging a node with a single child leaves the leaf count unchanged.
  while (leaf_count_ > max_leaves_) {
    MergeDeepestNode();
  }
}

std::int32_t COctreeQuantizer::NewNode(int level) {
  std::int32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
    // A reused slot still holds its old sums and links, so it is reset first.
    NodeAt(index) = Node{};
  } else {
    pool_.emplace_back();
    index = static_cast<std::int32_t>(pool_.size() - 1);
  }
  Node& node = NodeAt(index);
  // With a depth of 0 the root itself is a leaf, and all pixels share one average.
  if (level == color_bits_) {
    node.leaf = true;
    ++leaf_count_;
  } else {
    node.next_reducible = reducible_[static_cast<size_t>(level)];
    reducible_[static_cast<size_t>(level)] = index;
  }
  return index;
}

void COctreeQuantizer::MergeDeepestNode() {
  int level = std::max(color_bits_ - 1, 0);
  // On the deepest level with an inner node, that node's children are all leaves, since an inner
  // child would be listed one level further down.
  while (level > 0 && reducible_[static_cast<size_t>(level)] == kNone) {
    --level;
  }
  const std::int32_t index = reducible_[static_cast<size_t>(level)];
  if (index == kNone) {
    return;
  }
  Node& node = NodeAt(index);
  reducible_[static_cast<size_t>(level)] = node.next_reducible;
  unsigned children = 0;
  for (std::int32_t& child : node.children) {
    if (child == kNone) {
      continue;
    }
    const Node& c = NodeAt(child);
    node.pixels += c.pixels;
    node.red += c.red;
    node.green += c.green;
    node.blue += c.blue;
    node.alpha += c.alpha;
    // FreeTree only records the slot as free and leaves the pool alone, so the references to the
    // node and its child stay valid.
    FreeTree(child);
    child = kNone;
    ++children;
  }
  node.leaf = true;
  // The node becomes a leaf and its children go: 17 leaves with 3 children merged leave 15.
  leaf_count_ = leaf_count_ + 1 - children;
}

// Leaves the leaf count and the reducible lists untouched; the caller must put them right.
void COctreeQuantizer::FreeTree(std::int32_t node) {
  if (node == kNone) {
    return;
  }
  for (std::int32_t child : NodeAt(node).children) {
    FreeTree(child);
  }
  free_.push_back(node);
}

void COctreeQuantizer::CollectLeafColors(std::int32_t node, std::span<RGBQUAD> out, size_t& next,
                                         std::vector<std::uint64_t>* counts) const {
  if (node == kNone) {
    return;
  }
  const Node& n = NodeAt(node);
  if (!n.leaf) {
    for (std::int32_t child : n.children) {
      CollectLeafColors(child, out, next, counts);
    }
    return;
  }
  // A full output doesn't stop the walk, so next ends as the number of leaves found, not of
  // entries written.
  if (next < out.size()) {
    out[next] = RGBQUAD{Average(n.blue, n.pixels), Average(n.green, n.pixels),
                        Average(n.red, n.pixels), Average(n.alpha, n.pixels)};
  }
  if (counts != nullptr) {
    counts->push_back(n.pixels);
  }
  ++next;
}

void COctreeQuantizer::BuildPalette(std::span<RGBQUAD> out) const {
  size_t next = 0;
  // From 16 colours up the leaf limit equals the request, so each leaf can be an entry directly.
  if (requested_ > 15) {
    CollectLeafColors(root_, out, next, nullptr);
    return;
  }
  GroupLeaves(out);
}

// Up to 15 colours: the (at most 16) leaves in tree order, in groups of
// neighbours, each group's entry the average weighted by pixel counts.
void COctreeQuantizer::GroupLeaves(std::span<RGBQUAD> out) const {
  std::vector<RGBQUAD> leaves(leaf_count_);
  std::vector<std::uint64_t> counts;
  size_t next = 0;
  CollectLeafColors(root_, leaves, next, &counts);
  const size_t total = std::min(next, leaves.size());
  // Also handles an empty tree. Beyond this point there are more leaves than requested colours, so
  // every group holds at least one leaf.
  if (requested_ >= total) {
    std::copy_n(leaves.begin(), std::min(total, out.size()), out.begin());
    return;
  }
  for (size_t c = 0; c < requested_ && c < out.size(); ++c) {
    // Integer bounds share out the remainder without gaps or overlap: 16 leaves in 3 groups split
    // at 5 and 10, giving sizes 5, 5 and 6.
    const size_t first = c * total / requested_;
    const size_t last = (c + 1) * total / requested_;
    std::uint64_t pixels = 0, red = 0, green = 0, blue = 0, alpha = 0;
    for (size_t i = first; i < last; ++i) {
      pixels += counts[i];
      red += counts[i] * leaves[i].rgbRed;
      green += counts[i] * leaves[i].rgbGreen;
      blue += counts[i] * leaves[i].rgbBlue;
      alpha += counts[i] * leaves[i].rgbReserved;
    }
    out[c] = RGBQUAD{Average(blue, pixels), Average(green, pixels), Average(red, pixels),
                     Average(alpha, pixels)};
  }
}
