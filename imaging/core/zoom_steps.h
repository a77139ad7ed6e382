// The zoom of an image view: the steps of Zoom In and Zoom Out, and the text
// of the main frame's zoom box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace imaging {

inline constexpr float kZoomSteps[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 4.0f, 8.0f, 16.0f};
inline constexpr float kMinZoom = 0.25f;
inline constexpr float kMaxZoom = 16.0f;

// The smallest step above the zoom; nothing at 16 or more.
std::optional<float> ZoomInStep(float zoom);
// The largest step below the zoom (0.25 when there is none, 16 above 16);
// nothing at 0.0625 or less.
std::optional<float> ZoomOutStep(float zoom);
// "%4.0f %%" of zoom x 100: 1.5 gives " 150 %".
std::string ZoomStepText(float zoom);

// The percent a zoom box text asks for: trimmed, then digits with at most one
// '%' at the very end (spaces before it allowed, as Zoom In and Out write
// it); the number saturates and is clamped to 25 .. 1600 (an
// empty text is 0, so 25). Nothing for any other text.
std::optional<int> ParseZoomBox(std::string_view text);

}  // namespace imaging
