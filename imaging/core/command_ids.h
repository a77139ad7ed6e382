// Command ids of the image document's commands (menu 129, the view's context
// menu 142, the accelerators and the command bars). The numbers are the
// program's own and stay as they are: saved bar layouts carry them.
#pragma once

#include "platform/wintypes.h"

namespace imaging::command {

// Worker commands: geometry.
constexpr UINT kMirror = 32774;
constexpr UINT kFlip = 32775;
constexpr UINT kRotateLeft = 32855;
constexpr UINT kRotateRight = 32856;
constexpr UINT kRotate = 32779;
constexpr UINT kResample = 32794;
constexpr UINT kSkew = 32915;
// Worker commands: colours and depth.
constexpr UINT kNegative = 32777;
constexpr UINT kGrayScale = 32778;
constexpr UINT kDecreaseBpp = 32795;
constexpr UINT kIncreaseBpp = 32796;
constexpr UINT kDither = 32798;
constexpr UINT kThreshold = 32799;
constexpr UINT kColorize = 32808;
constexpr UINT kLightContrastGamma = 32920;
constexpr UINT kLighten = 32809;
constexpr UINT kDarken = 32810;
constexpr UINT kMoreContrast = 32811;
constexpr UINT kLessContrast = 32900;
// Worker commands: filters.
constexpr UINT kBlur = 32813;
constexpr UINT kSoften = 32814;
constexpr UINT kGaussian3 = 32896;
constexpr UINT kGaussian5 = 32897;
constexpr UINT kSharpen = 32815;
constexpr UINT kEdgeLinear = 32816;
constexpr UINT kEmboss = 32812;
constexpr UINT kAddNoise = 32865;
constexpr UINT kMedian = 32864;
constexpr UINT kErode = 32817;
constexpr UINT kDilate = 32818;
constexpr UINT kContour = 32898;
constexpr UINT kEdgeNonLinear = 32914;
constexpr UINT kJitter = 32901;
constexpr UINT kPinch = 32904;
constexpr UINT kPunch = 32905;
constexpr UINT kTwirl = 32906;
constexpr UINT kCylinder = 32907;
constexpr UINT kBathroom = 32909;
// Worker commands: histogram adjustments.
constexpr UINT kHistogramStretch = 32889;
constexpr UINT kHistogramStretch1 = 32911;
constexpr UINT kHistogramStretch2 = 32912;
constexpr UINT kHistogramEqualize = 32890;
constexpr UINT kHistogramNormalize = 32891;
constexpr UINT kHistogramLog = 32894;
constexpr UINT kHistogramRoot = 32895;

// Direct commands.
constexpr UINT kCrop = 32848;
constexpr UINT kPseudoColors = 32803;
constexpr UINT kEllipse = 32772;
constexpr UINT kRemoveTransparency = 32793;
constexpr UINT kSetTransparency = 32792;
constexpr UINT kAlphaRemove = 32850;
constexpr UINT kOpacity = 32851;
constexpr UINT kAlphaInvert = 32852;
constexpr UINT kToggleAlphaPalette = 32853;
constexpr UINT kAlphaStrip = 32854;
constexpr UINT kCreateFromLightness = 32888;
constexpr UINT kPalette = 32877;
constexpr UINT kRepair = 32883;
constexpr UINT kOptions = 32797;

// View and tool commands.
constexpr UINT kStretchMode = 32771;
constexpr UINT kSmooth = 32919;
constexpr UINT kZoomIn = 32786;
constexpr UINT kZoomOut = 32787;
constexpr UINT kNormalViewing = 32788;
constexpr UINT kZoomBox = 32993;
constexpr UINT kMagnifier = 32785;
constexpr UINT kToolMove = 32869;
constexpr UINT kToolSelect = 32871;
constexpr UINT kToolZoom = 32874;
constexpr UINT kToolText = 32886;
constexpr UINT kToolTracker = 32916;
constexpr UINT kCopy = 57634;
constexpr UINT kDel = 1236;
// What Del sends to the start page's list: its Delete command.
constexpr UINT kListDelete = 32987;

// New-document commands.
constexpr UINT kSplitRgb = 32800;
constexpr UINT kSplitYuv = 32801;
constexpr UINT kSplitHsl = 32802;
constexpr UINT kSplitYiq = 32881;
constexpr UINT kSplitXyz = 32882;
constexpr UINT kSplitCmyk = 32887;
constexpr UINT kAlphaSplit = 32885;
constexpr UINT kDuplicate = 32776;
constexpr UINT kCombine = 32879;
constexpr UINT kFft = 32880;
constexpr UINT kMix = 32903;
constexpr UINT kJpegCompression = 32918;

}  // namespace imaging::command
