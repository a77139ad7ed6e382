// Where the camera libraries send what a Windows library would have shown in a
// message box or printed for a debugger. The program installs a hook that shows
// boxes to the user; the default writes to standard error.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

enum class ReportKind { kDebugText, kMessageBox };

using ReportHook = std::function<void(std::string_view text, ReportKind kind)>;

void Report(std::string_view text, ReportKind kind);
// Installs a hook (an empty one restores the default) and returns the previous.
ReportHook SetReportHook(ReportHook hook);

}  // namespace platform
