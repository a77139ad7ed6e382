/*
 * Lists the commands that run on the worker, marks those that need a dialog, and fills the
 * document's tables with the operations of some of them. AddKitOperations wraps each kit call in
 * an ImageOperation: Plain for calls that need only the picture, Convolution for the filter
 * kernels. The commands with parameters are registered through the type list in the header. Being
 * listed does not register an operation: kPinch, for one, has a row here but gets its operation
 * elsewhere.
 */
#include "imaging/worker_commands.h"

#include <array>

#include "imaging/command_ids.h"

namespace imaging {
namespace {

namespace id = command;

// The size must be kept in step with the rows: with too few, the rest would silently be entries
// with id 0, while too many do not compile. The rows marked true are the same commands as those in
// ParameterisedCommands.
constexpr std::array<WorkerCommand, 45> kWorkerCommands{{
    {id::kMirror, false},
    {id::kFlip, false},
    {id::kNegative, false},
    {id::kGrayScale, false},
    {id::kRotateLeft, false},
    {id::kRotateRight, false},
    {id::kRotate, true},
    {id::kResample, true},
    {id::kSkew, true},
    {id::kDecreaseBpp, true},
    {id::kIncreaseBpp, true},
    {id::kDither, true},
    {id::kThreshold, true},
    {id::kColorize, true},
    {id::kLightContrastGamma, true},
    {id::kLighten, false},
    {id::kDarken, false},
    {id::kMoreContrast, false},
    {id::kLessContrast, false},
    {id::kBlur, false},
    {id::kSoften, false},
    {id::kGaussian3, false},
    {id::kGaussian5, false},
    {id::kSharpen, false},
    {id::kEdgeLinear, false},
    {id::kEmboss, false},
    {id::kAddNoise, false},
    {id::kMedian, false},
    {id::kErode, false},
    {id::kDilate, false},
    {id::kContour, false},
    {id::kEdgeNonLinear, false},
    {id::kJitter, false},
    {id::kPinch, false},
    {id::kPunch, false},
    {id::kTwirl, false},
    {id::kCylinder, false},
    {id::kBathroom, false},
    {id::kHistogramStretch, false},
    {id::kHistogramStretch1, false},
    {id::kHistogramStretch2, false},
    {id::kHistogramEqualize, false},
    {id::kHistogramNormalize, false},
    {id::kHistogramLog, false},
    {id::kHistogramRoot, false},
}};

// Convolution kernels, rows from the top.
constexpr std::array<long, 9> kBlur{1, 1, 1, 1, 1, 1, 1, 1, 1};
// The weights add up to 16, the divisor used below, so an even area keeps its value: 100 * 16 / 16
// = 100.
constexpr std::array<long, 9> kSoften{1, 1, 1, 1, 8, 1, 1, 1, 1};
constexpr std::array<long, 9> kGaussian3{1, 2, 1, 2, 4, 2, 1, 2, 1};
// Five rows of five; the line break falls inside the third row. The sum is 4 + 12 + 20 + 12 + 4 =
// 52, again the divisor.
constexpr std::array<long, 25> kGaussian5{0, 1, 2, 1, 0, 1, 3, 4, 3, 1, 2, 4, 8,
                                          4, 2, 1, 3, 4, 3, 1, 0, 1, 2, 1, 0};
// 15 - 8 = 7, the divisor, so even areas stay as they are and only differences between neighbours
// grow.
constexpr std::array<long, 9> kSharpen{-1, -1, -1, -1, 15, -1, -1, -1, -1};
// The weights add up to 0, so an even area gives just the offset, 255.
constexpr std::array<long, 9> kEdge{-1, -1, -1, -1, 8, -1, -1, -1, -1};
// Takes the difference of two opposite corners; where they are equal, the result is the offset,
// 127.
constexpr std::array<long, 9> kEmboss{0, 0, -1, 0, 0, 0, 1, 0, 0};

template <std::size_t N>
ImageOperation Convolution(const std::array<long, N>& kernel, long size, long divisor,
                           long offset) {
  // The kernel is held by reference, so it must outlive the operation, as the constant arrays
  // above do. The size is the kernel's side and is not checked against N: 3 goes with 9 weights, 5
  // with 25.
  return [&kernel, size, divisor, offset](CxImage& image, const ImageOpRequest&) {
    return image.Filter(kernel.data(), size, divisor, offset);
  };
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything.
ImageOperation Plain(bool (*run)(CxImage&)) {
  return [run](CxImage& image, const ImageOpRequest&) { return run(image); };
}

}  // namespace

std::span<const WorkerCommand> WorkerCommands() {
  return kWorkerCommands;
}

// The pointer leads into the static table and stays valid; null means the command is not in the
// list.
const WorkerCommand* FindWorkerCommand(UINT command) {
  for (const WorkerCommand& worker : kWorkerCommands) {
    if (worker.id == command)
      return &worker;
  }
  return nullptr;
}

void AddParameterisedOperations(DocumentTables& tables) {
  AddOperations(tables, ParameterisedCommands{});
}

void AddKitOperations(DocumentTables& tables) {
  tables.AddOperation(id::kMirror, Plain([](CxImage& i) { return i.Mirror(); }));
  tables.AddOperation(id::kFlip, Plain([](CxImage& i) { return i.Flip(); }));
  tables.AddOperation(id::kNegative, Plain([](CxImage& i) { return i.Negative(); }));
  tables.AddOperation(id::kGrayScale, Plain([](CxImage& i) { return i.GrayScale(); }));
  // With no destination given, the kit turns the picture itself.
  tables.AddOperation(id::kRotateLeft, Plain([](CxImage& i) { return i.RotateLeft(nullptr); }));
  tables.AddOperation(id::kRotateRight, Plain([](CxImage& i) { return i.RotateRight(nullptr); }));
  tables.AddOperation(id::kBlur, Convolution(kBlur, 3, 9, 0));
  tables.AddOperation(id::kSoften, Convolution(kSoften, 3, 16, 0));
  tables.AddOperation(id::kGaussian3, Convolution(kGaussian3, 3, 16, 0));
  tables.AddOperation(id::kGaussian5, Convolution(kGaussian5, 5, 52, 0));
  tables.AddOperation(id::kSharpen, Convolution(kSharpen, 3, 7, 0));
  // -1 is a divisor like any other: the sum changes sign.
  tables.AddOperation(id::kEdgeLinear, Convolution(kEdge, 3, -1, 255));
  // Divisor 0, which the kit takes as 1.
  tables.AddOperation(id::kEmboss, Convolution(kEmboss, 3, 0, 127));
  tables.AddOperation(id::kMedian, Plain([](CxImage& i) { return i.Median(3); }));
  tables.AddOperation(id::kErode, Plain([](CxImage& i) { return i.Erode(2); }));
  tables.AddOperation(id::kDilate, Plain([](CxImage& i) { return i.Dilate(2); }));
  tables.AddOperation(id::kEdgeNonLinear, Plain([](CxImage& i) { return i.Edge(2); }));
}

}  // namespace imaging
