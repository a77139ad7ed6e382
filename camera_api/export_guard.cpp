#include "camera_api/export_guard.h"

#include <string>

#include "platform/report.h"

namespace camera_api {

void ReportExportFailure(const char* what) noexcept {
  try {
    platform::Report(std::string("QvVCamera: a call failed: ") + what,
                     platform::ReportKind::kDebugText);
  } catch (...) {
    // Nothing left to tell it with; the export still answers its failure.
  }
}

}  // namespace camera_api
