/*
 * Works out the next zoom for Zoom In and Zoom Out from a fixed ascending list of steps, and
 * converts between a zoom factor and the percent text of the zoom box. The functions keep no
 * state.
 */
#include "imaging/core/zoom_steps.h"

#include <algorithm>
#include <cstdio>

namespace imaging {
namespace {

constexpr float kZoomOutFloor = 0.0625f;
constexpr int kMinPercent = 25;
constexpr int kMaxPercent = 1600;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::optional<float> ZoomInStep(float zoom) {
  if (zoom >= kMaxZoom)
    return std::nullopt;
  // The steps ascend, so the first one above the zoom is the nearest: 1.2 gives 1.5.
  for (float step : kZoomSteps) {
    if (step > zoom)
      return step;
  }
  return kMaxZoom;
}

std::optional<float> ZoomOutStep(float zoom) {
  if (zoom <= kZoomOutFloor)
    return std::nullopt;
  float below = kMinZoom;
  // Each smaller step overwrites the last, so the largest one below remains: 1.2 passes 0.25, 0.5
  // and 0.75 and ends at 1.0.
  for (float step : kZoomSteps) {
    if (step < zoom)
      below = step;
  }
  return below;
}

std::string ZoomStepText(float zoom) {
  char text[32];
  std::snprintf(text, sizeof text, "%4.0f %%", static_cast<double>(zoom) * 100.0);
  return text;
}

std::optional<int> ParseZoomBox(std::string_view text) {
  while (!text.empty() && IsSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back()))
    text.remove_suffix(1);
  if (!text.empty() && text.back() == '%') {
    text.remove_suffix(1);
    // Zoom In and Out write " 150 %": the box takes its own text back.
    while (!text.empty() && IsSpace(text.back()))
      text.remove_suffix(1);
  }
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    // Saturates: a long run of digits is simply large.
    value = std::min<long>(value * 10 + (c - '0'), kMaxPercent + 1);
  }
  return static_cast<int>(std::clamp<long>(value, kMinPercent, kMaxPercent));
}

}  // namespace imaging
