// The application-wide settings that the program reads at start-up and the
// main frame writes back when it closes: the text tool's record, the JPEG
// quality of saved documents, whether new views show the scale line, and the
// folder of captured files.
#pragma once

#include <QString>

#include "imagekit/ximage_types.h"

namespace ui {
class Profile;
}

namespace app {

struct AppSettings {
  CXTEXTINFO TextToolSettings{};
  int JpegQuality = 90;
  int bShowScaleLine = 0;
  QString DefaultSavePath;
};

// Fills the text record with the kit's defaults, then reads every value from
// the profile. The corner radius comes from "r_radius" when the program wrote
// one, else from "roundradius"; the face name is cut to the font record's 31
// characters. The save folder is ReadDefaultSavePath's.
void ReadAppSettings(const ui::Profile& profile, AppSettings& settings);

// The save folder of an account that has chosen none: the desktop's pictures
// folder, made when it is missing; the home folder where it cannot be made.
QString NewAccountSaveFolder();

// The folder captures are saved in: the profile's, else NewAccountSaveFolder().
QString ReadDefaultSavePath(const ui::Profile& profile);

// Writes what ReadAppSettings reads. The opacity goes out as the rounded
// percentage, so a value survives any number of runs unchanged.
void WriteAppSettings(ui::Profile& profile, const AppSettings& settings);

}  // namespace app
