/*
 * Ties command ids to operations on a picture and prepares the pictures those operations need. The
 * commands without parameters form a table of id and function, which is added to the document's
 * tables; the other functions are called directly with their pictures. Combine's sources and the
 * FFT's parts are made from pixel copies, so the pictures they come from stay unchanged.
 */
#include "imaging/core/algorithm_commands.h"

#include "imaging/core/command_ids.h"

namespace imaging {
namespace {

namespace cmd = command;

constexpr BYTE kZeroLevel = 128;  // an FFT picture's number 0
constexpr long kStepLight = 20;
constexpr long kStepContrast = 25;

// The blank part of an FFT: the number 0 everywhere.
CxImage ZeroPart(const CxImage& like) {
  // With the grey palette an index equals its grey level, so clearing to index 128 gives grey 128.
  CxImage blank(like.GetWidth(), like.GetHeight(), 8);
  blank.SetGrayPalette();
  blank.Clear(kZeroLevel);
  return blank;
}

constexpr PlainCommand kAlgorithmCommands[] = {
    {cmd::kLighten, [](CxImage& i) { return i.Light(kStepLight, 0); }},
    {cmd::kDarken, [](CxImage& i) { return i.Light(-kStepLight, 0); }},
    // The light part of the contrast steps is the request's param1, which a
    // command without a dialog leaves 0.
    {cmd::kMoreContrast, [](CxImage& i) { return i.Light(0, kStepContrast); }},
    {cmd::kLessContrast, [](CxImage& i) { return i.Light(0, -kStepContrast); }},
    {cmd::kAddNoise, [](CxImage& i) { return i.Noise(50); }},
    {cmd::kJitter, [](CxImage& i) { return i.Jitter(2); }},
    {cmd::kContour, [](CxImage& i) { return i.Contour(); }},
    {cmd::kPinch, [](CxImage& i) { return i.CircleTransform(1, 0, 100.0f); }},
    {cmd::kPunch, [](CxImage& i) { return i.CircleTransform(0, 0, 100.0f); }},
    {cmd::kTwirl, [](CxImage& i) { return i.CircleTransform(2, 0, 100.0f); }},
    {cmd::kCylinder, [](CxImage& i) { return i.CircleTransform(3, 0, 100.0f); }},
    {cmd::kBathroom, [](CxImage& i) { return i.CircleTransform(4, 0, 1.0f); }},
};

}  // namespace

std::span<const PlainCommand> AlgorithmCommands() {
  return kAlgorithmCommands;
}

void AddAlgorithmOperations(DocumentTables& tables) {
  AddOperations(tables, AlgorithmCommands());
}

bool PseudoColors(CxImage& image) {
  if (!image.IsValid()) {
    return false;
  }
  // A picture that is already grey skips the conversion, and a failed conversion returns before
  // the hue palette is set.
  if (!image.IsGrayScale() && !image.GrayScale()) {
    return false;
  }
  image.HuePalette(1.0f);
  return true;
}

std::vector<CxImage> SplitChannels(UINT command, CxImage& source) {
  // Sized before its address is taken, since the splits write straight into the elements and a
  // later growth would leave c dangling. An unknown command leaves split false and so ends with an
  // empty list.
  std::vector<CxImage> channels(command == cmd::kSplitCmyk ? 4 : 3);
  CxImage* c = channels.data();
  bool split = false;
  switch (command) {
    case cmd::kSplitRgb:
      split = source.SplitRGB(&c[0], &c[1], &c[2]);
      break;
    case cmd::kSplitYuv:
      split = source.SplitYUV(&c[0], &c[1], &c[2]);
      break;
    case cmd::kSplitHsl:
      split = source.SplitHSL(&c[0], &c[1], &c[2]);
      break;
    case cmd::kSplitYiq:
      split = source.SplitYIQ(&c[0], &c[1], &c[2]);
      break;
    case cmd::kSplitXyz:
      split = source.SplitXYZ(&c[0], &c[1], &c[2]);
      break;
    case cmd::kSplitCmyk:
      split = source.SplitCMYK(&c[0], &c[1], &c[2], &c[3]);
      break;
    default:
      break;
  }
  if (!split) {
    channels.clear();
  }
  return channels;
}

CxImage CombineSource(const CxImage& source, int choice) {
  CxImage channel;
  if (choice == 0) {
    channel.Copy(source, true, false, false);
    // After a failure the copy may still hold colours, so it is destroyed rather than returned as
    // a grey channel.
    if (!channel.GrayScale()) {
      channel.Destroy();
    }
    return channel;
  }
  if (choice < 1 || choice > 3) {
    return channel;
  }
  CxImage copy(source, true, false, false);
  // Only the wanted channel gets a target: choice 2 passes null, channel, null.
  copy.SplitRGB(choice == 1 ? &channel : nullptr, choice == 2 ? &channel : nullptr,
                choice == 3 ? &channel : nullptr);
  return channel;
}

bool FourierParts(CxImage& owner, const CxImage* realSource, const CxImage* imagSource,
                  long direction, bool forceFFT, bool magnitude, CxImage& real, CxImage& imag) {
  if (realSource == nullptr && imagSource == nullptr) {
    return false;
  }
  if (realSource != nullptr) {
    real.Copy(*realSource, true, false, false);
  }
  if (imagSource != nullptr) {
    imag.Copy(*imagSource, true, false, false);
  }
  // A blank part takes its size from the other part, so both copies must be made first. One source
  // is certain here, so at most one of the two blanks is made: with only an imaginary source, real
  // is sized from imag.
  if (realSource == nullptr) {
    real = ZeroPart(imag);
  }
  if (imagSource == nullptr) {
    imag = ZeroPart(real);
  }
  // No separate destinations are given, so the results replace the copies in real and imag.
  return owner.FFT2(&real, &imag, nullptr, nullptr, direction, forceFFT, magnitude);
}

}  // namespace imaging
