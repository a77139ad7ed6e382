/*
 * Pairs command ids with captureless lambdas that each make one call on the image they are given
 * and return the kit's result. The kernels sit in constant arrays, and the divisor and offset in a
 * Filter call belong to its kernel: change the weights and they must be worked out again.
 * KitCommands exposes the table, and AddKitOperations passes that same view on with the caller's
 * tables.
 */
#include "imaging/core/kit_commands.h"

#include <array>

#include "imagekit/ximage.h"
#include "imaging/core/command_ids.h"

namespace imaging {
namespace {

namespace id = command;

// Convolution kernels, rows from the top.
constexpr std::array<long, 9> kBlur{1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::array<long, 9> kSoften{1, 1, 1, 1, 8, 1, 1, 1, 1};
constexpr std::array<long, 9> kGaussian3{1, 2, 1, 2, 4, 2, 1, 2, 1};
// The rows sum to 4 + 12 + 20 + 12 + 4 = 52, the divisor used below, so a flat area keeps its
// brightness.
constexpr std::array<long, 25> kGaussian5{0, 1, 2, 1, 0, 1, 3, 4, 3, 1, 2, 4, 8,
                                          4, 2, 1, 3, 4, 3, 1, 0, 1, 2, 1, 0};
// Eight times -1 plus 15 leaves 7, which is the divisor.
constexpr std::array<long, 9> kSharpen{-1, -1, -1, -1, 15, -1, -1, -1, -1};
// The weights sum to 0, so a flat area yields only the offset of 255.
constexpr std::array<long, 9> kEdge{-1, -1, -1, -1, 8, -1, -1, -1, -1};
// Also sums to 0; flat areas become the offset, 127.
constexpr std::array<long, 9> kEmboss{0, 0, -1, 0, 0, 0, 1, 0, 0};

constexpr PlainCommand kKitCommands[] = {
    {id::kMirror, [](CxImage& i) { return i.Mirror(); }},
    {id::kFlip, [](CxImage& i) { return i.Flip(); }},
    {id::kNegative, [](CxImage& i) { return i.Negative(); }},
    {id::kGrayScale, [](CxImage& i) { return i.GrayScale(); }},
    {id::kRotateLeft, [](CxImage& i) { return i.RotateLeft(nullptr); }},
    {id::kRotateRight, [](CxImage& i) { return i.RotateRight(nullptr); }},
    {id::kBlur, [](CxImage& i) { return i.Filter(kBlur.data(), 3, 9, 0); }},
    {id::kSoften, [](CxImage& i) { return i.Filter(kSoften.data(), 3, 16, 0); }},
    {id::kGaussian3, [](CxImage& i) { return i.Filter(kGaussian3.data(), 3, 16, 0); }},
    {id::kGaussian5, [](CxImage& i) { return i.Filter(kGaussian5.data(), 5, 52, 0); }},
    {id::kSharpen, [](CxImage& i) { return i.Filter(kSharpen.data(), 3, 7, 0); }},
    // -1 is a divisor like any other: the sum changes sign.
    {id::kEdgeLinear, [](CxImage& i) { return i.Filter(kEdge.data(), 3, -1, 255); }},
    // Divisor 0, which the kit takes as 1.
    {id::kEmboss, [](CxImage& i) { return i.Filter(kEmboss.data(), 3, 0, 127); }},
    {id::kMedian, [](CxImage& i) { return i.Median(3); }},
    {id::kErode, [](CxImage& i) { return i.Erode(2); }},
    {id::kDilate, [](CxImage& i) { return i.Dilate(2); }},
    {id::kEdgeNonLinear, [](CxImage& i) { return i.Edge(2); }},
};

}  // namespace

// The span views an array with static storage, so it stays valid after the return.
std::span<const PlainCommand> KitCommands() {
  return kKitCommands;
}

void AddKitOperations(DocumentTables& tables) {
  AddOperations(tables, KitCommands());
}

}  // namespace imaging
