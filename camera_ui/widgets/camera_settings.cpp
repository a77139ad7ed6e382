/*
 * Copies camera settings between the profile and a CameraParam, field by field. Private helpers
 * handle the snapshot and video sections for both kinds of window, and the public functions add
 * what differs between them: folders, time limit and the model's section. Each read names a
 * default for a missing key, so an empty profile still fills the fields that are read. The
 * cross-hair has its own section and does not pass through CameraParam.
 */
#include "camera_ui/widgets/camera_settings.h"

#include "camera_ui/core/camera_catalogue.h"
#include "ui/framework/profile.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

// Both the USB frame and the video-device window use these sections, so with the same profile one
// window's saved names and options become the other's.
const QString kFileSave = QStringLiteral("FileSave");
const QString kVideoSave = QStringLiteral("VideoSave");
const QString kCross = QStringLiteral("Cross");

QString Key(const char* key) {
  return QString::fromLatin1(key);
}

// The section follows nType, which must therefore be set before the model's settings are read or
// written. Models with the same display name would share one section.
QString ModelSection(const CameraParam& param) {
  return QString::fromStdString(CameraDisplayName(param.nType));
}

// The snapshot and video sections use the same key for the name and fall back to the same string
// resource.
std::string ReadName(const ui::Profile& profile, const QString& section) {
  return profile
      .GetProfileString(section, Key("sFilename"),
                        ui::res::LoadString(ui::res::kStrDefaultFileName))
      .toStdString();
}

// With nothing stored, this gives a BMP file with bNum and bTimeStamp on, bLapse off, and a count
// of 1. sPath is left as it was, for the caller to fill if it uses one.
void ReadSnapshot(const ui::Profile& profile, SnapshotSettings& snap) {
  snap.bConfig = profile.GetProfileInt(kFileSave, Key("bConfig"), 0);
  snap.sFilename = ReadName(profile, kFileSave);
  snap.bNum = profile.GetProfileInt(kFileSave, Key("bNum"), 1);
  snap.uiFiletype =
      static_cast<std::uint8_t>(profile.GetProfileInt(kFileSave, Key("uiFiletype"), kCaptureBmp));
  snap.bTimeStamp = profile.GetProfileInt(kFileSave, Key("bTimeStamp"), 1);
  snap.bLapse = profile.GetProfileInt(kFileSave, Key("bLapse"), 0);
  // The profile holds ints but the field is eight bits wide, so the cast keeps the low byte: 255
  // stays 255.
  snap.nSpace = static_cast<std::uint8_t>(profile.GetProfileInt(kFileSave, Key("nSpace"), 0));
  snap.nCount = profile.GetProfileInt(kFileSave, Key("nCount"), 1);
}

void ReadVideo(const ui::Profile& profile, VideoSettings& video) {
  video.bConfig = profile.GetProfileInt(kVideoSave, Key("bConfig"), 0);
  video.sFilename = ReadName(profile, kVideoSave);
  video.bNum = profile.GetProfileInt(kVideoSave, Key("bNum"), 1);
  video.bTimeStamp = profile.GetProfileInt(kVideoSave, Key("bTimeStamp"), 1);
  video.Compress = profile.GetProfileInt(kVideoSave, Key("Compress"), 0);
  video.CompressID =
      static_cast<std::uint8_t>(profile.GetProfileInt(kVideoSave, Key("CompressID"), 0));
}

// Kept apart from ReadVideo because only ReadCameraSettings wants it; after
// ReadVideoDeviceSettings the limit already in the record stands. Without stored keys the limit is
// off, with a value of 1.
void ReadTimeLimit(const ui::Profile& profile, VideoSettings& video) {
  video.bTimeLimit = profile.GetProfileInt(kVideoSave, Key("bTimeLimit"), 0);
  video.TimeLimit =
      static_cast<std::uint32_t>(profile.GetProfileInt(kVideoSave, Key("TimeLimit"), 1));
}

// Section and key names must match those in ReadSnapshot. A key renamed on one side only would
// make the next read return its default.
void WriteSnapshot(ui::Profile& profile, const SnapshotSettings& snap) {
  profile.WriteProfileInt(kFileSave, Key("bConfig"), snap.bConfig);
  profile.WriteProfileString(kFileSave, Key("sFilename"), QString::fromStdString(snap.sFilename));
  profile.WriteProfileInt(kFileSave, Key("bNum"), snap.bNum);
  profile.WriteProfileInt(kFileSave, Key("uiFiletype"), snap.uiFiletype);
  profile.WriteProfileInt(kFileSave, Key("bTimeStamp"), snap.bTimeStamp);
  profile.WriteProfileInt(kFileSave, Key("bLapse"), snap.bLapse);
  profile.WriteProfileInt(kFileSave, Key("nSpace"), snap.nSpace);
  profile.WriteProfileInt(kFileSave, Key("nCount"), snap.nCount);
}

// Leaves out the time limit and the folder, which the two callers store differently.
void WriteVideo(ui::Profile& profile, const VideoSettings& video) {
  profile.WriteProfileInt(kVideoSave, Key("bConfig"), video.bConfig);
  profile.WriteProfileString(kVideoSave, Key("sFilename"), QString::fromStdString(video.sFilename));
  profile.WriteProfileInt(kVideoSave, Key("bNum"), video.bNum);
  profile.WriteProfileInt(kVideoSave, Key("bTimeStamp"), video.bTimeStamp);
  profile.WriteProfileInt(kVideoSave, Key("Compress"), video.Compress);
  profile.WriteProfileInt(kVideoSave, Key("CompressID"), video.CompressID);
}

}  // namespace

void ReadCameraSettings(const ui::Profile& profile, CameraParam& param) {
  ReadSnapshot(profile, param.Snap);
  ReadVideo(profile, param.Video);
  ReadTimeLimit(profile, param.Video);
  const QString model = ModelSection(param);
  // The default also depends on nType, so a model without a section of its own starts at its own
  // preview resolution, not at the one last used with another model.
  param.byPreviewRes = static_cast<std::uint8_t>(
      profile.GetProfileInt(model, Key("Preview"), DefaultPreviewResolution(param.nType)));
  param.byCaptureRes = static_cast<std::uint8_t>(
      profile.GetProfileInt(model, Key("Capture"), DefaultCaptureResolution(param.nType)));
  param.ResLock = profile.GetProfileInt(model, Key("ResLock"), 0);
}

void WriteCameraSettings(ui::Profile& profile, const CameraParam& param) {
  WriteSnapshot(profile, param.Snap);
  const VideoSettings& video = param.Video;
  WriteVideo(profile, video);
  profile.WriteProfileInt(kVideoSave, Key("bTimeLimit"), video.bTimeLimit);
  // The unsigned limit passes through a signed int here, and ReadTimeLimit casts it back.
  profile.WriteProfileInt(kVideoSave, Key("TimeLimit"), static_cast<int>(video.TimeLimit));

  const QString model = ModelSection(param);
  profile.WriteProfileInt(model, Key("Preview"), param.byPreviewRes);
  profile.WriteProfileInt(model, Key("Capture"), param.byCaptureRes);
  profile.WriteProfileInt(model, Key("ResLock"), param.ResLock);
}

void ReadVideoDeviceSettings(const ui::Profile& profile, CameraParam& param,
                             const std::string& default_folder) {
  // One folder serves as the fallback for snapshots and videos alike, but each section can hold
  // its own path.
  const QString folder = QString::fromStdString(default_folder);
  ReadSnapshot(profile, param.Snap);
  param.Snap.sPath = profile.GetProfileString(kFileSave, Key("sPath"), folder).toStdString();
  ReadVideo(profile, param.Video);
  param.Video.sPath = profile.GetProfileString(kVideoSave, Key("sPath"), folder).toStdString();
}

void WriteVideoDeviceSettings(ui::Profile& profile, const CameraParam& param) {
  WriteSnapshot(profile, param.Snap);
  // Written here and not in WriteSnapshot, because WriteCameraSettings shares that helper and must
  // leave the stored folder alone.
  profile.WriteProfileString(kFileSave, Key("sPath"), QString::fromStdString(param.Snap.sPath));
  const VideoSettings& video = param.Video;
  WriteVideo(profile, video);
  profile.WriteProfileString(kVideoSave, Key("sPath"), QString::fromStdString(video.sPath));
  profile.WriteProfileInt(kVideoSave, Key("bbTimeLimit"), video.bTimeLimit);
  profile.WriteProfileInt(kVideoSave, Key("TimeLimit"), static_cast<int>(video.TimeLimit));
}

CrossHairSettings ReadCrossHair(const ui::Profile& profile) {
  CrossHairSettings cross_hair;
  // Any nonzero value counts as shown, though WriteCrossHair stores only 1 or 0.
  cross_hair.show = profile.GetProfileInt(kCross, Key("Show"), 0) != 0;
  cross_hair.colour =
      static_cast<COLORREF>(profile.GetProfileInt(kCross, Key("Color"), RGB(255, 0, 0)));
  return cross_hair;
}

void WriteCrossHair(ui::Profile& profile, const CrossHairSettings& cross_hair) {
  profile.WriteProfileInt(kCross, Key("Show"), cross_hair.show ? 1 : 0);
  // The colour is stored as one decimal number with red in the lowest byte: RGB(255, 0, 0) becomes
  // 255 and RGB(0, 0, 255) becomes 16711680.
  profile.WriteProfileInt(kCross, Key("Color"), static_cast<int>(cross_hair.colour));
}

}  // namespace camera_ui
