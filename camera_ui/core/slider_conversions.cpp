/*
 * Maps registers to slider notches and back by straight lines, with separate slopes above and
 * below neutral for gamma, contrast and the exposure target. The two directions of a pair share
 * their constants and must change together. Divisions and casts cut toward zero, and slider
 * positions are not clamped here.
 */
#include "camera_ui/core/slider_conversions.h"

#include <algorithm>
#include <array>

namespace camera_ui {
namespace {

constexpr int kSliderBottom = -20;
constexpr int kNoRegister = 0;
constexpr std::array kWithoutPictureControls = {2, 5, 6, 7, 9, 15, 19, 20, 22, 29};
// The monochrome twin of a colour model has no saturation either.
constexpr int kWithoutSaturation = 18;

bool HasPictureControls(int type) {
  return type >= 1 && type <= 37 &&
         std::ranges::find(kWithoutPictureControls, type) == kWithoutPictureControls.end();
}

bool HasSaturation(int type) {
  return HasPictureControls(type) && type != kWithoutSaturation;
}

// Drops anything above one byte before the arithmetic: 356 reads as 100.
int LowByte(int reg) {
  return reg & 0xFF;
}

}  // namespace

int GammaToSlider(int type, int reg) {
  if (!HasPictureControls(type))
    return kSliderBottom;
  const int b = LowByte(reg);
  // 100 is the neutral gamma; above it the slider moves 2.5 register steps a
  // notch, below it 4.
  if (b >= 100)
    return static_cast<int>((b - 100) * 0.4);
  return (b - 100) / 4;
}

std::uint8_t SliderToGamma(int type, int slider) {
  if (!HasPictureControls(type))
    return kNoRegister;
  if (slider < 0)
    return static_cast<std::uint8_t>(100 + 4 * slider);
  return static_cast<std::uint8_t>(static_cast<int>(100 + 2.5 * slider));
}

int ContrastToSlider(int type, int reg) {
  if (!HasPictureControls(type))
    return kSliderBottom;
  const int b = LowByte(reg);
  // Registers 0 to 20 hold the lower half with its sign turned: 20 reads as -20, 0 as 0 and 24 as
  // 1.
  return b > 20 ? (b - 20) / 4 : -b;
}

int SliderToContrast(int type, int slider) {
  if (!HasPictureControls(type))
    return kNoRegister;
  return slider > 0 ? 4 * slider + 20 : -slider;
}

int SaturationToSlider(int type, int reg) {
  if (!HasSaturation(type))
    return kSliderBottom;
  // 248 gives 20 and 8 gives -20.
  return (LowByte(reg) - 128) / 6;
}

int SliderToSaturation(int type, int slider) {
  if (!HasSaturation(type))
    return kNoRegister;
  return 6 * slider + 128;
}

std::uint8_t AeTargetOfLevel(int level) {
  return static_cast<std::uint8_t>(level >= 0 ? 100 + 20 * level : 100 + 12 * level);
}

int AeLevelOfTarget(std::uint8_t target) {
  const int t = target;
  // The offsets make targets between two levels round away from zero: 100 gives 0, 101 gives 1, 88
  // gives -1 and 87 gives -2.
  return t > 99 ? (t - 81) / 20 : (t - 111) / 12;
}

}  // namespace camera_ui
