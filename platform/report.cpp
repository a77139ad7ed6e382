/*
 * Sends each text to the one process-wide hook, or to standard error while no hook is installed.
 */
#include "platform/report.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex hook_mutex;
ReportHook installed_hook;

void WriteToStandardError(std::string_view text, ReportKind) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (text.empty() || text.back() != '\n')
    std::fputc('\n', stderr);
}

}  // namespace

void Report(std::string_view text, ReportKind kind) {
  // The hook is copied under the lock but called after its release, so a hook can itself call
  // Report or SetReportHook without deadlock.
  ReportHook hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = installed_hook;
  }
  if (hook) {
    hook(text, kind);
  } else {
    WriteToStandardError(text, kind);
  }
}

ReportHook SetReportHook(ReportHook hook) {
  std::lock_guard lock(hook_mutex);
  ReportHook previous = std::move(installed_hook);
  installed_hook = std::move(hook);
  return previous;
}

}  // namespace platform
