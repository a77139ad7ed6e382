// The profile over QSettings.
#include <gtest/gtest.h>

#include "gui_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

// A profile whose file cannot be read, or cannot be written, says so once,
// naming the file and the cause; a sound one says nothing. The faults are
// ones that hold for root too (tests may run as root): a folder where the
// file belongs, a file in a folder that cannot be made.
TEST(Profile, AFileThatCannotBeReadOrWrittenIsReportedOnce) {
  QTemporaryDir dir;
  const QString folder_file = dir.filePath(QStringLiteral("folder.conf"));
  ASSERT_TRUE(QDir().mkpath(folder_file));
  const QString sound = dir.filePath(QStringLiteral("sound.conf"));
  const QString unmakeable = QStringLiteral("/proc/orvex-profile-test/Orvex.conf");
  const struct {
    QString file;
    bool readable;
    QString report;  // the start of the one report; empty for none
  } cases[] = {
      {folder_file, false, "Settings in " + folder_file + " cannot be read: "},
      {unmakeable, true, "Settings in " + unmakeable + " cannot be written: "},
      {sound, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QStringList reports;
    Profile profile(c.file);
    profile.SetProblemReport([&](const QString& text) { reports << text; });
    EXPECT_EQ(profile.CheckReadable(), c.readable);
    const bool written = profile.WriteProfileInt("Screen", "left", 1);
    EXPECT_EQ(written, c.report.isEmpty());
    profile.WriteProfileString("FileSave", "sPath", "/data");
    if (c.report.isEmpty()) {
      EXPECT_TRUE(reports.isEmpty()) << reports.join('|').toStdString();
      EXPECT_EQ(Profile(c.file).GetProfileString("FileSave", "sPath"), QStringLiteral("/data"));
      continue;
    }
    ASSERT_EQ(reports.size(), 1) << reports.join('|').toStdString();
    EXPECT_TRUE(reports[0].startsWith(c.report)) << reports[0].toStdString();
    // The cause is the system's, after the colon.
    EXPECT_GT(reports[0].size(), c.report.size() + 3) << reports[0].toStdString();
  }
}

}  // namespace
}  // namespace ui
