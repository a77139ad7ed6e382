/*
 * Carries the settings between the record in memory and the profile. ReadAppSettings and
 * WriteAppSettings use the same sections and keys, so a key renamed in one must be renamed in the
 * other or its value is lost at the next start. Fallbacks are given with each read, which lets an
 * empty profile still produce a complete record.
 */
#include "app/app_settings.h"

#include <QDir>
#include <QStandardPaths>
#include <cmath>
#include <cstring>

#include "imagekit/ximage.h"
#include "ui/framework/profile.h"

namespace app {
namespace {

const QString kTextTool = QStringLiteral("TextTool");

// Colours travel as the int of the profile; the bits are the COLORREF's.
COLORREF ColorFrom(int value) {
  return static_cast<COLORREF>(value);
}
// A colour with its top bit set is stored as a negative number; ColorFrom turns it back into the
// same bits.
int IntFrom(COLORREF color) {
  return static_cast<int>(color);
}

}  // namespace

QString NewAccountSaveFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The location can be empty when the system knows none, so that is tested first. mkpath also
  // succeeds for a folder that exists, so one call both checks and creates.
  if (!pictures.isEmpty() && QDir().mkpath(pictures))
    return pictures;
  return QDir::homePath();
}

QString ReadDefaultSavePath(const ui::Profile& profile) {
  // A folder chosen once stays the choice even when it has gone since: the
  // folder tree then says that it is not found.
  const QString chosen =
      profile.GetProfileString(QStringLiteral("FileSave"), QStringLiteral("sPath"));
  // A stored empty string counts as no choice, just like a missing key.
  return chosen.isEmpty() ? NewAccountSaveFolder() : chosen;
}

void ReadAppSettings(const ui::Profile& profile, AppSettings& settings) {
  CXTEXTINFO& text = settings.TextToolSettings;
  // Must come before the reads: they set only some fields of the record, and running it later
  // would overwrite what they set.
  CxImage().InitTextInfo(&text);
  LOGFONT& font = text.lfont;

  const QByteArray face =
      profile.GetProfileString(kTextTool, QStringLiteral("lfFaceName"), QStringLiteral("Arial"))
          .toUtf8();
  // Clearing the buffer and copying at most one byte less than its size keeps the closing zero.
  // The limit counts UTF-8 bytes: of a plain 40-letter name the first 31 letters remain.
  std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
  std::memcpy(font.lfFaceName, face.constData(),
              std::min<size_t>(static_cast<size_t>(face.size()), sizeof(font.lfFaceName) - 1));
  font.lfCharSet =
      static_cast<BYTE>(profile.GetProfileInt(kTextTool, QStringLiteral("lfCharSet"), 238));
  font.lfWeight = profile.GetProfileInt(kTextTool, QStringLiteral("lfWeight"), 0);
  font.lfItalic =
      static_cast<BYTE>(profile.GetProfileInt(kTextTool, QStringLiteral("lfItalic"), 0));
  font.lfUnderline =
      static_cast<BYTE>(profile.GetProfileInt(kTextTool, QStringLiteral("lfUnderline"), 0));
  text.fcolor = ColorFrom(profile.GetProfileInt(kTextTool, QStringLiteral("fcolor"), 0xA0FFFF));
  text.bcolor = ColorFrom(profile.GetProfileInt(kTextTool, QStringLiteral("bcolor"), 0x6020));
  text.opaque = static_cast<BYTE>(profile.GetProfileInt(kTextTool, QStringLiteral("opaque"), 1));
  // The profile holds whole percent: a stored 37 becomes 0.37.
  text.b_opacity =
      static_cast<float>(profile.GetProfileInt(kTextTool, QStringLiteral("opacity"), 0) * 0.01);
  // This value serves as the fallback of the next read. With only "roundradius" = 10 the result is
  // 10, with "r_radius" = 30 beside it 30, and with neither 25.
  const int round = profile.GetProfileInt(kTextTool, QStringLiteral("roundradius"), 25);
  text.b_round =
      static_cast<BYTE>(profile.GetProfileInt(kTextTool, QStringLiteral("r_radius"), round));

  settings.JpegQuality =
      profile.GetProfileInt(QStringLiteral("Options"), QStringLiteral("JpegQuality"), 90);
  // The fallback is 1 although the struct starts with 0: an empty profile turns the scale line on,
  // while a record that was never read has it off.
  settings.bShowScaleLine =
      profile.GetProfileInt(QStringLiteral("Measure"), QStringLiteral("bShowScaleLine"), 1);
  settings.DefaultSavePath = ReadDefaultSavePath(profile);
}

void WriteAppSettings(ui::Profile& profile, const AppSettings& settings) {
  const CXTEXTINFO& text = settings.TextToolSettings;
  const LOGFONT& font = text.lfont;
  // The length is bounded by the buffer, so the scan stops there even if the name has no closing
  // zero.
  const size_t face_length = strnlen(font.lfFaceName, sizeof(font.lfFaceName));
  profile.WriteProfileString(
      kTextTool, QStringLiteral("lfFaceName"),
      QString::fromUtf8(font.lfFaceName, static_cast<qsizetype>(face_length)));
  profile.WriteProfileInt(kTextTool, QStringLiteral("lfCharSet"), font.lfCharSet);
  profile.WriteProfileInt(kTextTool, QStringLiteral("lfWeight"), font.lfWeight);
  profile.WriteProfileInt(kTextTool, QStringLiteral("lfItalic"), font.lfItalic);
  profile.WriteProfileInt(kTextTool, QStringLiteral("lfUnderline"), font.lfUnderline);
  profile.WriteProfileInt(kTextTool, QStringLiteral("fcolor"), IntFrom(text.fcolor));
  profile.WriteProfileInt(kTextTool, QStringLiteral("bcolor"), IntFrom(text.bcolor));
  profile.WriteProfileInt(kTextTool, QStringLiteral("opaque"), text.opaque);
  // Truncating 0.37 * 100 gives 36: the percentage is rounded instead.
  profile.WriteProfileInt(kTextTool, QStringLiteral("opacity"),
                          static_cast<int>(std::lround(text.b_opacity * 100.0)));
  // Only this key is written, so after the first write "roundradius" no longer decides the radius.
  profile.WriteProfileInt(kTextTool, QStringLiteral("r_radius"), text.b_round);
  profile.WriteProfileInt(QStringLiteral("Options"), QStringLiteral("JpegQuality"),
                          settings.JpegQuality);
  profile.WriteProfileInt(QStringLiteral("Measure"), QStringLiteral("bShowScaleLine"),
                          settings.bShowScaleLine);
  // A folder that came from NewAccountSaveFolder is written too, and the next run then reads it as
  // a chosen one.
  profile.WriteProfileString(QStringLiteral("FileSave"), QStringLiteral("sPath"),
                             settings.DefaultSavePath);
}

}  // namespace app
