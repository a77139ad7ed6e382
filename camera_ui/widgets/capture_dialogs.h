// The questions and failure texts of the camera frames' snapshots and
// recordings: the save dialogs that name a snapshot or a video when the
// names are not made automatically, and what a snapshot that was not
// written says.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "camera_ui/capture/snapshot_camera.h"
#include "camera_ui/core/camera_param.h"

class QWidget;

namespace camera_ui {

// "camera snap files": the snapshot's file, offered as BMP, JPEG, TIFF and
// (with `offer_raw`) raw files, the type of the settings preselected; the
// type chosen goes back into the settings (a filter that names none gives
// BMP). `initial` is the name (and folder) the dialog starts with.
std::optional<std::string> AskSnapshotPath(QWidget* parent, SnapshotSettings& snap,
                                           const QString& initial, bool offer_raw);
// "camera save *.avi files": the video's file.
std::optional<std::string> AskVideoPath(QWidget* parent, const QString& initial);

// Tells the user why a snapshot was not written.
void ShowSnapshotFailure(const SnapshotOutcome& outcome);
// "Cannot record into ...": a recording that could not start.
void ShowRecordFailure(const std::string& path, const std::string& error);

// "Recording stopped: ...": a recording that a failed write ended, with the
// frames it kept.
void ShowRecordingStopped(const char* reason, int frames, const std::string& path);

// The path in double quotes, as the texts show it.
std::string Quoted(const std::string& path);

}  // namespace camera_ui
