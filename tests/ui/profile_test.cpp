// The profile over QSettings.
#include <gtest/gtest.h>

#include "gui_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ui/framework/profile.h"

namespace ui {
namespace {

TEST(Profile, LivesInTheQuorvelFolderOfTheConfigHome) {
  Profile profile;
  const QString expected =
      QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("QUORVEL/Orvex.conf"));
  EXPECT_EQ(QFileInfo(profile.FileName()).absoluteFilePath(),
            QFileInfo(expected).absoluteFilePath());
  ASSERT_TRUE(profile.WriteProfileInt(QStringLiteral("Screen"), QStringLiteral("left"), 12));
  EXPECT_TRUE(QFile::exists(expected)) << "writes reach the file at once";
}

TEST(Profile, ValuesRoundTripAcrossInstancesAndMissingOnesGiveTheDefault) {
  {
    Profile writer;
    writer.WriteProfileInt(QStringLiteral("Options"), QStringLiteral("JpegQuality"), 75);
    writer.WriteProfileInt(QStringLiteral("TextTool"), QStringLiteral("fcolor"), 0xA0FFFF);
    writer.WriteProfileInt(QStringLiteral("Screen"), QStringLiteral("top"), -20);
    writer.WriteProfileString(QStringLiteral("FileSave"), QStringLiteral("sPath"),
                              QStringLiteral("D:\\"));
    writer.WriteProfileString(QStringLiteral("TextTool"), QStringLiteral("lfFaceName"),
                              QStringLiteral("Arial; Bold = yes"));
  }
  Profile reader;
  EXPECT_EQ(reader.GetProfileInt("Options", "JpegQuality", 90), 75);
  EXPECT_EQ(reader.GetProfileInt("TextTool", "fcolor", 0), 0xA0FFFF);
  EXPECT_EQ(reader.GetProfileInt("Screen", "top", 0), -20);
  EXPECT_EQ(reader.GetProfileString("FileSave", "sPath"), QStringLiteral("D:\\"));
  EXPECT_EQ(reader.GetProfileString("TextTool", "lfFaceName"), QStringLiteral("Arial; Bold = yes"));
  EXPECT_EQ(reader.GetProfileInt("Options", "absent", 90), 90);
  EXPECT_EQ(reader.GetProfileString("Options", "absent", "x"), QStringLiteral("x"));
  // A text where a number belongs reads as the default.
  EXPECT_EQ(reader.GetProfileInt("TextTool", "lfFaceName", 7), 7);
}

TEST(Profile, RemovedEntriesReadAsDefaults) {
  Profile profile;
  profile.WriteProfileInt("Cross", "x", 5);
  profile.WriteProfileInt("Cross", "y", 6);
  profile.RemoveProfileEntry("Cross", "x");
  EXPECT_EQ(profile.GetProfileInt("Cross", "x", -1), -1);
  EXPECT_EQ(profile.GetProfileInt("Cross", "y", -1), 6);
  profile.RemoveProfileEntry("Cross");
  EXPECT_EQ(profile.GetProfileInt("Cross", "y", -1), -1);
}

}  // namespace
}  // namespace ui
