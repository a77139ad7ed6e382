/*
 * Asks for the file of a snapshot or a video and words the messages for captures that fail. One
 * filter table drives the snapshot dialog: it gives the filters offered, the one preselected, the
 * default suffix and, from the index chosen, the file type written back to the settings. A
 * cancelled dialog gives no path and leaves the settings untouched.
 */
#include "camera_ui/widgets/capture_dialogs.h"

#include "ui/framework/dialog_service.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

constexpr UINT kStrPathCannotSave = 61451;

// The snapshot dialog's filters, in order, with the file type each stands for.
struct SnapshotFilter {
  const char* description;
  const char* pattern;
  unsigned file_type;
};
// The position in this table is also the filter index exchanged with the dialog. Raw must stay
// last, since it is dropped by offering only the first kPictureFilters entries, and each pattern
// must begin with "*." for the suffix to be cut from it.
constexpr SnapshotFilter kSnapshotFilters[] = {
    {"BMP Files (*.bmp)", "*.bmp", kCaptureBmp},
    {"JPEG Files (*.jpg)", "*.jpg", kCaptureJpeg},
    {"TIFF Files (*.tiff)", "*.tiff", kCaptureTiff},
    {"RAW Files (*.raw)", "*.raw", kCaptureRaw},
};
// Without raw files the dialog offers the first three.
constexpr std::size_t kPictureFilters = 3;

}  // namespace

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

std::optional<std::string> AskSnapshotPath(QWidget* parent, SnapshotSettings& snap,
                                           const QString& initial, bool offer_raw) {
  const std::size_t filters = offer_raw ? std::size(kSnapshotFilters) : kPictureFilters;
  ui::FileDialogRequest request;
  request.open = false;
  request.title = QStringLiteral("camera snap files");
  request.file_name = initial;
  // If the current type is not offered, for example raw with `offer_raw` false, no entry matches
  // and the request keeps its own default index.
  for (std::size_t i = 0; i < filters; ++i) {
    const SnapshotFilter& filter = kSnapshotFilters[i];
    request.filters.emplace_back(QString::fromLatin1(filter.description),
                                 QString::fromLatin1(filter.pattern));
    if (filter.file_type == snap.uiFiletype)
      request.filter_index = static_cast<int>(i);
  }
  // Skips the two characters "*.", so "*.jpg" gives "jpg".
  request.default_suffix = QString::fromLatin1(kSnapshotFilters[request.filter_index].pattern + 2);
  request.overwrite_prompt = true;
  request.file_must_exist = false;
  const std::optional<ui::FileDialogResult> chosen = ui::Dialogs().FileDialog(parent, request);
  if (!chosen)
    return std::nullopt;
  // The index is checked against the filters offered, not the whole table: with three filters,
  // index 3 gives BMP and not raw.
  const int index = chosen->filter_index;
  snap.uiFiletype = index >= 0 && index < static_cast<int>(filters)
                        ? static_cast<std::uint8_t>(kSnapshotFilters[index].file_type)
                        : static_cast<std::uint8_t>(kCaptureBmp);
  return chosen->path.toStdString();
}

// With a single filter there is no type to hand back, so the result's filter index is not read.
std::optional<std::string> AskVideoPath(QWidget* parent, const QString& initial) {
  ui::FileDialogRequest request;
  request.open = false;
  request.title = QStringLiteral("camera save *.avi files");
  request.file_name = initial;
  request.filters = {{QStringLiteral("AVI Files (*.avi)"), QStringLiteral("*.avi")}};
  request.default_suffix = QStringLiteral("avi");
  request.overwrite_prompt = true;
  request.file_must_exist = false;
  const std::optional<ui::FileDialogResult> chosen = ui::Dialogs().FileDialog(parent, request);
  if (!chosen)
    return std::nullopt;
  return chosen->path.toStdString();
}

void ShowSnapshotFailure(const SnapshotOutcome& outcome) {
  const std::string file = Quoted(outcome.path);
  // The system's reason, when it gave one, after the path.
  const std::string because = outcome.reason.empty() ? "." : ": " + outcome.reason + ".";
  switch (outcome.result) {
    case SnapshotOutcome::kFolderNotWritable:
      ui::AfxMessageBox(ui::res::LoadString(kStrPathCannotSave) +
                        QString::fromStdString(" " + file + because));
      return;
    case SnapshotOutcome::kNotRunning:
      ui::AfxMessageBox(QString::fromStdString("The snapshot " + file +
                                               " was not taken: the camera is not running."));
      return;
    case SnapshotOutcome::kNoFrame:
      ui::AfxMessageBox(QString::fromStdString("The snapshot " + file +
                                               " was not taken: no picture has come yet."));
      return;
    case SnapshotOutcome::kNoWriter:
      ui::AfxMessageBox(QString::fromStdString("The snapshot " + file +
                                               " was not taken: this camera writes none."));
      return;
    // SaveSnapshot calls this only for outcomes that are not written; kWritten shares this branch
    // so that the switch covers it too.
    case SnapshotOutcome::kWriteFailed:
    case SnapshotOutcome::kWritten:
      ui::AfxMessageBox(
          QString::fromStdString("The snapshot " + file + " could not be written" + because));
      return;
  }
}

void ShowRecordFailure(const std::string& path, const std::string& error) {
  ui::AfxMessageBox(
      QString::fromStdString("Cannot record into " + Quoted(path) + ": " + error + "."));
}

void ShowRecordingStopped(const char* reason, int frames, const std::string& path) {
  // A null reason becomes empty text, because building a std::string from a null pointer is
  // undefined.
  std::string text = "Recording stopped: " + std::string(reason != nullptr ? reason : "") + ".";
  // With no frames nothing is said about a kept file; with 120 the text names the count and the
  // path.
  if (frames > 0)
    text += " The " + std::to_string(frames) + " frames recorded are kept in " + Quoted(path) + ".";
  ui::AfxMessageBox(QString::fromStdString(text));
}

}  // namespace camera_ui
