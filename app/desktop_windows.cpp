/*
 * Turns a list of top-level windows into the entries offered for capture, working only on the data
 * passed in. The input order is kept, so the caller must pass the topmost window first.
 */
#include "app/desktop_windows.h"

namespace {

// A client area this size or smaller in either direction is not worth a copy.
constexpr int kMinimumClientSide = 4;

// The size limits are strict: a side of 4 pixels fails, 5 passes.
bool Qualifies(const DesktopWindow& window) {
  return window.visible && !window.iconic && !window.desktop_type &&
         window.client.width() > kMinimumClientSide &&
         window.client.height() > kMinimumClientSide && !window.title.isEmpty();
}

}  // namespace

std::vector<CaptureChoice> CaptureChoices(std::span<const DesktopWindow> top_first,
                                          quintptr desktop) {
  std::vector<CaptureChoice> choices{{desktop, QStringLiteral("Desktop")}};
  for (const DesktopWindow& window : top_first) {
    // "Desktop" is already counted, hence the greater-than: the loop stops at 255 entries, which
    // is 254 windows. Windows that are filtered out do not count.
    if (choices.size() > static_cast<size_t>(kMaxCaptureWindows))
      break;
    if (Qualifies(window))
      choices.push_back({window.id, window.title.left(kMaxCaptureTitle)});
  }
  return choices;
}
