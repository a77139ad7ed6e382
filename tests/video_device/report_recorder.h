// Collects what the code under test shows the user through the report hook.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/report.h"

class ReportRecorder {
 public:
  ReportRecorder()
      : previous_(platform::SetReportHook([this](std::string_view text, platform::ReportKind kind) {
          // Reports of other kinds are dropped, not passed on to the previous hook.
          if (kind != platform::ReportKind::kMessageBox)
            return;
          std::lock_guard lock(mutex_);
          texts_.emplace_back(text);
        })) {}
  ~ReportRecorder() { platform::SetReportHook(previous_); }
  // The installed hook holds this object's address, so a copy would record nothing and would
  // restore the previous hook a second time.
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;

  std::vector<std::string> Texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    texts_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
  // Declared last so that the mutex and the list exist before the hook using them is installed.
  platform::ReportHook previous_;
};
