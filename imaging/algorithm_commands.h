// The image commands that run the program's own algorithms (imaging/
// algorithms/): the worker operations for the document's operation table, and
// the pieces of the direct and new-document commands that are not widgets
// (Pseudo Colors, the channel splits, Combine's sources, the FFT's parts).
#pragma once

#include <vector>

#include "imagekit/ximage.h"
#include "imaging/document_tables.h"

namespace imaging {

// Command ids of the document menu.
namespace algorithm_command {
constexpr UINT kDecreaseBpp = 32795;
constexpr UINT kColorize = 32808;
constexpr UINT kLighten = 32809;
constexpr UINT kDarken = 32810;
constexpr UINT kMoreContrast = 32811;
constexpr UINT kLessContrast = 32900;
constexpr UINT kLightContrastGamma = 32920;
constexpr UINT kAddNoise = 32865;
constexpr UINT kContour = 32898;
constexpr UINT kJitter = 32901;
constexpr UINT kPinch = 32904;
constexpr UINT kPunch = 32905;
constexpr UINT kTwirl = 32906;
constexpr UINT kCylinder = 32907;
constexpr UINT kBathroom = 32909;
constexpr UINT kPseudoColors = 32803;
constexpr UINT kRepair = 32883;
constexpr UINT kSplitRgb = 32800;
constexpr UINT kSplitYuv = 32801;
constexpr UINT kSplitHsl = 32802;
constexpr UINT kSplitYiq = 32881;
constexpr UINT kSplitXyz = 32882;
constexpr UINT kSplitCmyk = 32887;
constexpr UINT kCombine = 32879;
constexpr UINT kFft = 32880;
}  // namespace algorithm_command

// The worker operations that take no parameters from a dialog: Lighten,
// Darken, More Contrast, Less Contrast, Add Noise, Jitter, Contour and the
// circle effects (Pinch, Punch, Twirl, Cylinder, Bathroom).
void AddAlgorithmOperations(DocumentTables& tables);

// Pseudo Colors: the picture grey when it is not, then the hue palette.
bool PseudoColors(CxImage& image);

// The channel pictures of a Split command, in the order of their documents
// (three, four for CMYK); empty for another command or when the split failed.
std::vector<CxImage> SplitChannels(UINT command, CxImage& source);

// A source channel of Combine by the dialog's choice: 0 the picture's grey
// levels, 1 red, 2 green, 3 blue. Empty for another choice or a failure.
CxImage CombineSource(const CxImage& source, int choice);

// The FFT command's two parts: copies (pixels only) of the sources given; a
// part without a source is the number 0 (grey 128) at the other's size. Then
// FFT2 on owner (its progress and escape flag) turns them into the results.
// False without any source, on escape or when FFT2 fails (owner's last error).
bool FourierParts(CxImage& owner, const CxImage* realSource, const CxImage* imagSource,
                  long direction, bool forceFFT, bool magnitude, CxImage& real, CxImage& imag);

}  // namespace imaging
