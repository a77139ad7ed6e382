/*
 * Checks how the application settings pass between an AppSettings record and the ui::Profile
 * store. The tests read with ReadAppSettings and compare the record, after writing either through
 * WriteAppSettings or straight into single profile entries. They cover the defaults for absent
 * entries, stability over repeated round trips, the order of the two corner radius entries and the
 * length limit of the font face name. The fixture empties the TextTool section before a test runs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <cstring>

#include "app/app_settings.h"
#include "app_fixture.h"
#include "ui/framework/profile.h"

namespace app::test {
namespace {

class Settings : public ::testing::Test {
 protected:
  // A stored r_radius would win over the roundradius that a later test writes, so the section has
  // to be empty at the start.
  void SetUp() override { profile.RemoveProfileEntry(QStringLiteral("TextTool")); }
  ui::Profile profile;
};

TEST_F(Settings, WithoutProfileValuesTheDefaultsHold) {
  // SetUp clears TextTool alone. The other sections are emptied here, or a stored value could be
  // taken for a default.
  for (const char* section : {"TextTool", "Options", "Measure", "FileSave"})
    profile.RemoveProfileEntry(QString::fromLatin1(section));
  AppSettings settings;
  ReadAppSettings(profile, settings);
  const CXTEXTINFO& text = settings.TextToolSettings;
  EXPECT_STREQ(text.lfont.lfFaceName, "Arial");
  EXPECT_EQ(text.lfont.lfCharSet, 238);
  EXPECT_EQ(text.lfont.lfWeight, 0);
  EXPECT_EQ(text.lfont.lfItalic, 0);
  EXPECT_EQ(text.lfont.lfUnderline, 0);
  EXPECT_EQ(text.fcolor, 0xA0FFFFu);
  EXPECT_EQ(text.bcolor, 0x6020u);
  EXPECT_EQ(text.opaque, 1);
  EXPECT_FLOAT_EQ(text.b_opacity, 0.0f);
  EXPECT_EQ(text.b_round, 25);
  EXPECT_EQ(settings.JpegQuality, 90);
  EXPECT_EQ(settings.bShowScaleLine, 1);
  EXPECT_EQ(settings.DefaultSavePath,
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
  // What the kit's record holds beyond the profile keeps the kit's defaults.
  EXPECT_STREQ(text.text, "text");
}

TEST_F(Settings, EveryValueSurvivesAWriteAndAReadManyTimesOver) {
  AppSettings first;
  ReadAppSettings(profile, first);
  CXTEXTINFO& text = first.TextToolSettings;
  std::strcpy(text.lfont.lfFaceName, "DejaVu Sans");
  text.lfont.lfCharSet = 0;
  text.lfont.lfWeight = 700;
  text.lfont.lfItalic = 1;
  text.lfont.lfUnderline = 1;
  text.fcolor = 0x123456;
  text.bcolor = 0xFEDCBA;
  text.opaque = 0;
  text.b_opacity = 0.37f;
  text.b_round = 40;
  first.JpegQuality = 75;
  first.bShowScaleLine = 0;
  first.DefaultSavePath = QStringLiteral("/data/captures");

  AppSettings current = first;
  // A run writes what the one before it read, so a small loss in a conversion would add up instead
  // of passing unnoticed.
  for (int run = 0; run < 5; ++run) {
    WriteAppSettings(profile, current);
    AppSettings next;
    ReadAppSettings(profile, next);
    current = next;
  }
  const CXTEXTINFO& read = current.TextToolSettings;
  EXPECT_STREQ(read.lfont.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(read.lfont.lfCharSet, 0);
  EXPECT_EQ(read.lfont.lfWeight, 700);
  EXPECT_EQ(read.lfont.lfItalic, 1);
  EXPECT_EQ(read.lfont.lfUnderline, 1);
  EXPECT_EQ(read.fcolor, 0x123456u);
  EXPECT_EQ(read.bcolor, 0xFEDCBAu);
  EXPECT_EQ(read.opaque, 0);
  EXPECT_FLOAT_EQ(read.b_opacity, 0.37f);
  EXPECT_EQ(read.b_round, 40);
  EXPECT_EQ(current.JpegQuality, 75);
  EXPECT_EQ(current.bShowScaleLine, 0);
  EXPECT_EQ(current.DefaultSavePath, QStringLiteral("/data/captures"));
  // The stored form is pinned too: the opacity 0.37 is kept as the whole number 37. The fallback
  // -1 makes a missing entry fail.
  EXPECT_EQ(profile.GetProfileInt(QStringLiteral("TextTool"), QStringLiteral("opacity"), -1), 37);
  EXPECT_EQ(profile.GetProfileInt(QStringLiteral("TextTool"), QStringLiteral("r_radius"), -1), 40);
}

TEST_F(Settings, TheCornerRadiusComesFromRRadiusWhenWrittenElseFromRoundRadius) {
  profile.WriteProfileInt(QStringLiteral("TextTool"), QStringLiteral("roundradius"), 12);
  AppSettings settings;
  ReadAppSettings(profile, settings);
  EXPECT_EQ(settings.TextToolSettings.b_round, 12);
  // roundradius still holds 12, so reading 33 shows that r_radius takes precedence.
  profile.WriteProfileInt(QStringLiteral("TextTool"), QStringLiteral("r_radius"), 33);
  ReadAppSettings(profile, settings);
  EXPECT_EQ(settings.TextToolSettings.b_round, 33);
}

TEST_F(Settings, ALongFaceNameIsCutToTheFontRecord) {
  profile.WriteProfileString(QStringLiteral("TextTool"), QStringLiteral("lfFaceName"),
                             QString(40, QLatin1Char('F')));
  AppSettings settings;
  ReadAppSettings(profile, settings);
  // Of 40 characters 31 remain, and strlen finding the end there shows that the cut name is still
  // terminated.
  EXPECT_EQ(std::strlen(settings.TextToolSettings.lfont.lfFaceName), 31u);
}

}  // namespace
}  // namespace app::test
